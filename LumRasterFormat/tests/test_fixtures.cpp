// Files made by independent tools (ImageMagick, libtiff's tiffcp, cjpeg) must decode to the same
// pixels as those tools decode them. make_fixtures.sh made both the files and the pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "TestImages.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

namespace {

constexpr std::uint32_t kWidth = 23;
constexpr std::uint32_t kHeight = 17;

struct Fixture {
  const char* file;
  const char* pixels;  // the tools' decode, raw samples (16-bit ones little-endian)
  ColorSpace space;
  std::uint32_t bits;
  bool alpha;  // compare with alpha accepted (the tools give straight colour)
  bool inverted = false;  // the tool inverts the samples (Adobe CMYK JPEG)
};

// The pixel bytes of a binary PNM file (P5 or P6 with maxval 255).
Bytes PnmPixels(const Bytes& file) {
  std::string header(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 64));
  std::istringstream in(header);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  const auto start = static_cast<std::size_t>(in.tellg()) + 1;
  return Bytes(file.begin() + start, file.end());
}

Owned<IImageReader> Open(const Fixture& f, MemoryStream& stream) {
  const std::string name = f.file;
  if (name.ends_with(".tif")) return Owned<IImageReader>(TIFFReaderFactory(&stream));
  if (name.ends_with(".jpg")) return Owned<IImageReader>(JPEGReaderFactory(&stream));
  return Owned<IImageReader>(PhotoshopReaderFactory(&stream));
}

}  // namespace

TEST(Fixtures, ToolMadeFilesDecodeAsTheToolsDecodeThem) {
  const Fixture fixtures[] = {
      {"t_miniswhite8.tif", "t_miniswhite8.gray", kGrayscaleSpace, 8, false},
      {"t_separate_lzw.tif", "t_separate_lzw.rgb", kRGBSpace, 8, false},
      {"t_rgb16_zip.tif", "t_rgb16_zip.rgb16le", kRGBSpace, 16, false},
      {"t_palette8.tif", "t_palette8.rgb16le", kRGBSpace, 16, false},
      {"t_lab8_lzw.tif", "t_lab8_lzw.lab", kCIELABSpace, 8, false},
      {"p_rgb_rle.psd", "p_rgb.rgb", kRGBSpace, 8, false},
      {"p_rgb_raw.psd", "p_rgb.rgb", kRGBSpace, 8, false},
      {"p_rgb_rle.psb", "p_rgb.rgb", kRGBSpace, 8, false},
      {"p_rgb_raw.psb", "p_rgb.rgb", kRGBSpace, 8, false},
      {"p_rgba_rle.psd", "p_rgba_rle.rgba", kRGBSpace, 8, true},
      {"p_cmyk_rle.psd", "p_cmyk_rle.cmyk", kCMYKSpace, 8, false},
      {"p_grey16_raw.psb", "p_grey16_raw.gray16le", kGrayscaleSpace, 16, false},
      {"j_rgb.jpg", "j_rgb.ppm", kRGBSpace, 8, false},
      {"j_grey.jpg", "j_grey.pgm", kGrayscaleSpace, 8, false},
      {"j_cmyk.jpg", "j_cmyk.cmyk", kCMYKSpace, 8, false, true},
      // Unassociated alpha: the tools' straight samples, premultiplied here.
      {"t_rgba8_unassoc_im.tif", "t_rgba8_unassoc_im.rgba", kRGBSpace, 8, true},
      {"t_rgba8_unassoc_pil.tif", "t_rgba8_unassoc_pil.rgba", kRGBSpace, 8, true},
      {"t_ga16_unassoc_im.tif", "t_ga16_unassoc_im.graya", kGrayscaleSpace, 16, true},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    MemoryStream stream(ReadFileBytes(FixturePath(f.file)), true);
    auto reader = Open(f, stream);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetColorSpace(), f.space);
    EXPECT_EQ(reader->BitsPerChannel(), f.bits);
    EXPECT_EQ(reader->Width(), kWidth);
    EXPECT_EQ(reader->Height(), kHeight);
    EXPECT_EQ(reader->HasAlpha(), f.alpha);
    if (f.alpha) reader->AcceptAlpha();
    bool ok = false;
    const Bytes decoded = ReadAllRows(*reader, &ok);
    EXPECT_TRUE(ok);
    Bytes expected = ReadFileBytes(FixturePath(f.pixels));
    const std::string pixels = f.pixels;
    if (pixels.ends_with(".ppm") || pixels.ends_with(".pgm")) expected = PnmPixels(expected);
    if (f.inverted) {
      for (auto& b : expected) b = static_cast<std::uint8_t>(255 - b);
    }
    if (f.alpha) expected = Premultiplied(expected, reader->Channels(), static_cast<int>(f.bits));
    EXPECT_EQ(decoded, expected);
  }
}

TEST(Fixtures, FileStreamReadsTheSameAsMemory) {
  FileStream file(FixturePath("t_separate_lzw.tif"));
  auto reader = Own(TIFFReaderFactory(&file));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadAllRows(*reader), ReadFileBytes(FixturePath("t_separate_lzw.rgb")));
}

TEST(Fixtures, JPEGAspectRatioFromCjpeg) {
  MemoryStream stream(ReadFileBytes(FixturePath("j_rgb.jpg")), true);
  auto reader = Own(JPEGReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  double x = 0, y = 0;
  std::int32_t unit = -1;
  ASSERT_TRUE(reader->Resolution(x, y, unit));
  // cjpeg writes JFIF density unit 0 with a 1:1 aspect.
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(unit, 0);
}

TEST(Fixtures, DamagedJPEGFailsEveryRowFromTheDamageOn) {
  // The undamaged file as djpeg decodes it, 48 x 96 RGB in 16-row bands of 4:2:0 blocks.
  constexpr std::uint32_t kBaseHeight = 96;
  constexpr std::size_t kRowBytes = 48 * 3;
  const Bytes base = PnmPixels(ReadFileBytes(FixturePath("j_damage_base.ppm")));
  ASSERT_EQ(base.size(), kRowBytes * kBaseHeight);
  struct Case {
    const char* file;
    std::uint32_t height;
    bool damaged;
    bool everyRowFails;  // a multi-scan file is decoded whole before the first row
  };
  const Case cases[] = {{"j_damage_base.jpg", kBaseHeight, false, false},
                        {"j_damage_cut.jpg", kBaseHeight, true, false},
                        {"j_damage_tall.jpg", kBaseHeight + 48, true, false},
                        {"j_damage_huffman.jpg", kBaseHeight, true, false},
                        {"j_damage_progressive_cut.jpg", kBaseHeight, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryStream stream(ReadFileBytes(FixturePath(c.file)), true);
    auto reader = Own(JPEGReaderFactory(&stream));
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Height(), c.height);
    ASSERT_EQ(reader->RowBytes(), kRowBytes);
    // The first row that fails, and the first row that differs from the undamaged decode (the
    // rows below the undamaged image differ by definition).
    std::uint32_t firstFailed = c.height;
    std::uint32_t firstWrong = c.height;
    Bytes row(kRowBytes);
    for (std::uint32_t r = 0; r < c.height; ++r) {
      std::fill(row.begin(), row.end(), 0xAB);
      const bool ok = reader->ReadRow(row.data());
      if (!ok && firstFailed == c.height) firstFailed = r;
      EXPECT_TRUE(!ok || firstFailed == c.height) << "row " << r << " good after a failed row";
      const bool right = r < kBaseHeight && std::equal(row.begin(), row.end(),
                                                       base.begin() + r * kRowBytes);
      if (!right && firstWrong == c.height) firstWrong = r;
    }
    Bytes after(kRowBytes);
    EXPECT_FALSE(reader->ReadRow(after.data()));
    std::printf("%s: first failed %u, first wrong %u\n", c.file, firstFailed, firstWrong);
    if (!c.damaged) {
      EXPECT_EQ(firstFailed, c.height) << "an undamaged file reports every row good";
      EXPECT_EQ(firstWrong, c.height);
      continue;
    }
    EXPECT_LT(firstFailed, c.height) << "damage reported";
    EXPECT_LE(firstFailed, firstWrong) << "a wrong row reported good";
    if (c.everyRowFails) {
      EXPECT_EQ(firstFailed, 0u);
    }
  }
}
