#pragma once
// The plate carrée, x = lambda: on the sphere y = phi, on the ellipsoid y = the meridian arc
// m(phi) (units of the semimajor axis, poles at +-M, M the quarter meridian); both with
// closed-form inverses and exact partial derivatives (their own analyzers). Its third aspect,
// Cassini-Soldner, is PlateCarreeCassini (Cassini.h).

#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct PlateCarree : Formulas {
    static constexpr auto kHooks = kit::Provides<PlateCarree>(kit::Hook::kInverse, kit::Hook::kInverseHalves, kit::Hook::kSearch,
                                                              kit::Hook::kInDomain, kit::Hook::kAnalyzer);

    // Each axis apart, so that a grid in this map is projected once per row and per column.
    static double Abscissa(double lambda) noexcept { return lambda; }
    static double Ordinate(double phi) noexcept { return phi; }
    // (phi, lambda) = (y, x) on [-pi, pi] x [-pi/2, pi/2]; a coordinate less than
    // GlobeEdges::kTolerance beyond an edge is set onto it, one further out gives NaN.
    static Spherical Inverse(const Vector2& p);
    // Its two halves, each NaN where its coordinate is; Inverse gives a point where both are
    // numbers, else none.
    static double InverseLatitude(double y) noexcept;
    static double InverseLongitude(double x) noexcept;
    static std::shared_ptr<IProjectionAnalyzer> Analyzer(const Projection& projection);
};

struct PlateCarreeOfEllipsoid : Formulas {
    static constexpr auto kHooks =
        kit::Provides<PlateCarreeOfEllipsoid>(kit::Hook::kInverse, kit::Hook::kSearch, kit::Hook::kInDomain, kit::Hook::kAnalyzer);
    explicit PlateCarreeOfEllipsoid(const kit::Inputs& in)
        : moduli(in.datum.GetModuli()), rectifying(moduli), kPrimeSquared(moduli.GetKPrime() * moduli.GetKPrime()),
          piOverTwoM(kHalfPi / rectifying.QuarterMeridian()) {}

    Vector2 Forward(double phi, double lambda) const { return {lambda, rectifying.MeridianArc(phi)}; }
    // On [-pi, pi] x [-M, M], else NaN: x = pi too, the image of the meridian +180 (the
    // outline's east edge), which a map on the ellipsoid draws and must take back.
    Spherical Inverse(const Vector2& p) const {
        const double m = rectifying.QuarterMeridian();
        if (!(p.y >= -m && p.y <= m) || !(p.x >= -kPi && p.x <= kPi)) return kit::kNoPoint;
        return {rectifying.Inverse(p.y * piOverTwoM), p.x, 0};
    }
    // The rectangle [-pi, pi] x [-M, M] of four straight segments, as a testable path.
    IProjection::Boundary Outline(const ForwardTransformation&) const;
    std::shared_ptr<IProjectionAnalyzer> Analyzer(const Projection& projection) const;
    double GetQuarterMeridian() const noexcept { return rectifying.QuarterMeridian(); }

    Moduli moduli;
    RectifyingLatitude rectifying;
    double kPrimeSquared, piOverTwoM;
};

}  // namespace CylindricFamily

class PlateCarreeEquatorial final : public kit::Aspect<PlateCarreeEquatorial, CylindricFamily::PlateCarree> {
public:
    using Aspect::Aspect;
    AxesForm FormOfAxes() const override { return AxesForm::kAngles; }
};

class PlateCarreeEllipsoidalEquatorial final
    : public kit::Aspect<PlateCarreeEllipsoidalEquatorial, CylindricFamily::PlateCarreeOfEllipsoid> {
public:
    using Aspect::Aspect;
};

// The spherical plate carrée's partial derivatives, exact: x_phi 0, x_lambda 1, y_phi 1,
// y_lambda 0. Everything else is the generic analyzer's.
class PlateCarreeEquatorialAnalyzer final : public ProjectionAnalyzer {
public:
    using ProjectionAnalyzer::ProjectionAnalyzer;

    std::shared_ptr<IProjectionAnalyzer> Clone() const override;
    double XPhiImpl(const Spherical&) override { return 0; }
    double XLambdaImpl(const Spherical&) override { return 1; }
    double YPhiImpl(const Spherical&) override { return 1; }
    double YLambdaImpl(const Spherical&) override { return 0; }
    // The same values as the partials the generic quantities are built on.
    Vector2 PhiPartialsImpl(const Spherical&) override { return {0, 1}; }
    Vector2 LambdaPartialsImpl(const Spherical&) override { return {1, 0}; }
    FirstOrder PartialsImpl(const Spherical&) override { return {{0, 1}, {1, 0}}; }
};

// The ellipsoidal plate carrée's: y_phi is the meridian radius (1 - e^2) / (1 - e^2 sin^2 phi)^(3/2).
class PlateCarreeEllipsoidalEquatorialAnalyzer final : public ProjectionAnalyzer {
public:
    // e and 1 - e^2 are copied from the projection.
    PlateCarreeEllipsoidalEquatorialAnalyzer(const ForwardTransformation& projection, double eccentricity,
                                             double kPrimeSquared) noexcept;

    std::shared_ptr<IProjectionAnalyzer> Clone() const override;
    double XPhiImpl(const Spherical&) override { return 0; }
    double XLambdaImpl(const Spherical&) override { return 1; }
    double YPhiImpl(const Spherical& p) override;
    double YLambdaImpl(const Spherical&) override { return 0; }
    Vector2 PhiPartialsImpl(const Spherical& p) override { return {0, YPhiImpl(p)}; }
    Vector2 LambdaPartialsImpl(const Spherical&) override { return {1, 0}; }
    FirstOrder PartialsImpl(const Spherical& p) override { return {{0, YPhiImpl(p)}, {1, 0}}; }

private:
    double fE;
    double fKPrimeSquared;
};
