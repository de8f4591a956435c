#include "graphics/cairo/CairoGraphicsPort.h"

#include "graphics/cairo/CairoFonts.h"
#include "graphics/cairo/CairoStatus.h"
#include "runtime/errors/ErrorMessages.h"

#include <exception>

CairoGraphicsPortImpl::CairoGraphicsPortImpl(const GStateTracker* tracker, cairo_t* context, bool flipText)
    : fTracker(tracker), fContext(context), fFlipText(flipText) {}

CairoGraphicsPortImpl::~CairoGraphicsPortImpl() {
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

void CairoGraphicsPortImpl::move_to(double x, double y) { cairo_move_to(fContext, x, y); }

void CairoGraphicsPortImpl::line_to(double x, double y) { cairo_line_to(fContext, x, y); }

void CairoGraphicsPortImpl::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    cairo_curve_to(fContext, x1, y1, x2, y2, x3, y3);
}

void CairoGraphicsPortImpl::stroke() { cairo_stroke(fContext); }

void CairoGraphicsPortImpl::fill() { cairo_fill(fContext); }

void CairoGraphicsPortImpl::transform(const GraphicsMatrix& matrix) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, matrix[0].x, matrix[0].y, matrix[1].x, matrix[1].y, matrix[2].x, matrix[2].y);
    cairo_transform(fContext, &m);
}

void CairoGraphicsPortImpl::save() { cairo_save(fContext); }

void CairoGraphicsPortImpl::restore() { cairo_restore(fContext); }

void CairoGraphicsPortImpl::begin_transparency_group(float alpha) {
    fGroupOpacities.push_back(alpha);
    cairo_save(fContext);
    if (alpha != 1) cairo_push_group_with_content(fContext, CAIRO_CONTENT_COLOR_ALPHA);
}

void CairoGraphicsPortImpl::end_transparency_group() {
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

void CairoGraphicsPortImpl::DrawText(const UTF8String& text) {
    const float tracking = fTracker->Current().tracking;
    if (tracking == 0) {
        cairo_show_text(fContext, text.c_str());
        return;
    }
    std::vector<UTF8String> characters;
    UTF8String::Characters(text, characters);
    for (const UTF8String& character : characters) {
        cairo_show_text(fContext, character.c_str());
        cairo_rel_move_to(fContext, tracking, 0);
    }
}

void CairoGraphicsPortImpl::show_text(double x, double y, const UTF8String& text) {
    cairo_move_to(fContext, x, y);
    if (!fFlipText) {
        DrawText(text);
        return;
    }
    cairo_matrix_t saved;
    cairo_get_matrix(fContext, &saved);
    double cx = 0, cy = 0;
    cairo_get_current_point(fContext, &cx, &cy);
    cairo_translate(fContext, cx, cy);
    cairo_scale(fContext, 1, -1);
    DrawText(text);
    double ex = 0, ey = 0;
    cairo_get_current_point(fContext, &ex, &ey);
    cairo_set_matrix(fContext, &saved);
    cairo_move_to(fContext, cx + ex, cy - ey);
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

CairoGraphicsPort::CairoGraphicsPort(cairo_t* context, bool flipText)
    : fTracker(Defaults()), fImpl(&fTracker, context, flipText) {
    Add(&fTracker);
    Add(&fImpl);
}
