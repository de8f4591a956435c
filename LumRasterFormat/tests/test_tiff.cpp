// TIFF writer and reader: round trips, the writer's strips, tags and states, and the reader's
// handling of photometric kinds, alpha, palettes, planes and strips.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "TestImages.h"
#include "TiffCraft.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

namespace {

// A pixel format as the tests name it. channels() adds the alpha sample to those of the colour
// space, which is the count SetFormat expects, so RGB with alpha gives 4.
struct Format {
  ColorSpace space;
  std::uint32_t bits;
  bool alpha;
  std::uint32_t channels() const { return ColorSpaceChannels(space) + (alpha ? 1 : 0); }
};

// Writes a pattern image; returns the file and the pixels written.
Bytes WriteTiff(Format f, std::uint32_t width, std::uint32_t height, std::int32_t compression,
                Bytes* pixels = nullptr, std::uint32_t seed = 1) {
  MemoryStream out;
  auto writer = Own(TIFFWriterFactory(&out));
  // Compression goes in before any row, because the writer refuses to change it once a row is
  // written.
  EXPECT_TRUE(writer->SetCompression(compression));
  EXPECT_TRUE(writer->SetFormat(f.space, width, height, f.bits, f.channels(), f.alpha));
  // RowBytes() is asked after SetFormat, since the row size follows from the format and width
  // given there.
  const Bytes image = Pattern(std::size_t{writer->RowBytes()} * height, seed);
  EXPECT_TRUE(WriteAllRows(*writer, image, height));
  if (pixels != nullptr) *pixels = image;
  // The result is formed before the writer is destroyed, so it relies on the writer having
  // completed the file at the last row.
  return out.bytes();
}

// The reader goes on reading from the stream while rows are fetched, so the stream must outlive
// it. The tests declare the stream first for that reason.
Owned<ITIFFReader> OpenTiff(MemoryStream& stream) { return Own(TIFFReaderFactory(&stream)); }

}  // namespace

TEST(TIFF, RoundTripsEveryAcceptedFormatAndCompression) {
  // At a width of 37 a 1-bit row is 5 bytes with 3 spare bits at the end. The pattern fills those
  // too, and the comparison of whole rows below includes them.
  const Format formats[] = {{kGrayscaleSpace, 1, false}, {kGrayscaleSpace, 8, false},
                            {kGrayscaleSpace, 16, false}, {kGrayscaleSpace, 8, true},
                            {kRGBSpace, 8, false},        {kRGBSpace, 16, false},
                            {kRGBSpace, 8, true},         {kRGBSpace, 16, true},
                            {kCMYKSpace, 8, false},       {kCMYKSpace, 16, true},
                            {kCIELABSpace, 8, false},     {kYCrCbSpace, 8, false}};
  for (const Format& f : formats) {
    for (std::int32_t compression : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << ColorSpaceName(f.space) << " " << f.bits << " bits"
                                      << (f.alpha ? " alpha" : "") << " compression "
                                      << compression);
      Bytes written;
      MemoryStream stream(WriteTiff(f, 37, 11, compression, &written), true);
      auto reader = OpenTiff(stream);
      ASSERT_NE(reader, nullptr);
      EXPECT_STREQ(reader->FormatName(), "TIFF");
      EXPECT_EQ(reader->GetColorSpace(), f.space);
      EXPECT_EQ(reader->BitsPerChannel(), f.bits);
      EXPECT_EQ(reader->HasAlpha(), f.alpha);
      // Called for formats without alpha as well, where it must change nothing: the channel count
      // is then still that of the colour space.
      reader->AcceptAlpha();
      EXPECT_EQ(reader->Channels(), f.channels());
      EXPECT_EQ(reader->Width(), 37u);
      EXPECT_EQ(reader->Height(), 11u);
      bool ok = false;
      EXPECT_EQ(ReadAllRows(*reader, &ok), written);
      EXPECT_TRUE(ok);

      TiffView view(stream.bytes());
      ASSERT_TRUE(view);
      std::uint16_t fileCompression = 0, predictor = 0;
      ASSERT_TRUE(view.Get(TIFFTAG_COMPRESSION, fileCompression));
      // Indexed by the writer's own compression number: 0 is none, 1 is LZW and 2 is Deflate.
      const std::uint16_t expected[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_DEFLATE};
      EXPECT_EQ(fileCompression, expected[compression]);
      // The predictor only where it helps: compressed single-channel images of 8 or 16 bits.
      const bool wantPredictor = compression != 0 && f.channels() == 1 && f.bits != 1;
      // Get returns false for a tag the file lacks, so this also checks that the predictor is
      // absent where it is not wanted. Since channels() counts alpha, grey with alpha goes without
      // it.
      EXPECT_EQ(view.Get(TIFFTAG_PREDICTOR, predictor), wantPredictor);
      if (wantPredictor) {
        EXPECT_EQ(predictor, PREDICTOR_HORIZONTAL);
      }
    }
  }
}

TEST(TIFF, WriterGathersAbout256KiBOfRowsPerStrip) {
  struct Case {
    Format format;
    std::uint32_t width;
    std::uint32_t rowsPerStrip;
  };
  // The expected values equal 262,144 divided by the row bytes, rounded down, taken modulo 65,536
  // and raised to at least 1. 300 bytes give 873 and 5 bytes give 52,428. 3 bytes give 87,381 -
  // 65,536 = 21,845. 1 byte gives 262,144, which is 0 modulo 65,536, so 1. A row of 300,000 bytes
  // gives 0, so 1.
  const Case cases[] = {{{kRGBSpace, 8, false}, 100, 873},
                        {{kGrayscaleSpace, 1, false}, 8, 1},
                        {{kGrayscaleSpace, 8, false}, 3, 21845},
                        {{kGrayscaleSpace, 8, false}, 5, 52428},
                        {{kGrayscaleSpace, 8, false}, 300000, 1}};
  for (const Case& c : cases) {
    // The images have two rows, fewer than some of the expected counts: the tag holds the planned
    // strip size and is not cut down to the height.
    TiffView view(WriteTiff(c.format, c.width, 2, 0));
    std::uint32_t rowsPerStrip = 0;
    ASSERT_TRUE(view.Get(TIFFTAG_ROWSPERSTRIP, rowsPerStrip));
    EXPECT_EQ(rowsPerStrip, c.rowsPerStrip) << c.width;
  }
}

TEST(TIFF, WriterCompletesTheFileAtTheLastRowOfTheLastStrip) {
  // Rows of 131,072 bytes give two rows per strip: strips of 2, 2 and 1 rows.
  MemoryStream out;
  auto writer = Own(TIFFWriterFactory(&out));
  ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 131072, 5, 8, 1, false));
  const Bytes image = Pattern(131072 * 5, 4);
  ASSERT_TRUE(WriteAllRows(*writer, image, 5));
  // A sixth row is refused, as the fifth completed the image.
  EXPECT_FALSE(writer->WriteRow(image.data()));
  // The writer is still alive here, so the file must be readable without its destructor having
  // run.
  TiffView view(out.bytes());
  ASSERT_TRUE(view);
  EXPECT_EQ(TIFFNumberOfStrips(view.get()), 3u);
  std::uint64_t* counts = nullptr;
  ASSERT_TRUE(view.Get(TIFFTAG_STRIPBYTECOUNTS, counts));
  // No compression was set, so the counts are plain row bytes: 2 * 131,072 in a full strip and one
  // row in the last.
  EXPECT_EQ(counts[0], 262144u);
  EXPECT_EQ(counts[2], 131072u);
}

// Strips compressed by the caller, several at once, and written in order make the file that
// row-by-row writing makes, byte for byte: every compression, with and without the predictor,
// 1-bit rows, random and smooth pixels, a last strip shorter than the others.
TEST(TIFF, StripsCompressedApartMakeTheFileThatRowsMake) {
  struct Case {
    Format format;
    std::uint32_t width, height;
  };
  // Rows a strip are 262,144 / row bytes rounded down. The 16-bit grey rows take 100,000 bytes, so
  // strips of 2, 2 and 1 rows; the 1-bit rows take 87,500 bytes, so three full strips of 2; the
  // CMYK rows take 5 * 37 = 185 bytes, so all 11 fit in one.
  const Case cases[] = {{{kRGBSpace, 8, false}, 20000, 11},   // 4 rows a strip: 4, 4, 3
                        {{kRGBSpace, 16, true}, 9000, 9},     // 3 rows a strip
                        {{kGrayscaleSpace, 8, false}, 100000, 7},  // predictor, 2 rows a strip
                        {{kGrayscaleSpace, 16, false}, 50000, 5},
                        {{kGrayscaleSpace, 1, false}, 700000, 6},
                        {{kCMYKSpace, 8, true}, 37, 11}};     // one strip
  for (const Case& c : cases) {
    for (std::int32_t compression : {0, 1, 2}) {
      for (const bool smooth : {false, true}) {
        SCOPED_TRACE(testing::Message() << ColorSpaceName(c.format.space) << " " << c.format.bits << " bits, "
                                        << c.width << " x " << c.height << ", compression " << compression
                                        << (smooth ? ", smooth" : ", random"));
        MemoryStream rowsOut, stripsOut;
        auto byRows = Own(TIFFWriterFactory(&rowsOut));
        auto byStrips = Own(TIFFWriterFactory(&stripsOut));
        // Both writers get the same settings, so a difference in the files can only come from the
        // way the rows were handed over.
        for (auto* w : {byRows.get(), byStrips.get()}) {
          ASSERT_TRUE(w->SetCompression(compression));
          ASSERT_TRUE(w->SetFormat(c.format.space, c.width, c.height, c.format.bits, c.format.channels(), c.format.alpha));
        }
        const std::size_t rowBytes = byRows->RowBytes();
        Bytes image = Pattern(rowBytes * c.height, 7);
        // Runs of 97 equal bytes that step up by one, shifted by one from row to row: bytes 0 to
        // 96 of row 0 are 0, the next 97 are 1, and row 1 starts at 1. The cast wraps the sum at
        // 256.
        if (smooth)
          for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>((i % rowBytes) / 97 + i / rowBytes);
        ASSERT_TRUE(WriteAllRows(*byRows, image, c.height));

        const std::uint32_t stripRows = byStrips->StripRows();
        // StripRows() is 0 when the writer has no format or is complete. The assertion also
        // protects the division on the next line.
        ASSERT_GT(stripRows, 0u);
        // Rounds up to count a short last strip: 11 rows in fours give (11 + 3) / 4 = 3.
        const std::uint32_t strips = (c.height + stripRows - 1) / stripRows;
        // Sized before the threads start, so each thread fills its own element and the outer
        // vector never moves under them.
        std::vector<std::vector<std::uint8_t>> encoded(strips);
        std::vector<std::thread> threads;
        std::atomic<int> failed{0};
        // The lambda takes k by value because the loop changes it while threads run; the rest is
        // taken by reference and outlives the joins. The threads share one writer, so EncodeStrip
        // must not change state that another call uses.
        for (std::uint32_t k = 0; k < strips; ++k)
          threads.emplace_back([&, k] {
            // The last strip holds what is left: for k = 2 of 11 rows in fours, min(4, 11 - 8) =
            // 3.
            const std::uint32_t rows = std::min(stripRows, c.height - k * stripRows);
            // Failures are counted rather than asserted here, as a fatal assertion would leave
            // just the lambda and not the test. The counter is atomic because several threads may
            // raise it.
            if (!byStrips->EncodeStrip(image.data() + std::size_t{k} * stripRows * rowBytes, rows, encoded[k])) ++failed;
          });
        // Joining comes before any assertion: it makes the encoded strips and the counter readable
        // here, and destroying a thread that is still joinable would end the program.
        for (auto& t : threads) t.join();
        ASSERT_EQ(failed.load(), 0);
        // WriteEncodedStrip is given no strip number, so the order of the calls sets the place of
        // each strip. That is why this loop runs on one thread.
        for (std::uint32_t k = 0; k < strips; ++k)
          ASSERT_TRUE(byStrips->WriteEncodedStrip(encoded[k], std::min(stripRows, c.height - k * stripRows)));
        EXPECT_EQ(byStrips->StripRows(), 0u);  // complete
        EXPECT_TRUE(stripsOut.bytes() == rowsOut.bytes());
      }
    }
  }
}

// An LZW strip compressed apart is the one libtiff's coder makes of the same row, on the inputs
// where the coder's rules show: random bytes of every length up to past a full table (so that
// each widening of the codes and the full table's clear falls on a strip's last code at some
// length), a long run, a short period, a map-like image of repeated pixels, and the compression
// ratio falling (random bytes after repetitive ones: a clear at a checkpoint) and rising.
TEST(TIFF, LZWStripsAreTheOnesLibtiffMakes) {
  // The row as a one-row RGB image, by rows (libtiff's coder) and by a strip compressed apart.
  const auto sameFile = [](const Bytes& row) {
    // Returns true when both ways succeed and the files are equal. The row's length must be a
    // multiple of 3, since the width is taken from it by division. With one row the image is one
    // strip, even for the 600,000-byte rows below, because a strip holds at least one row.
    MemoryStream rowsOut, stripOut;
    auto byRows = Own(TIFFWriterFactory(&rowsOut));
    auto byStrip = Own(TIFFWriterFactory(&stripOut));
    const auto width = static_cast<std::uint32_t>(row.size() / 3);
    // Compression 1 is LZW. Three channels mean no predictor, so the coder sees the bytes of the
    // row as they are.
    for (auto* w : {byRows.get(), byStrip.get()})
      if (!w->SetCompression(1) || !w->SetFormat(kRGBSpace, width, 1, 8, 3, false)) return false;
    std::vector<std::uint8_t> strip;
    return byRows->WriteRow(row.data()) && byStrip->EncodeStrip(row.data(), 1, strip) &&
           byStrip->WriteEncodedStrip(strip, 1) && rowsOut.bytes() == stripOut.bytes();
  };
  std::vector<std::uint32_t> differing;
  // Rows run from 3 to 4,200 bytes. LZW codes in TIFF have at most 12 bits, so the table is
  // limited to 4,096 codes, and the longest random rows go past that. Each width is tried with two
  // patterns, so a width may be recorded twice.
  for (std::uint32_t width = 1; width <= 1400; ++width)
    for (std::uint32_t seed : {width, width + 7919})
      if (!sameFile(Pattern(3 * width, seed))) differing.push_back(width);
  // The streamed message is evaluated only when the expectation fails, so differing[0] is not
  // touched while the vector is empty.
  EXPECT_TRUE(differing.empty()) << differing.size() << " random rows differ, the first " << differing[0] << " pixels wide";

  const std::size_t n = 3 * 200000;
  Bytes run(n, 0x41), period(n), mapLike(n), randomAfter(n), repetitiveAfter(n), twoValuesAfterRun(n);
  const Bytes noise = Pattern(n, 3);
  for (std::size_t i = 0; i < n; ++i) {
    // The bytes 0, 80, 160 over and over, which is one colour for the whole row.
    period[i] = static_cast<std::uint8_t>(i % 3 * 80);
    // i / 3 is the pixel, / 5 its group and i % 3 the channel. Byte 17 belongs to pixel 5, group
    // 1, channel 2, and takes noise[5].
    mapLike[i] = noise[i / 3 / 5 * 3 + i % 3];  // each pixel five times
    // This line and the next read period[i] and mapLike[i], which must therefore be set earlier in
    // the same pass.
    randomAfter[i] = i < n / 2 ? period[i] : noise[i];
    repetitiveAfter[i] = i < n / 2 ? noise[i] : mapLike[i];
    // Zeros for the first half, then a random mix of 0 and 1.
    twoValuesAfterRun[i] = i < n / 2 ? 0 : static_cast<std::uint8_t>(noise[i] % 2);
  }
  const std::pair<const char*, const Bytes*> cases[] = {{"run", &run}, {"period", &period}, {"map-like", &mapLike},
                                                        {"random after repetitive", &randomAfter},
                                                        {"repetitive after random", &repetitiveAfter},
                                                        {"two values after a run", &twoValuesAfterRun}};
  for (const auto& [name, row] : cases) EXPECT_TRUE(sameFile(*row)) << name;
}

TEST(TIFF, StripsAreTakenWholeAndInOrder) {
  // 131,072-byte rows: two a strip, five rows in strips of 2, 2 and 1.
  MemoryStream out;
  auto writer = Own(TIFFWriterFactory(&out));
  // Zero stands for a writer that takes no strips now, both before SetFormat and after the last
  // strip.
  EXPECT_EQ(writer->StripRows(), 0u);  // no format yet
  std::vector<std::uint8_t> strip;
  // Without a format there is no row size, so the call must fail before it looks at the null
  // pointer.
  EXPECT_FALSE(writer->EncodeStrip(nullptr, 1, strip));
  ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 131072, 5, 8, 1, false));
  ASSERT_EQ(writer->StripRows(), 2u);
  const Bytes image = Pattern(131072 * 5, 4);
  EXPECT_FALSE(writer->EncodeStrip(image.data(), 3, strip));  // more rows than a strip
  // A refused call leaves the output empty.
  EXPECT_TRUE(strip.empty());
  ASSERT_TRUE(writer->EncodeStrip(image.data(), 2, strip));
  EXPECT_FALSE(writer->WriteEncodedStrip(strip, 1));  // a strip short of its rows, not the last
  // The refused call above used up no rows: the same strip is accepted as the first once its row
  // count is given correctly.
  ASSERT_TRUE(writer->WriteEncodedStrip(strip, 2));
  // Encoded bytes are not tied to a position, so the same strip can be written twice.
  ASSERT_TRUE(writer->WriteEncodedStrip(strip, 2));
  // Four of the five rows are written, so a count of 2 would pass the end of the image.
  EXPECT_FALSE(writer->WriteEncodedStrip(strip, 2));  // only one row is left
  // EncodeStrip itself takes fewer rows than a full strip at any time; whether a short strip fits
  // is decided when it is written.
  ASSERT_TRUE(writer->EncodeStrip(image.data(), 1, strip));
  ASSERT_TRUE(writer->WriteEncodedStrip(strip, 1));
  EXPECT_FALSE(writer->WriteEncodedStrip(strip, 1));  // complete
  // Rows and strips count towards the same image, so completing it by strips closes it for rows as
  // well.
  EXPECT_FALSE(writer->WriteRow(image.data()));
  TiffView view(out.bytes());
  ASSERT_TRUE(view);
  EXPECT_EQ(TIFFNumberOfStrips(view.get()), 3u);
}

TEST(TIFF, CompressionSettingRules) {
  MemoryStream out;
  auto writer = Own(TIFFWriterFactory(&out));
  // Valid settings run from 0 to 2. A refused one does no lasting harm, as the next call shows.
  EXPECT_FALSE(writer->SetCompression(3));
  EXPECT_FALSE(writer->SetCompression(-1));
  ASSERT_TRUE(writer->SetCompression(2));
  ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 4, 2, 8, 1, false));
  const Bytes image = Pattern(8, 2);
  ASSERT_TRUE(writer->WriteRow(image.data()));
  // After the first row both settings are fixed.
  EXPECT_FALSE(writer->SetCompression(1));
  EXPECT_FALSE(writer->SetResolution(72, 72, 1));
  // The second row completes the image, so that the view below has a whole file to open.
  ASSERT_TRUE(writer->WriteRow(image.data() + 4));
  TiffView view(out.bytes());
  std::uint16_t compression = 0;
  ASSERT_TRUE(view.Get(TIFFTAG_COMPRESSION, compression));
  // Still Deflate: the refused change to 1 left the earlier setting in place.
  EXPECT_EQ(compression, COMPRESSION_DEFLATE);
}

TEST(TIFF, SetFormatAcceptsOnlyWhatTheFileCanSay) {
  struct Case {
    ColorSpace space;
    std::uint32_t width, height, bits, channels;
    bool alpha;
    bool accepted;
  };
  // The channel count must equal that of the colour space plus one for alpha, so RGB with 4
  // channels passes only with the alpha flag. One bit is accepted for grey but not for RGB. In the
  // last case a row would take 0x80000000 * 6 = 0x300000000 bytes, whose low 32 bits are zero, so
  // a row size kept in 32 bits would come out as 0.
  const Case cases[] = {
      {kRGBSpace, 4, 4, 8, 4, false, false},      {kRGBSpace, 4, 4, 8, 4, true, true},
      {kYCCKSpace, 4, 4, 8, 4, false, false},     {kGrayscaleSpace, 4, 4, 1, 1, false, true},
      {kRGBSpace, 4, 4, 1, 3, false, false},      {kGrayscaleSpace, 4, 4, 4, 1, false, false},
      {kGrayscaleSpace, 4, 4, 32, 1, false, false}, {kGrayscaleSpace, 0, 4, 8, 1, false, false},
      {kGrayscaleSpace, 4, 0, 8, 1, false, false}, {static_cast<ColorSpace>(9), 4, 4, 8, 0, false, false},
      {kRGBSpace, 0x80000000u, 1, 16, 3, false, false}};
  for (const Case& c : cases) {
    MemoryStream out;
    // A fresh writer for each case, because an accepted format cannot be replaced.
    auto writer = Own(TIFFWriterFactory(&out));
    EXPECT_EQ(writer->SetFormat(c.space, c.width, c.height, c.bits, c.channels, c.alpha),
              c.accepted)
        << ColorSpaceName(c.space) << " " << c.width << "x" << c.height << " " << c.bits;
  }
}

TEST(TIFF, AlphaIsWrittenAsAssociatedAndGreyAsBlackIsZero) {
  {
    TiffView view(WriteTiff({kRGBSpace, 8, true}, 3, 2, 0));
    // This tag yields two values, a count and a pointer to the kinds, so TIFFGetField is called
    // directly. The array belongs to libtiff, so kinds may be used while the view is open.
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    ASSERT_EQ(TIFFGetField(view.get(), TIFFTAG_EXTRASAMPLES, &count, &kinds), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(kinds[0], EXTRASAMPLE_ASSOCALPHA);
  }
  TiffView view(WriteTiff({kGrayscaleSpace, 1, false}, 9, 2, 0));
  std::uint16_t photometric = 0;
  ASSERT_TRUE(view.Get(TIFFTAG_PHOTOMETRIC, photometric));
  EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK);
}

TEST(TIFF, SecondSetFormatIsRefused) {
  MemoryStream out;
  auto writer = Own(TIFFWriterFactory(&out));
  ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 4, 4, 8, 1, false));
  // Refused although the arguments are the same as before.
  EXPECT_FALSE(writer->SetFormat(kGrayscaleSpace, 4, 4, 8, 1, false));
}

TEST(TIFF, ResolutionIsWrittenAndReadBack) {
  struct Case {
    std::int32_t unit;
    std::uint16_t fileUnit;
  };
  // The writer's unit numbers are one below those of the file, where none is 1, inch 2 and
  // centimetre 3.
  for (const Case c : {Case{0, RESUNIT_NONE}, Case{1, RESUNIT_INCH}, Case{2, RESUNIT_CENTIMETER}}) {
    MemoryStream out;
    auto writer = Own(TIFFWriterFactory(&out));
    // The resolution may be given before the format, but not after the first row.
    ASSERT_TRUE(writer->SetResolution(300, 118.11, c.unit));
    ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 2, 1, 8, 1, false));
    const Bytes row(2, 7);
    ASSERT_TRUE(writer->WriteRow(row.data()));
    TiffView view(out.bytes());
    std::uint16_t fileUnit = 0;
    float x = 0;
    ASSERT_TRUE(view.Get(TIFFTAG_RESOLUTIONUNIT, fileUnit));
    ASSERT_TRUE(view.Get(TIFFTAG_XRESOLUTION, x));
    EXPECT_EQ(fileUnit, c.fileUnit);
    // 300 survives the trip through the file exactly, while 118.11 has no exact binary form and is
    // compared with a tolerance below.
    EXPECT_EQ(x, 300.0f);

    MemoryStream in(out.bytes(), true);
    auto reader = OpenTiff(in);
    ASSERT_NE(reader, nullptr);
    double rx = 0, ry = 0;
    // Starts at a value that is none of the units, so a call that left it unset would show.
    std::int32_t unit = -1;
    ASSERT_TRUE(reader->Resolution(rx, ry, unit));
    EXPECT_EQ(rx, 300.0);
    EXPECT_NEAR(ry, 118.11, 1e-4);
    EXPECT_EQ(unit, c.unit);
  }
  MemoryStream out;
  auto writer = Own(TIFFWriterFactory(&out));
  EXPECT_FALSE(writer->SetResolution(300, 300, 3));
}

TEST(TIFF, WriterOnAStreamThatRefusesTheHeaderRefusesEverything) {
  MemoryStream out(Bytes{}, true);
  auto writer = Own(TIFFWriterFactory(&out));
  // The factory still returns a writer when the header cannot be written. The failure shows in the
  // calls that follow, each of which returns false.
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(writer->SetCompression(1));
  EXPECT_FALSE(writer->SetResolution(1, 1, 1));
  EXPECT_FALSE(writer->SetFormat(kGrayscaleSpace, 4, 4, 8, 1, false));
  const Bytes row(4);
  EXPECT_FALSE(writer->WriteRow(row.data()));
}

TEST(TIFF, StripThatCannotBeWrittenFailsItsRow) {
  MemoryStream out;
  auto writer = Own(TIFFWriterFactory(&out));
  ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 262144, 3, 8, 1, false));
  // Set after SetFormat. A row of 262,144 bytes is a strip of its own, so the first fits under the
  // limit and the second, which would make 524,288 bytes, does not.
  out.LimitWrites(300000);
  const Bytes row = Pattern(262144, 3);
  EXPECT_TRUE(writer->WriteRow(row.data()));
  // The row that fills a strip triggers the write, so that row's call reports the error.
  EXPECT_FALSE(writer->WriteRow(row.data()));
}

TEST(TIFF, UnfinishedWriterLeavesTheStripsWrittenSoFar) {
  MemoryStream out;
  {
    auto writer = Own(TIFFWriterFactory(&out));
    ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 131072, 5, 8, 1, false));
    const Bytes image = Pattern(131072 * 3, 4);
    // Three of five rows: the first two fill a strip and the third starts the next.
    ASSERT_TRUE(WriteAllRows(*writer, image, 3));
  }
  // Opened after the inner scope has destroyed the writer, so the destructor must have left a
  // directory that libtiff can read.
  TiffView view(out.bytes());
  ASSERT_TRUE(view);
  std::uint64_t* counts = nullptr;
  ASSERT_TRUE(view.Get(TIFFTAG_STRIPBYTECOUNTS, counts));
  EXPECT_EQ(counts[0], 262144u);
  EXPECT_EQ(counts[1], 0u);  // the third row was still in the strip buffer
}

// --- reader on files made with libtiff directly ---

namespace {

std::function<void(TIFF*)> Tags(std::uint32_t width, std::uint32_t height, std::uint16_t photometric,
                                std::uint16_t bits, std::uint16_t samples,
                                std::uint32_t rowsPerStrip,
                                std::uint16_t planar = PLANARCONFIG_CONTIG) {
  // Captures by value, because the function runs inside CraftTiff after the parameters of Tags are
  // gone.
  return [=](TIFF* tif) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar);
    // 0 means that the tag is left out, which the tiled image and the test without the tag need.
    if (rowsPerStrip != 0) TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  };
}

std::function<void(TIFF*)> With(std::function<void(TIFF*)> base,
                                std::function<void(TIFF*)> more) {
  // base runs first, so more can rely on its tags. A colour map needs this: libtiff reads 2 to the
  // power of BitsPerSample entries from each array, so the depth must be set before.
  return [=](TIFF* tif) {
    base(tif);
    more(tif);
  };
}

std::function<void(TIFF*)> Extra(std::uint16_t kind) {
  // The address is that of the lambda's own copy, which is valid for the call; libtiff copies the
  // array it is given.
  return [=](TIFF* tif) { TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind); };
}

}  // namespace

TEST(TIFF, WhiteIsZeroInvertsGreyButNotAlpha) {
  {
    MemoryStream stream(CraftTiff(With(Tags(2, 1, PHOTOMETRIC_MINISWHITE, 8, 2, 1),
                                       Extra(EXTRASAMPLE_ASSOCALPHA)),
                                  {{10, 10, 0, 255}}),
                        true);
    auto reader = OpenTiff(stream);
    ASSERT_NE(reader, nullptr);
    reader->AcceptAlpha();
    Bytes row(4);
    ASSERT_TRUE(reader->ReadRow(row.data()));
    // Two pixels of grey and alpha: 255 - 10 = 245 and 255 - 0 = 255, with the alphas 10 and 255
    // unchanged.
    EXPECT_EQ(row, (Bytes{245, 10, 255, 255}));
  }
  {
    const std::uint16_t samples[2] = {10, 10};
    Bytes strip(4);
    std::memcpy(strip.data(), samples, 4);
    MemoryStream stream(CraftTiff(With(Tags(1, 1, PHOTOMETRIC_MINISWHITE, 16, 2, 1),
                                       Extra(EXTRASAMPLE_ASSOCALPHA)),
                                  {strip}),
                        true);
    auto reader = OpenTiff(stream);
    ASSERT_NE(reader, nullptr);
    reader->AcceptAlpha();
    std::uint16_t row[2] = {};
    ASSERT_TRUE(reader->ReadRow(row));
    // At 16 bits the inversion is against 65,535: 65,535 - 10 = 65,525.
    EXPECT_EQ(row[0], 65525);
    EXPECT_EQ(row[1], 10);
  }
  {
    MemoryStream stream(CraftTiff(Tags(9, 1, PHOTOMETRIC_MINISWHITE, 1, 1, 1), {{0xF0, 0x80}}),
                        true);
    auto reader = OpenTiff(stream);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->BitsPerChannel(), 1u);
    EXPECT_EQ(reader->RowBytes(), 2u);
    Bytes row(2);
    ASSERT_TRUE(reader->ReadRow(row.data()));
    // Whole bytes are inverted. The ninth pixel is the top bit of the second byte, and its 7
    // padding bits turn from 0 to 1 with it.
    EXPECT_EQ(row, (Bytes{0x0F, 0x7F}));
  }
}

TEST(TIFF, UnassociatedAlphaIsDeliveredPremultiplied) {
  // Straight colour and alpha as stored, and the rows delivered once alpha is accepted: colour
  // rounded from v * a / max, alpha unchanged. Before AcceptAlpha the colour comes as stored.
  struct Case {
    const char* what;
    std::uint16_t photometric, bits, samples, planar;
    std::vector<std::uint16_t> stored;     // two pixels, contiguous
    std::vector<std::uint16_t> delivered;  // the same two pixels, premultiplied
  };
  // Worked values: 51 * 128 / 255 = 25.6 gives 26, and at 16 bits 1 * 32,768 / 65,535 is just over
  // a half and gives 1. WhiteIsZero grey is inverted before it is scaled: a stored 0 becomes
  // 65,535, and times 1,000 / 65,535 gives 1,000. Alpha 0 brings the colour to 0.
  const Case cases[] = {
      {"RGB 8", PHOTOMETRIC_RGB, 8, 4, PLANARCONFIG_CONTIG,
       {200, 100, 51, 128, 255, 0, 10, 0}, {100, 50, 26, 128, 0, 0, 0, 0}},
      {"RGB 8 separate", PHOTOMETRIC_RGB, 8, 4, PLANARCONFIG_SEPARATE,
       {200, 100, 51, 128, 255, 1, 10, 255}, {100, 50, 26, 128, 255, 1, 10, 255}},
      {"RGB 16", PHOTOMETRIC_RGB, 16, 4, PLANARCONFIG_CONTIG,
       {65535, 40000, 1, 32768, 3, 65535, 65534, 65535},
       {32768, 20000, 1, 32768, 3, 65535, 65534, 65535}},
      {"CMYK 8", PHOTOMETRIC_SEPARATED, 8, 5, PLANARCONFIG_CONTIG,
       {255, 128, 0, 10, 51, 7, 8, 9, 10, 0}, {51, 26, 0, 2, 51, 0, 0, 0, 0, 0}},
      {"grey 16, WhiteIsZero", PHOTOMETRIC_MINISWHITE, 16, 2, PLANARCONFIG_CONTIG,
       {0, 1000, 65535, 65535}, {1000, 1000, 0, 65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t sampleBytes = c.bits / 8;
    const bool separate = c.planar == PLANARCONFIG_SEPARATE;
    // One strip, or one strip per plane.
    std::vector<Bytes> strips(separate ? c.samples : 1);
    // Deals the samples out to their strips. With separate planes sample i goes to plane i %
    // samples, so sample 5 of an RGB image with alpha lands in plane 1, green; otherwise they stay
    // in one strip in stored order.
    for (std::size_t i = 0; i < c.stored.size(); ++i) {
      Bytes& strip = strips[separate ? i % c.samples : 0];
      const std::size_t at = strip.size();
      strip.resize(at + sampleBytes);
      if (sampleBytes == 1) {
        strip[at] = static_cast<std::uint8_t>(c.stored[i]);
      } else {
        // 16-bit samples are copied in the host's byte order, and the rows are read back the same
        // way below.
        std::memcpy(strip.data() + at, &c.stored[i], 2);
      }
    }
    MemoryStream stream(CraftTiff(With(Tags(2, 1, c.photometric, c.bits, c.samples, 1, c.planar),
                                       Extra(EXTRASAMPLE_UNASSALPHA)),
                                  strips),
                        true);
    auto reader = OpenTiff(stream);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->HasAlpha());
    // The alpha is reported from the start, but it is not counted as a channel until it is
    // accepted.
    EXPECT_EQ(reader->Channels(), c.samples - 1u);
    reader->AcceptAlpha();
    EXPECT_EQ(reader->Channels(), c.samples);
    ASSERT_EQ(reader->RowBytes(), c.delivered.size() * sampleBytes);
    Bytes row(reader->RowBytes());
    ASSERT_TRUE(reader->ReadRow(row.data()));
    // Widened to 16 bits, so that both depths compare with the same kind of table.
    std::vector<std::uint16_t> samples(c.delivered.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (sampleBytes == 1) {
        samples[i] = row[i];
      } else {
        std::memcpy(&samples[i], row.data() + 2 * i, 2);
      }
    }
    EXPECT_EQ(samples, c.delivered);
  }
}

TEST(TIFF, UnassociatedAlphaOfLabIsSkipped) {
  // Lab samples are delivered as stored (a and b signed or offset), which alpha cannot scale.
  for (std::uint16_t photometric : {PHOTOMETRIC_CIELAB, PHOTOMETRIC_ICCLAB}) {
    SCOPED_TRACE(photometric);
    const Bytes strip = {1, 2, 3, 4, 5, 6, 7, 8};
    MemoryStream stream(
        CraftTiff(With(Tags(2, 1, photometric, 8, 4, 1), Extra(EXTRASAMPLE_UNASSALPHA)), {strip}),
        true);
    auto reader = OpenTiff(stream);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->HasAlpha());
    // Has no effect here, as the reader reports no alpha: three channels are delivered before and
    // after.
    reader->AcceptAlpha();
    EXPECT_EQ(reader->Channels(), 3u);
    Bytes row(reader->RowBytes());
    ASSERT_TRUE(reader->ReadRow(row.data()));
    // The fourth sample of each pixel, 4 and 8, is dropped and the rest is untouched.
    EXPECT_EQ(row, (Bytes{1, 2, 3, 5, 6, 7}));
  }
}

TEST(TIFF, AssociatedAlphaIsDeliveredOnlyAfterAcceptAlpha) {
  const Bytes strip = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
  MemoryStream stream(
      CraftTiff(With(Tags(2, 2, PHOTOMETRIC_RGB, 8, 4, 2), Extra(EXTRASAMPLE_ASSOCALPHA)), {strip}),
      true);
  auto reader = OpenTiff(stream);
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->HasAlpha());
  EXPECT_EQ(reader->RowBytes(), 6u);
  // Large enough for rows with alpha. The first read fills 6 of the 8 bytes, so just those are
  // compared.
  Bytes row(8);
  ASSERT_TRUE(reader->ReadRow(row.data()));
  EXPECT_EQ(Bytes(row.begin(), row.begin() + 6), (Bytes{1, 2, 3, 5, 6, 7}));
  reader->AcceptAlpha();
  // A second call must not add another channel.
  reader->AcceptAlpha();
  EXPECT_EQ(reader->Channels(), 4u);
  EXPECT_EQ(reader->RowBytes(), 8u);
  // Accepting alpha between rows keeps the position: this is row 1, now with all four samples,
  // from the same two-row strip as row 0.
  ASSERT_TRUE(reader->ReadRow(row.data()));
  EXPECT_EQ(row, (Bytes{11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST(TIFF, PaletteIsDeliveredAs16BitRGB) {
  std::vector<std::uint16_t> red(256), green(256), blue(256);
  for (int i = 0; i < 256; ++i) {
    // The three maps follow different formulas, so swapped channels would show. Multiplying by 257
    // spreads 0 to 255 over 0 to 65,535.
    red[i] = static_cast<std::uint16_t>(i * 257);
    green[i] = static_cast<std::uint16_t>(65535 - i);
    blue[i] = static_cast<std::uint16_t>(i * 3);
  }
  auto colormap = [&](TIFF* tif) {
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  };
  MemoryStream stream(
      CraftTiff(With(Tags(3, 1, PHOTOMETRIC_PALETTE, 8, 1, 1), colormap), {{0, 7, 255}}), true);
  auto reader = OpenTiff(stream);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetColorSpace(), kRGBSpace);
  EXPECT_EQ(reader->BitsPerChannel(), 16u);
  EXPECT_EQ(reader->Channels(), 3u);
  // 3 pixels * 3 channels * 2 bytes.
  EXPECT_EQ(reader->RowBytes(), 18u);
  std::uint16_t row[9];
  ASSERT_TRUE(reader->ReadRow(row));
  // Index 7 gives 7 * 257, 65,535 - 7 = 65,528 and 7 * 3 = 21; index 255 gives 65,535, 65,280 and
  // 765.
  const std::uint16_t expected[9] = {0, 65535, 0, 7 * 257, 65528, 21, 65535, 65280, 765};
  EXPECT_EQ(std::memcmp(row, expected, sizeof row), 0);
}

TEST(TIFF, ImagesTheRowCopyCannotServeAreRefused) {
  // 16 entries, as many as 4-bit indices can name.
  std::vector<std::uint16_t> map(16, 0);
  auto colormap = [&](TIFF* tif) { TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data()); };
  // With 2 x 2 subsampling the 2 x 2 image has four Y samples and one each of Cb and Cr, which
  // makes the 6 bytes of its strip.
  auto subsampled = [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2); };
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"4-bit grey", CraftTiff(Tags(4, 1, PHOTOMETRIC_MINISBLACK, 4, 1, 1), {{0, 0}})},
      {"2-bit grey", CraftTiff(Tags(4, 1, PHOTOMETRIC_MINISBLACK, 2, 1, 1), {{0}})},
      {"4-bit palette", CraftTiff(With(Tags(4, 1, PHOTOMETRIC_PALETTE, 4, 1, 1), colormap), {{0, 0}})},
      {"RGB with two samples", CraftTiff(Tags(2, 1, PHOTOMETRIC_RGB, 8, 2, 1), {{0, 0, 0, 0}})},
      {"1-bit RGB", CraftTiff(Tags(8, 1, PHOTOMETRIC_RGB, 1, 3, 1), {{0, 0, 0}})},
      {"subsampled YCbCr", CraftTiff(With(Tags(2, 2, PHOTOMETRIC_YCBCR, 8, 3, 2), subsampled),
                                     {Bytes(6, 0)})},
      {"transparency mask", CraftTiff(Tags(8, 1, PHOTOMETRIC_MASK, 1, 1, 1), {{0}})},
      {"tiled", CraftTiff(
                    [](TIFF* tif) {
                      // The tags are applied directly, since the tile must be written in the same
                      // function. No strips are passed, hence the empty list after it.
                      Tags(16, 16, PHOTOMETRIC_MINISBLACK, 8, 1, 0)(tif);
                      // TIFF requires tile sides that are multiples of 16. One such tile of 8-bit
                      // grey is 256 bytes and covers the image.
                      TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
                      TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
                      Bytes tile(256, 1);
                      TIFFWriteEncodedTile(tif, 0, tile.data(), 256);
                    },
                    {})},
  };
  for (const Case& c : cases) {
    // An empty file would be refused as well, and the expectation below would then pass without
    // testing the named kind.
    ASSERT_FALSE(c.file.empty()) << c.what;
    MemoryStream stream(c.file, true);
    EXPECT_EQ(TIFFReaderFactory(&stream), nullptr) << c.what;
  }
}

TEST(TIFF, OneStripWithoutRowsPerStripTag) {
  const Bytes strip = Pattern(5 * 4, 8);
  MemoryStream stream(CraftTiff(Tags(5, 4, PHOTOMETRIC_MINISBLACK, 8, 1, 0), {strip}), true);
  {
    TiffView view(stream.bytes());
    std::uint32_t rowsPerStrip = 0;
    // The tag may be absent or present, depending on libtiff. If present, it must cover all 4 rows
    // for the file to be one strip.
    if (view.Get(TIFFTAG_ROWSPERSTRIP, rowsPerStrip)) {
      EXPECT_GE(rowsPerStrip, 4u) << "libtiff wrote the tag; the file is still one strip";
    }
  }
  auto reader = OpenTiff(stream);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadAllRows(*reader), strip);
}

TEST(TIFF, RowsAreFoundInTheirStripsContiguousAndPlanar) {
  // 100 wide, 40 rows, 16 rows per strip: row 37 is row 5 of strip 2.
  const std::uint32_t width = 100, height = 40, rps = 16;
  const Bytes image = Pattern(std::size_t{width} * height * 3, 21);
  std::vector<Bytes> contiguous, planar;
  // Strips of 16, 16 and 8 rows, the last one cut at the image height.
  for (std::uint32_t s = 0; s * rps < height; ++s) {
    const std::uint32_t rows = std::min(rps, height - s * rps);
    contiguous.emplace_back(image.begin() + s * rps * width * 3,
                            image.begin() + (s * rps + rows) * width * 3);
  }
  // TIFF stores separate planes one after the other, each with its own run of strips. With three
  // strips per plane, row 37 of plane 1 is in strip 1 * 3 + 2 = 5 of the nine.
  for (int plane = 0; plane < 3; ++plane) {
    for (std::uint32_t s = 0; s * rps < height; ++s) {
      const std::uint32_t rows = std::min(rps, height - s * rps);
      Bytes strip;
      for (std::uint32_t r = s * rps; r < s * rps + rows; ++r) {
        for (std::uint32_t x = 0; x < width; ++x) strip.push_back(image[(r * width + x) * 3 + plane]);
      }
      planar.push_back(strip);
    }
  }
  for (bool separate : {false, true}) {
    MemoryStream stream(CraftTiff(Tags(width, height, PHOTOMETRIC_RGB, 8, 3, rps,
                                       separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG),
                                  separate ? planar : contiguous),
                        true);
    auto reader = OpenTiff(stream);
    ASSERT_NE(reader, nullptr) << separate;
    Bytes row(300);
    // The first read is deep in the image, so the strip must be found from the row number, without
    // the earlier ones having been read.
    reader->SeekRow(37);
    ASSERT_TRUE(reader->ReadRow(row.data()));
    EXPECT_EQ(row, Bytes(image.begin() + 37 * 300, image.begin() + 38 * 300)) << separate;
    // Back to an earlier strip: decoded again.
    reader->SeekRow(3);
    ASSERT_TRUE(reader->ReadRow(row.data()));
    EXPECT_EQ(row, Bytes(image.begin() + 3 * 300, image.begin() + 4 * 300)) << separate;
    reader->SeekRow(0);
    EXPECT_EQ(ReadAllRows(*reader), image) << separate;
    EXPECT_FALSE(reader->ReadRow(row.data()));
  }
}

TEST(TIFF, SeparatePlanesDeliverTheAlphaPlaneOnlyAfterAcceptAlpha) {
  // CMYK with associated alpha in five planes of one strip each.
  std::vector<Bytes> planes;
  // Plane p holds p * 10 for the first pixel and p * 10 + 1 for the second, so the tens name the
  // plane and the units the pixel. The casts are needed because the sums are int and braces allow
  // no narrowing.
  for (std::uint8_t p = 0; p < 5; ++p) planes.push_back(Bytes{std::uint8_t(p * 10), std::uint8_t(p * 10 + 1)});
  MemoryStream stream(CraftTiff(With(Tags(2, 1, PHOTOMETRIC_SEPARATED, 8, 5, 1, PLANARCONFIG_SEPARATE),
                                     Extra(EXTRASAMPLE_ASSOCALPHA)),
                                planes),
                      true);
  auto reader = OpenTiff(stream);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetColorSpace(), kCMYKSpace);
  Bytes row(10);
  ASSERT_TRUE(reader->ReadRow(row.data()));
  // Without alpha the planes are woven four by four, and the fifth plane, 40 and 41, does not
  // appear.
  EXPECT_EQ(Bytes(row.begin(), row.begin() + 8), (Bytes{0, 10, 20, 30, 1, 11, 21, 31}));
  reader->AcceptAlpha();
  // The image has one row, and the first read used it up.
  reader->SeekRow(0);
  ASSERT_TRUE(reader->ReadRow(row.data()));
  EXPECT_EQ(row, (Bytes{0, 10, 20, 30, 40, 1, 11, 21, 31, 41}));
}

namespace {

// Appends a row of samples of `bits` (1 or 8) packed as TIFF and the row convention both lay
// them out: 1-bit samples eight to a byte, the first in the most significant bit, the row padded
// to a whole byte.
void AppendPackedRow(Bytes& out, const std::vector<std::uint8_t>& samples, std::uint16_t bits) {
  if (bits == 8) {
    out.insert(out.end(), samples.begin(), samples.end());
    return;
  }
  const std::size_t start = out.size();
  // Each row starts on a new byte: 11 samples take (11 + 7) / 8 = 2. The new bytes are zeroed,
  // since the loop only sets bits.
  out.resize(start + (samples.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Sample 9 goes to byte 1 with the mask 0x80 >> 1 = 0x40.
    if (samples[i] != 0) out[start + i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  }
}

// The first `count` samples of a packed row.
std::vector<std::uint8_t> UnpackRow(const Bytes& row, std::size_t count, std::uint16_t bits) {
  std::vector<std::uint8_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The inverse of AppendPackedRow: sample 9 is read from byte 1 shifted right by 7 - 1 = 6. The
    // padding bits are never looked at, as count ends before them.
    samples[i] = bits == 8 ? row[i] : static_cast<std::uint8_t>(row[i / 8] >> (7 - i % 8) & 1);
  }
  return samples;
}

}  // namespace

TEST(TIFF, GreyWithAlphaTakesEachSampleFromItsOwnPlaneAtEveryDepth) {
  // Grey and alpha follow unrelated patterns, so a sample taken from the wrong place shows.
  // Eleven pixels leave a partly filled last byte in every 1-bit row; three strips of two, two
  // and one rows put a row at the end of a full strip and one in a short last strip.
  const std::uint32_t width = 11, height = 5, rowsPerStrip = 2;
  // A hash of position and salt, so a pixel has the same value whenever it is asked for and the
  // expected rows need no stored image. Unsigned arithmetic wraps by definition. One bit keeps the
  // lowest bit of the hash.
  auto sample = [](std::uint32_t x, std::uint32_t y, std::uint32_t salt, std::uint16_t bits) {
    std::uint32_t h = (x + 1) * 2654435761u ^ (y + 1) * 40503u ^ salt;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<std::uint8_t>(bits == 1 ? h & 1 : h & 0xFF);
  };
  auto grey = [&](std::uint32_t x, std::uint32_t y, std::uint16_t bits) {
    return sample(x, y, 0x1234, bits);
  };
  auto alpha = [&](std::uint32_t x, std::uint32_t y, std::uint16_t bits) {
    return sample(x, y, 0xBEEF, bits);
  };
  struct Case {
    std::uint16_t bits;
    std::uint16_t planar;
    std::uint16_t photometric;
    std::uint16_t extra;
  };
  std::vector<Case> cases;
  // Two choices in each of four loops make 16 files.
  for (std::uint16_t bits : {1, 8}) {
    for (std::uint16_t planar : {PLANARCONFIG_CONTIG, PLANARCONFIG_SEPARATE}) {
      for (std::uint16_t photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE}) {
        for (std::uint16_t extra : {EXTRASAMPLE_ASSOCALPHA, EXTRASAMPLE_UNASSALPHA}) {
          cases.push_back({bits, planar, photometric, extra});
        }
      }
    }
  }
  for (const Case& c : cases) {
    const bool separate = c.planar == PLANARCONFIG_SEPARATE;
    const bool whiteIsZero = c.photometric == PHOTOMETRIC_MINISWHITE;
    const bool associated = c.extra == EXTRASAMPLE_ASSOCALPHA;
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << (separate ? "separate" : "contiguous")
                                    << ", " << (whiteIsZero ? "WhiteIsZero" : "BlackIsZero")
                                    << ", " << (associated ? "associated" : "unassociated"));
    // The file: strips of stored samples, contiguous or one plane after the other.
    std::vector<Bytes> strips;
    // A contiguous file takes one pass with both samples of each pixel side by side. A separate
    // one takes two, grey strips first and alpha strips after them, for six strips instead of
    // three.
    for (int plane = 0; plane < (separate ? 2 : 1); ++plane) {
      for (std::uint32_t first = 0; first < height; first += rowsPerStrip) {
        Bytes strip;
        for (std::uint32_t y = first; y < std::min(height, first + rowsPerStrip); ++y) {
          std::vector<std::uint8_t> samples;
          for (std::uint32_t x = 0; x < width; ++x) {
            if (!separate || plane == 0) samples.push_back(grey(x, y, c.bits));
            if (!separate || plane == 1) samples.push_back(alpha(x, y, c.bits));
          }
          AppendPackedRow(strip, samples, c.bits);
        }
        strips.push_back(strip);
      }
    }
    MemoryStream stream(CraftTiff(With(Tags(width, height, c.photometric, c.bits, 2, rowsPerStrip,
                                            c.planar),
                                       Extra(c.extra)),
                                  strips),
                        true);
    auto reader = OpenTiff(stream);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->HasAlpha());
    EXPECT_EQ(reader->BitsPerChannel(), c.bits);

    // Delivered: grey as black-is-zero, then alpha exactly as stored once accepted; unassociated
    // alpha multiplies the grey (after the inversion). Compared sample by sample: the bits that
    // round a 1-bit row up to a byte carry nothing.
    auto expected = [&](bool withAlpha) {
      std::vector<std::uint8_t> samples;
      const std::uint32_t full = c.bits == 1 ? 1 : 255;
      for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
          // The inversion comes before the multiplication by alpha; the other order would give
          // different grey values.
          const std::uint32_t g = whiteIsZero ? full - grey(x, y, c.bits) : grey(x, y, c.bits);
          const std::uint32_t a = alpha(x, y, c.bits);
          const bool premultiply = withAlpha && !associated;
          // Adding full / 2 rounds to nearest at 8 bits: g = 100 and a = 128 give (12,800 + 127) /
          // 255 = 50. At 1 bit full / 2 is 0 and the result is g times a, which is 1 when both are
          // 1.
          samples.push_back(static_cast<std::uint8_t>(premultiply ? (g * a + full / 2) / full : g));
          if (withAlpha) samples.push_back(static_cast<std::uint8_t>(a));
        }
      }
      return samples;
    };
    auto delivered = [&](bool& ok) {
      ok = true;
      std::vector<std::uint8_t> samples;
      // Asked on each run, as accepting alpha changes both the channel count and the row size.
      const std::size_t perRow = std::size_t{width} * reader->Channels();
      Bytes row(reader->RowBytes());
      for (std::uint32_t y = 0; y < height; ++y) {
        // ReadRow stands first, so each row is still read after a failure and the samples keep
        // their places.
        ok = reader->ReadRow(row.data()) && ok;
        const std::vector<std::uint8_t> unpacked = UnpackRow(row, perRow, c.bits);
        samples.insert(samples.end(), unpacked.begin(), unpacked.end());
      }
      return samples;
    };
    bool ok = false;
    EXPECT_EQ(delivered(ok), expected(false)) << "grey only";
    EXPECT_TRUE(ok);
    reader->AcceptAlpha();
    EXPECT_EQ(reader->Channels(), 2u);
    // Rounded up to whole bytes: 11 pixels of 2 channels take (22 + 7) / 8 = 3 bytes at 1 bit and
    // 22 bytes at 8 bits.
    EXPECT_EQ(reader->RowBytes(), (width * reader->Channels() * c.bits + 7) / 8);
    // The first pass ended past the last row.
    reader->SeekRow(0);
    EXPECT_EQ(delivered(ok), expected(true)) << "after AcceptAlpha";
    EXPECT_TRUE(ok);
  }
}

TEST(TIFF, UnknownCompressionOpensButFailsEveryRow) {
  Bytes file = WriteTiff({kGrayscaleSpace, 8, false}, 4, 3, 0);
  // Patch the Compression entry (tag 259, SHORT, count 1) to a code no codec knows.
  bool patched = false;
  // Starts after the 8-byte header and steps by 2, as a directory begins on an even offset. A
  // directory entry has 12 bytes, so the bound keeps the reads inside the file.
  for (std::size_t i = 8; i + 12 <= file.size(); i += 2) {
    // The pattern is a little-endian entry: tag 259 = 0x0103 is stored as 03 01, then type 3,
    // count 1 and value 1, which means no compression.
    if (file[i] == 0x03 && file[i + 1] == 0x01 && file[i + 2] == 3 && file[i + 3] == 0 &&
        file[i + 4] == 1 && file[i + 8] == 1 && file[i + 9] == 0) {
      file[i + 8] = 0x60;  // 0xEA60 = 60000
      file[i + 9] = 0xEA;
      patched = true;
      break;
    }
  }
  // Without this check an unpatched file would go on to be read as a normal image.
  ASSERT_TRUE(patched);
  MemoryStream stream(file, true);
  auto reader = OpenTiff(stream);
  ASSERT_NE(reader, nullptr);
  Bytes row(4);
  // The codec is needed only when a strip is decoded, so opening succeeds and the failure comes
  // with each row.
  for (int r = 0; r < 3; ++r) EXPECT_FALSE(reader->ReadRow(row.data()));
}

TEST(TIFF, ReadPastTheEndFailsAndSeekRowBackRestarts) {
  Bytes written;
  MemoryStream stream(WriteTiff({kRGBSpace, 16, false}, 5, 3, 1, &written), true);
  auto reader = OpenTiff(stream);
  ASSERT_NE(reader, nullptr);
  // Reading all rows leaves the reader at the end, where the two reads below must fail.
  const Bytes first = ReadAllRows(*reader);
  Bytes row(reader->RowBytes());
  EXPECT_FALSE(reader->ReadRow(row.data()));
  EXPECT_FALSE(reader->ReadRow(row.data()));
  reader->SeekRow(0);
  EXPECT_EQ(ReadAllRows(*reader), written);
  // The rows from before and after the seek are both compared with what was written.
  EXPECT_EQ(first, written);
}

TEST(TIFF, MissingResolutionUnitGivesNoResolution) {
  auto resolution = [](TIFF* tif) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0);
  };
  MemoryStream stream(CraftTiff(With(Tags(1, 1, PHOTOMETRIC_MINISBLACK, 8, 1, 1), resolution),
                                {{0}}),
                      true);
  TiffView view(stream.bytes());
  std::uint16_t unit = 0;
  // If libtiff adds a unit by itself, the file no longer shows the case, so the test is skipped
  // here.
  if (view.Get(TIFFTAG_RESOLUTIONUNIT, unit)) GTEST_SKIP() << "libtiff wrote a unit";
  auto reader = OpenTiff(stream);
  ASSERT_NE(reader, nullptr);
  double x = -1, y = -1;
  std::int32_t u = -1;
  EXPECT_FALSE(reader->Resolution(x, y, u));
  // A refused call leaves the caller's value alone.
  EXPECT_EQ(x, -1);
}
