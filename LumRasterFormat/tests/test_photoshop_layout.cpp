// The Photoshop writer's files walked section by section along the published large-document
// (PSB) layout, independently of the library's reader: every length must add up exactly. Files
// with alpha carry one layer whose pixels ImageMagick decoded exactly (make_fixtures.sh kept its
// decode).

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "PsbSamples.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

namespace {

// Big-endian reads within [at, end) of a file; running past the end throws.
class Cursor {
 public:
  // Keeps a reference to the bytes, so the file must outlive the cursor and the sections made from
  // it. The start must not lie beyond the end, or the unsigned difference in Left() and Need()
  // would wrap.
  Cursor(const Bytes& bytes, std::size_t at, std::size_t end) : fBytes(bytes), fAt(at), fEnd(end) {
    if (end > bytes.size()) throw std::runtime_error("section beyond the file");
  }
  // Big-endian and unsigned, up to 8 bytes. Callers cast signed fields to the type of their width,
  // so FF FF read as 2 bytes becomes -1 as an int16_t.
  std::uint64_t Number(int bytes) {
    Need(static_cast<std::size_t>(bytes));
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | fBytes[fAt++];
    return v;
  }
  std::string Text(std::size_t n) {
    Need(n);
    std::string text(fBytes.begin() + static_cast<std::ptrdiff_t>(fAt),
                     fBytes.begin() + static_cast<std::ptrdiff_t>(fAt + n));
    fAt += n;
    return text;
  }
  Bytes Take(std::uint64_t n) {
    Need(n);
    Bytes taken(fBytes.begin() + static_cast<std::ptrdiff_t>(fAt),
                fBytes.begin() + static_cast<std::ptrdiff_t>(fAt + n));
    fAt += static_cast<std::size_t>(n);
    return taken;
  }
  // Goes through Take for its range check, so a length that points past the section throws here
  // too.
  void Skip(std::uint64_t n) { Take(n); }
  // A sub-section of n bytes from here on; this cursor moves past it.
  Cursor Section(std::uint64_t n) {
    // Checking against this cursor first means an inner section cannot reach beyond its parent. A
    // wrong inner length is thus caught where it occurs instead of running into the next section.
    Need(n);
    Cursor inner(fBytes, fAt, fAt + static_cast<std::size_t>(n));
    fAt += static_cast<std::size_t>(n);
    return inner;
  }
  std::size_t Left() const { return fEnd - fAt; }
  void ExpectEnd(const char* what) const {
    if (fAt != fEnd) {
      throw std::runtime_error(std::string(what) + ": " + std::to_string(fEnd - fAt) +
                               " bytes unaccounted for");
    }
  }

 private:
  void Need(std::uint64_t n) const {
    // Compares with the bytes left instead of adding n to the position, since a huge 64-bit length
    // from the file could make that sum wrap.
    if (n > fEnd - fAt) throw std::runtime_error("read past the end of its section");
  }
  const Bytes& fBytes;
  std::size_t fAt;
  std::size_t fEnd;
};

// One layer record together with its pixels. Walk fills the fields from the record first and
// channelRows later, when the channel data follows.
struct Layer {
  std::int32_t top, left, bottom, right;
  std::string blendMode;
  std::uint32_t opacity;
  std::uint64_t extraBytes;
  std::uint64_t maskBytes, blendingRangeBytes;
  std::string name;
  // Parallel to channelLengths: entry k of both describes the same channel, in file order.
  std::vector<std::int16_t> channelIds;
  // Lengths as stored, including the 2-byte compression code, which channelRows leaves out.
  std::vector<std::uint64_t> channelLengths;
  std::map<int, Bytes> channelRows;  // raw rows of each channel by its identifier
};

// What Walk found in a file, for the tests to compare. layers stays empty if the layer section is
// empty.
struct Layout {
  std::uint32_t channels, height, width, depth, mode;
  std::vector<std::uint16_t> resourceIds;
  std::vector<Layer> layers;
  Bytes merged;  // raw rows, channel after channel
};

// Additional layer information keys whose length is 8 bytes in a large document.
bool HasLongLength(const std::string& key) {
  static const char* const kKeys[] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                      "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
  // The width matters for the walk: reading 4 bytes of an 8-byte length takes just its upper half,
  // usually 0, and the next signature is then looked for inside the lower half.
  for (const char* k : kKeys) {
    if (key == k) return true;
  }
  return false;
}

// Reads blocks until the section is used up, so an empty section is fine, while stray bytes at its
// end throw. Lengths are taken as they stand, with no padding between blocks.
void SkipAdditionalInformation(Cursor& c) {
  while (c.Left() > 0) {
    const std::string signature = c.Text(4);
    if (signature != "8BIM" && signature != "8B64") throw std::runtime_error("bad signature");
    const std::string key = c.Text(4);
    c.Skip(c.Number(HasLongLength(key) ? 8 : 4));
  }
}

// Reads the file strictly in order and throws std::runtime_error at the first thing that does not
// fit. Returning normally means that the lengths added up to the last byte.
Layout Walk(const Bytes& file) {
  Layout layout{};
  Cursor c(file, 0, file.size());
  // The operands read from the cursor as they are evaluated, left to right: signature, version 2,
  // six reserved zero bytes. Their order is the order in the file and must not change.
  if (c.Text(4) != "8BPS" || c.Number(2) != 2 || c.Number(6) != 0) {
    throw std::runtime_error("not a large document header");
  }
  layout.channels = static_cast<std::uint32_t>(c.Number(2));
  layout.height = static_cast<std::uint32_t>(c.Number(4));
  layout.width = static_cast<std::uint32_t>(c.Number(4));
  layout.depth = static_cast<std::uint32_t>(c.Number(2));
  layout.mode = static_cast<std::uint32_t>(c.Number(2));
  // Limits of the large document format: up to 56 channels and 300000 pixels a side.
  if (layout.channels < 1 || layout.channels > 56 || layout.height < 1 || layout.height > 300000 ||
      layout.width < 1 || layout.width > 300000 ||
      !(layout.depth == 1 || layout.depth == 8 || layout.depth == 16 || layout.depth == 32)) {
    throw std::runtime_error("header out of range");
  }
  c.Skip(c.Number(4));  // colour mode data

  Cursor resources = c.Section(c.Number(4));
  while (resources.Left() > 0) {
    if (resources.Text(4) != "8BIM") throw std::runtime_error("resource without 8BIM");
    layout.resourceIds.push_back(static_cast<std::uint16_t>(resources.Number(2)));
    const std::uint64_t nameLength = resources.Number(1);
    // The padding counts the length byte: an empty name takes 2 bytes, one of 12 letters takes 14,
    // and one of 3 takes 4 with no pad.
    resources.Skip(nameLength + ((nameLength + 1) % 2));  // the name padded to an even size
    const std::uint64_t size = resources.Number(4);
    // The stored size leaves out the pad byte: 13 bytes of data take 14.
    resources.Skip(size + size % 2);
  }

  Cursor layerAndMask = c.Section(c.Number(8));
  if (layerAndMask.Left() > 0) {
    const std::uint64_t layerInfoBytes = layerAndMask.Number(8);
    Cursor info = layerAndMask.Section(layerInfoBytes);
    if (layerInfoBytes > 0) {
      // The count is signed. A negative one marks the first alpha channel as the transparency of
      // the merged image, and its absolute value is the number of layers: FF FF is -1, so one
      // layer.
      const auto count = static_cast<std::int16_t>(info.Number(2));
      const int layers = count < 0 ? -count : count;
      for (int i = 0; i < layers; ++i) {
        Layer layer{};
        layer.top = static_cast<std::int32_t>(info.Number(4));
        layer.left = static_cast<std::int32_t>(info.Number(4));
        layer.bottom = static_cast<std::int32_t>(info.Number(4));
        layer.right = static_cast<std::int32_t>(info.Number(4));
        const std::uint64_t channels = info.Number(2);
        for (std::uint64_t k = 0; k < channels; ++k) {
          // An identifier from 0 up is a colour channel; -1 is the transparency mask, hence the
          // signed cast.
          layer.channelIds.push_back(static_cast<std::int16_t>(info.Number(2)));
          layer.channelLengths.push_back(info.Number(8));
        }
        if (info.Text(4) != "8BIM") throw std::runtime_error("blend mode without 8BIM");
        layer.blendMode = info.Text(4);
        layer.opacity = static_cast<std::uint32_t>(info.Number(1));
        if (info.Number(1) > 1) throw std::runtime_error("clipping neither 0 nor 1");
        info.Skip(1);  // flags
        if (info.Number(1) != 0) throw std::runtime_error("filler not 0");
        layer.extraBytes = info.Number(4);
        // Its own section, so the mask, ranges, name and additional blocks must fill extraBytes
        // exactly.
        Cursor extra = info.Section(layer.extraBytes);
        layer.maskBytes = extra.Number(4);
        extra.Skip(layer.maskBytes);
        layer.blendingRangeBytes = extra.Number(4);
        extra.Skip(layer.blendingRangeBytes);
        const std::uint64_t nameLength = extra.Number(1);
        layer.name = extra.Text(nameLength);
        // The length byte counts here as well: an empty name gets 3 pad bytes, (4 - 1) % 4, and a
        // name of 3 letters gets none.
        extra.Skip((4 - (nameLength + 1) % 4) % 4);  // the name padded to a multiple of 4
        SkipAdditionalInformation(extra);
        layout.layers.push_back(layer);
      }
      // The channel data of every layer follows all the records.
      for (Layer& layer : layout.layers) {
        // Sizes come from the layer's own rectangle, which need not be that of the document.
        const std::uint64_t rowBytes =
            (std::uint64_t(layer.right - layer.left) * layout.depth + 7) / 8;
        const std::uint64_t rows = std::uint64_t(layer.bottom - layer.top);
        for (std::size_t k = 0; k < layer.channelIds.size(); ++k) {
          const std::uint64_t length = layer.channelLengths[k];
          Cursor channel = info.Section(length);
          // The test for at least 2 bytes also protects the subtraction below, which would wrap
          // for a shorter length.
          if (length < 2 || channel.Number(2) != 0) throw std::runtime_error("layer channel compressed");
          // A raw 8-bit channel of 13 x 7 pixels has 91 bytes of rows, so its length must be 93.
          if (length - 2 != rows * rowBytes) throw std::runtime_error("layer channel size");
          layer.channelRows[layer.channelIds[k]] = channel.Take(length - 2);
        }
      }
      // The layer information may be padded to an even length.
      if (info.Left() > 1 || (info.Left() == 1 && info.Number(1) != 0)) {
        // One zero byte left over passes as padding; anything more, or a byte that is not zero,
        // ends the walk.
        throw std::runtime_error("layer information longer than its layers");
      }
    }
    // Read even if the layer information is empty, because this length follows it in any section
    // that is not empty.
    layerAndMask.Skip(layerAndMask.Number(4));  // global layer mask information
    SkipAdditionalInformation(layerAndMask);
  }

  if (c.Number(2) != 0) throw std::runtime_error("merged image compressed");
  const std::uint64_t rowBytes = (std::uint64_t{layout.width} * layout.depth + 7) / 8;
  // The merged image has no length field of its own; its size follows from the header, with rows
  // rounded up to whole bytes.
  layout.merged = c.Take(std::uint64_t{layout.channels} * layout.height * rowBytes);
  // Nothing may follow the merged pixels, which catches a header that promises less than was
  // written.
  c.ExpectEnd("image data");
  return layout;
}

// Interleaved pixels, alpha last, 16-bit samples little-endian, from a layer's big-endian
// channels: colour channels 0, 1, ... then the transparency channel -1.
Bytes LayerPixels(const Layer& layer, std::uint32_t colourChannels, std::uint32_t depth) {
  // Points into the layer instead of copying its planes. at() throws if a channel is missing.
  std::vector<const Bytes*> planes;
  for (std::uint32_t c = 0; c < colourChannels; ++c) planes.push_back(&layer.channelRows.at(int(c)));
  planes.push_back(&layer.channelRows.at(-1));
  // Needs a depth of whole bytes: a depth of 1 would give 0 here and a division by zero on the
  // next line.
  const std::size_t sampleBytes = depth / 8;
  const std::size_t samples = planes[0]->size() / sampleBytes;
  Bytes pixels(samples * planes.size() * sampleBytes);
  for (std::size_t i = 0; i < samples; ++i) {
    for (std::size_t c = 0; c < planes.size(); ++c) {
      for (std::size_t b = 0; b < sampleBytes; ++b) {
        // Reverses the bytes within a sample: a stored 12 34 becomes 34 12. With 8 bits the single
        // byte is copied as it is.
        pixels[(i * planes.size() + c) * sampleBytes + b] =
            (*planes[c])[i * sampleBytes + sampleBytes - 1 - b];
      }
    }
  }
  return pixels;
}

}  // namespace

TEST(PhotoshopLayout, FilesWithAlphaHaveOneWellFormedLayerThatImageMagickReadsExactly) {
  for (const PsbSample& sample : kPsbSamples) {
    SCOPED_TRACE(sample.name);
    const Bytes file = WritePsbSample(sample);
    ASSERT_FALSE(file.empty());
    Layout layout;
    try {
      layout = Walk(file);
    } catch (const std::exception& e) {
      // FAIL returns from the test, so the checks below do not run on a half-filled layout.
      FAIL() << e.what();
    }
    const std::uint32_t colour = ColorSpaceChannels(sample.space);
    EXPECT_EQ(layout.channels, colour + 1);
    EXPECT_EQ(layout.depth, sample.bits);
    EXPECT_EQ(layout.resourceIds, (std::vector<std::uint16_t>{0x03ED, 0x03EE, 0x03EF}));
    ASSERT_EQ(layout.layers.size(), 1u);
    const Layer& layer = layout.layers[0];
    EXPECT_EQ(layer.top, 0);
    EXPECT_EQ(layer.left, 0);
    EXPECT_EQ(layer.bottom, static_cast<std::int32_t>(kPsbSampleHeight));
    EXPECT_EQ(layer.right, static_cast<std::int32_t>(kPsbSampleWidth));
    EXPECT_EQ(layer.blendMode, "norm");
    EXPECT_EQ(layer.opacity, 255u);
    // The extra data: no mask, no blending ranges, an empty name padded to four bytes.
    EXPECT_EQ(layer.extraBytes, 12u);
    EXPECT_EQ(layer.maskBytes, 0u);
    EXPECT_EQ(layer.blendingRangeBytes, 0u);
    EXPECT_EQ(layer.name, "");
    // Expected order of the channels in the record: transparency first, then the colours from 0
    // up.
    std::vector<std::int16_t> ids = {-1};
    for (std::uint32_t c = 0; c < colour; ++c) ids.push_back(static_cast<std::int16_t>(c));
    EXPECT_EQ(layer.channelIds, ids);
    // Each layer channel repeats the merged plane of its channel.
    const std::size_t planeBytes = layout.merged.size() / layout.channels;
    for (std::uint32_t c = 0; c <= colour; ++c) {
      // The merged image keeps alpha as its last plane, where the layer knows it as channel -1.
      const int id = c == colour ? -1 : static_cast<int>(c);
      EXPECT_EQ(layer.channelRows.at(id),
                Bytes(layout.merged.begin() + std::ptrdiff_t(c * planeBytes),
                      layout.merged.begin() + std::ptrdiff_t((c + 1) * planeBytes)))
          << "channel " << id;
    }
    const Bytes pixels = LayerPixels(layer, colour, sample.bits);
    // Two separate references for the same pixels: the stored ImageMagick decode shows that
    // another program reads the layer alike, and the sample's own pixels show that both are right.
    EXPECT_EQ(pixels, ReadFileBytes(FixturePath(sample.layerFixture()))) << "ImageMagick's decode";
    EXPECT_EQ(pixels, PsbSampleStraightPixels(sample));
  }
}

TEST(PhotoshopLayout, EveryFormatTheWriterTakesWalksCleanly) {
  struct Case {
    ColorSpace space;
    std::uint32_t bits;
    bool alpha;
    std::size_t layers;
  };
  // The last number is the count of layers expected: 1 for grey, RGB and Lab with alpha, 0 without
  // alpha and for CMYK.
  const Case cases[] = {{kGrayscaleSpace, 1, false, 0}, {kGrayscaleSpace, 8, false, 0},
                        {kGrayscaleSpace, 16, true, 1}, {kRGBSpace, 8, false, 0},
                        {kRGBSpace, 16, true, 1},       {kCMYKSpace, 8, false, 0},
                        {kCMYKSpace, 16, true, 0},      {kCIELABSpace, 8, true, 1}};
  // Odd sizes: rows and planes of odd byte counts.
  const std::uint32_t width = 13, height = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ColorSpaceName(c.space) << " " << c.bits
                                    << (c.alpha ? " alpha" : ""));
    const std::uint32_t channels = ColorSpaceChannels(c.space) + (c.alpha ? 1 : 0);
    MemoryStream out;
    auto writer = Own(PhotoshopWriterFactory(&out));
    ASSERT_TRUE(writer->SetFormat(c.space, width, height, c.bits, channels, c.alpha));
    // RowBytes() is asked after SetFormat, since it depends on the format, and it includes the
    // rounding of 1-bit rows: 13 pixels take 2 bytes.
    Bytes image = Pattern(std::size_t{writer->RowBytes()} * height, 7);
    // The writer takes premultiplied input, so no colour sample may exceed its alpha.
    if (c.alpha) image = Premultiplied(image, channels, static_cast<int>(c.bits));
    ASSERT_TRUE(WriteAllRows(*writer, image, height));
    try {
      const Layout layout = Walk(out.bytes());
      EXPECT_EQ(layout.channels, channels);
      EXPECT_EQ(layout.layers.size(), c.layers);
    } catch (const std::exception& e) {
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining formats are still
      // walked.
      ADD_FAILURE() << e.what();
    }
  }
}
