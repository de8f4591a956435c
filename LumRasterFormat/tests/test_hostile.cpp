// Crafted and damaged inputs: every reader must answer null or false, quickly, without reading
// or allocating beyond what the stream can justify. Run under AddressSanitizer in CI.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "TestImages.h"
#include "TiffCraft.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

namespace {

// Opens and, when a reader comes back, reads up to maxRows rows; returns whether it opened and
// counts the rows delivered.
bool OpenAndRead(const Factory& factory, const Bytes& file, int* goodRows = nullptr,
                 std::uint32_t maxRows = 64) {
  MemoryStream stream(file, true);
  Owned<IImageReader> reader(factory(&stream));
  if (!reader) return false;
  reader->AcceptAlpha();
  const std::uint64_t rowBytes = reader->RowBytes();
  if (rowBytes > (64u << 20)) return true;  // a real caller would refuse such rows itself
  Bytes row(rowBytes + 16, 0xCD);
  int good = 0;
  for (std::uint32_t r = 0; r < std::min(maxRows, reader->Height()); ++r) {
    good += reader->ReadRow(row.data()) ? 1 : 0;
  }
  if (goodRows != nullptr) *goodRows = good;
  // The row must not write past RowBytes.
  for (std::size_t i = rowBytes; i < row.size(); ++i) EXPECT_EQ(row[i], 0xCD);
  return true;
}

void PutBE(Bytes& b, std::size_t at, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

Bytes ValidTiff() {
  MemoryStream out;
  auto writer = Own(TIFFWriterFactory(&out));
  writer->SetCompression(1);
  writer->SetFormat(kRGBSpace, 40, 30, 8, 4, true);
  WriteAllRows(*writer, Pattern(40 * 30 * 4, 1), 30);
  return out.bytes();
}

Bytes ValidJpeg() {
  MemoryStream out;
  auto writer = Own(JPEGWriterFactory(&out));
  writer->SetFormat(kRGBSpace, 40, 30, 8, 3, false);
  WriteAllRows(*writer, Pattern(40 * 30 * 3, 2), 30);
  return out.bytes();
}

Bytes ValidPsb(bool alpha) {
  MemoryStream out;
  auto writer = Own(PhotoshopWriterFactory(&out));
  writer->SetResolution(72, 72, 1);
  writer->SetFormat(kRGBSpace, 20, 10, 8, alpha ? 4 : 3, alpha);
  WriteAllRows(*writer, Premultiplied(Pattern(20 * 10 * 4, 3), 4, 8), 10);
  return out.bytes();
}

// A compressed PSD: header, empty sections, row table and PackBits rows.
Bytes ValidPackBitsPsd() {
  Bytes b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 8, 0, 1,
             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 0, 2, 3, 1, 2, 3, 4, 0xFD, 7};
  return b;
}

}  // namespace

TEST(Hostile, TIFFCraftedInputs) {
  const Bytes valid = ValidTiff();
  ASSERT_TRUE(OpenAndRead(kTIFF, valid));
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes bigTiff = valid;
  bigTiff[2] = 0x2B;
  Bytes oddMark = valid;
  oddMark[3] = 1;
  Bytes wrongMagic = valid;
  wrongMagic[0] = 'X';
  const Case cases[] = {
      {"three bytes", Bytes(valid.begin(), valid.begin() + 3)},
      {"header only", Bytes(valid.begin(), valid.begin() + 8)},
      {"BigTIFF", bigTiff},
      {"II* and a non-zero byte", oddMark},
      {"wrong magic", wrongMagic},
      {"empty", Bytes{}},
      {"huge strip from a tiny file",
       PatchTiff(PatchTiff(PatchTiff(valid, TIFFTAG_IMAGEWIDTH, 200000), TIFFTAG_IMAGELENGTH, 200000),
                 TIFFTAG_ROWSPERSTRIP, 200000)},
      {"rows wider than 32 bits", PatchTiff(valid, TIFFTAG_IMAGEWIDTH, 0x40000000)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(OpenAndRead(kTIFF, c.file)) << c.what;
  }
  // Cut anywhere: null, or a reader whose missing rows fail.
  for (std::size_t size = 0; size < valid.size(); size += 97) {
    OpenAndRead(kTIFF, Bytes(valid.begin(), valid.begin() + size));
  }
}

TEST(Hostile, JPEGCraftedInputs) {
  const Bytes valid = ValidJpeg();
  ASSERT_TRUE(OpenAndRead(kJPEG, valid));
  EXPECT_FALSE(OpenAndRead(kJPEG, Bytes(valid.begin(), valid.begin() + 20))) << "no frame";
  EXPECT_FALSE(OpenAndRead(kJPEG, Bytes(valid.begin(), valid.begin() + 10))) << "signature only";
  // Frame claiming 65,000 x 65,000 pixels over the same small data: baseline decoding needs no
  // whole-image buffer, and rows come quickly (libjpeg fills the missing blocks).
  Bytes huge = valid;
  for (std::size_t i = 2; i + 9 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      PutBE(huge, i + 5, 65000, 2);
      PutBE(huge, i + 7, 65000, 2);
      break;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  OpenAndRead(kJPEG, huge, nullptr, 2000);
  // Decoding the whole 65000 x 65000 picture would take far longer than this bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  for (std::size_t size = 0; size < valid.size(); size += 41) {
    OpenAndRead(kJPEG, Bytes(valid.begin(), valid.begin() + size));
  }
}

TEST(Hostile, PhotoshopCraftedInputs) {
  const Bytes valid = ValidPsb(true);
  ASSERT_TRUE(OpenAndRead(kPhotoshop, valid));
  ASSERT_TRUE(OpenAndRead(kPhotoshop, ValidPackBitsPsd()));
  struct Case {
    const char* what;
    Bytes file;
  };
  auto patched = [](Bytes b, std::size_t at, std::uint64_t v, int bytes) {
    PutBE(b, at, v, bytes);
    return b;
  };
  const Bytes psd = ValidPackBitsPsd();
  const Case cases[] = {
      {"header cut", Bytes(valid.begin(), valid.begin() + 25)},
      {"wrong magic", patched(valid, 0, 0x38425058, 4)},
      {"65,535 channels and a row table larger than the file", patched(psd, 12, 65535, 2)},
      {"height 2^31 with a row table", patched(psd, 14, 0x80000000u, 4)},
      {"colour mode data beyond the file", patched(psd, 26, 0xFFFFFFF0u, 4)},
      {"resources beyond the file", patched(psd, 30, 0xFFFFFFF0u, 4)},
      {"layer section beyond the file", patched(valid, 34 + 80, 0xFFFFFFFFFFFFull, 8)},
      {"raw rows wider than the file", patched(valid, 18, 0x10000000u, 4)},
      {"rows wider than 32 bits", patched(patched(valid, 18, 0xF0000000u, 4), 22, 16, 2)},
      // 3.2 GB rows: width * channels * bits passes 2^32 though the row size fits 32 bits, and
      // a row size reckoned in 32 bits came out as 69 bytes while a row wrote gigabytes.
      {"rows of 3.2 GB", patched(ValidPsb(false), 18, 0x40000017u, 4)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(OpenAndRead(kPhotoshop, c.file)) << c.what;
  }
  // A resource whose size would wrap a 32-bit walk back to its own start must not loop.
  Bytes looping = valid;
  PutBE(looping, 34 + 8, 0xFFFFFFF2u, 4);  // data size of the first block
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(OpenAndRead(kPhotoshop, looping));
  // Only a walk that loops waits out the bound, which no machine's slowness comes near.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  // Compressed row sizes far beyond the file fail their rows only.
  Bytes bigRow = psd;
  PutBE(bigRow, 40, 0xFFFF, 2);
  int good = -1;
  EXPECT_TRUE(OpenAndRead(kPhotoshop, bigRow, &good));
  EXPECT_EQ(good, 0);
  for (std::size_t size = 0; size < valid.size(); size += 23) {
    OpenAndRead(kPhotoshop, Bytes(valid.begin(), valid.begin() + size));
  }
}

TEST(Hostile, RandomByteDamageNeverCrashes) {
  // A small deterministic mutation run over a valid file of every format.
  const struct {
    const char* name;
    Factory factory;
    Bytes file;
  } subjects[] = {{"TIFF", kTIFF, ValidTiff()},
                  {"JPEG", kJPEG, ValidJpeg()},
                  {"PSB", kPhotoshop, ValidPsb(true)},
                  {"PSD", kPhotoshop, ValidPackBitsPsd()},
                  {"raw", kRaw, Pattern(6 * 10 * 10 + 128, 4)}};
  std::uint32_t state = 12345;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  for (const auto& subject : subjects) {
    SCOPED_TRACE(subject.name);
    for (int round = 0; round < 300; ++round) {
      Bytes file = subject.file;
      const int edits = 1 + static_cast<int>(next() % 4);
      for (int e = 0; e < edits; ++e) {
        // Damage the first kilobyte more often: that is where the structure lives.
        const std::size_t span = (next() & 1) ? std::min<std::size_t>(1024, file.size()) : file.size();
        file[next() % span] = static_cast<std::uint8_t>(next() >> 24);
      }
      OpenAndRead(subject.factory, file);
    }
  }
}

namespace {

// A read-only memory stream that records reads into a null buffer, which an application's
// stream may not survive.
class NullBufferCheckingStream : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  std::uint64_t Read(void* buffer, std::uint64_t count) override {
    if (buffer == nullptr) ++nullReads;
    return buffer == nullptr ? 0 : MemoryStream::Read(buffer, count);
  }
  int nullReads = 0;
};

}  // namespace

TEST(Hostile, PhotoshopWithoutRowsReadsNoEmptyRowTable) {
  // PackBits data of height 0: the row table has no entries.
  Bytes file = ValidPackBitsPsd();
  PutBE(file, 14, 0, 4);
  NullBufferCheckingStream stream(file, true);
  auto reader = Own(PhotoshopReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Height(), 0u);
  std::uint8_t row[8];
  EXPECT_FALSE(reader->ReadRow(row));
  EXPECT_EQ(stream.nullReads, 0);
}

TEST(Hostile, RowBytesOfRowsNearTheLimitIsExact) {
  // Sizes that fit RowBytes although width * channels * bits does not fit 32 bits.
  const struct {
    ColorSpace space;
    std::uint32_t width, bits, channels;
    std::uint32_t rowBytes;
  } cases[] = {{kRGBSpace, 0x40000001u, 8, 3, 3221225475u},
               {kGrayscaleSpace, 0x7FFFFFFFu, 16, 1, 4294967294u},
               {kGrayscaleSpace, 0xFFFFFFFFu, 1, 1, 536870912u}};
  // The Photoshop writer buffers nothing before the first row (the TIFF writer would take its
  // first strip, gigabytes here, at once).
  for (const auto& c : cases) {
    MemoryStream stream;
    auto writer = Own(PhotoshopWriterFactory(&stream));
    ASSERT_TRUE(writer->SetFormat(c.space, c.width, 1, c.bits, c.channels, false)) << c.width;
    EXPECT_EQ(writer->RowBytes(), c.rowBytes) << c.width;
  }
}
