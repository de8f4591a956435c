// Photoshop: PSB writer to reader round trips, the written structure (alpha names, layer copy,
// resolution), and the reader on PSD and PSB files built byte by byte.

#include <gtest/gtest.h>

#include <cstring>

#include "TestImages.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

namespace {

// Appends the low bytes of v, high byte first, as the format stores its numbers: Put(b, 0x03ED, 2)
// adds 03 then ED. Bits above the given size are dropped, and a v of 0 writes plain zero filler,
// as for the six reserved header bytes.
void Put(Bytes& b, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text)); }

// Big-endian counterpart of Put, for up to 8 bytes. It goes through at(), so a file that is
// shorter than expected throws std::out_of_range instead of reading past the buffer.
std::uint64_t Get(const Bytes& b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b.at(at + i);
  return v;
}

// PackBits with literal runs only (and an optional no-op header first).
Bytes PackLiteral(const Bytes& row, bool noOp = false) {
  Bytes out;
  // As a run header, 0x80 is -128, which PackBits defines as "do nothing": a decoder has to step
  // over it and take the next byte as a header.
  if (noOp) out.push_back(0x80);
  // A literal header can announce at most 128 bytes, so longer rows are split: 200 bytes become
  // runs of 128 and 72 with the headers 127 and 71. An empty row gives no runs.
  for (std::size_t i = 0; i < row.size(); i += 128) {
    const std::size_t n = std::min<std::size_t>(128, row.size() - i);
    out.push_back(static_cast<std::uint8_t>(n - 1));
    out.insert(out.end(), row.begin() + i, row.begin() + i + n);
  }
  return out;
}

// Describes a file for BuildPsd. The defaults give a valid 4 x 3 RGB PSD with 8 bits a channel, so
// a test sets just the fields it is about.
struct PsdSpec {
  int version = 1;
  int mode = 3;
  int depth = 8;
  std::uint32_t channels = 3;
  std::uint32_t width = 4;
  std::uint32_t height = 3;
  bool packBits = false;
  Bytes resources;
  // Size of a zero-filled layer section, not counting its own length field.
  std::uint64_t layerBytes = 0;
  // Overrides the stored compression code but not the layout of the data, which still follows
  // packBits. Setting 2 therefore labels raw rows as ZIP.
  int compression = -1;  // -1: from packBits
};

// planes: channels * height rows of plane row bytes, channel after channel, as stored.
Bytes BuildPsd(const PsdSpec& s, const Bytes& planes) {
  // Version 2 widens two kinds of field here: the layer section length from 4 to 8 bytes and the
  // packed row lengths from 2 to 4. The rest of the layout is the same for both versions.
  const bool large = s.version == 2;
  Bytes b;
  PutText(b, "8BPS");
  Put(b, s.version, 2);
  Put(b, 0, 6);
  Put(b, s.channels, 2);
  Put(b, s.height, 4);
  Put(b, s.width, 4);
  Put(b, s.depth, 2);
  Put(b, s.mode, 2);
  // Length of the colour mode data: this builder writes none, whatever the mode.
  Put(b, 0, 4);
  Put(b, s.resources.size(), 4);
  b.insert(b.end(), s.resources.begin(), s.resources.end());
  Put(b, s.layerBytes, large ? 8 : 4);
  b.insert(b.end(), s.layerBytes, 0);
  Put(b, s.compression >= 0 ? s.compression : (s.packBits ? 1 : 0), 2);
  // Rows start on a byte boundary, so the bits are rounded up: 10 pixels of 1 bit take (10 + 7) /
  // 8 = 2 bytes.
  const std::size_t rowBytes = (std::size_t{s.width} * s.depth + 7) / 8;
  const std::size_t rows = std::size_t{s.channels} * s.height;
  if (!s.packBits) {
    b.insert(b.end(), planes.begin(), planes.end());
  } else {
    std::vector<Bytes> packed;
    for (std::size_t r = 0; r < rows; ++r) {
      // Odd rows start with the no-op header, so one file holds both forms and its packed rows
      // differ in length.
      packed.push_back(PackLiteral(Bytes(planes.begin() + r * rowBytes,
                                         planes.begin() + (r + 1) * rowBytes), r % 2 == 1));
    }
    // The lengths of the rows of all channels come before the first packed byte, which is why the
    // rows are packed into a list before anything is written.
    for (const Bytes& p : packed) Put(b, p.size(), large ? 4 : 2);
    for (const Bytes& p : packed) b.insert(b.end(), p.begin(), p.end());
  }
  return b;
}

// Builds one resolution resource. fixedX is a 16.16 fixed-point number, so 300 is passed as 300u
// << 16; it serves for both directions, and unit fills the four unit fields.
Bytes ResolutionBlock(std::uint32_t fixedX, std::uint16_t unit, std::uint32_t size = 16) {
  Bytes r;
  PutText(r, "8BIM");
  Put(r, 0x03ED, 2);
  Put(r, 0, 2);
  Put(r, size, 4);
  Put(r, fixedX, 4);
  Put(r, unit, 2);
  Put(r, unit, 2);
  Put(r, fixedX, 4);
  Put(r, unit, 2);
  Put(r, unit, 2);
  // The header takes 12 bytes: signature, identifier, empty name and size. Cutting to 12 + size
  // makes the data agree with the declared size, so a size of 12 drops the last 4 of the 16 bytes
  // written above. An odd size gets a pad byte.
  r.resize(12 + size + (size & 1), 0);
  return r;
}

// Interleaved rows from planes (8-bit).
Bytes Interleave8(const Bytes& planes, std::uint32_t channels, std::uint32_t width,
                  std::uint32_t height) {
  // Moves a sample from (c * height + y) * width + x to (y * width + x) * channels + c. With 3
  // channels of 4 x 3, channel 1 at x = 1, y = 2 goes from index 21 to index 28.
  Bytes out(planes.size());
  for (std::uint32_t c = 0; c < channels; ++c)
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        out[(std::size_t{y} * width + x) * channels + c] = planes[(std::size_t{c} * height + y) * width + x];
  return out;
}

struct Format {
  ColorSpace space;
  std::uint32_t bits;
  bool alpha;
  // The alpha channel is counted here, matching the channel count that SetFormat takes.
  std::uint32_t channels() const { return ColorSpaceChannels(space) + (alpha ? 1 : 0); }
};

// A valid premultiplied image: colour never above alpha.
Bytes PremultipliedPattern(Format f, std::uint32_t width, std::uint32_t height) {
  // The row is rounded up to whole bytes before it is multiplied by the height: 13 pixels of 1 bit
  // and 7 rows give 2 * 7 = 14 bytes.
  Bytes image = Pattern((std::size_t{width} * f.channels() * f.bits + 7) / 8 * height, 31);
  if (f.alpha) {
    if (f.bits == 8) return Premultiplied(image, f.channels(), 8);
    return Premultiplied(image, f.channels(), 16);
  }
  return image;
}

// What the reader gives back for premultiplied input after the writer stored straight colour:
// v -> min(max, v * max / a) (max for a = 0) -> (s * a + max / 2) / max.
Bytes ExpectedAfterRoundTrip(const Bytes& image, Format f) {
  // Without alpha the trip is lossless. With it, rounding down on the way out can cost a step: for
  // alpha 200 a 3 is stored as 3 * 255 / 200 = 3 and comes back as (3 * 200 + 127) / 255 = 2. The
  // expected image has to repeat both roundings exactly.
  if (!f.alpha) return image;
  Bytes out = image;
  const std::size_t n = f.channels();
  // The 16-bit products still fit 32 bits: 65535 * 65535 + 32767 is 4294868992, just below 2^32. A
  // larger max would need a wider type.
  auto fix = [&](auto* s, std::size_t count, std::uint32_t max) {
    // Rows of 8-bit and 16-bit samples have no padding, so the whole image can be treated as one
    // run of pixels of n samples, with alpha last.
    for (std::size_t p = 0; p + n <= count; p += n) {
      const std::uint32_t a = s[p + n - 1];
      for (std::size_t c = 0; c + 1 < n; ++c) {
        const std::uint32_t straight = a == 0 ? max : std::min(max, s[p + c] * max / a);
        s[p + c] = static_cast<std::remove_reference_t<decltype(*s)>>((straight * a + max / 2) / max);
      }
    }
  };
  if (f.bits == 8) fix(out.data(), out.size(), 255);
  else fix(reinterpret_cast<std::uint16_t*>(out.data()), out.size() / 2, 65535);
  return out;
}

// Returns the bytes while the writer still exists, so the file has to be complete once the last
// row is written and may not depend on the writer's destruction. The checks are EXPECT because
// gtest's ASSERT macros need a function returning void.
Bytes WritePsb(Format f, std::uint32_t width, std::uint32_t height, const Bytes& image,
               bool resolution = false) {
  MemoryStream out;
  auto writer = Own(PhotoshopWriterFactory(&out));
  if (resolution) {
    EXPECT_TRUE(writer->SetResolution(100, 100, 2));
  }
  EXPECT_TRUE(writer->SetFormat(f.space, width, height, f.bits, f.channels(), f.alpha));
  EXPECT_TRUE(WriteAllRows(*writer, image, height));
  return out.bytes();
}

}  // namespace

TEST(Photoshop, WriterToReaderRoundTrips) {
  const Format formats[] = {{kGrayscaleSpace, 1, false}, {kGrayscaleSpace, 8, false},
                            {kGrayscaleSpace, 16, false}, {kGrayscaleSpace, 8, true},
                            {kRGBSpace, 8, false},        {kRGBSpace, 16, false},
                            {kRGBSpace, 8, true},         {kRGBSpace, 16, true},
                            {kCMYKSpace, 8, false},       {kCMYKSpace, 16, true},
                            {kCIELABSpace, 8, false},     {kCIELABSpace, 8, true}};
  for (const Format& f : formats) {
    SCOPED_TRACE(testing::Message() << ColorSpaceName(f.space) << " " << f.bits
                                    << (f.alpha ? " alpha" : ""));
    // Odd sizes on purpose: a 1-bit row fills 13 of its 16 bits, and an 8-bit plane has 91 bytes.
    const std::uint32_t width = 13, height = 7;
    const Bytes image = PremultipliedPattern(f, width, height);
    MemoryStream stream(WritePsb(f, width, height, image, true), true);
    auto reader = Own(PhotoshopReaderFactory(&stream));
    ASSERT_NE(reader, nullptr);
    EXPECT_STREQ(reader->FormatName(), "Photoshop");
    EXPECT_EQ(reader->GetColorSpace(), f.space);
    EXPECT_EQ(reader->BitsPerChannel(), f.bits);
    EXPECT_EQ(reader->HasAlpha(), f.alpha);
    // HasAlpha reports what the file holds, but the alpha samples are delivered only after this
    // call. Without it Channels() would leave alpha out and the rows would not match the expected
    // image.
    reader->AcceptAlpha();
    EXPECT_EQ(reader->Channels(), f.channels());
    EXPECT_EQ(reader->Width(), width);
    EXPECT_EQ(reader->Height(), height);
    bool ok = false;
    EXPECT_EQ(ReadAllRows(*reader, &ok), ExpectedAfterRoundTrip(image, f));
    EXPECT_TRUE(ok);
    double x = 0, y = 0;
    std::int32_t unit = 0;
    ASSERT_TRUE(reader->Resolution(x, y, unit));
    // The value was converted to dots per inch for the file and back to centimetres by the reader,
    // so it is compared with a tolerance.
    EXPECT_NEAR(x, 100, 1e-9);
    EXPECT_EQ(unit, 2);
  }
}

TEST(Photoshop, WrittenStructureWithAlphaAndLayer) {
  const Format f{kRGBSpace, 8, true};
  const std::uint32_t width = 3, height = 2;
  // Second pixel fully transparent: its colour is stored as 255.
  const Bytes image = {10, 20, 30, 40, 0, 0, 0, 0, 5, 5, 5, 255,
                       1, 2, 3, 4,     9, 9, 9, 9, 0, 0, 0, 128};
  const Bytes file = WritePsb(f, width, height, image, true);
  EXPECT_EQ(Get(file, 4, 2), 2u);   // PSB
  EXPECT_EQ(Get(file, 12, 2), 4u);  // channels
  EXPECT_EQ(Get(file, 24, 2), 3u);  // RGB
  // The fixed header takes 26 bytes, followed by the 4-byte length of the empty colour mode data
  // and the 4-byte length of the resources at 30.
  const std::size_t resourcesAt = 34;
  ASSERT_EQ(Get(file, 30, 4), 80u);
  // Resolution: 100 per cm -> 254 per inch, unit 2 in all four fields.
  EXPECT_EQ(Get(file, resourcesAt + 12, 4), 0x00FE0000u);
  EXPECT_EQ(Get(file, resourcesAt + 16, 2), 2u);
  EXPECT_EQ(Get(file, resourcesAt + 18, 2), 2u);
  EXPECT_EQ(Get(file, resourcesAt + 24, 2), 2u);
  EXPECT_EQ(Get(file, resourcesAt + 26, 2), 2u);
  // The resolution resource takes 12 + 16 = 28 bytes and the next resource's header 12 more. Byte
  // 40 holds the length of the name, so its text runs from 41 to 53.
  EXPECT_EQ(std::string(file.begin() + resourcesAt + 41, file.begin() + resourcesAt + 53),
            "Transparency");
  const std::size_t layersAt = resourcesAt + 80;
  // One channel block: 6 samples after a 2-byte compression code, 8 bytes in all.
  const std::uint64_t d = height * width + 2;
  // The section holds the 8-byte length of the layer information, the information itself (4 * d +
  // 88) and a 4-byte global mask length, which makes 4 * d + 100, here 132.
  EXPECT_EQ(Get(file, layersAt, 8), 4 * d + 100);
  // The 88 bytes ahead of the channel blocks are the layer count 2, rectangle 16, channel count 2,
  // four channel entries of 10, blend signature and mode 8, four single bytes, the extra length 4
  // and the extra data 12.
  EXPECT_EQ(Get(file, layersAt + 8, 8), 4 * d + 88);
  // The record's extra data: 12 bytes, mask and blending-range lengths 0 and an empty name.
  EXPECT_EQ(Get(file, layersAt + 8 + 80, 4), 12u);
  EXPECT_EQ(Bytes(file.begin() + layersAt + 8 + 84, file.begin() + layersAt + 8 + 96), Bytes(12, 0));
  // The layer information starts 16 bytes into the section, after two 8-byte lengths. Adding the
  // 88 bytes of count and record gives 104, which is 8 + 96.
  const std::size_t blocksAt = layersAt + 8 + 96;
  // Between the last layer block and the merged pixels lie the 4-byte global mask length and the
  // 2-byte compression code of the merged image.
  const std::size_t mergedAt = blocksAt + 4 * d + 4 + 2;
  // An exact size shows that nothing follows the four merged planes, and it keeps the ranges
  // compared below inside the file.
  ASSERT_EQ(file.size(), mergedAt + 4 * height * width);
  // Layer blocks: alpha first, then R, G, B, each a copy of the merged plane.
  const int order[4] = {3, 0, 1, 2};
  for (int k = 0; k < 4; ++k) {
    // Block k of the layer is compared with merged plane order[k], as the merged image keeps alpha
    // last while the layer stores it first.
    const std::size_t block = blocksAt + k * d;
    EXPECT_EQ(Get(file, block, 2), 0u);
    EXPECT_EQ(Bytes(file.begin() + block + 2, file.begin() + block + d),
              Bytes(file.begin() + mergedAt + order[k] * 6, file.begin() + mergedAt + order[k] * 6 + 6))
        << k;
  }
  // Red plane: 10*255/40 = 63, transparent pixel 255, 5, then 1*255/4 = 63, 9*255/9 = 255, 0.
  EXPECT_EQ(Bytes(file.begin() + mergedAt, file.begin() + mergedAt + 6),
            (Bytes{63, 255, 5, 63, 255, 0}));
}

TEST(Photoshop, LayerOnlyForGreyRGBAndLabWithAlpha) {
  struct Case {
    Format f;
    std::uint64_t layerSection;  // 0: an empty section
  };
  const std::uint32_t width = 2, height = 2;
  const std::uint64_t d = width * height + 2;
  // With n channels the section takes n * d + 10 * n + 60 bytes, so grey with alpha gives 2 * d +
  // 80, here 92. CMYK gets no layer even with alpha, and RGB gets none without it.
  const Case cases[] = {{{kGrayscaleSpace, 8, true}, 2 * d + 80},
                        {{kCMYKSpace, 8, true}, 0},
                        {{kRGBSpace, 8, false}, 0}};
  for (const Case& c : cases) {
    const Bytes file = WritePsb(c.f, width, height, PremultipliedPattern(c.f, width, height));
    // The size of the resources can differ between formats, so the position of the layer section
    // is worked out from the stored length.
    const std::size_t resources = Get(file, 30, 4);
    EXPECT_EQ(Get(file, 34 + resources, 8), c.layerSection) << ColorSpaceName(c.f.space);
  }
}

TEST(Photoshop, WriterRefusals) {
  struct Case {
    ColorSpace space;
    std::uint32_t width, bits, channels;
    bool alpha, accepted;
  };
  // One reason for refusal a row: alpha with 1 bit, colour with 1 bit, 32 bits, two unsupported
  // colour spaces, a channel count that leaves no room for the alpha channel, and a width of 0.
  // The last row is a plain bitmap that must be accepted.
  const Case cases[] = {{kGrayscaleSpace, 8, 1, 2, true, false}, {kRGBSpace, 8, 1, 3, false, false},
                        {kRGBSpace, 8, 32, 3, false, false},    {kYCCKSpace, 8, 8, 4, false, false},
                        {kYCrCbSpace, 8, 8, 3, false, false},   {kRGBSpace, 8, 8, 3, true, false},
                        {kGrayscaleSpace, 0, 8, 1, false, false}, {kGrayscaleSpace, 8, 1, 1, false, true}};
  for (const Case& c : cases) {
    // A fresh writer for each case, because a format can be set just once, as the second half of
    // this test checks.
    MemoryStream out;
    auto writer = Own(PhotoshopWriterFactory(&out));
    EXPECT_EQ(writer->SetFormat(c.space, c.width, 4, c.bits, c.channels, c.alpha), c.accepted)
        << ColorSpaceName(c.space) << " " << c.bits;
  }
  MemoryStream out;
  auto writer = Own(PhotoshopWriterFactory(&out));
  // Unit 0 is refused, yet the writer stays usable: the format set next must still be accepted.
  EXPECT_FALSE(writer->SetResolution(72, 72, 0));
  ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 4, 1, 8, 1, false));
  EXPECT_FALSE(writer->SetFormat(kGrayscaleSpace, 4, 1, 8, 1, false));
  const Bytes row(4, 1);
  ASSERT_TRUE(writer->WriteRow(row.data()));
  // The image is one row high, so a second row is refused, and so is a change of resolution after
  // the pixels.
  EXPECT_FALSE(writer->WriteRow(row.data()));
  EXPECT_FALSE(writer->SetResolution(72, 72, 1));
  EXPECT_TRUE(out.bytes().size() > 0);
}

TEST(Photoshop, BitmapIsStoredInvertedAndReadBack) {
  const Bytes image = {0xF0, 0x0F, 0xAA, 0x55};  // 12 wide, 2 rows: 2 bytes a row
  const Bytes file = WritePsb({kGrayscaleSpace, 1, false}, 12, 2, image);
  EXPECT_EQ(Get(file, 24, 2), 0u);
  // In a Photoshop bitmap a set bit is black, while in the grey image it is white, so each byte is
  // complemented: F0 becomes 0F. The merged rows end the file, so its last 4 bytes are the two
  // rows.
  EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0x0F, 0xF0, 0x55, 0xAA}));
}

TEST(Photoshop, FailedWriteFailsTheRow) {
  MemoryStream out;
  out.LimitWrites(20);
  auto writer = Own(PhotoshopWriterFactory(&out));
  // The format must still be accepted on the limited stream. The failure has to show at the first
  // row, not just at the last of the two.
  ASSERT_TRUE(writer->SetFormat(kGrayscaleSpace, 4, 2, 8, 1, false));
  const Bytes row(4, 1);
  EXPECT_FALSE(writer->WriteRow(row.data()));
}

TEST(Photoshop, ReaderOnHandBuiltFiles) {
  const std::uint32_t width = 4, height = 3;
  const Bytes planes = Pattern(3 * width * height, 12);
  const Bytes expected = Interleave8(planes, 3, width, height);
  for (int version : {1, 2}) {
    for (bool packBits : {false, true}) {
      PsdSpec spec;
      spec.version = version;
      spec.packBits = packBits;
      // A section that is not empty makes the reader skip it by its length, which is 4 bytes wide
      // in version 1 and 8 in version 2.
      spec.layerBytes = 6;
      spec.resources = ResolutionBlock(300u << 16, 1);
      MemoryStream stream(BuildPsd(spec, planes), true);
      auto reader = Own(PhotoshopReaderFactory(&stream));
      ASSERT_NE(reader, nullptr) << version << packBits;
      EXPECT_EQ(ReadAllRows(*reader), expected) << version << packBits;
      double x = 0, y = 0;
      std::int32_t unit = 0;
      ASSERT_TRUE(reader->Resolution(x, y, unit));
      // 300u << 16 is exactly 300 in 16.16 and unit 1 needs no conversion, so exact equality
      // holds.
      EXPECT_EQ(x, 300);
      EXPECT_EQ(unit, 1);
    }
  }
}

TEST(Photoshop, ReaderResolutionInCentimetres) {
  PsdSpec spec;
  Bytes unknown;  // another resource with an odd name and odd size before it
  PutText(unknown, "8BIM");
  Put(unknown, 0x0400, 2);
  // The length byte and the three letters make 4 bytes, already even, so no pad byte follows the
  // name. The 3 data bytes do need one. A reader that gets either rule wrong misses the next 8BIM.
  unknown.push_back(3);
  PutText(unknown, "abc");
  Put(unknown, 3, 4);
  Put(unknown, 0, 4);  // 3 bytes and a pad byte
  spec.resources = unknown;
  const Bytes res = ResolutionBlock(300u << 16, 2);
  spec.resources.insert(spec.resources.end(), res.begin(), res.end());
  MemoryStream stream(BuildPsd(spec, Pattern(3 * 12, 1)), true);
  auto reader = Own(PhotoshopReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  double x = 0, y = 0;
  std::int32_t unit = 0;
  ASSERT_TRUE(reader->Resolution(x, y, unit));
  // The file stores dots per inch even when its unit is 2, so the reader has to divide: 300 / 2.54
  // is about 118.11 per centimetre.
  EXPECT_DOUBLE_EQ(x, 300 / 2.54);
  EXPECT_EQ(unit, 2);
}

TEST(Photoshop, ReaderAlphaCMYKBitmapAndLab) {
  const std::uint32_t width = 2, height = 1;
  {  // RGB with a fourth channel: premultiplied after AcceptAlpha.
    PsdSpec spec;
    spec.channels = 4;
    spec.width = width;
    spec.height = height;
    // The values are planes of two samples: red 200, 100, green 50, 0, blue 10, 20, alpha 128,
    // 255.
    MemoryStream stream(BuildPsd(spec, {200, 100, 50, 0, 10, 20, 128, 255}), true);
    auto reader = Own(PhotoshopReaderFactory(&stream));
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->HasAlpha());
    EXPECT_EQ(reader->Channels(), 3u);
    reader->AcceptAlpha();
    // The second call must change nothing: the count stays at 4 and the colour is multiplied by
    // alpha once.
    reader->AcceptAlpha();
    EXPECT_EQ(reader->Channels(), 4u);
    Bytes row(8);
    ASSERT_TRUE(reader->ReadRow(row.data()));
    // First pixel with alpha 128: (200 * 128 + 127) / 255 = 100, then 25 and 5 in the same way.
    // The second has alpha 255 and keeps its colour.
    EXPECT_EQ(row, (Bytes{100, 25, 5, 128, 100, 0, 20, 255}));
  }
  {  // CMYK: 255 stored means no ink.
    PsdSpec spec;
    spec.mode = 4;
    spec.channels = 4;
    spec.width = width;
    spec.height = height;
    MemoryStream stream(BuildPsd(spec, {255, 0, 255, 10, 255, 255, 0, 255}), true);
    auto reader = Own(PhotoshopReaderFactory(&stream));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetColorSpace(), kCMYKSpace);
    Bytes row(8);
    ASSERT_TRUE(reader->ReadRow(row.data()));
    // Each sample is 255 minus the stored one: the second pixel has cyan 255 - 0 = 255 and magenta
    // 255 - 10 = 245.
    EXPECT_EQ(row, (Bytes{0, 0, 0, 255, 255, 245, 0, 0}));
  }
  {  // Bitmap: every byte inverted, grey 1 bit; a second channel is not offered as alpha.
    PsdSpec spec;
    spec.mode = 0;
    spec.depth = 1;
    spec.channels = 2;
    spec.width = 10;
    spec.height = 1;
    MemoryStream stream(BuildPsd(spec, {0xF0, 0x40, 0, 0}), true);
    auto reader = Own(PhotoshopReaderFactory(&stream));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetColorSpace(), kGrayscaleSpace);
    EXPECT_EQ(reader->BitsPerChannel(), 1u);
    EXPECT_FALSE(reader->HasAlpha());
    EXPECT_EQ(reader->RowBytes(), 2u);
    Bytes row(2);
    ASSERT_TRUE(reader->ReadRow(row.data()));
    // The unused low 6 bits of the second byte are inverted too: 40 becomes BF.
    EXPECT_EQ(row, (Bytes{0x0F, 0xBF}));
  }
  {  // Lab: stored samples unchanged; 16-bit samples byte-swapped to native order.
    PsdSpec spec;
    spec.mode = 9;
    spec.depth = 16;
    spec.width = 1;
    spec.height = 1;
    MemoryStream stream(BuildPsd(spec, {0x12, 0x34, 0x80, 0x00, 0xFF, 0x01}), true);
    auto reader = Own(PhotoshopReaderFactory(&stream));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetColorSpace(), kCIELABSpace);
    std::uint16_t row[3];
    ASSERT_TRUE(reader->ReadRow(row));
    EXPECT_EQ(row[0], 0x1234);
    EXPECT_EQ(row[1], 0x8000);
    EXPECT_EQ(row[2], 0xFF01);
  }
}

TEST(Photoshop, ReaderRefusals) {
  // Applies one change to the default spec and builds pixel data of the matching size, so a file
  // is not refused merely for missing pixels.
  auto with = [](auto change) {
    PsdSpec spec;
    change(spec);
    return BuildPsd(spec, Pattern(std::size_t{spec.channels} * spec.height *
                                      ((spec.width * spec.depth + 7) / 8),
                                  3));
  };
  Bytes badSignature = with([](PsdSpec&) {});
  badSignature[0] = '7';
  Bytes noBIM;
  PutText(noBIM, "8BIX");
  Put(noBIM, 0x03ED, 2);
  // Six zero bytes are an empty padded name and a size of 0, so the signature is the one thing
  // wrong with this resource.
  Put(noBIM, 0, 6);
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"signature", badSignature},
      {"version 3", with([](PsdSpec& s) { s.version = 3; })},
      {"indexed", with([](PsdSpec& s) { s.mode = 2; s.channels = 1; })},
      {"multichannel", with([](PsdSpec& s) { s.mode = 7; })},
      {"32-bit", with([](PsdSpec& s) { s.depth = 32; })},
      {"1-bit grey", with([](PsdSpec& s) { s.mode = 1; s.depth = 1; s.channels = 1; })},
      {"too few channels", with([](PsdSpec& s) { s.channels = 2; })},
      {"ZIP", with([](PsdSpec& s) { s.compression = 2; })},
      {"resolution block of 12 bytes",
       with([](PsdSpec& s) { s.resources = ResolutionBlock(72u << 16, 1, 12); })},
      {"resource without 8BIM", with([&](PsdSpec& s) { s.resources = noBIM; })},
      {"header only", Bytes(badSignature.begin() + 0, badSignature.begin() + 20)},
  };
  for (const Case& c : cases) {
    MemoryStream stream(c.file, true);
    // These files have to be turned down when the reader is created, not at the first row.
    EXPECT_EQ(PhotoshopReaderFactory(&stream), nullptr) << c.what;
  }
}

TEST(Photoshop, PackBitsRules) {
  // One grey row of 4 bytes under different encodings.
  struct Case {
    const char* what;
    Bytes packed;
    bool ok;
  };
  // A header from 0 to 127 copies that many bytes plus one; a negative header h repeats the next
  // byte 1 - h times. A run that would pass the end of the row fails, while input left over once
  // the row is full is ignored.
  const Case cases[] = {{"literal", {3, 1, 2, 3, 4}, true},
                        {"repeat", {0xFD, 9}, true},  // -3: four times
                        {"no-op first", {0x80, 0xFD, 9}, true},
                        {"one short", {2, 1, 2, 3}, false},
                        {"one too many", {4, 1, 2, 3, 4, 5}, false},
                        {"literal past the input", {3, 1, 2}, false},
                        {"repeat without its byte", {0xFD}, false},
                        {"extra input ignored", {0xFD, 9, 7, 7}, true}};
  for (const Case& c : cases) {
    // Written by hand because BuildPsd packs with literal runs alone and could not produce these
    // encodings.
    Bytes b;
    PutText(b, "8BPS");
    Put(b, 1, 2);
    Put(b, 0, 6);
    Put(b, 1, 2);
    Put(b, 1, 4);
    Put(b, 4, 4);
    Put(b, 8, 2);
    Put(b, 1, 2);
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, 0, 4);
    Put(b, 1, 2);
    // The row length comes from the case itself, so it marks where the packed input ends.
    Put(b, c.packed.size(), 2);
    b.insert(b.end(), c.packed.begin(), c.packed.end());
    MemoryStream stream(b, true);
    auto reader = Own(PhotoshopReaderFactory(&stream));
    // A damaged row does not stop the reader from being created; the error belongs to ReadRow.
    ASSERT_NE(reader, nullptr) << c.what;
    Bytes row(4);
    EXPECT_EQ(reader->ReadRow(row.data()), c.ok) << c.what;
  }
}

TEST(Photoshop, TruncatedDataFailsOnlyTheMissingRows) {
  PsdSpec spec;
  spec.mode = 1;
  spec.channels = 1;
  spec.width = 8;
  spec.height = 4;
  Bytes file = BuildPsd(spec, Pattern(32, 2));
  // Of 32 bytes 20 remain: rows 0 and 1 are whole and row 2 has 4 of its 8 bytes.
  file.resize(file.size() - 12);  // the last row and a half are gone
  MemoryStream stream(file, true);
  auto reader = Own(PhotoshopReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  Bytes row(8);
  EXPECT_TRUE(reader->ReadRow(row.data()));
  EXPECT_TRUE(reader->ReadRow(row.data()));
  EXPECT_FALSE(reader->ReadRow(row.data()));
  EXPECT_FALSE(reader->ReadRow(row.data()));
  // Failed reads must not spoil the reader: after seeking back, a row that is present can be read
  // again.
  reader->SeekRow(1);
  EXPECT_TRUE(reader->ReadRow(row.data()));
}

TEST(Photoshop, SeekToTheLastRow) {
  PsdSpec spec;
  // The 4-byte rows pack to 5 or 6 bytes, so a row's place follows only from adding up the lengths
  // before it: row 2 of the first channel starts 5 + 6 = 11 bytes into the packed data.
  spec.packBits = true;
  const Bytes planes = Pattern(3 * 12, 4);
  MemoryStream stream(BuildPsd(spec, planes), true);
  auto reader = Own(PhotoshopReaderFactory(&stream));
  ASSERT_NE(reader, nullptr);
  const Bytes all = Interleave8(planes, 3, 4, 3);
  Bytes row(12);
  reader->SeekRow(2);
  ASSERT_TRUE(reader->ReadRow(row.data()));
  // Row 2 starts at 2 * 4 * 3 = 24 in the interleaved image.
  EXPECT_EQ(row, Bytes(all.begin() + 24, all.end()));
  EXPECT_FALSE(reader->ReadRow(row.data()));
  double x = 0, y = 0;
  std::int32_t unit = 0;
  // The file has no resources, so there is no resolution to report.
  EXPECT_FALSE(reader->Resolution(x, y, unit));
}
