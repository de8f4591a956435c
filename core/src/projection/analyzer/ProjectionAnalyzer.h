#pragma once
// Distortion of a projection at one point of the ellipsoid (semi-major axis 1): the partial
// derivatives of the plane coordinates up to third order, the scale factors h (meridian) and k
// (parallel), the angle at which meridian and parallel cross, the Tissot indicatrix (semi-axes a
// and b, azimuth of the major axis), the maximum angular deformation omega, the areal scale s,
// and the isocols (lines of equal distortion) with their azimuths, the gradients across them and
// their curvature. Used by Tissot ellipses, distortion maps and the point report.
//
// IProjectionAnalyzer keeps a one-point cache behind memoised accessors; its virtual "Impl"
// operations compute. ProjectionAnalyzer implements every one of them from numeric partial
// derivatives of the forward transformation and the squared eccentricity; projection families
// derive analytic analyzers that override single operations with closed forms. Every quantity is
// reached only through its own operation or accessor, so an override is seen by everything built
// on it, and the generic operations read the first partials only through PhiPartialsImpl,
// LambdaPartialsImpl and PartialsImpl.
//
// Angles are radians; azimuths run from north toward east and are reduced to [0, pi) (lines, not
// directions). Undefined values (the poles, points off the projection's domain, the angular
// isocol of a conformal point) are NaN or infinite and propagate. An analyzer serves one thread at
// a time (every accessor writes the cache); threads that analyse at once each take a Clone.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projectionbase/ForwardTransformation.h"

#include <cstdint>
#include <limits>
#include <memory>

class IProjectionAnalyzer {
public:
    // The first partial derivatives: phi = (x_phi, y_phi), lambda = (x_lambda, y_lambda).
    struct FirstOrder {
        Vector2 phi, lambda;
    };
    // ... with the second: x_phi lambda, x_phi phi, x_lambda lambda (and the same of y).
    struct SecondOrder : FirstOrder {
        Vector2 phiLambda, phiPhi, lambdaLambda;
    };
    // ... with the third.
    struct ThirdOrder : SecondOrder {
        Vector2 phiPhiPhi, phiPhiLambda, phiLambdaLambda, lambdaLambdaLambda;
    };
    struct Scales {
        double h, k;
    };
    // a' = sqrt(h^2 + k^2 + 2 s) and b' = sqrt(h^2 + k^2 - 2 s).
    struct Primes {
        double aPrime, bPrime;
    };
    // The Tissot semi-axes.
    struct Axes {
        double a, b;
    };
    // A gradient per unit length on the ellipsoid, northward and eastward.
    struct Gradient {
        double north, east;
    };

    virtual ~IProjectionAnalyzer() = default;

    // ---- the operations ----
    virtual std::shared_ptr<IProjectionAnalyzer> Clone() const = 0;
    virtual double CosLatitudeImpl(const Spherical& p) = 0;
    virtual double SecLatitudeImpl(const Spherical& p) = 0;
    virtual double MeridianRadiusImpl(const Spherical& p) = 0;          // M
    virtual double ParallelRadiusImpl(const Spherical& p) = 0;          // r
    virtual double AreaElementImpl(const Spherical& p) = 0;             // M r
    virtual double MeridianRadiusSquaredImpl(const Spherical& p) = 0;
    virtual double ParallelRadiusSquaredImpl(const Spherical& p) = 0;
    virtual double XPhiImpl(const Spherical& p) = 0;
    virtual double XLambdaImpl(const Spherical& p) = 0;
    virtual double YPhiImpl(const Spherical& p) = 0;
    virtual double YLambdaImpl(const Spherical& p) = 0;
    virtual Vector2 PhiPartialsImpl(const Spherical& p) = 0;
    virtual Vector2 LambdaPartialsImpl(const Spherical& p) = 0;
    virtual FirstOrder PartialsImpl(const Spherical& p) = 0;
    virtual double ScaleHSquaredImpl(const Spherical& p) = 0;
    virtual double ScaleKSquaredImpl(const Spherical& p) = 0;
    virtual double ScaleHImpl(const Spherical& p) = 0;
    virtual double ScaleKImpl(const Spherical& p) = 0;
    virtual Scales ScalesHKImpl(const Spherical& p) = 0;
    virtual double SinIntersectionAngleImpl(const Spherical& p) = 0;
    virtual double IntersectionAngleImpl(const Spherical& p) = 0;       // theta'
    virtual double TissotAPrimeImpl(const Spherical& p) = 0;
    virtual double TissotBPrimeImpl(const Spherical& p) = 0;
    virtual Primes TissotPrimesImpl(const Spherical& p) = 0;
    virtual double TissotAImpl(const Spherical& p) = 0;
    virtual double TissotBImpl(const Spherical& p) = 0;
    virtual Axes TissotABImpl(const Spherical& p) = 0;
    virtual double TissotAzimuthImpl(const Spherical& p) = 0;
    virtual double TissotAGradientImpl(const Spherical& p) = 0;
    virtual double TissotBGradientImpl(const Spherical& p) = 0;
    virtual double SinHalfAngularDeformationImpl(const Spherical& p) = 0;
    virtual double AngularDeformationImpl(const Spherical& p) = 0;      // omega
    virtual double ArealScaleImpl(const Spherical& p) = 0;              // s
    virtual double AngularIsocolImpl(const Spherical& p, Gradient* gradient) = 0;
    virtual double ArealIsocolImpl(const Spherical& p, Gradient* gradient) = 0;
    virtual double IsocolImpl(const Spherical& p) = 0;
    virtual double IsocolGradientImpl(const Spherical& p) = 0;
    virtual double IsocolCurvatureImpl(const Spherical& p) = 0;
    virtual double CurvatureGradientImpl(const Spherical& p) = 0;
    virtual double ConeFactorImpl(const Spherical& p) = 0;
    virtual SecondOrder SecondPartialsImpl(const Spherical& p) = 0;
    virtual ThirdOrder ThirdPartialsImpl(const Spherical& p) = 0;
    virtual double IsocolPhiDerivativeImpl(const Spherical& p) = 0;
    virtual double IsocolLambdaDerivativeImpl(const Spherical& p) = 0;

    // ---- memoised accessors ----
    // A value is answered from the cache when its flag is set and the point is the cached one by
    // SphericalPoint::SamePoint (a longitude a turn on, any longitude at a pole; not another
    // height). Otherwise it is computed through its operation; if the point is still the cached
    // one afterwards its flag is added, else the cache restarts at this point with that flag alone.
    double CosLatitude(const Spherical& p);
    double SecLatitude(const Spherical& p);
    double MeridianRadius(const Spherical& p);
    double ParallelRadius(const Spherical& p);
    double AreaElement(const Spherical& p);
    double MeridianRadiusSquared(const Spherical& p);
    double ParallelRadiusSquared(const Spherical& p);
    Vector2 PhiPartials(const Spherical& p);
    Vector2 LambdaPartials(const Spherical& p);
    // Both halves; computes only a half that is not cached.
    FirstOrder Partials(const Spherical& p);
    // Second and third partials write the first (and second) partials' cells too, but set only
    // their own flag.
    SecondOrder SecondPartials(const Spherical& p);
    ThirdOrder ThirdPartials(const Spherical& p);
    double ScaleHSquared(const Spherical& p);
    double ScaleKSquared(const Spherical& p);
    double ScaleH(const Spherical& p);
    double ScaleK(const Spherical& p);
    Scales ScalesHK(const Spherical& p);
    double SinIntersectionAngle(const Spherical& p);
    double TissotAPrime(const Spherical& p);
    double TissotBPrime(const Spherical& p);
    Primes TissotPrimes(const Spherical& p);
    double TissotAzimuth(const Spherical& p);
    double AngularDeformation(const Spherical& p);
    double ArealScale(const Spherical& p);
    // The isocol azimuths; the gradient, when asked for, comes from the same cache entry.
    double ArealIsocol(const Spherical& p, Gradient* gradient = nullptr);
    double AngularIsocol(const Spherical& p, Gradient* gradient = nullptr);
    double IsocolPhiDerivative(const Spherical& p);
    double IsocolLambdaDerivative(const Spherical& p);
    double Isocol(const Spherical& p);
    double IsocolCurvature(const Spherical& p);
    // Not cached: each call asks its operation.
    double TissotA(const Spherical& p) { return TissotAImpl(p); }
    double TissotB(const Spherical& p) { return TissotBImpl(p); }
    Axes TissotAB(const Spherical& p) { return TissotABImpl(p); }
    double SinHalfAngularDeformation(const Spherical& p) { return SinHalfAngularDeformationImpl(p); }
    double CurvatureGradient(const Spherical& p) { return CurvatureGradientImpl(p); }
    double ConeFactor(const Spherical& p) { return ConeFactorImpl(p); }

protected:
    // Every analyzer, copies included, starts with an empty cache.
    IProjectionAnalyzer() noexcept = default;
    IProjectionAnalyzer(const IProjectionAnalyzer&) noexcept : IProjectionAnalyzer() {}
    IProjectionAnalyzer& operator=(const IProjectionAnalyzer&) = delete;

private:
    enum Bit : unsigned {
        kCosLatitude = 0, kSecLatitude = 1, kMeridianRadius = 2, kParallelRadius = 3, kAreaElement = 4,
        kMeridianRadiusSquared = 5, kParallelRadiusSquared = 6, kPhiPartials = 7, kLambdaPartials = 8,
        kSecondPartials = 9, kThirdPartials = 10, kScaleHSquared = 11, kScaleKSquared = 12, kScaleH = 13,
        kScaleK = 14, kSinIntersectionAngle = 15, kTissotAPrime = 17, kTissotBPrime = 18, kTissotAzimuth = 19,
        kAngularDeformation = 22, kArealScale = 23, kArealIsocol = 24, kAngularIsocol = 25,
        kIsocolPhiDerivative = 26, kIsocolLambdaDerivative = 27, kIsocol = 28, kIsocolCurvature = 30,
    };

    bool IsCached(Bit bit, const Spherical& p) const noexcept;
    // The cache rule's step after computing.
    void Settle(Bit bit, const Spherical& p) noexcept;
    // The cell's value if cached at p, else compute()'s, kept in the cell.
    template <class T, class Compute>
    T Memo(Bit bit, T& cell, const Spherical& p, Compute compute);
    // Two cells asked for together (Pair holds them in that order): a cached one is kept, a missing
    // one computed alone, and both computed together when neither is cached.
    template <class Pair, class T, class ComputeFirst, class ComputeSecond, class ComputeBoth>
    Pair MemoPair(Bit firstBit, T& first, Bit secondBit, T& second, const Spherical& p, ComputeFirst computeFirst,
                  ComputeSecond computeSecond, ComputeBoth computeBoth);

    std::uint64_t fFlags = 0;
    Spherical fLast{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0};

    double fCosLatitude = 0, fSecLatitude = 0, fMeridianRadius = 0, fParallelRadius = 0, fAreaElement = 0;
    double fMeridianRadiusSquared = 0, fParallelRadiusSquared = 0;
    ThirdOrder fPartials;  // first, second and third partials share these cells
    double fScaleHSquared = 0, fScaleKSquared = 0, fScaleH = 0, fScaleK = 0, fSinIntersectionAngle = 0;
    double fTissotAPrime = 0, fTissotBPrime = 0, fArealScale = 0;
    double fTissotAzimuth = std::numeric_limits<double>::quiet_NaN(), fAngularDeformation = std::numeric_limits<double>::quiet_NaN();
    double fArealIsocol = std::numeric_limits<double>::quiet_NaN(), fAngularIsocol = std::numeric_limits<double>::quiet_NaN();
    Gradient fArealGradient{0, 0}, fAngularGradient{0, 0};
    double fIsocolPhiDerivative = 0, fIsocolLambdaDerivative = 0;
    double fIsocol = std::numeric_limits<double>::quiet_NaN(), fIsocolCurvature = 0;
};

// The generic analyzer: numeric partials of the forward transformation, ellipsoidal forms unless
// the squared eccentricity is 0.
class ProjectionAnalyzer : public IProjectionAnalyzer {
public:
    // `projection` is not owned: the projection owns its analyzer, so the analyzer must not
    // outlive it.
    ProjectionAnalyzer(const ForwardTransformation& projection, double eccentricitySquared) noexcept
        : fProjection(&projection), fE2(eccentricitySquared) {}
    ProjectionAnalyzer(const ProjectionAnalyzer&) noexcept = default;

    static std::shared_ptr<IProjectionAnalyzer> Create(const ForwardTransformation& projection, double eccentricitySquared);

    const ForwardTransformation& GetProjection() const noexcept { return *fProjection; }
    double GetEccentricitySquared() const noexcept { return fE2; }

    std::shared_ptr<IProjectionAnalyzer> Clone() const override;
    double CosLatitudeImpl(const Spherical& p) override;
    double SecLatitudeImpl(const Spherical& p) override;
    double MeridianRadiusImpl(const Spherical& p) override;
    double ParallelRadiusImpl(const Spherical& p) override;
    double AreaElementImpl(const Spherical& p) override;
    double MeridianRadiusSquaredImpl(const Spherical& p) override;
    double ParallelRadiusSquaredImpl(const Spherical& p) override;
    double XPhiImpl(const Spherical& p) override { return PhiPartials(p).x; }
    double XLambdaImpl(const Spherical& p) override { return LambdaPartials(p).x; }
    double YPhiImpl(const Spherical& p) override { return PhiPartials(p).y; }
    double YLambdaImpl(const Spherical& p) override { return LambdaPartials(p).y; }
    // Numeric, step 2.5e-4 (requests 1, 2, 3); where the stencil estimates an error above 1e-6
    // of the partials (the forward breaking within a few steps), steps a sixteenth as long, up to
    // three times while the estimate falls.
    Vector2 PhiPartialsImpl(const Spherical& p) override;
    Vector2 LambdaPartialsImpl(const Spherical& p) override;
    FirstOrder PartialsImpl(const Spherical& p) override;
    double ScaleHSquaredImpl(const Spherical& p) override;
    double ScaleKSquaredImpl(const Spherical& p) override;
    double ScaleHImpl(const Spherical& p) override;
    double ScaleKImpl(const Spherical& p) override;
    Scales ScalesHKImpl(const Spherical& p) override;
    double SinIntersectionAngleImpl(const Spherical& p) override;
    // The arc sine of the sine clamped into [-1, 1] (NaN stays).
    double IntersectionAngleImpl(const Spherical& p) override;
    double TissotAPrimeImpl(const Spherical& p) override;
    // The radicand is taken as 0 when it is negative or NaN.
    double TissotBPrimeImpl(const Spherical& p) override;
    Primes TissotPrimesImpl(const Spherical& p) override;
    double TissotAImpl(const Spherical& p) override;
    double TissotBImpl(const Spherical& p) override;
    Axes TissotABImpl(const Spherical& p) override;
    double TissotAzimuthImpl(const Spherical& p) override;
    // |D a|, D b and D a (signed) across the isocol (along the isocol's azimuth + pi/2).
    double TissotAGradientImpl(const Spherical& p) override;
    double TissotBGradientImpl(const Spherical& p) override;
    double SinHalfAngularDeformationImpl(const Spherical& p) override;
    double AngularDeformationImpl(const Spherical& p) override;
    double ArealScaleImpl(const Spherical& p) override;
    double AngularIsocolImpl(const Spherical& p, Gradient* gradient) override;
    double ArealIsocolImpl(const Spherical& p, Gradient* gradient) override;
    double IsocolImpl(const Spherical& p) override;
    double IsocolGradientImpl(const Spherical& p) override;
    // The radius of curvature in space of the isocol through the point: 1 for a great circle,
    // cos phi along a parallel of the sphere.
    double IsocolCurvatureImpl(const Spherical& p) override;
    // Throws Moduli::Error (code 0) when e^2 is 1 or more.
    double CurvatureGradientImpl(const Spherical& p) override;
    double ConeFactorImpl(const Spherical& p) override;
    // Numeric, step 1/128 (request 31) and 1/256 (request 511).
    SecondOrder SecondPartialsImpl(const Spherical& p) override;
    ThirdOrder ThirdPartialsImpl(const Spherical& p) override;
    double IsocolPhiDerivativeImpl(const Spherical& p) override;
    double IsocolLambdaDerivativeImpl(const Spherical& p) override;

protected:
    // W = 1 - e^2 sin^2 phi.
    double W(const Spherical& p) const;
    // The derivative across the isocol at p of a quantity of the point.
    template <class Quantity>
    double AcrossIsocol(const Spherical& p, Quantity quantity);
    // T_phi and T_lambda (the partials of S/2) and s_phi, s_lambda from the second partials.
    struct Slopes {
        double tPhi, tLambda, sPhi, sLambda;
        double sum, areal;  // S = h^2 + k^2 and s, from the same partials
    };
    Slopes SlopesAt(const Spherical& p);
    // Y = 2 T_phi / M and X = -2 T_lambda / r with their partials along phi (u = 0) or lambda.
    double IsocolDerivative(const Spherical& p, bool alongPhi);

private:
    const ForwardTransformation* fProjection;
    double fE2;
};
