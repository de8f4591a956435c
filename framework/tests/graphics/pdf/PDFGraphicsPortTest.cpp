// The PDF port: the operators each call writes, transparency groups as forms, text objects, and
// the failures it reports. Files are expanded with qpdf and read back stream by stream.

#include "PdfExportDriver.h"
#include "PdfSupport.h"

#include "BoxRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>
#include <limits>
#include <cstdint>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <stdexcept>

using pdftest::ExpandedStreams;
using pdftest::InOrder;
using pdftest::Lines;

namespace {

std::vector<std::string> PageContent(const std::vector<pdftest::Stream>& streams) {
    for (const auto& s : streams)
        if (s.pageContent) return Lines(s.data);
    ADD_FAILURE() << "no page content";
    return {};
}

std::vector<const pdftest::Stream*> Forms(const std::vector<pdftest::Stream>& streams) {
    std::vector<const pdftest::Stream*> forms;
    for (const auto& s : streams)
        if (s.dictionary.find("/Subtype /Form") != std::string::npos) forms.push_back(&s);
    return forms;
}

// Draws through a port of a fresh 600 x 800 export and returns the file's streams.
std::vector<pdftest::Stream> Drawn(const std::string& name, bool flipText,
                                   const std::function<void(IGraphicsPort&)>& draw) {
    const std::string path = pdftest::TempPath(name);
    {
        PdfExportDriver exporter(path, 600, 800);
        auto port = exporter.NewPort(flipText);
        draw(*port);
        port.reset();
        exporter.Finish();
    }
    const pdftest::Result check = pdftest::Run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    auto streams = ExpandedStreams(path);
    std::remove(path.c_str());
    return streams;
}

// Path numbers written directly must read as to_chars writes them: over random numbers of every
// magnitude a page reaches and beyond, exact ties (k / 2000 where representable, rounded half to
// even), their neighbours, both zeros, tiny negatives, and NaN and infinities.
TEST(PDFGraphicsPort, PathNumbersAreWrittenAsToCharsWritesThem) {
    std::vector<double> values = {0.0, -0.0, 1e-300, -1e-300, 0.0005, -0.0005, 0.0625, -0.0625, 2.5e-4, 1.0625,
                                  0x1p33 / 1000, -0x1p33 / 1000, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    std::uint64_t state = 12345;
    const auto next = [&] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state >> 11;
    };
    for (int i = 0; i < 300000; ++i) {
        const double unit = double(next()) * 0x1p-53;
        const double magnitude = std::pow(10.0, -5 + 16 * double(next()) * 0x1p-53);
        values.push_back((next() & 1 ? -1 : 1) * unit * magnitude);
        const double tie = double(std::int64_t(next() % 40000000) - 20000000) / 2000;  // k / 2000
        for (const double v : {tie, std::nextafter(tie, 1e30), std::nextafter(tie, -1e30)}) values.push_back(v);
    }
    int wrong = 0;
    for (const double v : values) {
        char expected[400], written[400];
        const auto reference = std::to_chars(expected, expected + sizeof expected, v, std::chars_format::fixed, 3);
        ASSERT_EQ(reference.ec, std::errc());
        char* end = FormatPathNumber(written, written + sizeof written, v);
        ASSERT_NE(end, nullptr) << v;
        const std::string mine(written, std::size_t(end - written)), theirs(expected, std::size_t(reference.ptr - expected));
        if (mine != theirs && ++wrong <= 5) ADD_FAILURE() << mine << " for " << theirs;
    }
    EXPECT_EQ(wrong, 0);
    char small[8];
    EXPECT_EQ(FormatPathNumber(small, small + sizeof small, 123456789.0), nullptr);  // does not fit
}

TEST(PDFGraphicsPort, WritesTheStartingStateAndEachCallAsItsOperator) {
    const auto streams = Drawn("operators.pdf", false, [](IGraphicsPort& port) {
        port.set_source_rgba(1, 0, 0, 0.5f);
        port.set_defaults();
        port.set_dashes({3, 1.26f}, 0.5f);
        port.set_dashes({0.04f}, 0);
        port.set_line_width(2.5f);
        port.move_to(10, 20);
        port.line_to(30, 40.25);
        port.curve_to(1, 2, 3, 4, 5, 6);
        port.stroke();
        port.move_to(0, 0);
        port.line_to(5, 0);
        port.line_to(0, 5);
        port.fill();
        port.save();
        port.transform(GraphicsMatrix(2, 0, 0, -1, 5, 800));
        port.restore();
    });
    const auto lines = PageContent(streams);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"0 j", "1.200 M", "0 J"}));
    EXPECT_TRUE(InOrder(lines, {"1.000 0.000 0.000 RG", "1.000 0.000 0.000 rg", "0.000 0.000 0.000 RG",
                                "0.000 0.000 0.000 rg", "1.000 w", "[] 0 d", "[3.0 1.3] 0.5 d", "[0.0] 0.0 d",
                                "2.500 w", "10.000 20.000 m", "30.000 40.250 l",
                                "1.000 2.000 3.000 4.000 5.000 6.000 c", "S", "0.000 0.000 m", "f", "q",
                                "2.000000000000000 0.000000000000000 0.000000000000000 -1.000000000000000 5.000000000000000 "
                                "800.000000000000000 cm",
                                "Q"}));
    // The alpha leaves no trace: no graphics state, no opacity.
    for (const auto& line : lines) EXPECT_EQ(line.find("gs"), std::string::npos) << line;
    EXPECT_TRUE(Forms(streams).empty());
}

TEST(PDFGraphicsPort, LongPathsKeepEverySegmentInOrder) {
    constexpr int kSegments = 20000;  // several pieces of formatted path
    const auto lines = PageContent(Drawn("long.pdf", false, [](IGraphicsPort& port) {
        port.move_to(-0.0004, 1e6);
        for (int i = 1; i <= kSegments; ++i) port.line_to(i * 0.0125, -i * 0.5);
        port.stroke();
        port.set_line_width(2);
    }));
    std::vector<std::string> expected = {"-0.000 1000000.000 m"};
    char text[64];
    for (int i = 1; i <= kSegments; ++i) {
        std::snprintf(text, sizeof text, "%.3f %.3f l", i * 0.0125, -i * 0.5);
        expected.push_back(text);
    }
    expected.push_back("S");
    expected.push_back("2.000 w");
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected);
}

TEST(PDFGraphicsPort, GroupsBecomeFormsWithTheirOpacity) {
    const auto streams = Drawn("groups.pdf", false, [](IGraphicsPort& port) {
        // The page reversed: the two mapped corners still span the page.
        port.transform(GraphicsMatrix(1, 0, 0, -1, 0, 800));
        port.begin_transparency_group(0.5f);
        port.move_to(0, 0);
        port.line_to(100, 100);
        port.stroke();
        port.transform(GraphicsMatrix(0.5, 0, 0, 0.5, 0, 0));
        port.begin_transparency_group(1);  // inside: the outer form's box, in the halved space
        port.move_to(1, 1);
        port.line_to(2, 2);
        port.stroke();
        port.end_transparency_group();
        port.end_transparency_group();
    });
    const auto forms = Forms(streams);
    ASSERT_EQ(forms.size(), 2u);
    // The outer box spans the page; the inner one the outer box seen from the halved space.
    int outer = 0, inner = 0;
    for (const auto* form : forms) {
        outer += form->dictionary.find("/BBox [\n    0.000000\n    0.000000\n    600.000000\n    800.000000\n  ]") !=
                 std::string::npos;
        inner += form->dictionary.find("/BBox [\n    0.000000\n    0.000000\n    1200.000000\n    1600.000000\n  ]") !=
                 std::string::npos;
    }
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
    // Each form starts with the starting state and is a transparency group; the opacity is set
    // where the form is drawn, just before its Do, inside the save of the begin.
    auto endsWith = [](const std::string& line, const std::string& tail) {
        return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    };
    auto drawnUnderState = [&](const std::vector<std::string>& lines) {
        int found = 0;
        for (std::size_t i = 0; i + 3 < lines.size(); ++i)
            found += endsWith(lines[i], " gs") && lines[i + 1] == "q" && endsWith(lines[i + 3], " Do") && lines[i + 4] == "Q" &&
                     lines[i + 5] == "Q";
        return found;
    };
    int drawnInsideForm = 0;
    for (const auto* form : forms) {
        const auto lines = Lines(form->data);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
                  (std::vector<std::string>{"0 j", "1.200 M", "0 J"}));
        EXPECT_NE(form->dictionary.find("/Group <<\n    /S /Transparency\n  >>"), std::string::npos) << form->dictionary;
        drawnInsideForm += drawnUnderState(lines);
    }
    EXPECT_EQ(drawnInsideForm, 1);  // the inner group, drawn in the outer form
    const auto page = PageContent(streams);
    EXPECT_EQ(drawnUnderState(page), 1);
    EXPECT_TRUE(InOrder(page, {"1.000000000000000 0.000000000000000 0.000000000000000 -1.000000000000000 "
                               "0.000000000000000 800.000000000000000 cm",
                               "q"}));
    EXPECT_EQ(page.back(), "Q");
    // Both opacities as graphics states of normal blending, one per group.
    int half = 0, whole = 0;
    const std::string path = pdftest::TempPath("groups-states.pdf");
    {
        PdfExportDriver exporter(path, 600, 800);
        auto port = exporter.NewPort(false);
        port->begin_transparency_group(0.5f);
        port->move_to(0, 0);
        port->line_to(1, 1);
        port->stroke();
        port->end_transparency_group();
        port.reset();
        exporter.Finish();
    }
    const std::string text = pdftest::Expanded(path);
    std::remove(path.c_str());
    for (std::size_t at = 0; (at = text.find("/Type /ExtGState", at)) != std::string::npos; ++at) {
        const std::size_t open = text.rfind("<<", at);
        const std::size_t close = text.find(">>", at);
        const std::string state = text.substr(open, close - open);
        EXPECT_NE(state.find("/BM /Normal"), std::string::npos) << state;
        half += state.find("/CA 0.5") != std::string::npos && state.find("/ca 0.5") != std::string::npos;
        whole += state.find("/CA 1") != std::string::npos;
    }
    EXPECT_EQ(half, 1) << text;
    EXPECT_EQ(whole, 0);
}

// A form's content is compressed once the group ends, in pieces when it is long: each form of the
// file must be Flate-encoded, pass qpdf's check of its streams and expand to every segment in
// order, the inner form of a nested group included (it ends, and is compressed, while the outer
// one is still being written).
TEST(PDFGraphicsPort, AGroupsLongContentIsCompressedAndKeepsEverySegment) {
    constexpr int kSegments = 40000;  // about 0.7 MB of path text: a few pieces
    const std::string path = pdftest::TempPath("long-group.pdf");
    {
        PdfExportDriver exporter(path, 600, 800);
        auto port = exporter.NewPort(false);
        port->begin_transparency_group(0.5f);
        port->move_to(0, 0);
        for (int i = 1; i <= kSegments; ++i) port->line_to(i * 0.0125, -i * 0.5);
        port->stroke();
        port->begin_transparency_group(1);
        port->move_to(1, 1);
        port->line_to(2, 2);
        port->stroke();
        port->end_transparency_group();
        port->set_line_width(2);
        port->end_transparency_group();
        port.reset();
        exporter.Finish();
    }
    const pdftest::Result check = pdftest::Run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    const std::string raw = pdftest::ReadFile(path);
    const auto streams = ExpandedStreams(path);
    std::remove(path.c_str());
    EXPECT_LT(raw.size(), std::size_t(kSegments) * 8);  // compressed: the text is about 20 bytes a segment
    int encoded = 0;
    for (std::size_t at = 0; (at = raw.find("/Subtype /Form", at)) != std::string::npos; ++at)
        encoded += raw.substr(raw.rfind("<<", raw.rfind("/BBox", at)), 400).find("/Filter /FlateDecode") != std::string::npos;
    EXPECT_EQ(encoded, 2);
    const auto forms = Forms(streams);
    ASSERT_EQ(forms.size(), 2u);
    const auto& outer = forms[0]->data.size() > forms[1]->data.size() ? *forms[0] : *forms[1];
    const auto& inner = &outer == forms[0] ? *forms[1] : *forms[0];
    std::vector<std::string> expected = {"0 j", "1.200 M", "0 J", "0.000 0.000 m"};
    char text[64];
    for (int i = 1; i <= kSegments; ++i) {
        std::snprintf(text, sizeof text, "%.3f %.3f l", i * 0.0125, -i * 0.5);
        expected.push_back(text);
    }
    expected.push_back("S");
    const auto lines = Lines(outer.data);
    ASSERT_GT(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::ptrdiff_t(expected.size())), expected);
    // The inner form drawn after the path, then the width set after it.
    const auto drawn = std::count_if(lines.begin() + std::ptrdiff_t(expected.size()), lines.end(), [](const std::string& line) {
        return line.size() > 3 && line.compare(line.size() - 3, 3, " Do") == 0;
    });
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(lines.back(), "2.000 w");
    EXPECT_EQ(Lines(inner.data), (std::vector<std::string>{"0 j", "1.200 M", "0 J", "1.000 1.000 m", "2.000 2.000 l", "S"}));
}

TEST(PDFGraphicsPort, AGroupsBoxHoldsTheWholePageSeenFromARotatedSpace) {
    const double c = std::cos(0.5), s = std::sin(0.5);
    const GraphicsMatrix rotation(c, s, -s, c, 100, -50);
    const auto streams = Drawn("rotated.pdf", false, [&](IGraphicsPort& port) {
        port.transform(rotation);
        port.begin_transparency_group(0.5f);
        port.move_to(0, 0);
        port.line_to(1, 1);
        port.stroke();
        port.end_transparency_group();
    });
    const auto forms = Forms(streams);
    ASSERT_EQ(forms.size(), 1u);
    const std::string& d = forms[0]->dictionary;
    const std::size_t at = d.find("/BBox [");
    ASSERT_NE(at, std::string::npos);
    double box[4];
    std::istringstream numbers(d.substr(at + 7));
    for (double& v : box) numbers >> v;
    const GraphicsMatrix inverse = !rotation;
    for (const Vector2 corner : {Vector2(0, 0), Vector2(600, 0), Vector2(0, 800), Vector2(600, 800)}) {
        const Vector2 p = GraphicsMatrix::Transform(corner, inverse);
        EXPECT_GE(p.x, box[0] - 1e-3);
        EXPECT_GE(p.y, box[1] - 1e-3);
        EXPECT_LE(p.x, box[2] + 1e-3);
        EXPECT_LE(p.y, box[3] + 1e-3);
    }
}

TEST(PDFGraphicsPort, TextIsOneTextObjectWithSizeTrackingAndAFlipWhereAsked) {
    const auto flipped = Drawn("text-flipped.pdf", true, [](IGraphicsPort& port) {
        port.set_font_face(UTF8String("DejaVuSans"));
        port.set_font_size(10);
        port.set_tracking(2);
        port.show_text(10, 20, UTF8String("Hi"));
        port.set_tracking(0);
        port.show_text(10, 20, UTF8String("Hi"));
    });
    const auto lines = PageContent(flipped);
    EXPECT_TRUE(InOrder(lines, {"q",
                                "1.000000000000000 0.000000000000000 0.000000000000000 -1.000000000000000 "
                                "0.000000000000000 0.000000000000000 cm",
                                "BT", "2.000 Tc",
                                "10.000 -20.000 Td", "ET", "Q", "BT", "0.000 Tc", "ET"}));
    int sized = 0;
    for (const auto& line : lines) sized += line.size() > 10 && line.substr(line.size() - 10) == " 10.000 Tf";
    EXPECT_EQ(sized, 2);

    const auto upright = PageContent(Drawn("text.pdf", false, [](IGraphicsPort& port) {
        port.set_font_face(UTF8String("DejaVuSans"));
        port.show_text(3, 4, UTF8String("A"));
    }));
    EXPECT_TRUE(InOrder(upright, {"BT", "3.000 4.000 Td", "ET"}));
    for (const auto& line : upright) EXPECT_EQ(line.find(" cm"), std::string::npos) << line;
}

TEST(PDFGraphicsPort, TextInThePortsDefaultFaceIsDrawnInItsStandIn) {
    // A port left at its defaults selects "Helvetica", which need not be installed: the text is
    // drawn in the font that stands in for it, as the cairo port draws it, never refused.
    const std::string standIn = Fonts::SubstituteFont(UTF8String("Helvetica")).s;
    ASSERT_FALSE(standIn.empty());
    const std::string path = pdftest::TempPath("default-face.pdf");
    {
        PdfExportDriver exporter(path, 600, 800);
        auto port = exporter.NewPort(false);
        port->show_text(100, 400, UTF8String("Default face"));
        port->set_font_face(UTF8String("NoSuchFace-Anywhere"));  // any unknown face: a stand-in too
        port->show_text(100, 300, UTF8String("Unknown face"));
        port.reset();
        exporter.Finish();
    }
    // Each text has a font: the stand-in, or (for a stand-in with CFF outlines, which the PDF
    // library cannot refer to) the standard Helvetica, the font table's own fallback.
    const pdftest::Result fonts = pdftest::Run("pdffonts '" + path + "'");
    EXPECT_EQ(fonts.status, 0) << fonts.output;
    const bool named = fonts.output.find(standIn) != std::string::npos || fonts.output.find("\nHelvetica ") != std::string::npos;
    EXPECT_TRUE(named) << standIn << "\n" << fonts.output;
    EXPECT_EQ(fonts.output.find("NoSuchFace"), std::string::npos) << fonts.output;
    const pdftest::Result text = pdftest::Run("pdftotext '" + path + "' -");
    EXPECT_EQ(text.status, 0) << text.output;
    EXPECT_NE(text.output.find("Default face"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Unknown face"), std::string::npos) << text.output;
    std::remove(path.c_str());
}

TEST(PDFGraphicsPort, RefusesBadNestingBeforeWritingAndDropsOpenGroups) {
    const std::string path = pdftest::TempPath("nesting.pdf");
    {
        PdfExportDriver exporter(path, 100, 100);
        auto port = exporter.NewPort(false);
        EXPECT_THROW(port->restore(), std::exception);
        EXPECT_THROW(port->end_transparency_group(), std::exception);
        port->begin_transparency_group(0.25f);
        port->move_to(0, 0);
        port->line_to(1, 1);
        port->stroke();
        BoxRecorder boxes(platform::kAnswerRetry);
        port.reset();  // with the group open: nothing of it reaches the page
        ASSERT_EQ(boxes.Texts().size(), 1u);  // the tracker reports the open group
        EXPECT_NE(boxes.Texts()[0].find("more begin_transparency_group()s"), std::string::npos);
        // The page painter is still usable.
        exporter.Painter().MoveTo(5, 5);
        exporter.Painter().LineTo(6, 6);
        exporter.Painter().Stroke();
        exporter.Finish();
    }
    const auto streams = ExpandedStreams(path);
    std::remove(path.c_str());
    const auto page = PageContent(streams);
    EXPECT_TRUE(InOrder(page, {"0 j", "1.200 M", "0 J", "q", "5.000 5.000 m", "S"}));
    for (const auto& line : page) EXPECT_EQ(line.find(" Do"), std::string::npos);
}

TEST(PDFGraphicsPort, ColourOutsideTheUnitRangeIsThePdfLibrarysError) {
    const std::string path = pdftest::TempPath("colour.pdf");
    PdfExportDriver exporter(path, 100, 100);
    auto port = exporter.NewPort(false);
    EXPECT_THROW(port->set_source_rgba(1.5f, 0, 0, 1), PoDoFo::PdfError);
    port.reset();
    exporter.Finish();
    std::remove(path.c_str());
}

}  // namespace
