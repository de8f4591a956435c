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

    void set_source_rgba(float red, float green, float blue, float alpha) override;
    void set_line_width(float width) override;
    void move_to(double x, double y) override;
    void line_to(double x, double y) override;
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void stroke() override;
    void transform(const GraphicsMatrix& matrix) override;
    void save() override;
    void restore() override;
    void begin_transparency_group(float alpha) override;
    void end_transparency_group() override;
    void show_text(double x, double y, const UTF8String& text) override;
    void set_font_face(const UTF8String& face) override;
    void set_font_size(float size) override;
    void set_tracking(float tracking) override;
    void set_dashes(const std::vector<float>& dashes_points, float offset_points) override;
    void fill() override;

private:
    std::vector<IGraphicsPort*> fPorts;
};
