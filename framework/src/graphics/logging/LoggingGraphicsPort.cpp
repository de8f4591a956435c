#include "graphics/logging/LoggingGraphicsPort.h"

#include "runtime/formatting/Formatting.h"

#include <cstdio>

UTF8String LoggingGraphicsPort::FormatDashes(const std::vector<float>& dashes,
                                             const std::function<UTF8String(double)>& formatter,
                                             const UTF8String& separator) {
    return Formatting::List(dashes.begin(), dashes.end(), [&](float v) { return formatter(v); }, separator);
}

void LoggingGraphicsPort::set_source_rgba(float red, float green, float blue, float alpha) {
    Line(Formatting::Printf("set_source_rgba (%f, %f, %f, %f)", double(red), double(green), double(blue), double(alpha)));
}
void LoggingGraphicsPort::set_line_width(float width) { Line(Formatting::Printf("set_line_width (%f)", double(width))); }
void LoggingGraphicsPort::move_to(double x, double y) { Line(Formatting::Printf("move_to (%f, %f)", x, y)); }
void LoggingGraphicsPort::line_to(double x, double y) { Line(Formatting::Printf("line_to (%f, %f)", x, y)); }
void LoggingGraphicsPort::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    Line(Formatting::Printf("curve_to (%f, %f, %f, %f, %f, %f)", x1, y1, x2, y2, x3, y3));
}
void LoggingGraphicsPort::stroke() { Line(UTF8String("stroke()")); }
void LoggingGraphicsPort::transform(const GraphicsMatrix& m) {
    Line(Formatting::Printf("transform(%f, %f, %f, %f, %f, %f)", m[0].x, m[0].y, m[1].x, m[1].y, m[2].x, m[2].y));
}
void LoggingGraphicsPort::save() { Line(UTF8String("save()")); }
void LoggingGraphicsPort::restore() { Line(UTF8String("restore()")); }
void LoggingGraphicsPort::begin_transparency_group(float alpha) {
    Line(Formatting::Printf("begin_transparency_group (%f)", double(alpha)));
}
void LoggingGraphicsPort::end_transparency_group() { Line(UTF8String("end_transparency_group()")); }
void LoggingGraphicsPort::show_text(double x, double y, const UTF8String& text) {
    // The bytes go in through %.*s so that a NUL inside the text ends nothing early.
    Line(Formatting::Printf("show_text (%f, %f, \"%.*s\")", x, y, static_cast<int>(text.s.size()), text.s.data()));
}
void LoggingGraphicsPort::set_font_face(const UTF8String& face) {
    Line(Formatting::Printf("set_font_face (\"%.*s\")", static_cast<int>(face.s.size()), face.s.data()));
}
void LoggingGraphicsPort::set_font_size(float size) { Line(Formatting::Printf("set_font_size (%f)", double(size))); }
void LoggingGraphicsPort::set_tracking(float tracking) { Line(Formatting::Printf("set_tracking (%f)", double(tracking))); }
void LoggingGraphicsPort::set_dashes(const std::vector<float>& dashes_points, float offset_points) {
    const UTF8String list =
        FormatDashes(dashes_points, [](double v) { return Formatting::Double(v, 4); }, UTF8String(", "));
    Line(Formatting::Printf("set_dashes ({%s}, %f)", list.c_str(), double(offset_points)));
}
void LoggingGraphicsPort::fill() { Line(UTF8String("fill()")); }

StringLogGraphicsPort::StringLogGraphicsPort()
    : LoggingGraphicsPort([this](const UTF8String& line) {
          fLog.s += line.s;
          fLog.s += '\n';
      }) {}

ConsoleGraphicsPort::ConsoleGraphicsPort()
    : LoggingGraphicsPort([](const UTF8String& line) { std::printf("%s\n", line.c_str()); }) {}
