#pragma once
// The normal (equatorial) Mercator, on the sphere and on the ellipsoid.
//
//   forward  x = λ (unwrapped: a longitude carried past ±180° keeps growing)
//            y = asinh(tan χ) = ln tan(π/4 + χ/2), χ the conformal latitude (φ itself on the
//            sphere), to the last bits also next to the equator (SphericalOrdinate)
//   inverse  χ = atan(sinh y), then φ of χ; λ = x, neither wrapped nor tested; no point where φ
//            rounds to a pole
//
// Plane units are the sphere's radius or the ellipsoid's semimajor axis. The poles lie at
// y = ±∞, no point of the plane: their images are NaN; NaN in gives NaN out. Nothing throws or allocates after construction.

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projections/mercator/LatitudePlane.h"
#include "projections/mercator/MercatorFamily.h"

namespace Mercator {

// The sphere. Its domain stops 1e-6 rad short of the poles (the images there are finite but the
// map is endless); the outline runs just inside that margin. Distortion in closed form.
struct Normal {
    static constexpr auto kHooks = kit::Provides<Normal>(kit::Hook::kInverseHalves, kit::Hook::kInDomain, kit::Hook::kAnalyzer);
    static constexpr std::int32_t kAspectKind = kEquatorial;
    static constexpr std::int32_t kBoundaryMode = 1;  // the default extent moves with the centre
    static constexpr double kPoleMargin = 1e-6;

    // Each axis apart, so that a grid in this map is projected once per row and per column.
    static double Abscissa(double lambda) noexcept { return lambda; }
    static double Ordinate(double phi) noexcept { return SphericalOrdinate(phi); }
    static double InverseLatitude(double y) noexcept { return SphericalLatitudeOffPole(y); }
    static double InverseLongitude(double x) noexcept { return x; }
    static bool InDomain(const ::Spherical& p) noexcept { return InWorld(p) && std::fabs(p.latitude) <= kHalfPi - kPoleMargin; }
    // Meridian −π up, the northern parallel east, meridian π down, the southern parallel west,
    // sixteen units of 2⁻⁵³ inside the margin.
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
    static std::shared_ptr<IProjectionAnalyzer> Analyzer(const Projection& projection);
};

// The ellipsoid, through the conformal latitude. Its domain is the world but the poles, which lie
// at infinity; its outline is the sphere's. Generic analyzer.
struct NormalOfEllipsoid {
    static constexpr auto kHooks = kit::Provides<NormalOfEllipsoid>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = kEquatorial;
    static constexpr std::int32_t kBoundaryMode = 0;

    explicit NormalOfEllipsoid(const kit::Inputs& in) : e(in.datum.GetModuli().GetK()) {}

    // y = asinh(tan φ) − e·atanh(e·sin φ), the isometric latitude, which is ln tan(π/4 + χ/2).
    Vector2 Forward(double phi, double lambda) const noexcept;
    // φ of χ = atan(sinh y) through their tangents (tan χ = sinh y) by Newton's method, which
    // converges in two or three steps where the fixed-point iteration on φ takes a step per digit
    // or two. Inline, so that the kit's inverse carries it without a call of its own per point.
    // No point where the latitude rounds to a pole, which has no image.
    ::Spherical Inverse(const Vector2& xy) const noexcept {
        const double phi = lum::Atan(GeodeticTangent(lum::Sinh(xy.y), e)).ToScalar();
        return std::fabs(phi) < kHalfPi ? ::Spherical{phi, xy.x, 0.0} : kit::kNoPoint;
    }
    static bool InDomain(const ::Spherical& p) noexcept { return InWorld(p) && std::fabs(p.latitude) < kHalfPi; }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return Normal::Outline(projection); }

    double e;
};

// The spherical Mercator's distortion in closed form: the scale is sec φ in every direction, the
// map conformal and its Tissot indicatrices circles of radius sec φ. Independent of λ; not finite
// at the poles. Every quantity not listed is the generic analyzer's.
class MercatorEquatorialAnalyzer final : public ProjectionAnalyzer {
public:
    MercatorEquatorialAnalyzer(const ForwardTransformation& projection, double eccentricitySquared) noexcept
        : ProjectionAnalyzer(projection, eccentricitySquared) {}
    MercatorEquatorialAnalyzer(const MercatorEquatorialAnalyzer&) noexcept = default;

    std::shared_ptr<IProjectionAnalyzer> Clone() const override;
    double XPhiImpl(const ::Spherical&) override { return 0; }
    double XLambdaImpl(const ::Spherical&) override { return 1; }
    double YPhiImpl(const ::Spherical& p) override { return Sec(p); }
    double YLambdaImpl(const ::Spherical&) override { return 0; }
    Vector2 PhiPartialsImpl(const ::Spherical& p) override { return {0, Sec(p)}; }
    Vector2 LambdaPartialsImpl(const ::Spherical&) override { return {1, 0}; }
    FirstOrder PartialsImpl(const ::Spherical& p) override { return {{0, Sec(p)}, {1, 0}}; }
    double ScaleHSquaredImpl(const ::Spherical& p) override { return Sec(p) * Sec(p); }
    double ScaleKSquaredImpl(const ::Spherical& p) override { return Sec(p) * Sec(p); }
    double ScaleHImpl(const ::Spherical& p) override { return Sec(p); }
    double ScaleKImpl(const ::Spherical& p) override { return Sec(p); }
    Scales ScalesHKImpl(const ::Spherical& p) override { return {Sec(p), Sec(p)}; }
    double SinIntersectionAngleImpl(const ::Spherical&) override { return 1; }
    double IntersectionAngleImpl(const ::Spherical&) override { return kHalfPi; }
    double TissotAPrimeImpl(const ::Spherical& p) override { return 2 * Sec(p); }
    double TissotBPrimeImpl(const ::Spherical&) override { return 0; }
    Primes TissotPrimesImpl(const ::Spherical& p) override { return {2 * Sec(p), 0}; }
    double TissotAImpl(const ::Spherical& p) override { return Sec(p); }
    double TissotBImpl(const ::Spherical& p) override { return Sec(p); }
    Axes TissotABImpl(const ::Spherical& p) override { return {Sec(p), Sec(p)}; }
    double TissotAzimuthImpl(const ::Spherical&) override { return kHalfPi; }
    double SinHalfAngularDeformationImpl(const ::Spherical&) override { return 0; }
    double AngularDeformationImpl(const ::Spherical&) override { return 0; }
    double ArealScaleImpl(const ::Spherical& p) override { return Sec(p) * Sec(p); }
    double IsocolImpl(const ::Spherical&) override { return kHalfPi; }
    double ConeFactorImpl(const ::Spherical&) override { return 0; }

private:
    // sec φ, computed here rather than through the projection's own analyzer.
    static double Sec(const ::Spherical& p) noexcept;
};

class MercatorEquatorial final : public kit::Aspect<MercatorEquatorial, Normal> {
public:
    using Aspect::Aspect;
    AxesForm FormOfAxes() const override { return AxesForm::kSphericalMercator; }
};

class MercatorEllipsoidal final : public kit::Aspect<MercatorEllipsoidal, NormalOfEllipsoid> {
public:
    using Aspect::Aspect;
};

}  // namespace Mercator
