// JPEG writer and reader: settings, round trips checked against libjpeg decoding the same file,
// densities, signatures and truncated data.

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cmath>
#include <cstdlib>

#include "TestImages.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

namespace {

// A smooth image (JPEG's favourite) with a little texture.
Bytes Smooth(std::uint32_t width, std::uint32_t height, std::uint32_t channels) {
  Bytes image(std::size_t{width} * height * channels);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (std::uint32_t c = 0; c < channels; ++c) {
        // Samples are interleaved by pixel. With x = 10, y = 5 and c = 1 the value is 30 + 10 + 40
        // + 3 = 83. Sums above 255 wrap: x = 44, y = 28, c = 2 gives 268, stored as 12, so larger
        // images contain a few hard edges.
        image[(std::size_t{y} * width + x) * channels + c] =
            static_cast<std::uint8_t>((x * 3 + y * 2 + c * 40 + ((x ^ y) & 3)) & 0xFF);
      }
    }
  }
  return image;
}

// Encodes a whole image in memory. A negative quality means SetQuality is not called at all, which
// leaves the writer's own default in force; QualitySettings relies on that. The channel count
// comes from the colour space, so the image must be interleaved to match.
Bytes WriteJpeg(ColorSpace space, std::uint32_t width, std::uint32_t height, const Bytes& image,
                int quality = -1) {
  MemoryStream out;
  auto writer = Own(JPEGWriterFactory(&out));
  EXPECT_NE(writer, nullptr);
  if (quality >= 0) {
    EXPECT_TRUE(writer->SetQuality(static_cast<std::uint32_t>(quality)));
  }
  EXPECT_TRUE(writer->SetFormat(space, width, height, 8, ColorSpaceChannels(space), false));
  EXPECT_TRUE(WriteAllRows(*writer, image, height));
  // The writer still exists while the bytes are taken, so the file has to be complete once the
  // last row is written, not only after disposal.
  return out.bytes();
}

// libjpeg's own decoding of a file with the reader's settings.
Bytes DecodeWithLibjpeg(const Bytes& file, J_COLOR_SPACE out) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  // The standard handler ends the process on a fatal error and lets mere warnings pass, so this
  // helper is meant for files libjpeg can open.
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  // libjpeg reads straight from this memory without copying it, so the file must stay alive until
  // decoding is finished.
  jpeg_mem_src(&info, file.data(), file.size());
  jpeg_read_header(&info, TRUE);
  // These settings belong between jpeg_read_header, which fills in defaults and would overwrite
  // them, and jpeg_start_decompress, which fixes them. The float DCT and the fancy upsampling
  // influence the rounding of samples, and the tests compare the result byte for byte with the
  // reader's.
  info.out_color_space = out;
  info.dct_method = JDCT_FLOAT;
  info.do_fancy_upsampling = TRUE;
  jpeg_start_decompress(&info);
  // The output dimensions are valid only after jpeg_start_decompress.
  const std::size_t rowBytes = std::size_t{info.output_width} * info.output_components;
  Bytes image(rowBytes * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.data() + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

// A progressive (multi-scan) grey JFIF file made by libjpeg itself, the reader's writer making
// baseline files only.
Bytes WriteProgressiveGrey(std::uint32_t width, std::uint32_t height, const Bytes& image) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates one with malloc, replaces it as the file grows and
  // leaves it to the caller to free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  // The defaults depend on the input colour space, which must be set before this call. The
  // progression script comes after it, since the defaults would reset the script.
  jpeg_set_defaults(&info);
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < height) {
    // JSAMPROW points to non-const samples even for compression, where libjpeg only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(image.data() + std::size_t{width} * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Buffer and size are final only after jpeg_finish_compress. Destroying the compressor does not
  // release the buffer, so it is copied and then freed here.
  Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

// The file with the frame header's height and width replaced.
Bytes WithFrameSize(Bytes file, std::uint16_t width, std::uint16_t height) {
  // The search starts behind the two-byte start marker and takes the first baseline (C0) or
  // progressive (C2) frame header. From its 0xFF byte, two marker bytes, two length bytes and one
  // precision byte precede the height at +5 and the width at +7, high byte first: 30000 is 0x7530,
  // stored as 0x75, 0x30. The scan data is left as it was, so the header then claims a size the
  // data was not made for.
  for (std::size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
      file[i + 5] = static_cast<std::uint8_t>(height >> 8);
      file[i + 6] = static_cast<std::uint8_t>(height);
      file[i + 7] = static_cast<std::uint8_t>(width >> 8);
      file[i + 8] = static_cast<std::uint8_t>(width);
      return file;
    }
  }
  ADD_FAILURE() << "no frame header";
  return file;
}

// Both arrays must have the same length and must not be empty: the size of the first bounds the
// reads from both, and is also the divisor.
double MeanAbsoluteError(const Bytes& a, const Bytes& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / static_cast<double>(a.size());
}

}  // namespace

TEST(JPEG, RoundTripsGreyRGBAndYCbCr) {
  struct Case {
    ColorSpace written;
    ColorSpace read;
    J_COLOR_SPACE libjpegOut;
  };
  // YCrCb is the one case whose reading side differs from the writing side: the reader hands such
  // a file out as RGB.
  for (const Case c : {Case{kGrayscaleSpace, kGrayscaleSpace, JCS_GRAYSCALE},
                       Case{kRGBSpace, kRGBSpace, JCS_RGB}, Case{kYCrCbSpace, kRGBSpace, JCS_RGB}}) {
    SCOPED_TRACE(ColorSpaceName(c.written));
    const std::uint32_t channels = ColorSpaceChannels(c.written);
    const Bytes image = Smooth(45, 29, channels);
    const Bytes file = WriteJpeg(c.written, 45, 29, image, 95);
    MemoryStream stream(file, true);
    auto reader = Own(JPEGReaderFactory(&stream));
    ASSERT_NE(reader, nullptr);
    EXPECT_STREQ(reader->FormatName(), "JPEG");
    EXPECT_EQ(reader->GetColorSpace(), c.read);
    EXPECT_EQ(reader->Channels(), ColorSpaceChannels(c.read));
    EXPECT_EQ(reader->BitsPerChannel(), 8u);
    EXPECT_EQ(reader->RowBytes(), 45 * ColorSpaceChannels(c.read));
    EXPECT_FALSE(reader->HasAlpha());
    EXPECT_FALSE(reader->CanSeekRow());
    bool ok = false;
    const Bytes decoded = ReadAllRows(*reader, &ok);
    EXPECT_TRUE(ok);
    // Exact equality is possible because both sides decode the same file with the same settings;
    // the loss from compression is judged separately below.
    EXPECT_EQ(decoded, DecodeWithLibjpeg(file, c.libjpegOut));
    // For YCrCb the input and the decoded RGB are in different colour spaces, so their difference
    // would say nothing about quality.
    if (c.written != kYCrCbSpace) {
      EXPECT_LT(MeanAbsoluteError(decoded, image), 3.0);
    }
    // Every row has been read by now, so one more must be refused.
    Bytes row(reader->RowBytes());
    EXPECT_FALSE(reader->ReadRow(row.data()));
  }
}

TEST(JPEG, QualitySettings) {
  MemoryStream out;
  auto writer = Own(JPEGWriterFactory(&out));
  EXPECT_TRUE(writer->SetQuality(0));
  EXPECT_TRUE(writer->SetQuality(100));
  EXPECT_FALSE(writer->SetQuality(101));
  // The cast makes 4294967295, which checks that a negative quality passed by mistake is not taken
  // for a small number.
  EXPECT_FALSE(writer->SetQuality(static_cast<std::uint32_t>(-1)));

  const Bytes image = Smooth(64, 64, 3);
  const Bytes byDefault = WriteJpeg(kRGBSpace, 64, 64, image);
  // Equality with 75 pins down the default. The difference at 76 shows that a single step does
  // change the file, without which the equality would prove little.
  EXPECT_EQ(WriteJpeg(kRGBSpace, 64, 64, image, 75), byDefault);
  EXPECT_NE(WriteJpeg(kRGBSpace, 64, 64, image, 76), byDefault);
  EXPECT_GT(WriteJpeg(kRGBSpace, 64, 64, image, 100).size(),
            WriteJpeg(kRGBSpace, 64, 64, image, 10).size());
}

TEST(JPEG, SetFormatRefusals) {
  struct Case {
    ColorSpace space;
    std::uint32_t width, height, bits, channels;
    bool alpha, accepted;
  };
  // Refused are colour spaces the writer does not take, alpha, 16-bit samples, a channel count
  // that contradicts the space, and empty sizes. The pair 65535 and 65536 marks the limit of the
  // frame header's 16-bit dimensions.
  const Case cases[] = {{kCMYKSpace, 8, 8, 8, 4, false, false},
                        {kYCCKSpace, 8, 8, 8, 4, false, false},
                        {kCIELABSpace, 8, 8, 8, 3, false, false},
                        {kRGBSpace, 8, 8, 8, 4, true, false},
                        {kRGBSpace, 8, 8, 16, 3, false, false},
                        {kGrayscaleSpace, 65536, 8, 8, 1, false, false},
                        {kGrayscaleSpace, 8, 65536, 8, 1, false, false},
                        {kGrayscaleSpace, 65535, 8, 8, 1, false, true},
                        {kGrayscaleSpace, 8, 8, 8, 3, false, false},
                        {kGrayscaleSpace, 0, 8, 8, 1, false, false},
                        {kGrayscaleSpace, 8, 0, 8, 1, false, false}};
  for (const Case& c : cases) {
    MemoryStream out;
    auto writer = Own(JPEGWriterFactory(&out));
    EXPECT_EQ(writer->SetFormat(c.space, c.width, c.height, c.bits, c.channels, c.alpha),
              c.accepted)
        << ColorSpaceName(c.space) << " " << c.width << "x" << c.height;
  }
}

TEST(JPEG, DensitiesAreRoundedClampedAndReadBack) {
  struct Case {
    double x, y;
    std::int32_t unit;
    double readX, readY;
  };
  // 299.6 and 300.4 both round to 300, and 118.11 x 59.4 becomes 118 x 59. The last row clamps
  // instead: 1e6 to 65535, the most a 16-bit density field holds, and -5 to 0.
  const Case cases[] = {{299.6, 300.4, 1, 300, 300},
                        {1, 1, 0, 1, 1},
                        {118.11, 59.4, 2, 118, 59},
                        {1e6, -5, 1, 65535, 0}};
  for (const Case& c : cases) {
    MemoryStream out;
    auto writer = Own(JPEGWriterFactory(&out));
    ASSERT_TRUE(writer->SetResolution(c.x, c.y, c.unit));
    ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 8, 8, 8, 1, false));
    ASSERT_TRUE(WriteAllRows(*writer, Smooth(8, 8, 1), 8));
    MemoryStream in(out.bytes(), true);
    auto reader = Own(JPEGReaderFactory(&in));
    ASSERT_NE(reader, nullptr);
    double x = 0, y = 0;
    // Starting from -1, which no case uses, makes a Resolution call that leaves the unit untouched
    // fail the comparison.
    std::int32_t unit = -1;
    ASSERT_TRUE(reader->Resolution(x, y, unit));
    EXPECT_EQ(x, c.readX);
    EXPECT_EQ(y, c.readY);
    EXPECT_EQ(unit, c.unit);
  }
  MemoryStream out;
  auto writer = Own(JPEGWriterFactory(&out));
  // Units 0 to 2 are accepted above; these are the nearest values outside that range.
  EXPECT_FALSE(writer->SetResolution(300, 300, 3));
  EXPECT_FALSE(writer->SetResolution(300, 300, -1));
}

TEST(JPEG, WriterStates) {
  MemoryStream out;
  auto writer = Own(JPEGWriterFactory(&out));
  const Bytes row = Smooth(8, 1, 1);
  EXPECT_FALSE(writer->WriteRow(row.data()));  // before SetFormat
  ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 8, 2, 8, 1, false));
  ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 8, 1, 8, 1, false));  // again, until the first row
  ASSERT_TRUE(writer->WriteRow(row.data()));  // starts and finishes: height 1
  // Once the last row is in, the writer is finished for good: further rows, a new quality and a
  // new format are all refused.
  EXPECT_FALSE(writer->WriteRow(row.data()));
  EXPECT_FALSE(writer->SetQuality(50));
  EXPECT_FALSE(writer->SetFormat(kGrayscaleSpace, 8, 1, 8, 1, false));
  ASSERT_GE(out.bytes().size(), 2u);
  // FF D9 is the JPEG end-of-image marker, written as part of the only row's WriteRow, since the
  // writer has not been disposed of yet.
  EXPECT_EQ(out.bytes()[out.bytes().size() - 2], 0xFF);
  EXPECT_EQ(out.bytes().back(), 0xD9);
}

TEST(JPEG, DisposingEarlyLeavesAnIncompleteFile) {
  MemoryStream out;
  {
    auto writer = Own(JPEGWriterFactory(&out));
    ASSERT_TRUE(writer->SetFormat(kRGBSpace, 16, 64, 8, 3, false));
    const Bytes image = Smooth(16, 64, 3);
    // A row takes 16 x 3 = 48 bytes. Stopping at 20 of 64 rows leaves the image unfinished when
    // the scope disposes of the writer.
    for (int r = 0; r < 20; ++r) ASSERT_TRUE(writer->WriteRow(image.data() + r * 48));
  }
  const Bytes& file = out.bytes();
  // Disposal must not add the end marker, which would make a partial image look complete. The size
  // check comes first so that an output with fewer than two bytes passes without being indexed.
  EXPECT_TRUE(file.size() < 2 || !(file[file.size() - 2] == 0xFF && file.back() == 0xD9));
}

TEST(JPEG, ShortWriteFailsTheRowInProgress) {
  const std::uint32_t width = 1024, height = 512;
  const Bytes image = Pattern(std::size_t{width} * height * 3, 77);  // noise: a large file
  MemoryStream out;
  out.LimitWrites(100000);
  auto writer = Own(JPEGWriterFactory(&out));
  ASSERT_TRUE(writer->SetQuality(100));
  ASSERT_TRUE(writer->SetFormat(kRGBSpace, width, height, 8, 3, false));
  bool failed = false;
  // Which row fails is left open, because compressed data is buffered before it reaches the
  // stream. The loop stops at the first failure, and the check after it makes sure the writer
  // stays failed.
  for (std::uint32_t r = 0; r < height && !failed; ++r) {
    failed = !writer->WriteRow(image.data() + std::size_t{r} * width * 3);
  }
  EXPECT_TRUE(failed);
  EXPECT_FALSE(writer->WriteRow(image.data()));
}

TEST(JPEG, SignatureMustBeJFIF) {
  const Bytes good = WriteJpeg(kGrayscaleSpace, 8, 8, Smooth(8, 8, 1));
  struct Case {
    const char* what;
    Bytes file;
    bool accepted;
  };
  Bytes exif = good;
  // Byte 3 completes the first marker after the start marker: E0 introduces the JFIF segment, E1
  // an Exif one and DB a quantisation table. Byte 6 is the J of the identifier.
  exif[3] = 0xE1;
  Bytes tables = good;
  tables[3] = 0xDB;
  Bytes noJFIF = good;
  noJFIF[6] = 'X';
  const Case cases[] = {{"JFIF", good, true},
                        {"Exif start", exif, false},
                        {"quantisation table start", tables, false},
                        {"not JFIF", noJFIF, false},
                        {"nine bytes", Bytes(good.begin(), good.begin() + 9), false},
                        {"empty", Bytes{}, false}};
  for (const Case& c : cases) {
    MemoryStream stream(c.file, true);
    auto reader = Own(JPEGReaderFactory(&stream));
    EXPECT_EQ(reader != nullptr, c.accepted) << c.what;
  }
}

TEST(JPEG, ReaderIgnoresSeekRowAndAcceptAlpha) {
  const Bytes image = Smooth(8, 4, 1);
  MemoryStream stream(WriteJpeg(kGrayscaleSpace, 8, 4, image, 100), true);
  auto reader = Own(JPEGReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  // Both calls must have no effect: the channel count stays 1 and reading still begins at row 0.
  reader->AcceptAlpha();
  reader->SeekRow(3);
  EXPECT_EQ(reader->Channels(), 1u);
  Bytes first(8);
  ASSERT_TRUE(reader->ReadRow(first.data()));
  const Bytes decoded = DecodeWithLibjpeg(stream.bytes(), JCS_GRAYSCALE);
  EXPECT_EQ(first, Bytes(decoded.begin(), decoded.begin() + 8));  // row 0, not row 3
}

TEST(JPEG, TruncatedDataDeliversEveryRowButReportsTheDamage) {
  const std::uint32_t width = 64, height = 256;
  const Bytes image = Pattern(std::size_t{width} * height, 5);
  const Bytes file = WriteJpeg(kGrayscaleSpace, width, height, image, 90);
  // Half the file is dropped, end marker included, while the header still promises all 256 rows.
  // The input is noise, which spreads the data over the whole image, so the cut falls well inside
  // it.
  const Bytes cut(file.begin(), file.begin() + file.size() / 2);
  MemoryStream stream(cut, true);
  auto reader = Own(JPEGReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  Bytes row(width);
  std::uint32_t good = 0, bad = 0;
  bool badBeforeGood = false;
  for (std::uint32_t r = 0; r < height; ++r) {
    std::fill(row.begin(), row.end(), 0xAB);
    if (reader->ReadRow(row.data())) {
      ++good;
      // A good row counts against the reader once a bad one has been seen, even if good and bad
      // rows would add up correctly.
      badBeforeGood = badBeforeGood || bad > 0;
    } else {
      ++bad;
    }
  }
  // The bounds are loose on purpose: the row where the data runs out depends on how well the noise
  // compresses.
  EXPECT_GT(good, 10u);
  EXPECT_GT(bad, 10u);
  EXPECT_FALSE(badBeforeGood) << "once the data has ended every later row reports it";
  EXPECT_FALSE(reader->ReadRow(row.data()));
}

TEST(JPEG, DamageBehindTheLastRowFailsTheLastRow) {
  // Stray bytes before the end marker: libjpeg meets them only when it reads on to the end of
  // the image. Every row is right; the last one says the file is damaged. Without an end marker
  // the decoder already runs out of data while reading ahead in the last band of blocks (8 rows
  // of grey), whose rows report it.
  const std::uint32_t width = 16, height = 32;
  const Bytes file = WriteJpeg(kGrayscaleSpace, width, height, Smooth(width, height, 1), 90);
  ASSERT_EQ(file[file.size() - 2], 0xFF);
  const Bytes expected = DecodeWithLibjpeg(file, JCS_GRAYSCALE);
  Bytes stray = file;
  // The bytes go in just before the final FF D9. None of them is 0xFF, so none can be mistaken for
  // a marker.
  stray.insert(stray.end() - 2, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE});
  // The two numbers bound the index of the first failed row, and height stands for no failure.
  // With 32 rows the intact file must give 32, the stray bytes exactly 31, and the missing end
  // marker anything from 24 to 31.
  const struct {
    const char* what;
    Bytes file;
    std::uint32_t firstFailedAtLeast, firstFailedAtMost;
  } cases[] = {{"intact", file, height, height},
               {"stray bytes before the end marker", stray, height - 1, height - 1},
               {"no end marker", Bytes(file.begin(), file.end() - 2), height - 8, height - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStream stream(c.file, true);
    auto reader = Own(JPEGReaderFactory(&stream));
    ASSERT_NE(reader, nullptr);
    Bytes image(std::size_t{width} * height);
    std::uint32_t firstFailed = height;
    for (std::uint32_t r = 0; r < height; ++r) {
      const bool ok = reader->ReadRow(image.data() + r * width);
      // After the first failure no later row may succeed, so a caller who checks only the last row
      // still learns of the damage.
      EXPECT_TRUE(!ok || firstFailed == height) << "row " << r << " good after a failed row";
      if (!ok && firstFailed == height) firstFailed = r;
    }
    EXPECT_GE(firstFailed, c.firstFailedAtLeast);
    EXPECT_LE(firstFailed, c.firstFailedAtMost);
    // The pixels are compared for failed rows too: ReadRow has to deliver the row even when it
    // returns false.
    EXPECT_EQ(image, expected);
  }
}

TEST(JPEG, DisposingMidwayAndAtTheEndBothWork) {
  const Bytes image = Smooth(16, 16, 3);
  const Bytes file = WriteJpeg(kRGBSpace, 16, 16, image);
  // The counts stand for disposal before any row, midway, right after the last row, and after one
  // read too many. Results are ignored; what matters is that disposal copes with each state. The
  // reader is declared after the stream and so goes first, while the stream still exists.
  for (std::uint32_t rows : {0u, 5u, 16u, 17u}) {
    MemoryStream stream(file, true);
    auto reader = Own(JPEGReaderFactory(&stream));
    ASSERT_NE(reader, nullptr);
    Bytes row(reader->RowBytes());
    for (std::uint32_t r = 0; r < rows; ++r) reader->ReadRow(row.data());
  }
}

TEST(JPEG, MultiScanImageMemoryIsBoundedByTheFileSize) {
  const Bytes image = Smooth(64, 48, 1);
  const Bytes file = WriteProgressiveGrey(64, 48, image);
  {
    MemoryStream stream(file, true);
    auto reader = Own(JPEGReaderFactory(&stream));
    ASSERT_NE(reader, nullptr);
    Bytes decoded(64 * 48);
    // The unaltered file has to decode correctly first; otherwise the refusals below could come
    // from progressive files not being supported at all.
    for (std::uint32_t r = 0; r < 48; ++r) EXPECT_TRUE(reader->ReadRow(decoded.data() + 64 * r));
    EXPECT_EQ(decoded, DecodeWithLibjpeg(file, JCS_GRAYSCALE));
  }
  // The same scans claiming 30,000 x 30,000 pixels: 1.8 GB of coefficients from a few hundred
  // bytes, refused at open. So is 2000 x 2000 now, whose 62,500 MCUs take at least 7.8 KB of
  // scans, though its coefficients would fit the memory floor; a claim the file could hold still
  // opens (its rows are mostly made up).
  const struct {
    std::uint16_t side;
    bool opens;
  } cases[] = {{30000, false}, {12000, false}, {2000, false}, {200, true}};
  for (const auto& c : cases) {
    MemoryStream stream(WithFrameSize(file, c.side, c.side), true);
    auto reader = Own(JPEGReaderFactory(&stream));
    EXPECT_EQ(reader != nullptr, c.opens) << c.side;
  }
}
