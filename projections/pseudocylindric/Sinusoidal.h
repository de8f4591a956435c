#pragma once
// The sinusoidal map and the maps built on it.
//
// sinusoidal (equal-area, pointed poles): x = lambda cos phi, y = phi. Inverse in closed form
//   (none beyond the poles or the side meridians; the poles themselves are points, longitude 0,
//   and nothing beside them but what a plain cos(pi/2) puts there),
//   and the one analyzer of the family in closed form (SinusoidalAnalyzer).
// McBryde S3 (equal-area, flat poles, interrupted): the sinusoidal up to |phi| = 55.85 degrees,
//   beyond it the McBryde-Thomas flat-pole sinusoidal shifted towards the equator by 0.069065.
// equal-area polynomial (flat poles): y = a phi + b phi^2 + c phi^3 + d phi^4 + e phi^5 of the
//   user's coefficients, x = lambda_s cos phi / y'(phi) with the stored longitude (wraps do not
//   move it); tests its domain. Coefficients whose y does not grow strictly over the whole
//   degrees from -90 to 90 are refused (ProjectionError 2).
// sinucyli: the sinusoidal stretched by b (weight w) blended with the cylindric equal-area map of
//   standard parallel phi_1 (weight 1 - w), keeping areas: either y is the weighted sum and x
//   follows, or the x-scale is the weighted sum and y its closed-form integral. Tests its domain
//   and reads the stored longitude (no continuation beyond +-pi).
// McBryde S3 inverts in closed form part by part, the polynomial and sinucyli by the exact
// latitude search (their y reads the latitude alone).

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projections/pseudocylindric/McBrydeThomas.h"
#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct Sinusoidal : Formulas {
    static constexpr auto kHooks = kit::Provides<Sinusoidal>(kit::Hook::kInDomain, kit::Hook::kInverseRows, kit::Hook::kAnalyzer);

    static Vector2 Forward(double phi, double lambda) { return {lum::Cos(phi) * lambda, phi}; }
    // The row of latitude y, its width cos y; none beyond the poles.
    static IProjection::InverseRow RowAt(double y) {
        if (!(std::fabs(y) <= kHalfPi)) return {};
        return {y, lum::Cos(y), 0};
    }
    // Our cosine takes the double nearest pi/2 for pi/2 itself (the poles are points), where a
    // plain cosine gives 6.1e-17: the width of every row is uncertain by that much as another
    // program draws it. A quotient beyond the side meridians by no more is on them, and at a pole
    // x within that width times pi is the pole.
    static constexpr double kPoleWidth = 6.123233995736766e-17;
    static double LongitudeInRow(double x, const IProjection::InverseRow& row) {
        if (row.width == 0) return std::fabs(x) <= kPi * kPoleWidth * (1 + 4 * lum::kUnitRoundoff) ? 0 : std::numeric_limits<double>::quiet_NaN();
        return OnMapLongitude(row.latitude, x / row.width, kPoleWidth / row.width);
    }
    static std::shared_ptr<IProjectionAnalyzer> Analyzer(const Projection& projection);
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct McBrydeS3 : Formulas {
    static constexpr auto kHooks = kit::Provides<McBrydeS3>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr double kJunction = 0.9747663872388331;  // 55.85 degrees
    static constexpr double kShift = 0.069065;

    static Vector2 Forward(double phi, double lambda) {
        if (!(std::fabs(phi) > kJunction)) return {lum::Cos(phi) * lambda, phi};
        const double b = McBrydeThomasFPS::Angle(phi);
        return {((lambda * McBrydeThomasFPS::kK) * (lum::Cos(b) + 0.5)) * 0.6666666666666666,
                b * McBrydeThomasFPS::kK - std::copysign(kShift, phi)};
    }
    // The sinusoidal part's point up to the junction's y, the flat-pole part's (unshifted) beyond
    // the y where that part starts; between the two, 3e-8 apart, the junction itself.
    static Spherical Inverse(const Vector2& p) {
        const double y = std::fabs(p.y);
        if (y <= kJunction) return OnMap(p.y, LongitudeOf(p.x, lum::Cos(p.y)), 0);
        static const double kStart = McBrydeThomasFPS::Angle(kJunction) * McBrydeThomasFPS::kK - kShift;
        if (y < kStart) {
            const double phi = std::copysign(kJunction, p.y);
            return OnMap(phi, LongitudeOf(p.x, lum::Cos(phi)), 0);
        }
        return McBrydeThomasFPS::Inverse({p.x, p.y + std::copysign(kShift, p.y)});
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

struct EqualAreaPolynomial : Formulas {
    static constexpr auto kHooks = kit::Provides<EqualAreaPolynomial>(kit::Hook::kInDomain, kit::Hook::kSearch);
    static constexpr const char* kNote = "Note";
    static constexpr const char* kA = "Coefficient a";
    static constexpr const char* kB = "Coefficient b";
    static constexpr const char* kC = "Coefficient c";
    static constexpr const char* kD = "Coefficient d";
    static constexpr const char* kE = "Coefficient e";

    // Refuses coefficients whose y falls or stalls between two neighbouring whole degrees.
    explicit EqualAreaPolynomial(const kit::Inputs& in);

    double Ordinate(double phi) const { return ((((e * phi + d) * phi + c) * phi + b) * phi + a) * phi; }
    double Slope(double phi) const { return ((((5 * e * phi + 4 * d) * phi + 3 * c) * phi + 2 * b) * phi + a); }
    Vector2 Forward(const Spherical& p) const {
        if (!InWorld(p)) return kit::kNoImage;
        return {lum::Cos(p.latitude) * p.longitude / Slope(p.latitude), Ordinate(p.latitude)};
    }
    double Longitude(double x, double phi) const { return LongitudeOf(x * Slope(phi), lum::Cos(phi)); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }

    double a, b, c, d, e;
};

struct SinuCyli : Formulas {
    static constexpr auto kHooks = kit::Provides<SinuCyli>(kit::Hook::kInDomain, kit::Hook::kSearch);
    static constexpr const char* kWeight = "Weight of sinusoidal";
    static constexpr const char* kAxis = "Weighted axis";
    static constexpr const char* kParallel = "\u03C6\u2081";
    static constexpr const char* kStretch = "Vertical stretch of sinusoidal";

    explicit SinuCyli(const kit::Inputs& in);

    // The x-scale of the parallel at phi (x = lambda times it) and y.
    double Width(double phi) const;
    double Ordinate(double phi) const;
    Vector2 Forward(const Spherical& p) const {
        if (!InWorld(p)) return kit::kNoImage;
        return {p.longitude * Width(p.latitude), Ordinate(p.latitude)};
    }
    double Longitude(double x, double phi) const { return LongitudeOf(x, Width(phi)); }
    IProjection::Boundary Outline(const ForwardTransformation& p) const {
        return cylindric || (horizontal && w != 1) ? FlatPoles(p) : PointedPoles(p);
    }

    double w;
    bool horizontal;
    bool cylindric, sinusoidal;
    double cp;  // cos phi_1
    double b;   // the stretch, its reciprocal where the horizontal axis is weighted (w not 1)
    double icp, ib;
};

}  // namespace PseudocylindricFamily

class SinusoidalEquatorial final : public kit::Aspect<SinusoidalEquatorial, PseudocylindricFamily::Sinusoidal> {
public:
    using Aspect::Aspect;
};
class McBrydeS3Equatorial final : public kit::Aspect<McBrydeS3Equatorial, PseudocylindricFamily::McBrydeS3> {
public:
    using Aspect::Aspect;
};
class PolynomialEquatorial final : public kit::Aspect<PolynomialEquatorial, PseudocylindricFamily::EqualAreaPolynomial> {
public:
    using Aspect::Aspect;
};
class SinuCyliEquatorial final : public kit::Aspect<SinuCyliEquatorial, PseudocylindricFamily::SinuCyli> {
public:
    using Aspect::Aspect;
};

// The sinusoidal map's distortion in closed form, of the longitude as given (no wraps): the
// partials x_phi = -lambda sin phi, x_lambda = cos phi, y_phi = 1, y_lambda = 0; the Tissot axes
// a, b = (sqrt(t^2 + 4) +- t) / 2 with t = |lambda sin phi|, lambda wrapped into [-pi, pi]
// (a b = 1); and the areal isocol's azimuth -atan2(lambda cos phi, sin phi) in [-pi, pi], not
// folded as the generic one folds. Everything else is the generic analyzer's, built on these.
class SinusoidalAnalyzer final : public ProjectionAnalyzer {
public:
    using ProjectionAnalyzer::ProjectionAnalyzer;

    std::shared_ptr<IProjectionAnalyzer> Clone() const override { return std::make_shared<SinusoidalAnalyzer>(*this); }
    double XPhiImpl(const Spherical& p) override { return -(lum::Sin(p.latitude) * p.longitude); }
    double XLambdaImpl(const Spherical& p) override { return lum::Cos(p.latitude); }
    double YPhiImpl(const Spherical&) override { return 1; }
    double YLambdaImpl(const Spherical&) override { return 0; }
    Vector2 PhiPartialsImpl(const Spherical& p) override { return {XPhiImpl(p), 1}; }
    Vector2 LambdaPartialsImpl(const Spherical& p) override { return {XLambdaImpl(p), 0}; }
    FirstOrder PartialsImpl(const Spherical& p) override { return {{XPhiImpl(p), 1}, {XLambdaImpl(p), 0}}; }
    double TissotAImpl(const Spherical& p) override { return TissotABImpl(p).a; }
    double TissotBImpl(const Spherical& p) override { return TissotABImpl(p).b; }
    Axes TissotABImpl(const Spherical& p) override;
    // The gradient, when asked for, is the generic operation's.
    double ArealIsocolImpl(const Spherical& p, Gradient* gradient) override;
};
