// The cairo port: a scripted drawing through the port gives the pixels of the same drawing made
// with cairo directly (flipped and tracked text expressed through cairo's own glyph and font
// matrix calls), and the port's groups, text positions and status handling.

#include "graphics/cairo/CairoFonts.h"
#include "graphics/cairo/CairoGraphicsPort.h"
#include "graphics/cairo/CairoStatus.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 240, kHeight = 160;

// An image surface and a context on it, set up as the rasteriser sets up its chunks.
class Canvas {
public:
    Canvas() : fSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), fContext(cairo_create(fSurface)) {
        cairo_set_line_join(fContext, CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(fContext, 1.2f);
        cairo_set_line_cap(fContext, CAIRO_LINE_CAP_BUTT);
        SetTextOptions(fContext);
    }
    ~Canvas() {
        cairo_destroy(fContext);
        cairo_surface_destroy(fSurface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const { return fContext; }
    std::vector<unsigned char> Pixels() const {
        cairo_surface_flush(fSurface);
        const unsigned char* data = cairo_image_surface_get_data(fSurface);
        return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(fSurface) * kHeight);
    }
    // Pixels that are not fully transparent.
    int Inked() const {
        const auto pixels = Pixels();
        int count = 0;
        for (std::size_t i = 3; i < pixels.size(); i += 4) count += pixels[i] != 0;
        return count;
    }

private:
    cairo_surface_t* fSurface;
    cairo_t* fContext;
};

// Text drawn the way the port must draw it, through glyph positions: each glyph at its own
// advance plus `tracking` after every earlier character; with `flipped`, upright in a y-down
// device space by a mirrored font matrix. Tracked text is drawn one character at a time, so
// glyphs that tracking makes overlap are composited one over the other.
void ShowGlyphs(cairo_t* cr, double x, double y, const char* text, double size, double tracking, bool flipped) {
    cairo_save(cr);
    cairo_matrix_t font;
    cairo_matrix_init(&font, size, 0, 0, flipped ? -size : size, 0, 0);
    cairo_set_font_matrix(cr, &font);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), x, y, text, -1, &glyphs, &count, nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) glyphs[i].x += tracking * i;
    if (tracking == 0)
        cairo_show_glyphs(cr, glyphs, count);
    else
        for (int i = 0; i < count; ++i) cairo_show_glyphs(cr, glyphs + i, 1);
    cairo_glyph_free(glyphs);
    cairo_restore(cr);
}

TEST(CairoGraphicsPort, ScriptedDrawingMatchesDirectCairo) {
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "upright");
        Canvas viaPort, direct;
        // The device matrix the rasteriser would set: flipped ones mirror y.
        cairo_matrix_t device;
        cairo_matrix_init(&device, 1, 0, 0, flipped ? -1 : 1, 0, flipped ? kHeight : 0);
        cairo_set_matrix(viaPort.context(), &device);
        cairo_set_matrix(direct.context(), &device);
        {
            CairoGraphicsPort port(viaPort.context(), flipped);
            port.set_defaults();
            port.set_font_face(UTF8String("DejaVuSans"));
            port.set_source_rgba(0.8f, 0.1f, 0.2f, 1);
            port.set_line_width(3);
            port.move_to(10, 10);
            port.line_to(100, 40);
            port.curve_to(120, 60, 140, 10, 200, 30);
            port.stroke();
            port.save();
            port.transform(GraphicsMatrix(1.5, 0.2, -0.1, 0.8, 20, 50));
            port.set_dashes({6, 3, 1, 3}, 2);
            port.move_to(0, 0);
            port.line_to(80, 10);
            port.line_to(60, 60);
            port.stroke();
            port.restore();
            port.begin_transparency_group(0.5f);
            port.set_source_rgba(0.1f, 0.3f, 0.9f, 1);
            port.circle(60, 100, 40);
            port.fill();
            port.begin_transparency_group(1);
            port.set_source_rgba(0.1f, 0.9f, 0.1f, 0.75f);
            port.move_to(50, 90);
            port.line_to(150, 90);
            port.line_to(150, 150);
            port.fill();
            port.end_transparency_group();
            port.end_transparency_group();
            port.set_source_rgba(0, 0, 0, 1);
            port.set_font_size(18);
            port.show_text(20, 140, UTF8String("Tracked"));
            port.set_tracking(2.5f);
            port.show_text(110, 120, UTF8String("Wave"));
        }
        cairo_t* cr = direct.context();
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_set_line_width(cr, 1);
        SelectFontFace(cr, UTF8String("DejaVuSans"));
        cairo_set_source_rgba(cr, 0.8f, 0.1f, 0.2f, 1);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, 10, 10);
        cairo_line_to(cr, 100, 40);
        cairo_curve_to(cr, 120, 60, 140, 10, 200, 30);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_matrix_t m;
        cairo_matrix_init(&m, 1.5, 0.2, -0.1, 0.8, 20, 50);
        cairo_transform(cr, &m);
        const double dashes[] = {6, 3, 1, 3};
        cairo_set_dash(cr, dashes, 4, 2);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 80, 10);
        cairo_line_to(cr, 60, 60);
        cairo_stroke(cr);
        cairo_restore(cr);
        cairo_push_group(cr);
        cairo_set_source_rgba(cr, 0.1f, 0.3f, 0.9f, 1);
        const double k = 40 * 0.5522847498307935;  // the port's circle: four cubic quarters
        cairo_move_to(cr, 100, 100);
        cairo_curve_to(cr, 100, 100 + k, 60 + k, 140, 60, 140);
        cairo_curve_to(cr, 60 - k, 140, 20, 100 + k, 20, 100);
        cairo_curve_to(cr, 20, 100 - k, 60 - k, 60, 60, 60);
        cairo_curve_to(cr, 60 + k, 60, 100, 100 - k, 100, 100);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0.1f, 0.9f, 0.1f, 0.75f);
        cairo_move_to(cr, 50, 90);
        cairo_line_to(cr, 150, 90);
        cairo_line_to(cr, 150, 150);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.5f);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        ShowGlyphs(cr, 20, 140, "Tracked", 18, 0, flipped);
        ShowGlyphs(cr, 110, 120, "Wave", 18, 2.5, flipped);

        EXPECT_EQ(viaPort.Pixels(), direct.Pixels());
        EXPECT_GT(viaPort.Inked(), 5000);
    }
}

// Cairo keeps the current point in 1/256 device units, so the sizes and positions here are chosen
// to make every advance a whole number of those (2048 units to the em, 16 device units to the
// em), and the port's character-by-character moves then land exactly where the glyph positions do.
TEST(CairoGraphicsPort, TextAndTrackingPixelsEqualGlyphPositions) {
    for (const bool flipped : {false, true}) {
        for (const float tracking : {0.0f, 1.75f, -0.5f}) {
            SCOPED_TRACE(testing::Message() << "flipped " << flipped << " tracking " << tracking);
            Canvas viaPort, direct;
            cairo_matrix_t device;
            cairo_matrix_init(&device, 2, 0, 0, flipped ? -2 : 2, 0.25, flipped ? kHeight : 0);
            cairo_set_matrix(viaPort.context(), &device);
            cairo_set_matrix(direct.context(), &device);
            {
                CairoGraphicsPort port(viaPort.context(), flipped);
                port.set_font_face(UTF8String("LiberationSerif"));
                port.set_font_size(8);
                port.set_tracking(tracking);
                port.show_text(3, flipped ? 10 : 60, UTF8String("Ærøskøbing fifty"));
            }
            SelectFontFace(direct.context(), UTF8String("LiberationSerif"));
            ShowGlyphs(direct.context(), 3, flipped ? 10 : 60, "Ærøskøbing fifty", 8, tracking, flipped);
            EXPECT_EQ(viaPort.Pixels(), direct.Pixels());
            EXPECT_GT(viaPort.Inked(), 300);
        }
    }
}

// The sum of the advances of a text's glyphs in the context's font.
double Advance(cairo_t* cr, const char* text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    return extents.x_advance;
}

TEST(CairoGraphicsPort, TextEndsAfterItsAdvanceAndTracking) {
    for (const bool flipped : {false, true}) {
        Canvas canvas;
        CairoGraphicsPort port(canvas.context(), flipped);
        port.set_font_face(UTF8String("DejaVuSans"));
        port.set_font_size(16);  // advances in whole 1/256 units, as cairo keeps the current point
        const double advance = Advance(canvas.context(), "Tröpfchen");
        port.show_text(5, 50, UTF8String("Tröpfchen"));
        double x = 0, y = 0;
        cairo_get_current_point(canvas.context(), &x, &y);
        EXPECT_NEAR(x, 5 + advance, 1e-9);
        EXPECT_NEAR(y, 50, 1e-9);
        port.set_tracking(3);
        port.show_text(5, 80, UTF8String("Tröpfchen"));  // nine code points
        cairo_get_current_point(canvas.context(), &x, &y);
        EXPECT_NEAR(x, 5 + advance + 9 * 3, 1e-9);
        EXPECT_NEAR(y, 80, 1e-9);
    }
}

TEST(CairoGraphicsPort, HugeTextIsDrawnAsMagnifiedOutlines) {
    // 400 points at 100 pixels a point: glyphs 40,000 pixels tall, which the port draws from
    // outlines taken at a smaller size and magnified. The window shows the left edge of an "I";
    // cairo itself still draws this size, so its pixels are the reference.
    Canvas viaPort, direct;
    cairo_matrix_t device;
    cairo_matrix_init(&device, 100, 0, 0, 100, 0, 0);
    cairo_set_matrix(direct.context(), &device);
    cairo_set_matrix(viaPort.context(), &device);
    SelectFontFace(direct.context(), UTF8String("DejaVuSans"));
    cairo_set_font_size(direct.context(), 400);
    cairo_text_extents_t stem;
    cairo_text_extents(direct.context(), "I", &stem);
    const double x = 1.2 - stem.x_bearing, y = 0.8 - stem.y_bearing - stem.height / 2;
    ShowGlyphs(direct.context(), x, y, "I", 400, 0, false);
    {
        CairoGraphicsPort port(viaPort.context(), false);
        port.set_font_face(UTF8String("DejaVuSans"));
        port.set_font_size(400);
        port.show_text(x, y, UTF8String("I"));
        double endX = 0, endY = 0;
        cairo_get_current_point(viaPort.context(), &endX, &endY);
        EXPECT_NEAR(endX, x + stem.x_advance, 1e-3);
        EXPECT_NEAR(endY, y, 1e-9);
    }
    const auto a = viaPort.Pixels(), b = direct.Pixels();
    int largest = 0;
    double total = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(int(a[i]) - int(b[i]));
        largest = std::max(largest, d);
        total += d;
    }
    EXPECT_LE(largest, 24);
    EXPECT_LT(total / a.size(), 0.5);
    EXPECT_GT(viaPort.Inked(), kWidth * kHeight / 4);
    EXPECT_LT(viaPort.Inked(), kWidth * kHeight * 3 / 4);
    EXPECT_EQ(cairo_status(viaPort.context()), CAIRO_STATUS_SUCCESS);
}

TEST(CairoGraphicsPort, TextBeyondTheFontEnginesSizesSpoilsNothing) {
    // 2,000 points at 100 pixels a point is 200,000 pixels: the font engine refuses such a size,
    // and a refusal would leave the face unusable for every later drawing in the process.
    for (const bool flipped : {false, true}) {
        Canvas huge;
        cairo_matrix_t device;
        cairo_matrix_init(&device, 100, 0, 0, flipped ? -100 : 100, -5000, flipped ? kHeight : 0);
        cairo_set_matrix(huge.context(), &device);
        CairoGraphicsPort port(huge.context(), flipped);
        port.set_font_face(UTF8String("DejaVuSans"));
        port.set_font_size(2000);
        port.set_tracking(50);
        port.show_text(0, 0, UTF8String("Wide"));
        EXPECT_EQ(cairo_status(huge.context()), CAIRO_STATUS_SUCCESS) << flipped;
    }
    Canvas small;
    {
        CairoGraphicsPort port(small.context(), false);
        port.set_font_face(UTF8String("DejaVuSans"));
        port.set_font_size(20);
        port.show_text(10, 60, UTF8String("Still drawn"));
    }
    EXPECT_EQ(cairo_status(small.context()), CAIRO_STATUS_SUCCESS);
    EXPECT_GT(small.Inked(), 200);
}

TEST(CairoGraphicsPort, AnOpaqueGroupDrawsStraightIntoTheTarget) {
    Canvas canvas;
    cairo_t* cr = canvas.context();
    CairoGraphicsPort port(cr, false);
    cairo_surface_t* target = cairo_get_target(cr);
    port.begin_transparency_group(1);
    EXPECT_EQ(cairo_get_group_target(cr), target);
    port.begin_transparency_group(0.25f);
    EXPECT_NE(cairo_get_group_target(cr), target);
    port.end_transparency_group();
    port.end_transparency_group();
    EXPECT_EQ(cairo_get_group_target(cr), target);
    // The tracker refuses an end without a begin before cairo sees it.
    EXPECT_THROW(port.end_transparency_group(), std::exception);
    EXPECT_THROW(port.restore(), std::exception);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
}

TEST(CairoGraphicsPort, DashesOnAndOff) {
    Canvas dashed, solid;
    for (Canvas* canvas : {&dashed, &solid}) {
        CairoGraphicsPort port(canvas->context(), false);
        port.set_dashes({4, 4}, 0);
        if (canvas == &solid) port.set_dashes({}, 0);
        port.set_line_width(2);
        port.move_to(0, 10);
        port.line_to(200, 10);
        port.stroke();
    }
    EXPECT_NEAR(dashed.Inked(), solid.Inked() / 2, 10);
}

TEST(CairoStatus, SuccessPassesAndErrorsThrowTheirNumberAndText) {
    EXPECT_NO_THROW(CheckCairoStatus(CAIRO_STATUS_SUCCESS));
    try {
        CheckCairoStatus(CAIRO_STATUS_NO_MEMORY);
        FAIL();
    } catch (const Formatting::Exception& e) {
        EXPECT_STREQ(e.what(), "Cairo error 1: out of memory");
    }
    try {
        CheckCairoStatus(CAIRO_STATUS_INVALID_DASH);
        FAIL();
    } catch (const Formatting::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cairo error " + std::to_string(CAIRO_STATUS_INVALID_DASH) + ": " +
                                             cairo_status_to_string(CAIRO_STATUS_INVALID_DASH));
    }
}

TEST(CairoGraphicsPort, AnErrorLeftInTheContextIsPostedWhenThePortGoes) {
    UTF8String text;
    while (ErrorMessages::Pop(text)) {}
    Canvas canvas;
    {
        CairoGraphicsPort port(canvas.context(), false);
        port.set_dashes({0, 0}, 0);  // cairo refuses a pattern of zero length
    }
    ASSERT_TRUE(ErrorMessages::Pop(text));
    EXPECT_EQ(text.s.rfind("Cairo error " + std::to_string(CAIRO_STATUS_INVALID_DASH) + ": ", 0), 0u) << text.s;
}

}  // namespace

namespace {

// Untracked text as the port draws it: its glyphs from the given origin, not from cairo's
// current point (kept in 1/256 pixels), and the current point left after the last advance.
void ShowTextAt(cairo_t* cr, double x, double y, const char* text) {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    ASSERT_EQ(cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), x, y, text, -1, &glyphs, &count, nullptr, nullptr,
                                               nullptr),
              CAIRO_STATUS_SUCCESS);
    ASSERT_GT(count, 0);
    cairo_show_glyphs(cr, glyphs, count);
    cairo_text_extents_t last;
    cairo_glyph_extents(cr, glyphs + count - 1, 1, &last);
    cairo_move_to(cr, glyphs[count - 1].x + last.x_advance, glyphs[count - 1].y + last.y_advance);
    cairo_glyph_free(glyphs);
}

// Paths around and beyond the canvas's edges, drawn through the port (which drops those whose
// ink cannot reach the canvas) and with cairo directly: the pixels agree after every path. Wide
// pens, square caps, long miters, curves bulging in from control points outside, turned and
// scaled spaces, and paths that begin at text's current point.
TEST(CairoGraphicsPort, PathsAroundTheEdgesDrawAsCairoDrawsThem) {
    std::mt19937 random(77);
    std::uniform_real_distribution<double> unit(0, 1);
    Canvas viaPort, direct;
    CairoGraphicsPort port(viaPort.context(), false);
    cairo_t* cr = direct.context();
    int mismatches = 0;
    for (int round = 0; round < 400; ++round) {
        const double width = round % 5 == 0 ? 40 * unit(random) : 6 * unit(random);
        const double miter = 1 + 9 * unit(random);
        const auto cap = static_cast<cairo_line_cap_t>(round % 3);
        const double angle = round % 4 == 0 ? 6.3 * unit(random) : 0, scale = 0.5 + 2 * unit(random);
        for (cairo_t* context : {viaPort.context(), cr}) {
            cairo_set_miter_limit(context, miter);
            cairo_set_line_cap(context, cap);
        }
        port.save();
        cairo_save(cr);
        const GraphicsMatrix matrix(scale * std::cos(angle), scale * std::sin(angle), -scale * std::sin(angle),
                                    scale * std::cos(angle), kWidth / 2.0, kHeight / 2.0);
        port.transform(matrix);
        cairo_matrix_t m;
        cairo_matrix_init(&m, matrix[0].x, matrix[0].y, matrix[1].x, matrix[1].y, matrix[2].x, matrix[2].y);
        cairo_transform(cr, &m);
        port.set_line_width(static_cast<float>(width));
        cairo_set_line_width(cr, static_cast<float>(width));
        const float red = static_cast<float>(unit(random)), alpha = 0.3f + 0.7f * static_cast<float>(unit(random));
        port.set_source_rgba(red, 0.5f, 0.2f, alpha);
        cairo_set_source_rgba(cr, red, 0.5f, 0.2f, alpha);
        // A corner of the path somewhere around the canvas, in the canvas's own units.
        const double reach = 1.6 * std::max(kWidth, kHeight) / scale;
        const double x = (unit(random) - 0.5) * reach, y = (unit(random) - 0.5) * reach;
        const bool afterText = round % 17 == 0;
        if (afterText) {
            port.show_text(x, y, UTF8String("A"));
            ShowTextAt(cr, x, y, "A");
        } else {
            port.move_to(x, y);
            cairo_move_to(cr, x, y);
        }
        double px = x, py = y;
        const int segments = 1 + static_cast<int>(6 * unit(random));
        for (int s = 0; s < segments; ++s) {
            const double nx = px + (unit(random) - 0.5) * 60, ny = py + (unit(random) - 0.5) * 60;
            if (s % 3 == 2) {
                const double c1x = px + (unit(random) - 0.5) * 200, c1y = py + (unit(random) - 0.5) * 200;
                const double c2x = nx + (unit(random) - 0.5) * 200, c2y = ny + (unit(random) - 0.5) * 200;
                port.curve_to(c1x, c1y, c2x, c2y, nx, ny);
                cairo_curve_to(cr, c1x, c1y, c2x, c2y, nx, ny);
            } else {
                port.line_to(nx, ny);
                cairo_line_to(cr, nx, ny);
            }
            px = nx, py = ny;
        }
        if (round % 2 == 0) {
            port.stroke();
            cairo_stroke(cr);
        } else {
            port.fill();
            cairo_fill(cr);
        }
        port.restore();
        cairo_restore(cr);
        if (viaPort.Pixels() != direct.Pixels()) ++mismatches;
        ASSERT_EQ(mismatches, 0) << "round " << round;
    }
    EXPECT_GT(direct.Inked(), 0);
}

}  // namespace
