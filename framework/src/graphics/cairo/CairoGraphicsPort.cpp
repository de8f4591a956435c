#include "graphics/cairo/CairoGraphicsPort.h"

#include "graphics/cairo/CairoFonts.h"
#include "graphics/cairo/CairoStatus.h"
#include "runtime/errors/ErrorMessages.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// Device pixels added around a path's ink: antialiasing touches the pixels that the ink's edge
// crosses, and cairo rounds coordinates to 1/256 pixel.
constexpr double kAntialiasMargin = 2;

}  // namespace

CairoGraphicsPortImpl::CairoGraphicsPortImpl(const GStateTracker* tracker, cairo_t* context, bool flipText, Bands bands)
    : fTracker(tracker), fContext(context), fFlipText(flipText), fBands(bands) {
    ForgetHeldPath();
}

CairoGraphicsPortImpl::~CairoGraphicsPortImpl() {
    // A path never drawn stays in the context, as cairo would have it.
    PassHeldPath();
    try {
        CheckCairoStatus(cairo_status(fContext));
    } catch (const std::exception& e) {
        ErrorMessages::ReportException(e);
    }
}

void CairoGraphicsPortImpl::set_source_rgba(float red, float green, float blue, float alpha) {
    cairo_set_source_rgba(fContext, red, green, blue, alpha);
}

void CairoGraphicsPortImpl::set_line_width(float width) { cairo_set_line_width(fContext, width); }

void CairoGraphicsPortImpl::ForgetHeldPath() noexcept {
    fOps.clear();
    fPoints.clear();
    fMinX = fMinY = std::numeric_limits<double>::infinity();
    fMaxX = fMaxY = -std::numeric_limits<double>::infinity();
    fPassed = false;
}

void CairoGraphicsPortImpl::Hold(PathOp op, const double* xy, int points) {
    fOps.push_back(op);
    for (int i = 0; i < points; ++i) {
        const double x = xy[2 * i], y = xy[2 * i + 1];
        fPoints.push_back(x);
        fPoints.push_back(y);
        // A curve lies inside its control points' hull, so the bounds of all points hold it.
        fMinX = std::min(fMinX, x), fMaxX = std::max(fMaxX, x);
        fMinY = std::min(fMinY, y), fMaxY = std::max(fMaxY, y);
    }
}

void CairoGraphicsPortImpl::PassHeldPath() {
    const double* p = fPoints.data();
    for (const PathOp op : fOps) {
        switch (op) {
        case PathOp::kMove: cairo_move_to(fContext, p[0], p[1]), p += 2; break;
        case PathOp::kLine: cairo_line_to(fContext, p[0], p[1]), p += 2; break;
        case PathOp::kCurve:
            cairo_curve_to(fContext, p[0], p[1], p[2], p[3], p[4], p[5]), p += 6;
            fCurvesPassed = true;
            break;
        }
    }
    const bool any = !fOps.empty() || fPassed;
    ForgetHeldPath();
    fPassed = any;
}

bool CairoGraphicsPortImpl::HeldPathMissesClip(bool stroke) const {
    // A path that went on in part, or that starts without a move (from cairo's current point,
    // which the port does not know), is drawn.
    if (fPassed || fOps.empty() || fOps.front() != PathOp::kMove) return false;
    // Only over an image surface are the clip's extents the area that can change.
    if (cairo_surface_get_type(cairo_get_group_target(fContext)) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    double reach = 0;
    if (stroke) {
        // The pen reaches half the line width from the path; a square cap sqrt(2) times that,
        // and a miter join at most the miter limit times that.
        const double half = cairo_get_line_width(fContext) / 2;
        reach = half * std::max({1.0, std::sqrt(2.0), cairo_get_miter_limit(fContext)});
    }
    const double ux[2] = {fMinX - reach, fMaxX + reach}, uy[2] = {fMinY - reach, fMaxY + reach};
    double dMinX = std::numeric_limits<double>::infinity(), dMinY = dMinX, dMaxX = -dMinX, dMaxY = -dMinX;
    for (const double x : ux)
        for (const double y : uy) {
            double dx = x, dy = y;
            cairo_user_to_device(fContext, &dx, &dy);
            dMinX = std::min(dMinX, dx), dMaxX = std::max(dMaxX, dx);
            dMinY = std::min(dMinY, dy), dMaxY = std::max(dMaxY, dy);
        }
    double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    cairo_clip_extents(fContext, &cx1, &cy1, &cx2, &cy2);
    double clipMinX = std::numeric_limits<double>::infinity(), clipMinY = clipMinX, clipMaxX = -clipMinX, clipMaxY = -clipMinX;
    for (const double x : {cx1, cx2})
        for (const double y : {cy1, cy2}) {
            double dx = x, dy = y;
            cairo_user_to_device(fContext, &dx, &dy);
            clipMinX = std::min(clipMinX, dx), clipMaxX = std::max(clipMaxX, dx);
            clipMinY = std::min(clipMinY, dy), clipMaxY = std::max(clipMaxY, dy);
        }
    // Every comparison with a NaN is false: such a path is drawn.
    if (!(std::isfinite(dMinX) && std::isfinite(dMaxX) && std::isfinite(dMinY) && std::isfinite(dMaxY))) return false;
    return dMaxX + kAntialiasMargin < clipMinX || dMinX - kAntialiasMargin > clipMaxX ||
           dMaxY + kAntialiasMargin < clipMinY || dMinY - kAntialiasMargin > clipMaxY;
}

bool CairoGraphicsPortImpl::DrawsHeldPath(bool stroke) {
    if (HeldPathMissesClip(stroke)) {
        ForgetHeldPath();
        // cairo would have drawn nothing and ended the path; a current point left by text goes too.
        cairo_new_path(fContext);
        fCurvesPassed = false;
        return false;
    }
    PassHeldPath();
    fPassed = false;
    return true;
}

void CairoGraphicsPortImpl::move_to(double x, double y) {
    const double xy[2] = {x, y};
    Hold(PathOp::kMove, xy, 1);
}

void CairoGraphicsPortImpl::line_to(double x, double y) {
    const double xy[2] = {x, y};
    Hold(PathOp::kLine, xy, 1);
}

void CairoGraphicsPortImpl::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    const double xy[6] = {x1, y1, x2, y2, x3, y3};
    Hold(PathOp::kCurve, xy, 3);
}

void CairoGraphicsPortImpl::FlattenCurves() {
    if (!fCurvesPassed) return;
    // In user space and back: the flattened points are whole 1/256 pixels in device space, and
    // the way back lands on the same ones.
    cairo_path_t* flat = cairo_copy_path_flat(fContext);
    if (flat->status == CAIRO_STATUS_SUCCESS) {
        cairo_new_path(fContext);
        cairo_append_path(fContext, flat);
    }
    cairo_path_destroy(flat);
}

void CairoGraphicsPortImpl::stroke() {
    if (DrawsHeldPath(true)) {
        if (fBands == Bands::kInvariant) FlattenCurves();
        cairo_stroke(fContext);
    }
    fCurvesPassed = false;
}

void CairoGraphicsPortImpl::fill() {
    // A fill's outline inside the surface does not depend on how cairo treats curves outside it.
    if (DrawsHeldPath(false)) cairo_fill(fContext);
    fCurvesPassed = false;
}

void CairoGraphicsPortImpl::transform(const GraphicsMatrix& matrix) {
    PassHeldPath();
    cairo_matrix_t m;
    cairo_matrix_init(&m, matrix[0].x, matrix[0].y, matrix[1].x, matrix[1].y, matrix[2].x, matrix[2].y);
    cairo_transform(fContext, &m);
}

void CairoGraphicsPortImpl::save() {
    PassHeldPath();
    cairo_save(fContext);
}

void CairoGraphicsPortImpl::restore() {
    PassHeldPath();
    cairo_restore(fContext);
}

void CairoGraphicsPortImpl::begin_transparency_group(float alpha) {
    PassHeldPath();
    fGroupOpacities.push_back(alpha);
    cairo_save(fContext);
    if (alpha != 1) cairo_push_group_with_content(fContext, CAIRO_CONTENT_COLOR_ALPHA);
}

void CairoGraphicsPortImpl::end_transparency_group() {
    PassHeldPath();
    if (fGroupOpacities.empty()) return;
    const float alpha = fGroupOpacities.back();
    if (alpha != 1) {
        cairo_pop_group_to_source(fContext);
        cairo_paint_with_alpha(fContext, alpha);
    }
    // Also brings back the source in force before the group.
    cairo_restore(fContext);
    fGroupOpacities.pop_back();
}

namespace {

struct GlyphsHolder {
    cairo_glyph_t* glyphs = nullptr;
    ~GlyphsHolder() { cairo_glyph_free(glyphs); }
};

}  // namespace

namespace {

// The font engine fails on glyphs much above this many device pixels (1e5 fails), and a failed
// size leaves the face's cached scaled font in error for every later drawing and measuring in the
// process. Larger text is drawn as outlines taken at this size and magnified.
constexpr double kLargestDeviceFontPixels = 16384;

// The larger of the two lengths that the font's unit vectors reach in device space.
double DeviceFontPixels(cairo_t* context) {
    cairo_matrix_t font, ctm, device;
    cairo_get_font_matrix(context, &font);
    cairo_get_matrix(context, &ctm);
    cairo_matrix_multiply(&device, &font, &ctm);
    return std::sqrt(std::max(device.xx * device.xx + device.yx * device.yx, device.xy * device.xy + device.yy * device.yy));
}

}  // namespace

void CairoGraphicsPortImpl::DrawLargeText(double x, double y, const UTF8String& text, double devicePixels) {
    const double magnification = devicePixels / kLargestDeviceFontPixels;
    cairo_matrix_t font, ctm;
    cairo_get_font_matrix(fContext, &font);
    cairo_get_matrix(fContext, &ctm);
    double deviceX = x, deviceY = y;
    cairo_user_to_device(fContext, &deviceX, &deviceY);
    // One user-space tracking step, in shrunken device units.
    double trackX = fTracker->Current().tracking, trackY = 0;
    cairo_matrix_transform_distance(&ctm, &trackX, &trackY);
    trackX /= magnification;
    trackY /= magnification;

    // The outlines at the shrunken size, in device units about the text's origin.
    cairo_save(fContext);
    cairo_identity_matrix(fContext);
    cairo_matrix_t shrunk;
    cairo_matrix_multiply(&shrunk, &font, &ctm);
    shrunk.x0 = shrunk.y0 = 0;
    cairo_matrix_scale(&shrunk, 1 / magnification, 1 / magnification);
    cairo_set_font_matrix(fContext, &shrunk);
    GlyphsHolder held;
    int count = 0;
    const cairo_status_t status = cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(fContext), 0, 0, text.c_str(), -1,
                                                                   &held.glyphs, &count, nullptr, nullptr, nullptr);
    cairo_path_t* outline = nullptr;
    double endX = 0, endY = 0;
    if (status == CAIRO_STATUS_SUCCESS && count > 0) {
        for (int i = 0; i < count; ++i) {
            held.glyphs[i].x += trackX * i;
            held.glyphs[i].y += trackY * i;
        }
        cairo_new_path(fContext);
        cairo_glyph_path(fContext, held.glyphs, count);
        outline = cairo_copy_path(fContext);
        cairo_new_path(fContext);
        cairo_text_extents_t extents;
        cairo_glyph_extents(fContext, &held.glyphs[count - 1], 1, &extents);
        endX = held.glyphs[count - 1].x + extents.x_advance + trackX;
        endY = held.glyphs[count - 1].y + extents.y_advance + trackY;
    }
    cairo_restore(fContext);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_show_text(fContext, text.c_str());
        return;
    }
    if (outline == nullptr) return;

    // Magnified into place and filled with the current source.
    cairo_save(fContext);
    cairo_identity_matrix(fContext);
    cairo_translate(fContext, deviceX, deviceY);
    cairo_scale(fContext, magnification, magnification);
    cairo_new_path(fContext);
    cairo_append_path(fContext, outline);
    cairo_path_destroy(outline);
    cairo_fill(fContext);
    double userX = deviceX + endX * magnification, userY = deviceY + endY * magnification;
    cairo_restore(fContext);
    cairo_device_to_user(fContext, &userX, &userY);
    cairo_move_to(fContext, userX, userY);
}

void CairoGraphicsPortImpl::DrawText(double x, double y, const UTF8String& text) {
    const double devicePixels = DeviceFontPixels(fContext);
    if (devicePixels > kLargestDeviceFontPixels) {
        DrawLargeText(x, y, text, devicePixels);
        return;
    }
    GlyphsHolder held;
    int count = 0;
    const cairo_status_t status = cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(fContext), x, y, text.c_str(), -1,
                                                                   &held.glyphs, &count, nullptr, nullptr, nullptr);
    if (status != CAIRO_STATUS_SUCCESS) {
        // cairo's text call meets the same fault and leaves it in the context, as the owner expects.
        cairo_show_text(fContext, text.c_str());
        return;
    }
    if (count == 0) return;
    // One glyph per character: tracking widens the gap after every character, and tracked
    // glyphs that come to overlap are composited one over the other.
    const float tracking = fTracker->Current().tracking;
    if (tracking == 0) {
        cairo_show_glyphs(fContext, held.glyphs, count);
    } else {
        for (int i = 0; i < count; ++i) {
            held.glyphs[i].x += static_cast<double>(tracking) * i;
            cairo_show_glyphs(fContext, held.glyphs + i, 1);
        }
    }
    const cairo_glyph_t& last = held.glyphs[count - 1];
    cairo_text_extents_t extents;
    cairo_glyph_extents(fContext, &last, 1, &extents);
    cairo_move_to(fContext, last.x + extents.x_advance + tracking, last.y + extents.y_advance);
}

void CairoGraphicsPortImpl::show_text(double x, double y, const UTF8String& text) {
    PassHeldPath();
    cairo_move_to(fContext, x, y);
    if (!fFlipText) {
        DrawText(x, y, text);
        return;
    }
    // Upright in a space whose y runs the other way: the glyphs mirrored once more.
    cairo_matrix_t font;
    cairo_get_font_matrix(fContext, &font);
    cairo_matrix_t mirrored = font;
    cairo_matrix_scale(&mirrored, 1, -1);
    cairo_set_font_matrix(fContext, &mirrored);
    DrawText(x, y, text);
    cairo_set_font_matrix(fContext, &font);
}

void CairoGraphicsPortImpl::set_font_face(const UTF8String& face) { SelectFontFace(fContext, face); }

void CairoGraphicsPortImpl::set_font_size(float size) { cairo_set_font_size(fContext, size); }

void CairoGraphicsPortImpl::set_tracking(float) {}

void CairoGraphicsPortImpl::set_dashes(const std::vector<float>& dashes_points, float offset_points) {
    const std::vector<double> dashes(dashes_points.begin(), dashes_points.end());
    cairo_set_dash(fContext, dashes.empty() ? nullptr : dashes.data(), static_cast<int>(dashes.size()), offset_points);
}

GStateTracker::State CairoGraphicsPort::Defaults() {
    GStateTracker::State state;
    GStateTracker::ResetState(state);
    return state;
}

CairoGraphicsPort::CairoGraphicsPort(cairo_t* context, bool flipText, Bands bands)
    : fTracker(Defaults()), fImpl(&fTracker, context, flipText, bands) {
    Add(&fTracker);
    Add(&fImpl);
}
