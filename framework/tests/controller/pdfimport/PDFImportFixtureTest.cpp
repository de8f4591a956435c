// The import over PDFs written by independent tools (cairo, Ghostscript, img2pdf, each also
// rewritten by qpdf with object streams and in QDF form; data/make_fixtures.sh): the
// image, its size and bits as poppler lists them, its bounds as the page paints it, and its
// samples against poppler's rendering of the page (which the image fills), taken at each
// sample's centre.

#include "controller/pdfimport/PDFImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace PDFParser;

const std::string kFixtures = LUM_TEST_DATA_DIR "/";

struct Reference {
    std::string name;
    int width = 0;
    int height = 0;
    std::string color;  // "rgb", "gray", "cmyk"
    int components = 0;
    int bits = 0;
};

std::vector<Reference> References() {
    std::ifstream in(kFixtures + "references.txt");
    std::vector<Reference> refs;
    Reference r;
    while (in >> r.name >> r.width >> r.height >> r.color >> r.components >> r.bits) refs.push_back(r);
    return refs;
}

struct Render {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

Render ReadRender(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Render r;
    in >> magic >> r.width >> r.height >> maxValue;
    in.get();
    r.rgb.resize(std::size_t(r.width) * r.height * 3);
    in.read(reinterpret_cast<char*>(r.rgb.data()), std::streamsize(r.rgb.size()));
    EXPECT_EQ(magic, "P6") << path;
    return r;
}

// One sample of the imported image as RGB. DCT CMYK from Adobe-style writers is stored inverted
// (their /Decode [1 0 ...] undoes it), so the four samples are ink amounts after inversion.
void SampleRGB(const ImageInfo& info, int x, int y, bool invertedCMYK, int out[3]) {
    const int channels = static_cast<int>(PDFImport::ChannelsOf(info.fColorSpace));
    const unsigned char* s = info.fData.data() + (std::size_t(y) * info.fWidth + x) * channels;
    if (channels == 1) {
        out[0] = out[1] = out[2] = s[0];
    } else if (channels == 3) {
        out[0] = s[0];
        out[1] = s[1];
        out[2] = s[2];
    } else {
        const auto ink = [&](int i) { return invertedCMYK ? 255 - s[i] : s[i]; };
        for (int i = 0; i < 3; ++i) out[i] = std::max(0, 255 - std::min(255, ink(i) + ink(3)));
    }
}

TEST(PDFImportFixtures, EveryToolsImageIsFoundMeasuredAndDecodedAsPopplerShowsIt) {
    const std::vector<Reference> refs = References();
    ASSERT_EQ(refs.size(), 21u);
    for (const Reference& ref : refs) {
        SCOPED_TRACE(ref.name);
        const std::string path = kFixtures + ref.name + ".pdf";
        const ImageInfo described = PDFImport::DescribeImage(UTF8String(path));
        EXPECT_EQ(described.fDataLength, 0);
        EXPECT_TRUE(described.fData.empty());
        const ImageInfo info = PDFImport::LoadImage(UTF8String(path));
        EXPECT_EQ(info.fWidth, ref.width);
        EXPECT_EQ(info.fHeight, ref.height);
        EXPECT_EQ(info.fBitsPerComponent, ref.bits);
        EXPECT_EQ(int(PDFImport::ChannelsOf(info.fColorSpace)), ref.components);
        EXPECT_EQ(info.fName, described.fName);
        EXPECT_EQ(info.fBounds, described.fBounds);
        const Render render = ReadRender(kFixtures + ref.name + ".render.ppm");
        // The page is the painted image: its size in points (twice the 24 x 16 reference) is the bounds.
        EXPECT_NEAR(info.fBounds.first, render.width * 2.0, 1e-6);
        EXPECT_NEAR(info.fBounds.second, render.height * 2.0, 1e-6);
        ASSERT_EQ(info.fDataLength, std::int64_t(ref.width) * ref.height * ref.components);

        // Mean absolute difference per channel; the soft mask's transparent left third is left out,
        // since the import delivers the colour samples only.
        const bool masked = ref.name.find("smask") != std::string::npos;
        std::vector<double> means;
        for (const bool inverted : {false, true}) {
            double sum = 0;
            int count = 0;
            for (int y = 0; y < render.height; ++y) {
                for (int x = 0; x < render.width; ++x) {
                    const int sx = x * info.fWidth / render.width;
                    const int sy = y * info.fHeight / render.height;
                    if (masked && sx < 8) continue;
                    int rgb[3];
                    SampleRGB(info, sx, sy, inverted, rgb);
                    const unsigned char* p = &render.rgb[(std::size_t(y) * render.width + x) * 3];
                    for (int c = 0; c < 3; ++c) sum += std::abs(rgb[c] - p[c]);
                    count += 3;
                }
            }
            means.push_back(sum / count);
            if (ref.components != 4) break;
        }
        // Lossless images agree to rounding, JPEG decoders a little less. Poppler turns CMYK into
        // RGB by its own model, not the plain complement used here, so CMYK is held to what tells
        // the right reading from the wrong one: Adobe-style DCT CMYK is stored inverted, and its
        // plain reading must be far worse.
        if (ref.components == 4) {
            EXPECT_LE(means[1], 30.0);
            EXPECT_GE(means[0], 3 * means[1]);
        } else {
            EXPECT_LE(means[0], ref.name.find("dct") != std::string::npos ? 12.0 : 1.0);
        }
    }
}

}  // namespace
