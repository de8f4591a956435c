#pragma once
// Fans one stream of calls out to several ports, in the order they were added. The composite does
// not own its targets: each must outlive it. When a target throws, the exception leaves at once
// and the targets after it miss that call.

#include "graphics/port/IGraphicsPort.h"

#include <vector>

class CompositeGraphicsPort : public IGraphicsPort {
public:
    CompositeGraphicsPort() = default;
    CompositeGraphicsPort(const CompositeGraphicsPort&) = delete;
    CompositeGraphicsPort& operator=(const CompositeGraphicsPort&) = delete;

    // Appends a target; nothing is checked, so a port added twice receives every call twice.
    void Add(IGraphicsPort* port) { fPorts.push_back(port); }

    void set_source_rgba(float red, float green, float blue, float alpha) override {
        Each(&IGraphicsPort::set_source_rgba, red, green, blue, alpha);
    }
    void set_line_width(float width) override { Each(&IGraphicsPort::set_line_width, width); }
    void move_to(double x, double y) override { Each(&IGraphicsPort::move_to, x, y); }
    void line_to(double x, double y) override { Each(&IGraphicsPort::line_to, x, y); }
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override {
        Each(&IGraphicsPort::curve_to, x1, y1, x2, y2, x3, y3);
    }
    void stroke() override { Each(&IGraphicsPort::stroke); }
    void transform(const GraphicsMatrix& matrix) override { Each(&IGraphicsPort::transform, matrix); }
    void save() override { Each(&IGraphicsPort::save); }
    void restore() override { Each(&IGraphicsPort::restore); }
    void begin_transparency_group(float alpha) override { Each(&IGraphicsPort::begin_transparency_group, alpha); }
    void end_transparency_group() override { Each(&IGraphicsPort::end_transparency_group); }
    void show_text(double x, double y, const UTF8String& text) override { Each(&IGraphicsPort::show_text, x, y, text); }
    void set_font_face(const UTF8String& face) override { Each(&IGraphicsPort::set_font_face, face); }
    void set_font_size(float size) override { Each(&IGraphicsPort::set_font_size, size); }
    void set_tracking(float tracking) override { Each(&IGraphicsPort::set_tracking, tracking); }
    void set_dashes(const std::vector<float>& dashes_points, float offset_points) override {
        Each(&IGraphicsPort::set_dashes, dashes_points, offset_points);
    }
    void fill() override { Each(&IGraphicsPort::fill); }

private:
    // The one fan-out: the operation, virtually dispatched, on each target in turn with the same
    // arguments (passed on as the caller's references, never copied per target).
    template <class... Parameters, class... Arguments>
    void Each(void (IGraphicsPort::*operation)(Parameters...), const Arguments&... arguments) {
        for (IGraphicsPort* port : fPorts) (port->*operation)(arguments...);
    }

    std::vector<IGraphicsPort*> fPorts;
};
