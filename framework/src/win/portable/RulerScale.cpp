#include "win/portable/RulerScale.h"

#include "document/units/Units.h"

#include <cmath>
#include <cstdio>

namespace WinRulers {
namespace {

// The distance a step should at least cover, in pixels: 85 for inches (powers of two grow
// faster), else 60.
constexpr double kReferencePixels = 60;
constexpr double kFractionalReferencePixels = 85;
// A decimal step wider than this gets 20 subdivisions.
constexpr double kWideStepPixels = 1.2 * kReferencePixels;

// Rounding guards of the labels: a value read a hair below a whole or a fraction is taken as it.
constexpr double kLabelGuard = 0.00000001;

}  // namespace

Unit UnitOf(int code) noexcept {
    const auto unit = static_cast<std::uint32_t>(code);
    return {Units::PointsPerUnit(unit), unit == Units::kInch};
}

Unit UserUnit() noexcept {
    try {
        return UnitOf(int(CoreUI::DefaultUnitOfMeasure()));
    } catch (...) {
        return UnitOf(int(Units::kMillimetre));
    }
}

Step ChooseStep(double distance, bool fractional) noexcept {
    Step step;
    if (fractional) {
        double u = 65536;
        while (distance > 1 / u && u > 1) u /= 2;
        double n = 1;
        while (distance > n / u && n < 1048576) n *= 2;
        step.size = n / u;
        step.denominator = u;
        return step;
    }
    int k = 4;
    for (double base = 0.0001; base < 1e12; base *= 10) {
        for (double multiple : {1.0, 2.0, 2.5, 5.0}) {
            if (distance <= multiple * base) {
                step.size = multiple * base;
                step.decimals = k;
                return step;
            }
        }
        if (k > 0) --k;
    }
    step.size = distance;
    step.decimals = k;
    return step;
}

std::vector<double> Subdivisions(bool fractional, double stepPixels) {
    if (fractional)
        return {1, 0.18, 0.25, 0.18, 0.3, 0.18, 0.25, 0.18, 0.35, 0.18, 0.25, 0.18, 0.3, 0.18, 0.25, 0.18};
    if (stepPixels > kWideStepPixels) {
        std::vector<double> heights(20);
        heights[0] = 1;
        for (int i = 1; i < 20; ++i) heights[std::size_t(i)] = i == 10 ? 0.5 : (i % 2 ? 0.18 : 0.3);
        return heights;
    }
    return {1, 0.2, 0.2, 0.2, 0.2, 0.4, 0.2, 0.2, 0.2, 0.2};
}

std::string Label(double value, bool fractional, const Step& step) {
    const double magnitude = std::fabs(value);
    char text[128];
    if (fractional && step.denominator != 1) {
        const int whole = int(magnitude + kLabelGuard);
        int numerator = int((magnitude - whole) * step.denominator + kLabelGuard);
        int denominator = int(step.denominator);
        while (numerator != 0 && numerator % 2 == 0 && denominator % 2 == 0) {
            numerator /= 2;
            denominator /= 2;
        }
        if (whole != 0 && numerator != 0) std::snprintf(text, sizeof text, "%d+%d/%d", whole, numerator, denominator);
        else if (whole != 0) std::snprintf(text, sizeof text, "%d", whole);
        else if (numerator != 0) std::snprintf(text, sizeof text, "%d/%d", numerator, denominator);
        else std::snprintf(text, sizeof text, "0");
    } else if (fractional) {
        std::snprintf(text, sizeof text, "%.0f", std::round(magnitude));
    } else {
        const double scale = std::pow(10.0, step.decimals);
        const int decimals = step.decimals + (scale * value > std::floor(scale * value) + 0.01 ? 1 : 0);
        std::snprintf(text, sizeof text, "%.*f", decimals, magnitude);
    }
    return text;
}

void RulerScale::SetView(double origin, double pointsPerPixel, Unit unit) noexcept {
    fA = origin / unit.pointsPerUnit;
    fB = (origin + pointsPerPixel) / unit.pointsPerUnit;
    fFractional = unit.fractional;
}

double RulerScale::PixelToValue(double pixel) const noexcept { return fA + pixel * (fB - fA) - fZero; }

double RulerScale::ValueToPixel(double value) const noexcept { return (value + fZero - fA) / (fB - fA); }

void RulerScale::SetZeroAt(int pixel) noexcept { fZero = fA + pixel * (fB - fA); }

Marks RulerScale::MarksBetween(int first, int last) const {
    Marks marks;
    const double perPixel = fB - fA;
    if (!(perPixel > 0) || !std::isfinite(perPixel)) return marks;
    const double reference = fFractional ? kFractionalReferencePixels : kReferencePixels;
    const Step step = ChooseStep(reference * perPixel, fFractional);
    const std::vector<double> heights = Subdivisions(fFractional, step.size / perPixel);
    const double end = PixelToValue(last);
    const auto n = double(heights.size());
    for (double J = std::floor(PixelToValue(first) / step.size) * step.size; J <= end; J += step.size) {
        for (std::size_t i = 0; i < heights.size(); ++i) {
            const double x = ValueToPixel(J + (double(i) / n) * step.size);
            const double column = std::floor(x);
            const int grey = int((x - column) * 255);
            const int top = int(std::floor(kDepth - heights[i] * kDepth));
            marks.ticks.push_back({int(column), top, grey});
            marks.ticks.push_back({int(column) + 1, top, 255 - grey});
        }
        marks.labels.push_back({Label(J, fFractional, step), int(std::lround(ValueToPixel(J)))});
        // So far from the page that a step no longer moves the value: nothing more to draw.
        if (J + step.size == J) break;
    }
    return marks;
}

}  // namespace WinRulers
