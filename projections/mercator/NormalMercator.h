#pragma once
// The normal (equatorial) Mercator, on the sphere and on the ellipsoid.
//
//   forward  x = λ (unwrapped: a longitude carried past ±180° keeps growing)
//            y = ln tan(π/4 + χ/2), χ the conformal latitude (φ itself on the sphere)
//   inverse  χ = 2·atan(eʸ) − π/2, then φ of χ; λ = x, neither wrapped nor tested
//
// Plane units are the sphere's radius or the ellipsoid's semimajor axis. The poles go to
// y = ±∞; NaN in gives NaN out. Nothing throws or allocates after construction; both classes are
// immutable and may be shared between threads.

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/object/Projection.h"
#include "runtime/math/Constants.h"

#include <cstdint>
#include <memory>

namespace Mercator {

// The spherical Mercator. Its domain stops 1e-6 rad short of the poles (the images there are
// finite but the map is endless); the outline runs just inside that margin.
class MercatorEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;    // equatorial
    static constexpr std::int32_t kBoundaryMode = 1;  // the default extent moves with the centre
    static constexpr double kPoleMargin = 1e-6;

    MercatorEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                       std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    MercatorEquatorial(const MercatorEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    // Latitude within ±(π/2 − 1e-6), longitude within ±π, height a number.
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;
    std::shared_ptr<IProjectionAnalyzer> CreateAnalyzer() const override;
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
    double XPhiImpl(const Spherical&) override { return 0; }
    double XLambdaImpl(const Spherical&) override { return 1; }
    double YPhiImpl(const Spherical& p) override { return Sec(p); }
    double YLambdaImpl(const Spherical&) override { return 0; }
    Vector2 PhiPartialsImpl(const Spherical& p) override { return {0, Sec(p)}; }
    Vector2 LambdaPartialsImpl(const Spherical&) override { return {1, 0}; }
    FirstOrder PartialsImpl(const Spherical& p) override { return {{0, Sec(p)}, {1, 0}}; }
    double ScaleHSquaredImpl(const Spherical& p) override { return Sec(p) * Sec(p); }
    double ScaleKSquaredImpl(const Spherical& p) override { return Sec(p) * Sec(p); }
    double ScaleHImpl(const Spherical& p) override { return Sec(p); }
    double ScaleKImpl(const Spherical& p) override { return Sec(p); }
    Scales ScalesHKImpl(const Spherical& p) override { return {Sec(p), Sec(p)}; }
    double SinIntersectionAngleImpl(const Spherical&) override { return 1; }
    double IntersectionAngleImpl(const Spherical&) override { return kHalfPi; }
    double TissotAPrimeImpl(const Spherical& p) override { return 2 * Sec(p); }
    double TissotBPrimeImpl(const Spherical&) override { return 0; }
    Primes TissotPrimesImpl(const Spherical& p) override { return {2 * Sec(p), 0}; }
    double TissotAImpl(const Spherical& p) override { return Sec(p); }
    double TissotBImpl(const Spherical& p) override { return Sec(p); }
    Axes TissotABImpl(const Spherical& p) override { return {Sec(p), Sec(p)}; }
    double TissotAzimuthImpl(const Spherical&) override { return kHalfPi; }
    double SinHalfAngularDeformationImpl(const Spherical&) override { return 0; }
    double AngularDeformationImpl(const Spherical&) override { return 0; }
    double ArealScaleImpl(const Spherical& p) override { return Sec(p) * Sec(p); }
    double IsocolImpl(const Spherical&) override { return kHalfPi; }
    double ConeFactorImpl(const Spherical&) override { return 0; }

private:
    static constexpr double kHalfPi = lum::kHalfPi;
    // sec φ, computed here rather than through the projection's own analyzer.
    static double Sec(const Spherical& p) noexcept;
};

// The ellipsoidal Mercator, through the conformal latitude. The poles themselves are in its
// domain (their images are ±∞); its outline is the spherical one's. Generic analyzer.
class MercatorEllipsoidal final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    MercatorEllipsoidal(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                        std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    MercatorEllipsoidal(const MercatorEllipsoidal& source);

    std::shared_ptr<IProjection> Clone() const override;
    // Latitude within ±π/2, longitude within ±π, height a number.
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    // y = asinh(tan φ) − e·atanh(e·sin φ), the isometric latitude, which is ln tan(π/4 + χ/2).
    Vector2 ForwardImpl(const Spherical& point) const override;
    // φ of χ = 2·atan(eʸ) − π/2 through their tangents (tan χ = sinh y) by Newton's method.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;

private:
    double fE;
};

}  // namespace Mercator
