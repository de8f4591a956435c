/*
 * Overlays, compares, stores and draws line styles whose attributes each carry a presence flag.
 * Merge, operator== and Write go by the flags, while the apply operations look at the values
 * alone, so a partial style has to be merged over a complete one before it reaches a port. Write
 * and Read must walk the attributes in the same order, since the record holds no names to tell
 * them apart.
 */
#include "graphics/linestyles/LineStyle.h"

#include "runtime/persist/PersistStream.h"

#include <cmath>

namespace {

// The nearest of the 256 levels a colour component can take, computed in double precision.
float Quantize(float x) {
    // Adding 0.5 before floor rounds halves up: 0.5 gives floor(127.5 + 0.5) = 128, stored as
    // 128/255, about 0.50196. Values outside 0 to 1 are rounded too, not clamped.
    return static_cast<float>(std::floor(static_cast<double>(x) * 255.0 + 0.5) / 255.0);
}

}  // namespace

ScopedTransparencyGroup::ScopedTransparencyGroup(IGraphicsPort& port, float alpha) : fPort(&port) {
    port.begin_transparency_group(alpha);
}

ScopedTransparencyGroup::~ScopedTransparencyGroup() {
    fPort->end_transparency_group();
}

LineStyle::LineStyle(float red, float green, float blue, float width, float alpha)
    : fRed(Quantize(red)), fGreen(Quantize(green)), fBlue(Quantize(blue)), fAlpha(Quantize(alpha)),
      fWidth(width), fVisible(true),
      fHasRed(true), fHasGreen(true), fHasBlue(true), fHasAlpha(true), fHasWidth(true), fHasVisible(true) {}

LineStyle::LineStyle(float red, float green, float blue, float width, float alpha, std::vector<float> dashes)
    : LineStyle(red, green, blue, width, alpha) {
    fDashes = std::move(dashes);
    // Raised even for an empty list, so that merging this style turns a dashed line solid; the
    // five-argument constructor leaves the flag down, and merging its result keeps the target's
    // dashes.
    fHasDashes = true;
}

void LineStyle::Merge(const LineStyle& other) {
    if (other.fHasRed) SetRed(other.fRed);
    if (other.fHasGreen) SetGreen(other.fGreen);
    if (other.fHasBlue) SetBlue(other.fBlue);
    if (other.fHasAlpha) SetAlpha(other.fAlpha);
    if (other.fHasWidth) SetWidth(other.fWidth);
    if (other.fHasVisible) SetVisible(other.fVisible);
    if (other.fHasDashes) SetDashes(other.fDashes);
}

bool LineStyle::Apply(IGraphicsPort& port) const {
    if (!Draws()) return false;
    port.set_source_rgba(fRed, fGreen, fBlue, fAlpha);
    port.set_line_width(fWidth);
    port.set_dashes(fDashes, 0);
    return true;
}

bool LineStyle::ApplyOpaque(IGraphicsPort& port) const {
    if (!DrawsOpaque()) return false;
    // The caller's group already applies the alpha; 0.5 in both places would leave 0.25.
    port.set_source_rgba(fRed, fGreen, fBlue, 1);
    port.set_line_width(fWidth);
    port.set_dashes(fDashes, 0);
    return true;
}

std::shared_ptr<ScopedTransparencyGroup> LineStyle::ApplyScoped(IGraphicsPort& port) const {
    if (!Draws()) return nullptr;
    // Opened first so that the settings and the caller's stroke fall inside the group; dropping
    // the result before stroking would end it too early.
    auto group = std::make_shared<ScopedTransparencyGroup>(port, fAlpha);
    port.set_source_rgba(fRed, fGreen, fBlue, 1);
    port.set_line_width(fWidth);
    port.set_dashes(fDashes, 0);
    return group;
}

bool operator==(const LineStyle& a, const LineStyle& b) {
    auto same = [](bool hasA, bool hasB, const auto& va, const auto& vb) {
        return hasA == hasB && (!hasA || va == vb);
    };
    return same(a.fHasRed, b.fHasRed, a.fRed, b.fRed) && same(a.fHasGreen, b.fHasGreen, a.fGreen, b.fGreen) &&
           same(a.fHasBlue, b.fHasBlue, a.fBlue, b.fBlue) && same(a.fHasAlpha, b.fHasAlpha, a.fAlpha, b.fAlpha) &&
           same(a.fHasWidth, b.fHasWidth, a.fWidth, b.fWidth) &&
           same(a.fHasVisible, b.fHasVisible, a.fVisible, b.fVisible) &&
           same(a.fHasDashes, b.fHasDashes, a.fDashes, b.fDashes);
}

void LineStyle::Write(PersistOStream& out) const {
    out.WriteVersion(kVersion);
    out.WriteBool(fHasVisible);
    if (fHasVisible) out.WriteBool(fVisible);
    const std::pair<bool, float> components[] = {
        {fHasRed, fRed}, {fHasGreen, fGreen}, {fHasBlue, fBlue}, {fHasAlpha, fAlpha}, {fHasWidth, fWidth}};
    for (const auto& [present, value] : components) {
        out.WriteBool(present);
        if (present) out.WriteFloat(value);
    }
    out.WriteBool(fHasDashes);
    if (fHasDashes) out.WriteVector(fDashes);
}

void LineStyle::Read(PersistIStream& in) {
    const std::uint32_t version = in.ReadVersion();
    if (version != kVersion) PersistIStream::RaiseUnexpectedVersion(version);
    // Filled on the side and moved in at the end, so an error thrown midway leaves this style as
    // it was, and presence flags it had before do not survive a successful read.
    LineStyle style;
    bool present = false;
    in.ReadBool(present);
    if (present) {
        bool visible = false;
        in.ReadBool(visible);
        style.SetVisible(visible);
    }
    // Same order as the components in Write; as each value is a float, a swap would go unnoticed
    // and put, say, the alpha into the width.
    void (LineStyle::*const setters[])(float) = {
        &LineStyle::SetRed, &LineStyle::SetGreen, &LineStyle::SetBlue, &LineStyle::SetAlpha, &LineStyle::SetWidth};
    for (auto setter : setters) {
        in.ReadBool(present);
        if (present) {
            float value = 0;
            in.ReadFloat(value);
            (style.*setter)(value);
        }
    }
    in.ReadBool(present);
    if (present) {
        std::vector<float> dashes;
        in.ReadVector(dashes);
        style.SetDashes(dashes);
    }
    *this = std::move(style);
}
