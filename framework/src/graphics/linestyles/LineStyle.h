#pragma once
// The style of one drawn line: colour, alpha, width, visibility and dash pattern, each optional.
// A partial style sets only some attributes (a style-table entry); laying partial styles over a
// complete default gives the style a line is drawn with. The apply operations put a style on a
// port before the caller strokes its path.

#include "graphics/port/IGraphicsPort.h"

#include <cstdint>
#include <memory>
#include <vector>

class PersistIStream;
class PersistOStream;

// Opens a transparency group on construction and ends it on destruction. The port is not owned
// and must outlive the group. Handed around by shared pointer: the group ends with the last holder.
class ScopedTransparencyGroup {
public:
    ScopedTransparencyGroup(IGraphicsPort& port, float alpha);
    ~ScopedTransparencyGroup();
    ScopedTransparencyGroup(const ScopedTransparencyGroup&) = delete;
    ScopedTransparencyGroup& operator=(const ScopedTransparencyGroup&) = delete;

private:
    IGraphicsPort* fPort;
};

class LineStyle {
public:
    // Stored as a record with this version word.
    static constexpr std::uint32_t kVersion = 0x3000001;

    // Nothing present; the values black, alpha 1, width 1, hidden, solid.
    LineStyle() = default;
    // A complete visible style. Colour and alpha are rounded to whole multiples of 1/255 (the
    // levels the style dialogs offer), the width is kept as given; the dashes are set only when
    // given (an empty list is a set, solid pattern).
    LineStyle(float red, float green, float blue, float width, float alpha);
    LineStyle(float red, float green, float blue, float width, float alpha, std::vector<float> dashes);

    // Getters return the stored value whether or not it is present; setters store the value as
    // given and mark it present. Nothing clears a presence flag.
    bool HasRed() const { return fHasRed; }
    float GetRed() const { return fRed; }
    void SetRed(float v) { fRed = v; fHasRed = true; }
    bool HasGreen() const { return fHasGreen; }
    float GetGreen() const { return fGreen; }
    void SetGreen(float v) { fGreen = v; fHasGreen = true; }
    bool HasBlue() const { return fHasBlue; }
    float GetBlue() const { return fBlue; }
    void SetBlue(float v) { fBlue = v; fHasBlue = true; }
    bool HasAlpha() const { return fHasAlpha; }
    float GetAlpha() const { return fAlpha; }
    void SetAlpha(float v) { fAlpha = v; fHasAlpha = true; }
    bool HasWidth() const { return fHasWidth; }
    float GetWidth() const { return fWidth; }
    void SetWidth(float v) { fWidth = v; fHasWidth = true; }
    bool HasVisible() const { return fHasVisible; }
    bool GetVisible() const { return fVisible; }
    void SetVisible(bool v) { fVisible = v; fHasVisible = true; }
    bool HasDashes() const { return fHasDashes; }
    const std::vector<float>& GetDashes() const { return fDashes; }
    void SetDashes(const std::vector<float>& v) { fDashes = v; fHasDashes = true; }

    // Takes every attribute `other` marks present, value and flag.
    void Merge(const LineStyle& other);

    // Puts colour (with alpha), width and dashes (offset 0) on the port, in that order. False,
    // and no call, when the line is hidden or its width or alpha is 0: nothing is to be drawn.
    bool Apply(IGraphicsPort& port) const;
    // Whether Apply (and ApplyScoped) would put the style on a port: visible, of width and alpha
    // other than 0.
    bool Draws() const { return fVisible && fWidth != 0 && fAlpha != 0; }
    // As Apply with an opaque colour and no test of the alpha: for use inside a transparency
    // group the caller opened with the style's alpha.
    bool ApplyOpaque(IGraphicsPort& port) const;
    // Whether ApplyOpaque would put the style on a port: visible and of a width other than 0.
    bool DrawsOpaque() const { return fVisible && fWidth != 0; }
    // Opens a transparency group of the style's alpha (even alpha 1) and puts the style on the
    // port opaquely inside it; the group stays open while the result is held. Null, and no call,
    // when hidden or of width or alpha 0.
    std::shared_ptr<ScopedTransparencyGroup> ApplyScoped(IGraphicsPort& port) const;

    // Equal presence flags, and equal values where present (floats by ==, so NaN never equals).
    friend bool operator==(const LineStyle& a, const LineStyle& b);

    // The record: version word, then per attribute a presence bool and, when present, the value
    // (visible, red, green, blue, alpha, width, dashes as a float vector).
    void Write(PersistOStream& out) const;
    // Replaces this style with the record read; attributes the record leaves absent keep the
    // default values. A version word other than kVersion raises the unexpected-version error.
    void Read(PersistIStream& in);

private:
    float fRed = 0, fGreen = 0, fBlue = 0, fAlpha = 1, fWidth = 1;
    bool fVisible = false;
    std::vector<float> fDashes;
    bool fHasRed = false, fHasGreen = false, fHasBlue = false, fHasAlpha = false;
    bool fHasWidth = false, fHasVisible = false, fHasDashes = false;
};
