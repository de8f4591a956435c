#pragma once
// The arithmetic of a document window's rulers: the mapping between a ruler's pixels and the page
// measured in the user's unit (millimetres, centimetres, inches or points) from a zero point, the
// round step chosen for the zoom, the subdivision pattern, the two-column anti-aliased ticks and
// the labels. The window only draws what this computes (no text here is ever a picture).
// Plain types only (the Winelib side includes this header). UI thread only.

#include <string>
#include <vector>

namespace WinRulers {

// The drawing depth of a ruler (ticks end at this inner edge) and its window's depth.
constexpr int kDepth = 21;
constexpr int kWindowDepth = 22;

// A unit of measure: points in one unit, and whether it is the inch, whose steps are powers of
// two labelled as fractions.
struct Unit {
    double pointsPerUnit = 1;
    bool fractional = false;
};
// The unit of the code (0 mm, 1 cm, 2 inches, 3 points; any other counts as mm).
Unit UnitOf(int code) noexcept;
// The unit the user chose (the preference "defaultUnitOfMeasure"), read on every call.
Unit UserUnit() noexcept;

// The round step for `distance` units (what 60 pixels, or 85 when fractional, cover): the
// smallest of 1, 2, 2.5 and 5 times a power of ten (10^-4 to 10^11) not below it, with the
// decimals its labels show (4 for 10^-4, down to 0 from 1 on); fractional, the smallest power of
// two from 1/65536 to 1048576 not below it. A distance beyond them is its own step.
struct Step {
    double size = 1;
    int decimals = 0;
    double denominator = 1;  // fractional: the step's power-of-two denominator (1 for whole units)
};
Step ChooseStep(double distance, bool fractional) noexcept;

// The tick heights, as fractions of the depth, one per subdivision from the step's own tick:
// 16 for inches; 20 for a decimal step wider than 72 pixels; else 10.
std::vector<double> Subdivisions(bool fractional, double stepPixels);

// A step's label: its magnitude, without a sign; inches as whole numbers and fractions in lowest
// terms ("1+1/2", "3/4"), decimals with the step's decimals and one more where they would cut the
// value short.
std::string Label(double value, bool fractional, const Step& step);

// One column of a tick: the column along the ruler, the first row across it (the tick runs down
// to the inner edge, which it leaves out) and its grey level (0 black, 255 white).
struct TickColumn {
    int along = 0;
    int top = 0;
    int grey = 0;
    bool operator==(const TickColumn&) const = default;
};
struct LabelAt {
    std::string text;
    int along = 0;  // the step's pixel, rounded to the nearest
    bool operator==(const LabelAt&) const = default;
};
struct Marks {
    std::vector<TickColumn> ticks;
    std::vector<LabelAt> labels;
};

// One ruler: what it shows from its first pixel on.
class RulerScale {
public:
    // `origin` is the document coordinate (points) at the ruler's first pixel, `pointsPerPixel` the
    // document distance of one pixel. The zero point stays where it was.
    void SetView(double origin, double pointsPerPixel, Unit unit) noexcept;

    // The value shown at a pixel, from the zero point, and the pixel of a shown value.
    double PixelToValue(double pixel) const noexcept;
    double ValueToPixel(double value) const noexcept;
    // The value at the pixel becomes 0; back to the page's origin.
    void SetZeroAt(int pixel) noexcept;
    void ResetZero() noexcept { fZero = 0; }
    double Zero() const noexcept { return fZero; }
    bool Fractional() const noexcept { return fFractional; }
    // Units per pixel.
    double UnitsPerPixel() const noexcept { return fB - fA; }

    // The ticks and labels of every step from the one at or before `first` to the last at or
    // before `last` (pixels along the ruler); the ticks of the last step may lie beyond `last`.
    Marks MarksBetween(int first, int last) const;

private:
    double fA = 0, fB = 1;  // the absolute values at pixels 0 and 1
    double fZero = 0;
    bool fFractional = false;
};

}  // namespace WinRulers
