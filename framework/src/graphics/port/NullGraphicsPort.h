#pragma once
// A port on which every operation does nothing: the base of ports that act on some calls only
// (the state tracker ignores drawing; the PDF writer reads the font settings from its tracker),
// which override those and inherit the rest.

#include "graphics/port/IGraphicsPort.h"

class NullGraphicsPort : public IGraphicsPort {
public:
    void set_source_rgba(float, float, float, float) override {}
    void set_line_width(float) override {}
    void move_to(double, double) override {}
    void line_to(double, double) override {}
    void curve_to(double, double, double, double, double, double) override {}
    void stroke() override {}
    void transform(const GraphicsMatrix&) override {}
    void save() override {}
    void restore() override {}
    void begin_transparency_group(float) override {}
    void end_transparency_group() override {}
    void show_text(double, double, const UTF8String&) override {}
    void set_font_face(const UTF8String&) override {}
    void set_font_size(float) override {}
    void set_tracking(float) override {}
    void set_dashes(const std::vector<float>&, float) override {}
    void fill() override {}
};
