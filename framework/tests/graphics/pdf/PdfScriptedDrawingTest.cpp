// One scripted drawing (paths, fills, dashes, a group with opacity, flipped and tracked text in
// two fonts) written as PDF through the port, checked with the standard tools: qpdf finds no
// fault, pdffonts lists both faces subset-embedded, pdftotext gets the strings back, and
// pdftoppm's raster of the page matches the cairo port's raster of the same drawing.

#include "PdfExportDriver.h"
#include "PdfSupport.h"

#include "graphics/cairo/CairoFonts.h"
#include "graphics/cairo/CairoGraphicsPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kWidth = 300, kHeight = 200;  // points
constexpr double kDpi = 150;

// Drawn in a user space whose y axis points down, as page items draw.
void Drawing(IGraphicsPort& port) {
    port.set_defaults();
    port.set_source_rgba(0.2f, 0.4f, 0.8f, 1);
    port.move_to(20, 20);
    port.line_to(140, 20);
    port.line_to(140, 90);
    port.line_to(20, 90);
    port.line_to(20, 20);
    port.fill();

    port.set_source_rgba(0.8f, 0.1f, 0.1f, 1);
    port.set_line_width(3);
    port.move_to(160, 30);
    port.curve_to(200, 0, 240, 80, 280, 40);
    port.line_to(250, 100);  // a sharp join: bevelled by the miter limit
    port.line_to(270, 100);
    port.stroke();

    port.set_dashes({6, 3}, 0);
    port.set_line_width(1.5f);
    port.set_source_rgba(0, 0, 0, 1);
    port.move_to(20, 110);
    port.line_to(280, 110);
    port.stroke();
    port.set_dashes({}, 0);

    port.begin_transparency_group(0.5f);
    port.set_source_rgba(0.1f, 0.7f, 0.2f, 1);
    port.move_to(100, 50);
    port.line_to(200, 50);
    port.line_to(200, 130);
    port.line_to(100, 130);
    port.fill();
    port.circle(150, 90, 30);
    port.set_source_rgba(0.9f, 0.9f, 0.1f, 1);
    port.fill();
    port.end_transparency_group();

    port.set_source_rgba(0, 0, 0, 1);
    port.set_font_face(UTF8String("DejaVuSans"));
    port.set_font_size(18);
    port.set_tracking(1);
    port.show_text(20, 150, UTF8String("Lumora map"));
    port.set_font_face(UTF8String("LiberationSerif"));
    port.set_font_size(14);
    port.set_tracking(0);
    port.save();
    port.transform(GraphicsMatrix(1, 0, 0, 1, 160, 0));
    port.show_text(20, 180, UTF8String("Projection"));
    port.restore();
}

struct Raster {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    int At(int x, int y, int c) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c]; }
};

Raster ReadPPM(const std::string& path) {
    const std::string data = pdftest::ReadFile(path);
    Raster r;
    int maxValue = 0, consumed = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxValue, &consumed) != 3) return r;
    r.rgb.assign(data.begin() + consumed + 1, data.end());
    return r;
}

Raster CairoRaster(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(context, 1.2);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_BUTT);
    SetTextOptions(context);
    cairo_scale(context, kDpi / 72, kDpi / 72);
    {
        CairoGraphicsPort port(context, false);
        Drawing(port);
    }
    cairo_surface_flush(surface);
    Raster r;
    r.width = width;
    r.height = height;
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, data + y * stride + x * 4, 4);
            r.rgb.push_back((pixel >> 16) & 0xFF);
            r.rgb.push_back((pixel >> 8) & 0xFF);
            r.rgb.push_back(pixel & 0xFF);
        }
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    return r;
}

class ScriptedPdf : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fPath = new std::string(pdftest::TempPath("scripted.pdf"));
        PdfExportDriver exporter(*fPath, kWidth, kHeight);
        // As the export places a page item: document top at the page top.
        auto port = exporter.NewPort(true);
        port->save();
        port->transform(GraphicsMatrix(1, 0, 0, -1, 0, kHeight));
        Drawing(*port);
        port->restore();
        port.reset();
        exporter.Finish();
    }
    static void TearDownTestSuite() {
        std::remove(fPath->c_str());
        delete fPath;
    }
    static std::string* fPath;
};
std::string* ScriptedPdf::fPath = nullptr;

TEST_F(ScriptedPdf, PassesQpdfsCheckWithoutWarnings) {
    const pdftest::Result check = pdftest::Run("qpdf --check '" + *fPath + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos) << check.output;
}

TEST_F(ScriptedPdf, EmbedsBothFacesAsIdentityEncodedTrueTypeSubsets) {
    const pdftest::Result fonts = pdftest::Run("pdffonts '" + *fPath + "'");
    ASSERT_EQ(fonts.status, 0) << fonts.output;
    int subsets = 0;
    for (const auto& line : pdftest::Lines(fonts.output)) {
        if (line.find("+DejaVuSans ") == std::string::npos && line.find("+LiberationSerif ") == std::string::npos)
            continue;
        ++subsets;
        EXPECT_NE(line.find("CID TrueType      Identity-H       yes yes"), std::string::npos) << line;
    }
    EXPECT_EQ(subsets, 2) << fonts.output;
}

TEST_F(ScriptedPdf, HoldsTheStartingStateAndTheGroupAsAFormWithItsState) {
    const auto streams = pdftest::ExpandedStreams(*fPath);
    std::vector<std::string> page;
    int forms = 0;
    for (const auto& s : streams) {
        if (s.pageContent) page = pdftest::Lines(s.data);
        if (s.dictionary.find("/Subtype /Form") != std::string::npos) {
            ++forms;
            const auto lines = pdftest::Lines(s.data);
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[0], "0 j");
            EXPECT_NE(s.dictionary.find("/S /Transparency"), std::string::npos);
        }
    }
    EXPECT_EQ(forms, 1);
    int states = 0;
    for (const auto& line : page) states += line.size() > 3 && line.compare(line.size() - 3, 3, " gs") == 0;
    EXPECT_EQ(states, 1);
    ASSERT_GE(page.size(), 3u);
    EXPECT_EQ(page[0], "0 j");
    EXPECT_EQ(page[1], "1.200 M");
    EXPECT_EQ(page[2], "0 J");
    EXPECT_TRUE(pdftest::InOrder(page, {"[6.0 3.0] 0.0 d", "S", "[] 0 d", "q", "Q", "BT", "1.000 Tc", "ET", "BT",
                                        "0.000 Tc", "ET"}));
}

TEST_F(ScriptedPdf, TextIsExtractable) {
    const pdftest::Result text = pdftest::Run("pdftotext '" + *fPath + "' -");
    ASSERT_EQ(text.status, 0) << text.output;
    EXPECT_NE(text.output.find("Lumora map"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Projection"), std::string::npos) << text.output;
}

TEST_F(ScriptedPdf, RastersLikeTheCairoPortsDrawing) {
    const std::string stem = pdftest::TempPath("scripted-raster");
    const pdftest::Result run = pdftest::Run("pdftoppm -r 150 -singlefile '" + *fPath + "' '" + stem + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const Raster pdf = ReadPPM(stem + ".ppm");
    std::remove((stem + ".ppm").c_str());
    ASSERT_GT(pdf.width, 0);
    EXPECT_EQ(pdf.width, static_cast<int>(std::lround(kWidth * kDpi / 72)));
    const Raster cairo = CairoRaster(pdf.width, pdf.height);
    if (const char* dump = std::getenv("LUM_PDF_RASTER_DUMP")) {
        FILE* f = std::fopen(dump, "wb");
        std::fprintf(f, "P6 %d %d 255\n", cairo.width, cairo.height);
        std::fwrite(cairo.rgb.data(), 1, cairo.rgb.size(), f);
        std::fclose(f);
        f = std::fopen((std::string(dump) + ".pdf.ppm").c_str(), "wb");
        std::fprintf(f, "P6 %d %d 255\n", pdf.width, pdf.height);
        std::fwrite(pdf.rgb.data(), 1, pdf.rgb.size(), f);
        std::fclose(f);
    }

    // Antialiased edges: pixels within one of a place where the cairo raster changes sharply.
    auto edge = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int u = std::clamp(x + dx, 0, cairo.width - 1), v = std::clamp(y + dy, 0, cairo.height - 1);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(cairo.At(u, v, c) - cairo.At(x, y, c)) > 24) return true;
            }
        return false;
    };
    double sum = 0;
    int worstInside = 0, worst = 0;
    for (int y = 0; y < pdf.height; ++y)
        for (int x = 0; x < pdf.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(pdf.At(x, y, c) - cairo.At(x, y, c));
                sum += d;
                worst = std::max(worst, d);
                if (d > worstInside && !edge(x, y)) worstInside = d;
            }
    const double mean = sum / (3.0 * pdf.width * pdf.height);
    std::printf("pdf vs cairo raster at 150 dpi: mean %.3f levels, worst %d, worst off the edges %d\n", mean, worst,
                worstInside);
    EXPECT_LT(mean, 2.0);
    EXPECT_LE(worstInside, 64);
}

}  // namespace
