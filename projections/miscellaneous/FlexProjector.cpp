#include "projections/miscellaneous/FlexProjector.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace MiscellaneousFamily {

namespace {

constexpr double kEnd = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwelveOverPi = 12 / kPi;
constexpr double kThirtySixOverPi = 36 / kPi;
constexpr double kPiOverTwelve = kPi / 12;

// The tables by knot: 13 meridians (every 15 degrees), 19 parallels (every 5 degrees), each ended
// by a NaN.
constexpr double kNoSpacing[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kEnd};
constexpr double kNoBending[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kEnd};
constexpr double kA4Lengths[] = {1.0,   0.998, 0.991, 0.98,  0.965, 0.946, 0.922, 0.895, 0.864, 0.828,
                                 0.789, 0.745, 0.697, 0.647, 0.596, 0.54,  0.479, 0.415, 0.333, kEnd};
constexpr double kA4Distances[] = {0.0,    0.075, 0.1496, 0.2235, 0.2955, 0.366, 0.435, 0.502, 0.567, 0.629,
                                   0.6885, 0.746, 0.801,  0.85,   0.893,  0.93,  0.959, 0.982, 1.0,   kEnd};
constexpr double kA4Bending[] = {-0.2218, -0.2214, -0.2198, -0.2166, -0.2123, -0.2068, -0.2,    -0.1919, -0.1824, -0.1716,
                                 -0.1593, -0.1455, -0.1301, -0.113,  -0.0943, -0.0737, -0.0512, -0.0267, 0.0,     kEnd};
constexpr double kNaturalEarthLengths[] = {1.0,    0.9988, 0.9953, 0.9894, 0.9811, 0.9703, 0.957, 0.9409, 0.9222, 0.9006,
                                           0.8763, 0.8492, 0.8196, 0.7874, 0.7525, 0.716,  0.6754, 0.627, 0.563,  kEnd};
constexpr double kNaturalEarthDistances[] = {0.0,    0.062,  0.124,  0.186,  0.248,  0.31,   0.372,  0.434,  0.4958, 0.5571,
                                             0.6176, 0.6769, 0.7346, 0.7903, 0.8435, 0.8936, 0.9394, 0.9761, 1.0,    kEnd};

// The Natural Earth polynomial's factors of lambda and of phi.
double NaturalEarthWidth(double b) noexcept { return (((0.003971 - 0.001529 * b) * b * b * b - 0.013791) * b - 0.131979) * b + 0.8707; }
constexpr double NaturalEarthHeight(double b) noexcept { return (b * b * (0.028874 * b - 0.044475 - 0.005916 * b * b) + 0.015085) * b + 1.007226; }

// Newton's step towards the latitude of y from phi: phi H(b) - y over its slope H + 2 b H'(b),
// b = phi^2. The value is the forward's own, so that the step ends on the forward's rounding (near
// the poles a latitude a unit off puts the seam's longitude beyond it); the slope is a low and a
// high half (b^3 times a quadratic) side by side, where Horner's rule would make each operation
// wait on the one before: the inverse runs at the latency of these chains.
constexpr double NaturalEarthStep(double phi, double y) noexcept {
    const double b = phi * phi, b2 = b * b;
    const double slope = (1.007226 + 3 * 0.015085 * b) + b2 * b * ((7 * -0.044475 + 9 * 0.028874 * b) + 11 * -0.005916 * b2);
    return (phi * NaturalEarthHeight(b) - y) / slope;
}

// y of the poles.
constexpr double kNaturalEarthTop = kHalfPi * NaturalEarthHeight(kHalfPi * kHalfPi);

// The latitudes of y = k kNaturalEarthTop / kStartCells for k = 0 to kStartCells, where Newton's
// method starts: between them a line comes within 2.2e-4 of the latitude below 80 degrees (1e-2
// nearer the poles; y / 1.007226 alone is 1e-3 off at 45 degrees, 7e-2 at 80), which saves a
// step on most points.
constexpr int kStartCells = 64;
constexpr std::array<double, kStartCells + 1> kStartLatitudes = [] {
    std::array<double, kStartCells + 1> latitudes{};
    for (int k = 0; k < kStartCells; ++k) {
        const double y = kNaturalEarthTop * k / kStartCells;
        double phi = y / 1.007226;
        for (int i = 0; i < 30; ++i) phi -= NaturalEarthStep(phi, y);
        latitudes[k] = phi;
    }
    latitudes[kStartCells] = kHalfPi;
    return latitudes;
}();

// The latitude of y on the polynomial by Newton's method from kStartLatitudes; NaN beyond the
// poles' images.
double NaturalEarthLatitude(double y) noexcept {
    if (!(std::fabs(y) <= kNaturalEarthTop)) return lum::kNaN;
    const double a = std::fabs(y) * (kStartCells / kNaturalEarthTop);
    const int k = std::min(static_cast<int>(a), kStartCells - 1);
    double phi = std::copysign(kStartLatitudes[k] + (kStartLatitudes[k + 1] - kStartLatitudes[k]) * (a - k), y);
    for (int i = 0; i < 20; ++i) {
        const double b = phi * phi, step = NaturalEarthStep(phi, y);
        phi -= step;
        // The steps shrink quadratically: below 80 degrees, after one below 1e-9 what is left
        // is of its square, below the rounding of y over the slope. Nearer the poles the slope
        // falls to 0.14 and the longitude, x over a width that changes fast, takes every digit
        // of the latitude: there the steps go on to 1e-16, or to the 20th (the rounding can
        // make them swing by 3e-15).
        if (std::fabs(step) <= (b < 1.96 ? 1e-9 : 1e-16)) break;
    }
    // The poles' images by rounding a little beyond them: compared, not by fmin and fmax, which
    // are calls of the C library here.
    return phi > kHalfPi ? kHalfPi : phi < -kHalfPi ? -kHalfPi : phi;
}

// The longitude of x on a parallel of the given width; NaN off the map.
double LongitudeOnParallel(double x, double width) noexcept {
    const double lambda = x / width;
    if (std::fabs(lambda) <= kPi) return lambda;
    // The edge's own images, a few units beyond it by rounding.
    if (std::fabs(lambda) <= kPi * (1 + 0x1p-50)) return std::copysign(kPi, lambda);
    return lum::kNaN;
}

}  // namespace

std::shared_ptr<const Spline> MakeTableSpline(const double* table, double startSlope, double endSlope) {
    std::vector<Vector2> knots;
    for (int i = 0; table[i] == table[i]; ++i) knots.emplace_back(i, table[i]);
    return std::make_shared<const Spline>(knots, startSlope, endSlope);
}

FlexMap::FlexMap(const FlexTables& t) : tables(t), k(1) {
    const double x180 = Table({0, kPi, 0}).x;
    const double yPole = Table({kHalfPi, 0, 0}).y;
    k = x180 * tables.a / yPole;
}

Vector2 FlexMap::Table(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    const double phi = p.latitude, lambda = p.longitude;
    const double i = std::fabs(phi) * kThirtySixOverPi;
    const double x = tables.s * (lambda + SignOf(1, lambda) * kPiOverTwelve * tables.meridians->Evaluate(std::fabs(lambda) * kTwelveOverPi)) *
                     tables.lengths->Evaluate(i);
    double y = tables.s * k * kPi * SignOf(1, phi) * tables.distances->Evaluate(i);
    const double m = tables.bending->Evaluate(i);
    if (m == 0) return {x, y};
    if (m < 0)
        y *= 1 + m * lum::Cos(std::fabs(lambda) / 2);
    else
        y *= 1 - m * std::fabs(lum::Cos(lambda / 2));
    return {x, y};
}

const FlexTables& A4::Tables() {
    static const FlexTables tables{MakeTableSpline(kNoSpacing, kEnd, kEnd), MakeTableSpline(kA4Lengths, kEnd, kEnd),
                                   MakeTableSpline(kA4Distances, kEnd, kEnd), MakeTableSpline(kA4Bending, kEnd, kEnd), 0.655, 0.7785};
    return tables;
}

const FlexTables& NaturalEarth::Tables() {
    // The length's end slope per knot: the pole's tangent over the five degrees of a knot.
    static const FlexTables tables{MakeTableSpline(kNoSpacing, kEnd, kEnd),
                                   MakeTableSpline(kNaturalEarthLengths, 0, lum::Tan(-0.48385547939781787) / 5),
                                   MakeTableSpline(kNaturalEarthDistances, kEnd, kEnd), MakeTableSpline(kNoBending, kEnd, kEnd), 0.52, 0.8707};
    return tables;
}

NaturalEarth::NaturalEarth(const kit::Inputs& in)
    : FlexMap(Tables()), style(in.parameters.Has(ProjectionParameterValue::kEnumeration, kStyle) ? in.parameters.Choice(kStyle) : kSpline) {}

double NaturalEarth::Width(double phi) const noexcept {
    if (style != kSpline) return NaturalEarthWidth(phi * phi);
    return tables.s * tables.lengths->Evaluate(std::fabs(phi) * kThirtySixOverPi);
}

double NaturalEarth::Ordinate(double phi) const noexcept {
    if (style != kSpline) return phi * NaturalEarthHeight(phi * phi);
    if (!(std::fabs(phi) <= kHalfPi)) return lum::kNaN;
    return tables.s * k * kPi * SignOf(1, phi) * tables.distances->Evaluate(std::fabs(phi) * kThirtySixOverPi);
}

double NaturalEarth::Abscissa(double phi, double lambda) const noexcept {
    if (style != kSpline) return lambda * NaturalEarthWidth(phi * phi);
    if (!(std::fabs(phi) <= kHalfPi && std::fabs(lambda) <= kPi)) return lum::kNaN;
    return tables.s * (lambda + SignOf(1, lambda) * kPiOverTwelve * tables.meridians->Evaluate(std::fabs(lambda) * kTwelveOverPi)) *
           tables.lengths->Evaluate(std::fabs(phi) * kThirtySixOverPi);
}

Spherical NaturalEarth::Inverse(const Vector2& p) const noexcept {
    if (style == kSpline) {
        const double phi = kit::LatitudeAtOrdinate(p.y, [this](double latitude) { return Ordinate(latitude); });
        if (phi != phi) return kit::kNoPoint;
        const double lambda = LongitudeAt(p.x, phi);
        if (lambda != lambda) return kit::kNoPoint;
        return {phi, lambda, 0};
    }
    // The polynomial's width itself, not through Width: the compiler left that a call, with its
    // test of the style, on every point.
    const double phi = NaturalEarthLatitude(p.y);
    if (phi != phi) return kit::kNoPoint;
    const double lambda = LongitudeOnParallel(p.x, NaturalEarthWidth(phi * phi));
    if (lambda != lambda) return kit::kNoPoint;
    return {phi, lambda, 0};
}

double NaturalEarth::LongitudeAt(double x, double phi) const noexcept { return LongitudeOnParallel(x, Width(phi)); }

}  // namespace MiscellaneousFamily
