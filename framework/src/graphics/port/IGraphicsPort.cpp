#include "graphics/port/IGraphicsPort.h"

void IGraphicsPort::set_defaults() {
    set_source_rgba(0, 0, 0, 1);
    set_line_width(1);
    set_font_face(UTF8String("Helvetica"));
    set_font_size(10);
    set_dashes({}, 0);
}

void IGraphicsPort::circle(double cx, double cy, double r) {
    // The handle length that makes a cubic quarter arc meet the circle at its middle.
    const double k = r * 0.5522847498307935;
    move_to(cx + r, cy);
    curve_to(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    curve_to(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    curve_to(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    curve_to(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
}

void IGraphicsPort::lines_to(std::span<const Vector2> points) {
    for (const Vector2& p : points) line_to(p.x, p.y);
}
