#pragma once
// Ports that treat every call alike. Each operation of IGraphicsPort arrives, its arguments
// unchanged, at one member template of the derived port,
//
//     template <GraphicsOperation op, class... Arguments> void Forward(const Arguments&... arguments);
//
// which says once where a call goes: on to other ports, into a log line, into a record, nowhere.
// The operation's identity lets a port look up what it keeps per operation (a name, an opcode),
// and CallOperation makes the same call on another port. A port derived further overrides the
// operations it changes and inherits the rest.

#include "graphics/port/IGraphicsPort.h"

#include <cstddef>
#include <cstdint>
#include <tuple>

// The operations in the order IGraphicsPort declares them.
enum class GraphicsOperation : std::uint8_t {
    kSetSourceRGBA, kSetLineWidth, kMoveTo, kLineTo, kCurveTo, kStroke, kTransform, kSave, kRestore,
    kBeginTransparencyGroup, kEndTransparencyGroup, kShowText, kSetFontFace, kSetFontSize, kSetTracking,
    kSetDashes, kFill,
};
inline constexpr std::size_t kGraphicsOperationCount = 17;

// The members of IGraphicsPort, by operation.
inline constexpr auto kGraphicsOperationMembers = std::make_tuple(
    &IGraphicsPort::set_source_rgba, &IGraphicsPort::set_line_width, &IGraphicsPort::move_to, &IGraphicsPort::line_to,
    &IGraphicsPort::curve_to, &IGraphicsPort::stroke, &IGraphicsPort::transform, &IGraphicsPort::save,
    &IGraphicsPort::restore, &IGraphicsPort::begin_transparency_group, &IGraphicsPort::end_transparency_group,
    &IGraphicsPort::show_text, &IGraphicsPort::set_font_face, &IGraphicsPort::set_font_size,
    &IGraphicsPort::set_tracking, &IGraphicsPort::set_dashes, &IGraphicsPort::fill);
static_assert(std::tuple_size_v<decltype(kGraphicsOperationMembers)> == kGraphicsOperationCount);

// The member of IGraphicsPort that is operation `op`.
template <GraphicsOperation op>
inline constexpr auto kGraphicsOperationMember = std::get<static_cast<std::size_t>(op)>(kGraphicsOperationMembers);

// Makes call `op` on `port`, virtually dispatched.
template <GraphicsOperation op, class... Arguments>
void CallOperation(IGraphicsPort& port, const Arguments&... arguments) {
    (port.*kGraphicsOperationMember<op>)(arguments...);
}

template <class Derived>
class ForwardingGraphicsPort : public IGraphicsPort {
public:
    void set_source_rgba(float red, float green, float blue, float alpha) override {
        To<GraphicsOperation::kSetSourceRGBA>(red, green, blue, alpha);
    }
    void set_line_width(float width) override { To<GraphicsOperation::kSetLineWidth>(width); }
    void move_to(double x, double y) override { To<GraphicsOperation::kMoveTo>(x, y); }
    void line_to(double x, double y) override { To<GraphicsOperation::kLineTo>(x, y); }
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override {
        To<GraphicsOperation::kCurveTo>(x1, y1, x2, y2, x3, y3);
    }
    void stroke() override { To<GraphicsOperation::kStroke>(); }
    void transform(const GraphicsMatrix& matrix) override { To<GraphicsOperation::kTransform>(matrix); }
    void save() override { To<GraphicsOperation::kSave>(); }
    void restore() override { To<GraphicsOperation::kRestore>(); }
    void begin_transparency_group(float alpha) override { To<GraphicsOperation::kBeginTransparencyGroup>(alpha); }
    void end_transparency_group() override { To<GraphicsOperation::kEndTransparencyGroup>(); }
    void show_text(double x, double y, const UTF8String& text) override { To<GraphicsOperation::kShowText>(x, y, text); }
    void set_font_face(const UTF8String& face) override { To<GraphicsOperation::kSetFontFace>(face); }
    void set_font_size(float size) override { To<GraphicsOperation::kSetFontSize>(size); }
    void set_tracking(float tracking) override { To<GraphicsOperation::kSetTracking>(tracking); }
    void set_dashes(const std::vector<float>& dashes_points, float offset_points) override {
        To<GraphicsOperation::kSetDashes>(dashes_points, offset_points);
    }
    void fill() override { To<GraphicsOperation::kFill>(); }

private:
    template <GraphicsOperation op, class... Arguments>
    void To(const Arguments&... arguments) {
        static_cast<Derived&>(*this).template Forward<op>(arguments...);
    }
};
