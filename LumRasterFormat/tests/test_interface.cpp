// The library's boundary: the colour-space table, disposal, the exported symbols and probing a
// foreign stream with every reader factory.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "TestImages.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

// The rows hold plain integers rather than enumerators so that the casts can go past both ends of
// the table: 8 and 100 above it, -1 and INT32_MIN below. Each of those must come back as "Unknown"
// with 0 channels instead of indexing outside the table.
TEST(Interface, ColorSpaceTableAndOutOfRangeValues) {
  struct Row {
    int value;
    const char* name;
    std::uint32_t channels;
  };
  const Row rows[] = {{0, "Grayscale", 1}, {1, "RGB", 3},     {2, "CMYK", 4},
                      {3, "YCrCb", 3},     {4, "YCCK", 4},    {5, "CIELAB", 3},
                      {6, "ICCLAB", 3},    {7, "ITULAB", 3},  {8, "Unknown", 0},
                      {100, "Unknown", 0}, {-1, "Unknown", 0}, {INT32_MIN, "Unknown", 0}};
  for (const Row& row : rows) {
    const auto space = static_cast<ColorSpace>(row.value);
    EXPECT_STREQ(ColorSpaceName(space), row.name) << row.value;
    EXPECT_EQ(ColorSpaceChannels(space), row.channels) << row.value;
  }
}

// There is nothing to expect here: the test passes if the call returns without crashing.
TEST(Interface, DisposeOfNullDoesNothing) { DisposeReaderWriter(nullptr); }

TEST(Interface, DisposeDestroysApplicationObjectsThroughTheirDestructor) {
  struct Probe : IImageReaderWriterBase {
    explicit Probe(bool& destroyed) : fDestroyed(destroyed) {}
    ~Probe() override { fDestroyed = true; }
    // The flag lives outside the object and is held by reference, because it is read after the
    // object has been destroyed. It therefore has to outlive the Probe.
    bool& fDestroyed;
  };
  bool destroyed = false;
  // Ownership passes to DisposeReaderWriter with this call; deleting the Probe here as well would
  // destroy it twice.
  DisposeReaderWriter(new Probe(destroyed));
  EXPECT_TRUE(destroyed);
}

TEST(Interface, NullStreamGivesNullObjects) {
  EXPECT_EQ(TIFFReaderFactory(nullptr), nullptr);
  EXPECT_EQ(JPEGReaderFactory(nullptr), nullptr);
  EXPECT_EQ(PhotoshopReaderFactory(nullptr), nullptr);
  EXPECT_EQ(LumRawReaderFactory(nullptr), nullptr);
  EXPECT_EQ(TIFFWriterFactory(nullptr), nullptr);
  EXPECT_EQ(JPEGWriterFactory(nullptr), nullptr);
  EXPECT_EQ(PhotoshopWriterFactory(nullptr), nullptr);
}

TEST(Interface, ForeignStreamIsRefusedByEveryImageReaderAndStaysReadable) {
  // The signature and first chunk header of a PNG file.
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D,
                     'I',  'H', 'D', 'R', 0,    0,    0,    1,    0, 0, 0, 1,
                     8,    2,   0,   0,   0,    0x90, 0x77, 0x53, 0xDE};
  MemoryStream stream(png, true);
  // The three factories get the same stream one after the other with no rewind in between, so a
  // refusal must not spoil the stream for the next reader.
  EXPECT_EQ(TIFFReaderFactory(&stream), nullptr);
  EXPECT_EQ(JPEGReaderFactory(&stream), nullptr);
  EXPECT_EQ(PhotoshopReaderFactory(&stream), nullptr);
  std::uint8_t first[8];
  // The test rewinds the stream itself: a refusing factory may leave the position anywhere, as
  // long as seeking and reading still work.
  ASSERT_EQ(stream.Seek(0, 0), 0u);
  ASSERT_EQ(stream.Read(first, 8), 8u);
  EXPECT_EQ(Bytes(first, first + 8), Bytes(png.begin(), png.begin() + 8));
}

TEST(Interface, RowBytesFollowTheCommonFormula) {
  // 1-bit grey 9 wide: 2 bytes; 16-bit RGB with alpha 3 wide: 24 bytes.
  MemoryStream out;
  auto tiff = Own(TIFFWriterFactory(&out));
  ASSERT_TRUE(tiff->SetFormat(kGrayscaleSpace, 9, 1, 1, 1, false));
  EXPECT_EQ(tiff->RowBytes(), 2u);
  MemoryStream out2;
  auto psb = Own(PhotoshopWriterFactory(&out2));
  // The channel count includes alpha, so RGB with alpha passes 4: 3 pixels x 4 channels x 2 bytes
  // = 24.
  ASSERT_TRUE(psb->SetFormat(kRGBSpace, 3, 1, 16, 4, true));
  EXPECT_EQ(psb->RowBytes(), 24u);
}

TEST(Interface, LibraryExportsExactlyTheTenEntryPoints) {
  // -D lists the dynamic symbols, -C demangles them and --defined-only leaves out what the library
  // merely imports. The quotes keep a path with spaces in one piece.
  const std::string command =
      std::string("nm -D -C --defined-only '") + LUM_RASTER_LIBRARY + "' 2>/dev/null";
  // pclose as the deleter closes the pipe on every way out, the skips included. popen succeeds
  // even where nm is missing, since it only starts a shell; that case shows up below as empty
  // output.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) GTEST_SKIP() << "nm is not available";
  std::set<std::string> exported;
  std::array<char, 1024> line{};
  while (std::fgets(line.data(), line.size(), pipe.get()) != nullptr) {
    std::string text(line.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // "address type name"
    const auto first = text.find(' ');
    // A line without a first space must not reach find, because npos + 1 wraps to 0 and would
    // search from the start again.
    const auto second = first == std::string::npos ? first : text.find(' ', first + 1);
    if (second == std::string::npos) continue;
    const char type = text[first + 1];
    // The name runs to the end of the line, so spaces within a demangled signature are kept.
    const std::string name = text.substr(second + 1);
    // The version node the linker defines for the script is not a symbol of ours.
    if (type == 'A') continue;
    exported.insert(name);
  }
  if (exported.empty()) GTEST_SKIP() << "nm printed nothing";
  const std::set<std::string> expected = {
      "LumRasterFormat::ColorSpaceChannels(LumRasterFormat::ColorSpace)",
      "LumRasterFormat::ColorSpaceName(LumRasterFormat::ColorSpace)",
      "LumRasterFormat::DisposeReaderWriter(LumRasterFormat::IImageReaderWriterBase*)",
      "LumRasterFormat::LumRawReaderFactory(LumRasterFormat::IVirtualIO*)",
      "LumRasterFormat::JPEGReaderFactory(LumRasterFormat::IVirtualIO*)",
      "LumRasterFormat::PhotoshopReaderFactory(LumRasterFormat::IVirtualIO*)",
      "LumRasterFormat::TIFFReaderFactory(LumRasterFormat::IVirtualIO*)",
      "LumRasterFormat::JPEGWriterFactory(LumRasterFormat::IVirtualIO*)",
      "LumRasterFormat::PhotoshopWriterFactory(LumRasterFormat::IVirtualIO*)",
      "LumRasterFormat::TIFFWriterFactory(LumRasterFormat::IVirtualIO*)"};
  // Comparing whole sets catches a symbol exported by accident as well as one that has gone
  // missing.
  EXPECT_EQ(exported, expected);
}
