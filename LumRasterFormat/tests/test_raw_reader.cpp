// LumRaw: bare and headed layouts, bounds checks and row addressing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "TestImages.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

namespace {

// Stores the low `bytes` bytes of v most significant first, whatever the host's byte order: the
// shift falls by 8 at each step, so PutBE(b, 40, 3, 4) leaves 0, 0, 0, 3. The buffer is not grown,
// so at + bytes must already lie within it.
void PutBE(Bytes& b, std::size_t at, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

void PutDouble(Bytes& b, std::size_t at, double v) {
  std::uint64_t bits;
  // Copying the bits keeps the value's exact representation, which a conversion to an integer
  // would lose.
  std::memcpy(&bits, &v, 8);
  PutBE(b, at, bits, 8);
}

// HeadedFile stores the members in this order at offsets 8, 16, 24 and 32, and the braces in the
// tests list them the same way.
struct Bounds {
  double west, north, east, south;
};

// A full header followed by pixel bytes of the pattern, extraBytes longer than the layout.
Bytes HeadedFile(std::uint32_t width, std::uint32_t height, Bounds b, std::int64_t extraBytes = 0) {
  // Bytes 4 to 7 and 48 to 127 are not set below and stay zero.
  Bytes file(128, 0);
  std::memcpy(file.data(), "LumR", 4);
  PutDouble(file, 8, b.west);
  PutDouble(file, 16, b.north);
  PutDouble(file, 24, b.east);
  PutDouble(file, 32, b.south);
  PutBE(file, 40, width, 4);
  PutBE(file, 44, height, 4);
  // The sum is unsigned and wraps, so a negative extraBytes shortens the pixels: 3 x 2 with -1
  // gives 18 - 1 = 17 bytes.
  const Bytes pixels = Pattern(std::size_t{width} * height * 3 + extraBytes, 7);
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

}  // namespace

TEST(RawReader, BareLengthsGiveWholeWorldImages) {
  struct Case {
    std::size_t length;
    bool valid;
    std::uint32_t width, height;
  };
  // A bare file of 6 * n * n bytes is an image of 2n x n: 24 gives n = 2 and so 4 x 2, while 12 /
  // 6 = 2 is not a square and is refused.
  const Case cases[] = {{6, true, 2, 1}, {24, true, 4, 2}, {0, false, 0, 0}, {12, false, 0, 0},
                        {6 * 37 * 37, true, 74, 37}};
  for (const Case& c : cases) {
    MemoryStream stream(Pattern(c.length, 1), true);
    auto reader = Own(LumRawReaderFactory(&stream));
    ASSERT_EQ(reader != nullptr, c.valid) << c.length;
    if (!reader) continue;
    EXPECT_EQ(reader->Width(), c.width);
    EXPECT_EQ(reader->Height(), c.height);
    EXPECT_FALSE(reader->HasHeader());
    EXPECT_EQ(reader->West(), -180.0);
    EXPECT_EQ(reader->East(), 180.0);
    EXPECT_EQ(reader->North(), 90.0);
    EXPECT_EQ(reader->South(), -90.0);
    EXPECT_STREQ(reader->FormatName(), "LumRaw");
    EXPECT_EQ(reader->GetColorSpace(), kRGBSpace);
    EXPECT_EQ(reader->BitsPerChannel(), 8u);
    EXPECT_EQ(reader->Channels(), 3u);
    EXPECT_EQ(reader->RowBytes(), 3 * c.width);
    EXPECT_TRUE(reader->CanSeekRow());
    double x = 1, y = 2;
    // A marker value: the failed Resolution call must leave it as it was.
    std::int32_t unit = 7;
    EXPECT_FALSE(reader->Resolution(x, y, unit));
    EXPECT_EQ(unit, 7);
  }
}

TEST(RawReader, BareRowsAreReadFromTheirOffsetsInAnyOrder) {
  const Bytes file = Pattern(6 * 5 * 5, 3);  // 10 x 5
  MemoryStream stream(file, true);
  auto reader = Own(LumRawReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  Bytes row(30);
  // Rows are 10 * 3 = 30 bytes, so row 3 starts at byte 90. The read after it gets row 4 without a
  // seek.
  reader->SeekRow(3);
  ASSERT_TRUE(reader->ReadRow(row.data()));
  EXPECT_EQ(row, Bytes(file.begin() + 90, file.begin() + 120));
  ASSERT_TRUE(reader->ReadRow(row.data()));
  EXPECT_EQ(row, Bytes(file.begin() + 120, file.begin() + 150));
  EXPECT_FALSE(reader->ReadRow(row.data()));
  // Failing at the end is a lasting state that a repeated read does not change; SeekRow leaves it.
  EXPECT_FALSE(reader->ReadRow(row.data()));
  reader->SeekRow(0);
  ASSERT_TRUE(reader->ReadRow(row.data()));
  EXPECT_EQ(row, Bytes(file.begin(), file.begin() + 30));
}

TEST(RawReader, ZeroHeaderIsWholeWorldAfter128Bytes) {
  Bytes file(128, 0);
  const Bytes pixels = Pattern(6 * 100 * 100, 5);
  file.insert(file.end(), pixels.begin(), pixels.end());
  // The file has 60,128 bytes, which is not a multiple of 6, so the bare layout cannot claim it.
  MemoryStream stream(file, true);
  auto reader = Own(LumRawReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->HasHeader());
  EXPECT_EQ(reader->Width(), 200u);
  EXPECT_EQ(reader->Height(), 100u);
  EXPECT_EQ(reader->West(), -180.0);
  EXPECT_EQ(reader->North(), 90.0);
  Bytes row(600);
  ASSERT_TRUE(reader->ReadRow(row.data()));
  EXPECT_EQ(row, Bytes(pixels.begin(), pixels.begin() + 600));
}

TEST(RawReader, FullHeaderGivesSizeAndBounds) {
  MemoryStream stream(HeadedFile(3, 2, {-10.5, 60, 20.25, 30}), true);
  ASSERT_EQ(stream.Size(), 146u);
  auto reader = Own(LumRawReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->HasHeader());
  EXPECT_EQ(reader->Width(), 3u);
  EXPECT_EQ(reader->Height(), 2u);
  EXPECT_EQ(reader->West(), -10.5);
  EXPECT_EQ(reader->North(), 60.0);
  EXPECT_EQ(reader->East(), 20.25);
  EXPECT_EQ(reader->South(), 30.0);
  Bytes row(9);
  reader->SeekRow(1);
  ASSERT_TRUE(reader->ReadRow(row.data()));
  // Row 1 starts after the header and one row of 9 bytes, at 128 + 9 = 137.
  EXPECT_EQ(row, Bytes(stream.bytes().begin() + 137, stream.bytes().end()));
}

TEST(RawReader, HeaderChecks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    Bytes file;
    bool valid;
  };
  // Only the first byte differs from a valid file. The lengths used in this test, 129 and 145 to
  // 147, are not 6 * n * n, so a refused header cannot be accepted as a bare file instead.
  Bytes wrongMagic = HeadedFile(3, 2, {0, 10, 10, 0});
  wrongMagic[0] = 'X';
  const Case cases[] = {
      {"one byte too long", HeadedFile(3, 2, {0, 10, 10, 0}, 1), false},
      {"one byte too short", HeadedFile(3, 2, {0, 10, 10, 0}, -1), false},
      {"crossing the antimeridian", HeadedFile(3, 2, {10, 10, -10, 0}), true},
      {"south above north", HeadedFile(3, 2, {0, 80, 10, 81}), false},
      {"west beyond 180", HeadedFile(3, 2, {180.5, 10, 10, 0}), false},
      {"east below -180", HeadedFile(3, 2, {0, 10, -180.5, 0}), false},
      {"north beyond 90", HeadedFile(3, 2, {0, 90.5, 10, 0}), false},
      {"edges on the limits", HeadedFile(3, 2, {-180, 90, 180, -90}), true},
      {"west not a number", HeadedFile(3, 2, {nan, 10, 10, 0}), true},
      {"wrong magic", wrongMagic, false},
      {"empty image in 129 bytes", HeadedFile(0, 0, {0, 10, 10, 0}, 1), false},
  };
  for (const Case& c : cases) {
    MemoryStream stream(c.file, true);
    auto reader = Own(LumRawReaderFactory(&stream));
    EXPECT_EQ(reader != nullptr, c.valid) << c.what;
  }
}

TEST(RawReader, BareTestComesBeforeTheHeader) {
  // 6 * 8 * 8 bytes starting with "LumR": the length alone makes the file bare.
  Bytes file = Pattern(6 * 8 * 8, 9);
  std::memcpy(file.data(), "LumR", 4);
  MemoryStream stream(file, true);
  auto reader = Own(LumRawReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  EXPECT_FALSE(reader->HasHeader());
  // 384 / 6 = 64 = 8 * 8, hence 16 x 8.
  EXPECT_EQ(reader->Width(), 16u);
  EXPECT_EQ(reader->Height(), 8u);
}

TEST(RawReader, RowsWiderThanTheRowSizeAreRefused) {
  // width * 3 does not fit 32 bits; the length matches the header's claim.
  struct HugeStream : IVirtualIO {
    Bytes header;
    std::uint64_t size;
    std::uint64_t position = 0;
    std::uint64_t Size() override { return size; }
    // The origin is ignored, so offsets count from the start of the file.
    std::uint64_t Seek(std::uint64_t o, std::int32_t) override { return position = o; }
    std::uint64_t Read(void* b, std::uint64_t n) override {
      // Past the header there is nothing to read, so the stream can claim gigabytes without
      // holding them.
      if (position >= header.size()) return 0;
      n = std::min<std::uint64_t>(n, header.size() - position);
      std::memcpy(b, header.data() + position, n);
      position += n;
      return n;
    }
    std::uint64_t Write(const void*, std::uint64_t) override { return 0; }
  } stream;
  // The negative extraBytes cancels the pixel count exactly, leaving just the 128 header bytes.
  stream.header = HeadedFile(0x60000000u, 1, {0, 10, 10, 0}, -3ll * 0x60000000u);
  // A row takes 3 * 0x60000000 = 0x120000000 bytes, which cut to 32 bits would be 0x20000000. The
  // size agrees with the header, so the length check is not what refuses the file.
  stream.size = 128 + 3ull * 0x60000000u;
  EXPECT_EQ(LumRawReaderFactory(&stream), nullptr);
}

TEST(RawReader, ShortReadFailsTheRowButNotTheReader) {
  struct Flaky : MemoryStream {
    using MemoryStream::MemoryStream;
    bool fail = false;
    std::uint64_t Read(void* b, std::uint64_t n) override {
      return fail ? 0 : MemoryStream::Read(b, n);
    }
  } stream(Pattern(24, 2), true);
  auto reader = Own(LumRawReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  Bytes row(12);
  // Set after the factory has run, so opening succeeds and the failure hits the first row.
  stream.fail = true;
  EXPECT_FALSE(reader->ReadRow(row.data()));
  stream.fail = false;
  EXPECT_TRUE(reader->ReadRow(row.data()));
  // The failed read still used up row 0: the next one delivers row 1, bytes 12 to 23.
  EXPECT_EQ(row, Bytes(stream.bytes().begin() + 12, stream.bytes().end()));
}
