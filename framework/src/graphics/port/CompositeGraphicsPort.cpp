/*
 * Repeats each drawing or state call on the targets in fPorts, in list order and with the same
 * arguments. It keeps no graphics state of its own, so colour, matrix and nesting live in the
 * targets. With no targets, a call does nothing. The loops walk the live list, so a target must
 * not cause another one to be added while it is being called.
 */
#include "graphics/port/CompositeGraphicsPort.h"

void CompositeGraphicsPort::set_source_rgba(float red, float green, float blue, float alpha) {
    for (IGraphicsPort* port : fPorts) port->set_source_rgba(red, green, blue, alpha);
}
void CompositeGraphicsPort::set_line_width(float width) {
    for (IGraphicsPort* port : fPorts) port->set_line_width(width);
}
void CompositeGraphicsPort::move_to(double x, double y) {
    for (IGraphicsPort* port : fPorts) port->move_to(x, y);
}
void CompositeGraphicsPort::line_to(double x, double y) {
    for (IGraphicsPort* port : fPorts) port->line_to(x, y);
}
void CompositeGraphicsPort::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    for (IGraphicsPort* port : fPorts) port->curve_to(x1, y1, x2, y2, x3, y3);
}
void CompositeGraphicsPort::stroke() {
    for (IGraphicsPort* port : fPorts) port->stroke();
}
// Each target combines the matrix with its own current one, so targets that started with different
// matrices stay different.
void CompositeGraphicsPort::transform(const GraphicsMatrix& matrix) {
    for (IGraphicsPort* port : fPorts) port->transform(matrix);
}
void CompositeGraphicsPort::save() {
    for (IGraphicsPort* port : fPorts) port->save();
}
// A target that refuses this call ends the loop after earlier targets have already restored, which
// leaves their nesting one level apart from the rest.
void CompositeGraphicsPort::restore() {
    for (IGraphicsPort* port : fPorts) port->restore();
}
void CompositeGraphicsPort::begin_transparency_group(float alpha) {
    for (IGraphicsPort* port : fPorts) port->begin_transparency_group(alpha);
}
void CompositeGraphicsPort::end_transparency_group() {
    for (IGraphicsPort* port : fPorts) port->end_transparency_group();
}
void CompositeGraphicsPort::show_text(double x, double y, const UTF8String& text) {
    for (IGraphicsPort* port : fPorts) port->show_text(x, y, text);
}
void CompositeGraphicsPort::set_font_face(const UTF8String& face) {
    for (IGraphicsPort* port : fPorts) port->set_font_face(face);
}
void CompositeGraphicsPort::set_font_size(float size) {
    for (IGraphicsPort* port : fPorts) port->set_font_size(size);
}
void CompositeGraphicsPort::set_tracking(float tracking) {
    for (IGraphicsPort* port : fPorts) port->set_tracking(tracking);
}
// The targets see the same vector one after another, by reference.
void CompositeGraphicsPort::set_dashes(const std::vector<float>& dashes_points, float offset_points) {
    for (IGraphicsPort* port : fPorts) port->set_dashes(dashes_points, offset_points);
}
void CompositeGraphicsPort::fill() {
    for (IGraphicsPort* port : fPorts) port->fill();
}
