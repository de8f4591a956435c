// What a header claims against the stream's size and the pixel budget: the one rule every
// reader applies before it allocates by the claim, the lying files (make_lying_fixtures.py)
// refused with the stream told why, and honest files (highly compressed, or cut short) still
// opening.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>

#include "LumRasterFormat/ImageClaim.h"
#include "TestImages.h"
#include "TiffCraft.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

namespace {

constexpr auto kPlausible = static_cast<std::int32_t>(ClaimVerdict::kPlausible);
constexpr auto kBeyondStream = static_cast<std::int32_t>(ClaimVerdict::kBeyondStream);
constexpr auto kBeyondBudget = static_cast<std::int32_t>(ClaimVerdict::kBeyondBudget);

std::uint64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// Opens `file` with `factory`; the verdict the stream was told (kPlausible when none) and
// whether a reader came back.
struct Outcome {
  bool opened;
  std::int32_t verdict;
};
Outcome Open(const Factory& factory, const Bytes& file) {
  MemoryStream stream(file, true);
  Owned<IImageReader> reader(factory(&stream));
  EXPECT_LE(stream.refusals().size(), 1u);
  // A refusal and a reader never come together.
  if (reader) {
    EXPECT_TRUE(stream.refusals().empty());
  }
  return {reader != nullptr, stream.refusals().empty() ? kPlausible : stream.refusals().front().verdict};
}

// A grey 8-bit image of width x height zeros in one strip, compressed as libtiff does it.
Bytes ZeroTiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression) {
  return CraftTiff(
      [&](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
      },
      {Bytes(std::size_t{width} * height, 0)});
}

// A version-1 grey 8-bit Photoshop file of width x height, raw, keeping `dataBytes` of its pixels.
Bytes GreyPhotoshop(std::uint32_t width, std::uint32_t height, std::size_t dataBytes) {
  Bytes file = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
  for (const std::uint32_t v : {height, width}) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  const std::uint8_t tail[] = {0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  file.insert(file.end(), std::begin(tail), std::end(tail));
  file.resize(file.size() + dataBytes, 0x80);
  return file;
}

TEST(ImageClaim, PixelsAgainstTheBudgetThenBytesAgainstTheStream) {
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  const struct {
    std::uint64_t width, height, least, stream;
    ClaimVerdict verdict;
  } cases[] = {
      {65536, 65536, 0, 0, ClaimVerdict::kPlausible},          // exactly the budget
      {65536, 65537, 0, kMax, ClaimVerdict::kBeyondBudget},    // one row more
      {kMax, kMax, kMax, kMax, ClaimVerdict::kBeyondBudget},   // no overflow into a small product
      {0, kMax, 0, 0, ClaimVerdict::kPlausible},               // empty: left to the formats
      {1000, 1000, 4000, 1000, ClaimVerdict::kPlausible},      // cut short to a quarter
      {1000, 1000, 4001, 1000, ClaimVerdict::kBeyondStream},   // less than that
      {1000, 1000, kMax, kMax / 2, ClaimVerdict::kPlausible},  // the factor saturates, never wraps
      {1000, 1000, 1, 0, ClaimVerdict::kBeyondStream},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgeImageClaim(c.width, c.height, c.least, c.stream), c.verdict)
        << c.width << " x " << c.height << ", " << c.least << " of " << c.stream;
  }
  EXPECT_EQ(SaturatingProduct(std::uint64_t{1} << 32, std::uint64_t{1} << 32), kMax);
  EXPECT_EQ(SaturatingSum(kMax - 1, 2), kMax);
  EXPECT_EQ(LeastStoredBytes(1032 * 5 + 1, 1032), 6u);
}

TEST(ImageClaim, LyingFilesAreRefusedBeforeAllocatingAndTheStreamIsTold) {
  const Factory factories[] = {kTIFF, kJPEG, kPhotoshop, kRaw};
  const struct {
    const char* file;
    std::size_t factory;  // in factories
    std::uint64_t width, height;
    std::int32_t verdict;
  } lies[] = {
      {"lie_million_125b.tif", 0, 1000000, 1000000, kBeyondBudget},
      {"lie_largest.jpg", 1, 65500, 65500, kBeyondStream},
      {"lie_million.psd", 2, 1000000, 1000000, kBeyondBudget},
  };
  const std::uint64_t before = PeakResidentBytes();
  for (const auto& lie : lies) {
    const Bytes file = ReadFileBytes(FixturePath(lie.file));
    for (std::size_t f = 0; f < std::size(factories); ++f) {
      MemoryStream stream(file, true);
      Owned<IImageReader> reader(factories[f](&stream));
      EXPECT_EQ(reader, nullptr) << lie.file << " " << f;
      // Only its own format's reader gets as far as the claim.
      if (f != lie.factory) {
        EXPECT_TRUE(stream.refusals().empty()) << lie.file << " " << f;
        continue;
      }
      ASSERT_EQ(stream.refusals().size(), 1u) << lie.file;
      EXPECT_EQ(stream.refusals()[0].width, lie.width) << lie.file;
      EXPECT_EQ(stream.refusals()[0].height, lie.height) << lie.file;
      EXPECT_EQ(stream.refusals()[0].verdict, lie.verdict) << lie.file;
    }
  }
  // libtiff's own directory reading takes a few megabytes for the TIFF's million strips; nothing
  // is sized by the claimed pixels (a row of them alone would be 1 MB, a strip buffer 1 GB).
  EXPECT_LT(PeakResidentBytes() - before, std::uint64_t{64} << 20);
}

TEST(ImageClaim, TIFFCompressionSetsTheLeastBytes) {
  // 2000 x 2000 zeros, honest, compress as well as each compression can (PackBits and LZW near
  // their best ratio) and open; the same files claiming 64 times the rows (256 million pixels,
  // within the budget) need more than four times their bytes even at the best ratio.
  for (const std::uint16_t compression :
       {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
    const Bytes honest = ZeroTiff(2000, 2000, compression);
    ASSERT_FALSE(honest.empty()) << compression;
    EXPECT_TRUE(Open(kTIFF, honest).opened) << compression;
    const Outcome lie = Open(kTIFF, PatchTiff(honest, TIFFTAG_IMAGELENGTH, 2000 * 64));
    EXPECT_FALSE(lie.opened) << compression;
    EXPECT_EQ(lie.verdict, kBeyondStream) << compression;
  }
  // A compression the reader knows no ratio of is held to the budget alone.
  const Bytes unknown = PatchTiff(ZeroTiff(200, 200, COMPRESSION_NONE), TIFFTAG_COMPRESSION, 34925);
  EXPECT_EQ(Open(kTIFF, PatchTiff(unknown, TIFFTAG_IMAGELENGTH, 200 * 1000)).verdict, kPlausible);
  EXPECT_EQ(Open(kTIFF, PatchTiff(unknown, TIFFTAG_IMAGELENGTH, 30000000)).verdict, kBeyondBudget);
}

TEST(ImageClaim, ACutShortFileOpensUntilTheCutMakesItALie) {
  // 100 x 100 grey, 10,000 bytes of pixels: a file holding a quarter of them still opens (its
  // missing rows fail), one holding less is refused.
  const struct {
    std::size_t kept;
    bool opens;
  } cases[] = {{10000, true}, {5000, true}, {2500, true}, {2000, false}, {10, false}};
  for (const auto& c : cases) {
    const Bytes file = GreyPhotoshop(100, 100, c.kept);
    // The least the claim needs counts the 40 bytes before the pixels too.
    const bool opens = (40 + 10000) <= 4 * file.size();
    ASSERT_EQ(opens, c.opens) << c.kept;
    const Outcome outcome = Open(kPhotoshop, file);
    EXPECT_EQ(outcome.opened, c.opens) << c.kept;
    EXPECT_EQ(outcome.verdict, c.opens ? kPlausible : kBeyondStream) << c.kept;
  }
}

TEST(ImageClaim, RawImagesAreHeldToTheBudget) {
  // A headed raw image's length must equal its claim, so only the budget is left to refuse; a
  // claim past it is refused before its length is compared.
  Bytes header(128, 0);
  std::memcpy(header.data(), "LumR", 4);
  const double bounds[4] = {-180, 90, 180, -90};
  for (int i = 0; i < 4; ++i) {
    std::uint64_t bits;
    std::memcpy(&bits, &bounds[i], 8);
    for (int b = 0; b < 8; ++b) header[8 + 8 * i + b] = static_cast<std::uint8_t>(bits >> (56 - 8 * b));
  }
  auto withSize = [&](std::uint32_t width, std::uint32_t height, std::size_t pixels) {
    Bytes file = header;
    for (int b = 0; b < 4; ++b) file[40 + b] = static_cast<std::uint8_t>(width >> (24 - 8 * b));
    for (int b = 0; b < 4; ++b) file[44 + b] = static_cast<std::uint8_t>(height >> (24 - 8 * b));
    file.resize(128 + 3 * pixels, 7);
    return file;
  };
  EXPECT_TRUE(Open(kRaw, withSize(20, 10, 200)).opened);
  const Outcome huge = Open(kRaw, withSize(200000, 100000, 200));
  EXPECT_FALSE(huge.opened);
  EXPECT_EQ(huge.verdict, kBeyondBudget);
}

}  // namespace
