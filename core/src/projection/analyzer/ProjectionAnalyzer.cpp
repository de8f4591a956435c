/*
 * Measures the distortion of a map projection at a point of a sphere or ellipsoid, from numerical
 * partials of its forward transformation. A query looks in a cache for one point and on a miss
 * calls its Impl method, which asks for its own inputs through the cached queries, so scales,
 * Tissot axes and isocols share partials and radii. First partials feed the scales and Tissot's
 * ellipse, second partials the isocols, third partials the turning of an isocol. Rates of change
 * across an isocol are instead taken by numerical differentiation of the finished quantities,
 * which moves the cache to the sampled points.
 */
#include "projection/analyzer/ProjectionAnalyzer.h"

#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/geometry/SphericalPoint.h"
#include "projection/derivatives/DerivativesObject.h"
#include "projection/derivatives/ScalarDerivativeObject.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using lum::kPi;
using lum::kHalfPi;

// An azimuth as a line: reduced to [0, pi).
double Reduced(double azimuth) noexcept {
    // One shift each way suffices for inputs in [-pi, 2 pi). The tests are not alternatives: a
    // tiny negative azimuth such as -1e-20 becomes exactly pi when pi is added, and the second
    // test brings it to 0.
    if (azimuth < 0) azimuth += kPi;
    if (azimuth >= kPi) azimuth -= kPi;
    return azimuth;
}

bool NearlyZero(double x) noexcept { return std::fabs(x) < 1e-7; }
// Relative for large values and absolute below 1; a NaN on either side gives false.
bool NearlyEqual(double x, double y) noexcept {
    return std::fabs(x - y) < 1e-7 * std::max({1.0, std::fabs(x), std::fabs(y)});
}

// The forward transformation of (phi, lambda), a latitude past a pole folded back, height 0.
class ForwardPartials final : public DerivativesObject {
public:
    // The projection is held by reference and must outlive this object, which here lives no longer
    // than one computation.
    ForwardPartials(const ForwardTransformation& projection, double step, std::uint64_t request) noexcept
        : DerivativesObject(1e-14, step, request), fProjection(projection) {}
    Vector2 Evaluate(double phi, double lambda) const override { return fProjection.Forward(Spherical(phi, lambda)); }

private:
    const ForwardTransformation& fProjection;
};

// Samples the forward around p and returns the object holding the partials, to be read with Get.
// Compute is called on the finished object because the samples come from the overridden Evaluate,
// which a base constructor could not reach. Only latitude and longitude are used; the height of p
// plays no part.
ForwardPartials Computed(const ForwardTransformation& projection, const Spherical& p, double step, std::uint64_t request) {
    ForwardPartials partials(projection, step, request);
    partials.Compute(p.latitude, p.longitude);
    return partials;
}

// The largest error of first partials, relative to their length, that the step of 2.5e-4 keeps.
constexpr double kFirstTolerance = 1e-9;

// The first partials requested (x: phi, y: lambda) at the step of 2.5e-4, or, where the forward
// is not smooth at that step's scale (the stencil's estimate of their error exceeds
// kFirstTolerance of their length: a point within a few steps of where the forward breaks, as next
// to the antipode on the rim of an azimuthal map of the whole sphere, where the samples land on
// other parts of the rim), at steps a sixteenth as long, up to three times while the estimate
// keeps falling. A one-sided stencil has no estimate and stays.
IProjectionAnalyzer::FirstOrder FirstPartials(const ForwardTransformation& projection, const Spherical& p,
                                              std::uint64_t request) {
    IProjectionAnalyzer::FirstOrder best;
    double bestError = std::numeric_limits<double>::infinity();
    double step = 2.5e-4;
    // The steps tried are 2.5e-4, 1.5625e-5, about 9.8e-7 and about 6.1e-8. The infinite starting
    // error guarantees the first pass.
    for (int level = 0; level < 4 && bestError > kFirstTolerance; ++level, step /= 16) {
        const ForwardPartials d = Computed(projection, p, step, request);
        double error = 0;
        for (const auto which : {DerivativesObject::kX, DerivativesObject::kY})
            if (request & (which == DerivativesObject::kX ? DerivativesObject::kRequestX : DerivativesObject::kRequestY))
                error = std::max(error, d.FirstError(which) / d.Get(which).Length());  // NaN stays out
        // The first level is accepted whatever its error, so best is always filled. A later level
        // that does not improve is dropped and the previous result kept, since at short steps
        // rounding outgrows the gain.
        if (level > 0 && !(error < bestError)) break;
        // A partial that was not requested is copied as well but carries no meaning; callers that
        // request one read only that one.
        best = {d.Get(DerivativesObject::kX), d.Get(DerivativesObject::kY)};
        bestError = error;
    }
    return best;
}

// A derivative at 0 of t -> f(t), with the analyzer's settings.
template <class F>
class AlongT final : public ScalarDerivativeObject<double> {
public:
    // The second argument is 2^-7, so adding multiples of it to 0 is exact.
    explicit AlongT(F f) : ScalarDerivativeObject<double>(1e-14, 0.0078125), fF(f) {}
    double Value(double t) const override { return fF(t); }

private:
    F fF;
};

template <class F>
double DerivativeAtZero(F f) {
    return AlongT<F>(f).Derivative(0);
}

// The Jacobian determinant of the map, positive where it keeps orientation: x = lambda, y = phi
// gives 1 * 1 - 0 * 0 = 1, and mirroring x gives -1.
double Cross(const IProjectionAnalyzer::FirstOrder& d) noexcept { return d.lambda.x * d.phi.y - d.phi.x * d.lambda.y; }

}  // namespace

// ---- the cache ----

bool IProjectionAnalyzer::IsCached(Bit bit, const Spherical& p) const noexcept {
    // A set bit speaks only for the point in fLast, so both conditions are needed.
    return ((fFlags >> bit) & 1u) != 0 && SphericalPoint::SamePoint(p, fLast);
}

// Marks one quantity as valid at p. At a new point the flags are replaced rather than extended,
// which drops whatever was held for the old point in one step; the cells themselves keep stale
// numbers that no bit vouches for.
void IProjectionAnalyzer::Settle(Bit bit, const Spherical& p) noexcept {
    if (SphericalPoint::SamePoint(p, fLast)) {
        fFlags |= std::uint64_t(1) << bit;
    } else {
        fFlags = std::uint64_t(1) << bit;
        fLast = Spherical(p.latitude, p.longitude, p.height);
    }
}

// Returns the cell if it is valid at p, otherwise computes and stores it. The bit is set only
// after compute has returned: compute calls other cached queries, which may themselves move the
// cache to p, and if it throws, the bit must not vouch for an old cell.
template <class T, class Compute>
T IProjectionAnalyzer::Memo(Bit bit, T& cell, const Spherical& p, Compute compute) {
    if (IsCached(bit, p)) return cell;
    const T value = compute();
    Settle(bit, p);
    cell = value;
    return value;
}

// Does the same for two quantities that are cheaper to compute together. If one is already valid
// only the other is computed; if neither is, computeBoth makes them in one go. Pair must have
// exactly two public members, in the order first, second, because it is filled by braces and taken
// apart by a structured binding.
template <class Pair, class T, class ComputeFirst, class ComputeSecond, class ComputeBoth>
Pair IProjectionAnalyzer::MemoPair(Bit firstBit, T& first, Bit secondBit, T& second, const Spherical& p,
                                   ComputeFirst computeFirst, ComputeSecond computeSecond, ComputeBoth computeBoth) {
    const bool haveFirst = IsCached(firstBit, p), haveSecond = IsCached(secondBit, p);
    if (haveFirst && haveSecond) return {first, second};
    Pair value;
    if (haveFirst) value = {first, computeSecond()};
    else if (haveSecond) value = {computeFirst(), second};
    else value = computeBoth();
    // Both bits are set again, even for a half that was valid, so the pair stays valid should the
    // computation have moved the cache elsewhere.
    Settle(firstBit, p);
    Settle(secondBit, p);
    const auto& [newFirst, newSecond] = value;
    first = newFirst;
    second = newSecond;
    return value;
}

// Each query below ties together its own flag bit, its cell and its Impl method. A bit used with
// the wrong cell would hand out another quantity's number without any error, so a new quantity
// needs a bit and a cell of its own. The Impl methods call back into these queries: SecLatitude,
// for instance, leaves CosLatitude cached too.
double IProjectionAnalyzer::CosLatitude(const Spherical& p) { return Memo(kCosLatitude, fCosLatitude, p, [&] { return CosLatitudeImpl(p); }); }
double IProjectionAnalyzer::SecLatitude(const Spherical& p) { return Memo(kSecLatitude, fSecLatitude, p, [&] { return SecLatitudeImpl(p); }); }
double IProjectionAnalyzer::MeridianRadius(const Spherical& p) { return Memo(kMeridianRadius, fMeridianRadius, p, [&] { return MeridianRadiusImpl(p); }); }
double IProjectionAnalyzer::ParallelRadius(const Spherical& p) { return Memo(kParallelRadius, fParallelRadius, p, [&] { return ParallelRadiusImpl(p); }); }
double IProjectionAnalyzer::AreaElement(const Spherical& p) { return Memo(kAreaElement, fAreaElement, p, [&] { return AreaElementImpl(p); }); }
double IProjectionAnalyzer::MeridianRadiusSquared(const Spherical& p) {
    return Memo(kMeridianRadiusSquared, fMeridianRadiusSquared, p, [&] { return MeridianRadiusSquaredImpl(p); });
}
double IProjectionAnalyzer::ParallelRadiusSquared(const Spherical& p) {
    return Memo(kParallelRadiusSquared, fParallelRadiusSquared, p, [&] { return ParallelRadiusSquaredImpl(p); });
}
double IProjectionAnalyzer::ScaleHSquared(const Spherical& p) { return Memo(kScaleHSquared, fScaleHSquared, p, [&] { return ScaleHSquaredImpl(p); }); }
double IProjectionAnalyzer::ScaleKSquared(const Spherical& p) { return Memo(kScaleKSquared, fScaleKSquared, p, [&] { return ScaleKSquaredImpl(p); }); }
double IProjectionAnalyzer::ScaleH(const Spherical& p) { return Memo(kScaleH, fScaleH, p, [&] { return ScaleHImpl(p); }); }
double IProjectionAnalyzer::ScaleK(const Spherical& p) { return Memo(kScaleK, fScaleK, p, [&] { return ScaleKImpl(p); }); }
double IProjectionAnalyzer::SinIntersectionAngle(const Spherical& p) {
    return Memo(kSinIntersectionAngle, fSinIntersectionAngle, p, [&] { return SinIntersectionAngleImpl(p); });
}
double IProjectionAnalyzer::TissotAPrime(const Spherical& p) { return Memo(kTissotAPrime, fTissotAPrime, p, [&] { return TissotAPrimeImpl(p); }); }
double IProjectionAnalyzer::TissotBPrime(const Spherical& p) { return Memo(kTissotBPrime, fTissotBPrime, p, [&] { return TissotBPrimeImpl(p); }); }
double IProjectionAnalyzer::TissotAzimuth(const Spherical& p) { return Memo(kTissotAzimuth, fTissotAzimuth, p, [&] { return TissotAzimuthImpl(p); }); }
double IProjectionAnalyzer::AngularDeformation(const Spherical& p) {
    return Memo(kAngularDeformation, fAngularDeformation, p, [&] { return AngularDeformationImpl(p); });
}
double IProjectionAnalyzer::ArealScale(const Spherical& p) { return Memo(kArealScale, fArealScale, p, [&] { return ArealScaleImpl(p); }); }
double IProjectionAnalyzer::IsocolPhiDerivative(const Spherical& p) {
    return Memo(kIsocolPhiDerivative, fIsocolPhiDerivative, p, [&] { return IsocolPhiDerivativeImpl(p); });
}
double IProjectionAnalyzer::IsocolLambdaDerivative(const Spherical& p) {
    return Memo(kIsocolLambdaDerivative, fIsocolLambdaDerivative, p, [&] { return IsocolLambdaDerivativeImpl(p); });
}
double IProjectionAnalyzer::Isocol(const Spherical& p) { return Memo(kIsocol, fIsocol, p, [&] { return IsocolImpl(p); }); }
double IProjectionAnalyzer::IsocolCurvature(const Spherical& p) { return Memo(kIsocolCurvature, fIsocolCurvature, p, [&] { return IsocolCurvatureImpl(p); }); }

Vector2 IProjectionAnalyzer::PhiPartials(const Spherical& p) {
    return Memo(kPhiPartials, fPartials.phi, p, [&] { return PhiPartialsImpl(p); });
}

Vector2 IProjectionAnalyzer::LambdaPartials(const Spherical& p) {
    return Memo(kLambdaPartials, fPartials.lambda, p, [&] { return LambdaPartialsImpl(p); });
}

// Shares its bits and cells with PhiPartials and LambdaPartials, so a half they have already
// computed is reused and only the missing one is sampled.
IProjectionAnalyzer::FirstOrder IProjectionAnalyzer::Partials(const Spherical& p) {
    return MemoPair<FirstOrder>(kPhiPartials, fPartials.phi, kLambdaPartials, fPartials.lambda, p,
                                [&] { return PhiPartialsImpl(p); }, [&] { return LambdaPartialsImpl(p); },
                                [&] { return PartialsImpl(p); });
}

// The cell is the part of fPartials up to second order, so storing it also rewrites the first
// partials held there, with the values from this method's own step.
IProjectionAnalyzer::SecondOrder IProjectionAnalyzer::SecondPartials(const Spherical& p) {
    return Memo(kSecondPartials, static_cast<SecondOrder&>(fPartials), p, [&] { return SecondPartialsImpl(p); });
}

// Uses the whole of fPartials as its cell, which includes the storage of the first and second
// partials.
IProjectionAnalyzer::ThirdOrder IProjectionAnalyzer::ThirdPartials(const Spherical& p) {
    return Memo(kThirdPartials, fPartials, p, [&] { return ThirdPartialsImpl(p); });
}

IProjectionAnalyzer::Scales IProjectionAnalyzer::ScalesHK(const Spherical& p) {
    return MemoPair<Scales>(kScaleH, fScaleH, kScaleK, fScaleK, p, [&] { return ScaleHImpl(p); },
                            [&] { return ScaleKImpl(p); }, [&] { return ScalesHKImpl(p); });
}

// The halves go through the cached single queries, while the pair goes through TissotPrimesImpl;
// both ways end with the same two bits set.
IProjectionAnalyzer::Primes IProjectionAnalyzer::TissotPrimes(const Spherical& p) {
    return MemoPair<Primes>(kTissotAPrime, fTissotAPrime, kTissotBPrime, fTissotBPrime, p,
                            [&] { return TissotAPrime(p); }, [&] { return TissotBPrime(p); },
                            [&] { return TissotPrimesImpl(p); });
}

// Azimuth and gradient are stored under one bit, so the gradient is computed even when the caller
// passes null. Otherwise a later call at the same point that does want it would find the bit set
// and an old gradient. AngularIsocol follows the same scheme.
double IProjectionAnalyzer::ArealIsocol(const Spherical& p, Gradient* gradient) {
    if (!IsCached(kArealIsocol, p)) {
        Gradient computed{0, 0};
        const double azimuth = ArealIsocolImpl(p, &computed);
        Settle(kArealIsocol, p);
        fArealIsocol = azimuth;
        fArealGradient = computed;
    }
    if (gradient) *gradient = fArealGradient;
    return fArealIsocol;
}

double IProjectionAnalyzer::AngularIsocol(const Spherical& p, Gradient* gradient) {
    if (!IsCached(kAngularIsocol, p)) {
        Gradient computed{0, 0};
        const double azimuth = AngularIsocolImpl(p, &computed);
        Settle(kAngularIsocol, p);
        fAngularIsocol = azimuth;
        fAngularGradient = computed;
    }
    if (gradient) *gradient = fAngularGradient;
    return fAngularIsocol;
}

// ---- ProjectionAnalyzer ----

std::shared_ptr<IProjectionAnalyzer> ProjectionAnalyzer::Create(const ForwardTransformation& projection, double eccentricitySquared) {
    return std::make_shared<ProjectionAnalyzer>(projection, eccentricitySquared);
}

std::shared_ptr<IProjectionAnalyzer> ProjectionAnalyzer::Clone() const {
    // The new analyzer is made from the projection and the eccentricity alone; cached values are
    // not carried over. Queries write to the cache without a lock, so threads working at the same
    // time each need an analyzer of their own.
    return std::make_shared<ProjectionAnalyzer>(*fProjection, fE2);
}

// Runs from 1 at the equator to 1 - e^2 at the poles, and stays positive as long as e^2 < 1; the
// radii below divide by it.
double ProjectionAnalyzer::W(const Spherical& p) const {
    const double s = lum::Sin(p.latitude);
    return 1 - fE2 * s * s;
}

double ProjectionAnalyzer::CosLatitudeImpl(const Spherical& p) { return lum::Cos(p.latitude); }
double ProjectionAnalyzer::SecLatitudeImpl(const Spherical& p) { return 1 / CosLatitude(p); }

// (1 - e^2) / W^(3/2), in units of the semimajor axis. With e^2 = 0.36 the equator gives 0.64, and
// a pole, where W = 0.64, gives 0.64 / 0.512 = 1.25.
double ProjectionAnalyzer::MeridianRadiusImpl(const Spherical& p) {
    if (fE2 == 0) return 1;
    const double inverse = 1 / W(p);
    return lum::Sqrt(inverse * inverse * inverse) * (1 - fE2);
}

double ProjectionAnalyzer::ParallelRadiusImpl(const Spherical& p) {
    if (fE2 == 0) return CosLatitude(p);
    return CosLatitude(p) / lum::Sqrt(W(p));
}

// The product of the meridian and parallel radii: their powers of W, 3/2 and 1/2, add up to W^2,
// so no root is needed.
double ProjectionAnalyzer::AreaElementImpl(const Spherical& p) {
    if (fE2 == 0) return CosLatitude(p);
    const double w = W(p);
    return CosLatitude(p) * (1 - fE2) / (w * w);
}

// Formed directly rather than by squaring MeridianRadius, which saves the root.
double ProjectionAnalyzer::MeridianRadiusSquaredImpl(const Spherical& p) {
    if (fE2 == 0) return 1;
    const double w = W(p);
    return (1 - fE2) * (1 - fE2) / (w * w * w);
}

double ProjectionAnalyzer::ParallelRadiusSquaredImpl(const Spherical& p) {
    const double c = CosLatitude(p);
    if (fE2 == 0) return c * c;
    return c * c / W(p);
}

Vector2 ProjectionAnalyzer::PhiPartialsImpl(const Spherical& p) {
    return FirstPartials(*fProjection, p, DerivativesObject::kRequestX).phi;
}

Vector2 ProjectionAnalyzer::LambdaPartialsImpl(const Spherical& p) {
    return FirstPartials(*fProjection, p, DerivativesObject::kRequestY).lambda;
}

IProjectionAnalyzer::FirstOrder ProjectionAnalyzer::PartialsImpl(const Spherical& p) {
    return FirstPartials(*fProjection, p, DerivativesObject::kRequestX | DerivativesObject::kRequestY);
}

IProjectionAnalyzer::SecondOrder ProjectionAnalyzer::SecondPartialsImpl(const Spherical& p) {
    // 31 has five bits set, as many as the partials read below. The step is much longer than for
    // first partials because a second difference is divided by the step squared, which magnifies
    // rounding.
    const ForwardPartials d = Computed(*fProjection, p, 0.0078125, 31);
    SecondOrder v;
    v.phi = d.Get(DerivativesObject::kX);
    v.lambda = d.Get(DerivativesObject::kY);
    v.phiLambda = d.Get(DerivativesObject::kXY);
    v.phiPhi = d.Get(DerivativesObject::kXX);
    v.lambdaLambda = d.Get(DerivativesObject::kYY);
    return v;
}

IProjectionAnalyzer::ThirdOrder ProjectionAnalyzer::ThirdPartialsImpl(const Spherical& p) {
    // 511 has nine bits set, matching the nine partials read below.
    const ForwardPartials d = Computed(*fProjection, p, 0.00390625, 511);
    ThirdOrder v;
    v.phi = d.Get(DerivativesObject::kX);
    v.lambda = d.Get(DerivativesObject::kY);
    v.phiLambda = d.Get(DerivativesObject::kXY);
    v.phiPhi = d.Get(DerivativesObject::kXX);
    v.lambdaLambda = d.Get(DerivativesObject::kYY);
    v.phiPhiPhi = d.Get(DerivativesObject::kXXX);
    v.phiPhiLambda = d.Get(DerivativesObject::kXXY);
    v.phiLambdaLambda = d.Get(DerivativesObject::kXYY);
    v.lambdaLambdaLambda = d.Get(DerivativesObject::kYYY);
    return v;
}

// The squared length of the phi partials over M^2: the scale along the meridian, squared.
double ProjectionAnalyzer::ScaleHSquaredImpl(const Spherical& p) {
    const double v = PhiPartials(p).LengthSquared();
    return fE2 == 0 ? v : v / MeridianRadiusSquared(p);
}

// Dividing by the parallel radius squared, cos^2 phi / W, is written as a product with sec^2 phi
// and W. For x = lambda, y = phi on a sphere, latitude 60 degrees gives sec = 2 and k^2 = 4.
double ProjectionAnalyzer::ScaleKSquaredImpl(const Spherical& p) {
    const double sec = SecLatitude(p);
    const double v = LambdaPartials(p).LengthSquared() * (sec * sec);
    return fE2 == 0 ? v : v * W(p);
}

double ProjectionAnalyzer::ScaleHImpl(const Spherical& p) { return lum::Sqrt(ScaleHSquared(p)); }
double ProjectionAnalyzer::ScaleKImpl(const Spherical& p) { return lum::Sqrt(ScaleKSquared(p)); }

IProjectionAnalyzer::Scales ProjectionAnalyzer::ScalesHKImpl(const Spherical& p) {
    const double h = ScaleH(p);
    return {h, ScaleK(p)};
}

// The cross product over the product of the two lengths, signed like the Jacobian. Where either
// partial vanishes, as the lambda partials do at a pole mapped to a point, it is 0/0.
double ProjectionAnalyzer::SinIntersectionAngleImpl(const Spherical& p) {
    const FirstOrder d = Partials(p);
    return Cross(d) / lum::Sqrt(d.phi.LengthSquared() * d.lambda.LengthSquared());
}

double ProjectionAnalyzer::IntersectionAngleImpl(const Spherical& p) {
    // Meridians and parallels that cross at right angles give a sine that rounding may carry just
    // past 1, where the arc sine would be NaN.
    const double sine = SinIntersectionAngle(p);
    return lum::Asin(sine > 1 ? 1 : (sine < -1 ? -1 : sine)).ToScalar();
}

double ProjectionAnalyzer::TissotAPrimeImpl(const Spherical& p) {
    // The result is not used: the call fills both halves of the first partials in one computation.
    // Without it ScaleHSquared and ScaleKSquared would each sample the forward for their own half.
    Partials(p);
    // a'^2 = h^2 + k^2 + 2s is (a + b)^2, since h^2 + k^2 = a^2 + b^2 and s = a b.
    return lum::Sqrt(ScaleHSquared(p) + ScaleKSquared(p) + 2 * ArealScale(p));
}

double ProjectionAnalyzer::TissotBPrimeImpl(const Spherical& p) {
    // b'^2 = h^2 + k^2 - 2s cancels to nothing where the map is conformal, leaving only rounding;
    // written as a sum of two squares of the scaled partials it keeps its digits there.
    const FirstOrder d = Partials(p);
    const double m = MeridianRadius(p), r = ParallelRadius(p);
    // The squares add up to h^2 + k^2 plus a mixed term, 2 (x_phi y_lambda - y_phi x_lambda) / (M
    // r), which is -2s. With h = 2 and k = 1 along north and east, across is 0 and along is 2 - 1
    // = 1, so b' = 1.
    const double across = d.phi.x / m + d.lambda.y / r;
    const double along = d.phi.y / m - d.lambda.x / r;
    return lum::Sqrt(across * across + along * along);
}

IProjectionAnalyzer::Primes ProjectionAnalyzer::TissotPrimesImpl(const Spherical& p) {
    const double a = TissotAPrime(p);
    return {a, TissotBPrime(p)};
}

// a' = a + b and b' = a - b, so half their sum is the major semiaxis and half their difference the
// minor: a' = 3 and b' = 1 give 2 and 1. Neither axis has a cell of its own; the cached primes
// make repeated calls cheap.
double ProjectionAnalyzer::TissotAImpl(const Spherical& p) {
    const Primes primes = TissotPrimes(p);
    return (primes.aPrime + std::fabs(primes.bPrime)) * 0.5;
}

double ProjectionAnalyzer::TissotBImpl(const Spherical& p) {
    const Primes primes = TissotPrimes(p);
    return (primes.aPrime - std::fabs(primes.bPrime)) * 0.5;
}

IProjectionAnalyzer::Axes ProjectionAnalyzer::TissotABImpl(const Spherical& p) {
    const double a = TissotAImpl(p);
    return {a, TissotBImpl(p)};
}

double ProjectionAnalyzer::TissotAzimuthImpl(const Spherical& p) {
    // The azimuth whose tangent squared is (a^2 - h^2)/(h^2 - b^2) divides two differences that
    // both vanish along a meridian or parallel that is an axis; taken as half the direction of
    // (h^2 - k^2, 2 u.v), with u and v the partials per unit length north and east, it is the
    // same angle and keeps its digits there.
    const FirstOrder d = Partials(p);
    const double m = MeridianRadius(p), r = ParallelRadius(p);
    const double ux = d.phi.x / m, uy = d.phi.y / m, vx = d.lambda.x / r, vy = d.lambda.y / r;
    // Without this test a zero b' would leave both arguments of the arc tangent at 0 or at
    // rounding noise.
    if (TissotBPrime(p) == 0) return kHalfPi;  // a circle: every direction is an axis
    // With h = 2, k = 1 at right angles this is atan2(0, 3) = 0 and the major axis points north;
    // with h = 1, k = 2 it is atan2(0, -3) = pi, halved to pi/2, east.
    const double twice = lum::Atan2(2 * (ux * vx + uy * vy), (ux * ux + uy * uy) - (vx * vx + vy * vy)).ToScalar();
    return Reduced(twice / 2);
}

// The ratio (a - b) / (a + b): a = 2, b = 1 gives 1/3, and an angular deformation of 2 asin(1/3),
// about 38.9 degrees.
double ProjectionAnalyzer::SinHalfAngularDeformationImpl(const Spherical& p) {
    const Primes primes = TissotPrimes(p);
    return primes.bPrime / primes.aPrime;
}

double ProjectionAnalyzer::AngularDeformationImpl(const Spherical& p) {
    return 2 * lum::Asin(SinHalfAngularDeformationImpl(p)).ToScalar();
}

// Signed: negative where the map reverses orientation.
double ProjectionAnalyzer::ArealScaleImpl(const Spherical& p) { return Cross(Partials(p)) / AreaElement(p); }

// ---- isocols ----

ProjectionAnalyzer::Slopes ProjectionAnalyzer::SlopesAt(const Spherical& p) {
    // Collects the areal scale s and the sum h^2 + k^2 with their slopes in latitude and
    // longitude, from second partials and without further sampling. sPhi and sLambda are the
    // slopes of s itself, tPhi and tLambda half the slopes of the sum. The latitude must not be a
    // pole, where tan phi and 1/r^2 have no finite value.
    const SecondOrder d = SecondPartials(p);
    double sinPhi, cosPhi;
    lum::SinCos(p.latitude, sinPhi, cosPhi);
    const double tanPhi = sinPhi / cosPhi;
    const double xp = d.phi.x, yp = d.phi.y, xl = d.lambda.x, yl = d.lambda.y;
    const double xpl = d.phiLambda.x, ypl = d.phiLambda.y, xpp = d.phiPhi.x, ypp = d.phiPhi.y;
    const double xll = d.lambdaLambda.x, yll = d.lambdaLambda.y;

    const double j = xl * yp - xp * yl;
    // The product rule applied to j, once along phi and once along lambda.
    const double jPhi = xpl * yp + xl * ypp - xpp * yl - xp * ypl;
    const double jLambda = xll * yp + xl * ypl - xpl * yl - xp * yll;
    const double area = AreaElement(p), m2 = MeridianRadiusSquared(p), r2 = ParallelRadiusSquared(p);
    const double a = xp * xp + yp * yp, b = xl * xl + yl * yl;

    Slopes s;
    // The tan phi term comes from the 1/cos phi in the reciprocal of the area element; there is
    // none in sLambda, because the surface does not change with longitude.
    s.sPhi = (jPhi + tanPhi * j) / area;
    s.sLambda = jLambda / area;
    s.tPhi = (xp * xpp + yp * ypp) / m2 + (xl * xpl + yl * ypl + tanPhi * b) / r2;
    s.tLambda = (xp * xpl + yp * ypl) / m2 + (xl * xll + yl * yll) / r2;
    // These terms come from the slope of W, -2 e^2 sin phi cos phi: 1/area holds W^2, which gives
    // the factor 4, and 1/M^2 holds W^3, which gives the 3 once halved. On a sphere they vanish.
    if (fE2 != 0) {
        const double w = 1 - fE2 * sinPhi * sinPhi;
        const double k = 1 - fE2;
        s.sPhi -= 4 * fE2 * sinPhi * w * j / k;
        s.tPhi -= 3 * fE2 * sinPhi * cosPhi * w * w * a / (k * k) + fE2 * tanPhi * b;
    }
    s.sum = a / m2 + b / r2;
    s.areal = j / area;
    return s;
}

double ProjectionAnalyzer::ArealIsocolImpl(const Spherical& p, Gradient* gradient) {
    const Slopes s = SlopesAt(p);
    const double north = s.sPhi / MeridianRadius(p), east = s.sLambda / ParallelRadius(p);
    if (gradient) *gradient = {north, east};
    // The isocol runs at right angles to the gradient, so its direction has north part -east and
    // east part north. A gradient pointing due north gives atan2(1, 0) = pi/2, a line running east
    // and west.
    return Reduced(lum::Atan2(north, -east).ToScalar());
}

double ProjectionAnalyzer::AngularIsocolImpl(const Spherical& p, Gradient* gradient) {
    const Slopes s = SlopesAt(p);
    // a2 and b2 are a'^2 and b'^2, with slopes 2(t + s) and 2(t - s).
    const double a2 = s.sum + 2 * s.areal, b2 = s.sum - 2 * s.areal;
    // Comes from differentiating asin(b'/a'), so the gradient is that of half the angular
    // deformation. The factor is finite only where b'^2 and the areal scale are both greater than
    // 0.
    const double d = 1 / (a2 * lum::Sqrt((a2 - b2) * b2));
    const double north = ((s.tPhi - s.sPhi) * a2 - (s.tPhi + s.sPhi) * b2) * d / MeridianRadius(p);
    const double east = ((s.tLambda - s.sLambda) * a2 - (s.tLambda + s.sLambda) * b2) * d / ParallelRadius(p);
    if (gradient) *gradient = {north, east};
    return Reduced(lum::Atan2(north, -east).ToScalar());
}

double ProjectionAnalyzer::IsocolImpl(const Spherical& p) {
    // Both properties are tested at this point alone and to 1e-7, not for the map as a whole.
    // Where neither holds, or both do, the choice below is skipped and the isocol of S = h^2 + k^2
    // is used.
    const bool conformal = NearlyZero(SinHalfAngularDeformationImpl(p));
    const bool equalArea = NearlyEqual(ArealScale(p), 1);
    // Where the map keeps one property, S varies with the other distortion alone; if that one
    // does not vary either, the isocol of the other measure stands in.
    if (equalArea && !conformal) {
        Gradient g;
        ArealIsocol(p, &g);
        if (NearlyZero(g.north) && NearlyZero(g.east)) return AngularIsocol(p);
    } else if (conformal && !equalArea) {
        Gradient g;
        AngularIsocol(p, &g);
        if (NearlyZero(g.north) && NearlyZero(g.east)) return ArealIsocol(p);
    }
    const Slopes s = SlopesAt(p);
    return Reduced(lum::Atan2(2 * s.tPhi / MeridianRadius(p), -2 * s.tLambda / ParallelRadius(p)).ToScalar());
}

// The slope, along the meridian or the parallel, of the azimuth atan2(y, x) of the isocol of S,
// with the same y and x as the last line of IsocolImpl. The shift by pi in Reduced is constant and
// does not affect it.
double ProjectionAnalyzer::IsocolDerivative(const Spherical& p, bool alongPhi) {
    const ThirdOrder d = ThirdPartials(p);
    double s, c;
    lum::SinCos(p.latitude, s, c);
    const double xp = d.phi.x, yp = d.phi.y, xl = d.lambda.x, yl = d.lambda.y;
    const double xpl = d.phiLambda.x, ypl = d.phiLambda.y, xpp = d.phiPhi.x, ypp = d.phiPhi.y;
    const double xll = d.lambdaLambda.x, yll = d.lambdaLambda.y;
    const double xppp = d.phiPhiPhi.x, yppp = d.phiPhiPhi.y, xppl = d.phiPhiLambda.x, yppl = d.phiPhiLambda.y;
    const double xpll = d.phiLambdaLambda.x, ypll = d.phiLambdaLambda.y, xlll = d.lambdaLambdaLambda.x, ylll = d.lambdaLambdaLambda.y;

    // S/2 = A m / 2 + B n / 2 with A = |d/dphi|^2, B = |d/dlambda|^2, m = 1/M^2 = W^3/(1-e^2)^2 and
    // n = 1/r^2 = W / cos^2 phi; its first partials are T_phi and T_lambda.
    const double a = xp * xp + yp * yp, b = xl * xl + yl * yl;
    const double aPhi = xp * xpp + yp * ypp, bPhi = xl * xpl + yl * ypl;        // halves of A_phi, B_phi
    const double aLambda = xp * xpl + yp * ypl, bLambda = xl * xll + yl * yll;  // halves of A_lambda, B_lambda
    // Slopes of the halves above, again by the product rule. They remain halves, which is why a
    // and b carry a factor 0.5 in tPhi while aPhi and bPhi do not.
    const double aPhiPhi = xpp * xpp + ypp * ypp + xp * xppp + yp * yppp;
    const double aPhiLambda = xpl * xpp + ypl * ypp + xp * xppl + yp * yppl;
    const double aLambdaLambda = xpl * xpl + ypl * ypl + xp * xpll + yp * ypll;
    const double bPhiPhi = xpl * xpl + ypl * ypl + xl * xppl + yl * yppl;
    const double bPhiLambda = xll * xpl + yll * ypl + xl * xpll + yl * ypll;
    const double bLambdaLambda = xll * xll + yll * yll + xl * xlll + yl * ylll;

    const double e2 = fE2, k2 = (1 - e2) * (1 - e2);
    // w1 and w2 are the first and second slopes of W in latitude; m1, m2 and n1, n2 below are the
    // same for m and n.
    const double w = 1 - e2 * s * s, w1 = -2 * e2 * s * c, w2 = -2 * e2 * (c * c - s * s);
    const double m = w * w * w / k2, m1 = 3 * w * w * w1 / k2, m2 = (6 * w * w1 * w1 + 3 * w * w * w2) / k2;
    const double c2 = c * c, c3 = c2 * c, c4 = c2 * c2;
    // On a sphere at 45 degrees w = 1 and c2 = 0.5, so n = 2, n1 = 4 and n2 = 2 * (0.5 + 1.5) /
    // 0.25 = 16, the value and slopes of sec^2.
    const double n = w / c2, n1 = w1 / c2 + 2 * w * s / c3, n2 = w2 / c2 + 4 * w1 * s / c3 + 2 * w * (c2 + 3 * s * s) / c4;

    const double tPhi = aPhi * m + 0.5 * a * m1 + bPhi * n + 0.5 * b * n1;
    const double tLambda = aLambda * m + bLambda * n;
    const double mr = MeridianRadius(p), r = ParallelRadius(p);
    const double y = 2 * tPhi / mr, x = -2 * tLambda / r;
    double yu, xu;
    if (alongPhi) {
        // The 2 on aPhi * m1 and bPhi * n1 arises because each appears twice: once from the slope
        // of m or n, once from the slope of 0.5 * a or 0.5 * b.
        const double tPhiPhi = aPhiPhi * m + 2 * aPhi * m1 + 0.5 * a * m2 + bPhiPhi * n + 2 * bPhi * n1 + 0.5 * b * n2;
        const double tLambdaPhi = aPhiLambda * m + aLambda * m1 + bPhiLambda * n + bLambda * n1;
        const double mPhi = -1.5 * mr * w1 / w;
        const double rPhi = -s / lum::Sqrt(w) - 0.5 * r * w1 / w;
        // M and r vary with latitude, so the quotient rule adds a term with their slopes.
        yu = 2 * tPhiPhi / mr - 2 * tPhi * mPhi / (mr * mr);
        xu = -2 * tLambdaPhi / r + 2 * tLambda * rPhi / (r * r);
    } else {
        const double tPhiLambda = aPhiLambda * m + aLambda * m1 + bPhiLambda * n + bLambda * n1;
        const double tLambdaLambda = aLambdaLambda * m + bLambdaLambda * n;
        // Along a parallel the radii are constant, and only the slopes of T remain.
        yu = 2 * tPhiLambda / mr;
        xu = -2 * tLambdaLambda / r;
    }
    // The slope of atan2(y, x). It is 0/0 where S is stationary, since no direction of the isocol
    // is defined there.
    return (x * yu - y * xu) / (x * x + y * y);
}

double ProjectionAnalyzer::IsocolPhiDerivativeImpl(const Spherical& p) { return IsocolDerivative(p, true); }
double ProjectionAnalyzer::IsocolLambdaDerivativeImpl(const Spherical& p) { return IsocolDerivative(p, false); }

double ProjectionAnalyzer::IsocolCurvatureImpl(const Spherical& p) {
    // The curvature of a curve on the surface splits into the normal curvature of its direction,
    // cos^2 alpha / M + sin^2 alpha / N, and its geodesic curvature, the rate of turn of its
    // azimuth less that of the geodesic in the same direction, sin alpha tan phi / N (N the
    // radius of curvature in the prime vertical, 1/sqrt(W)).
    double sinAlpha, cosAlpha;
    lum::SinCos(Isocol(p), sinAlpha, cosAlpha);
    // The change of azimuth per unit length along the isocol: cos alpha of each unit step goes
    // north and sin alpha east.
    const double turn = cosAlpha * IsocolPhiDerivative(p) / MeridianRadius(p) + sinAlpha * IsocolLambdaDerivative(p) / ParallelRadius(p);
    double sinPhi, cosPhi;
    lum::SinCos(p.latitude, sinPhi, cosPhi);
    const double inverseN = fE2 == 0 ? 1 : lum::Sqrt(W(p));
    const double normal = cosAlpha * cosAlpha / MeridianRadius(p) + sinAlpha * sinAlpha * inverseN;
    const double geodesic = turn - sinAlpha * (sinPhi / cosPhi) * inverseN;
    // Despite the name, the result is the radius of curvature, in units of the semimajor axis. For
    // an isocol along a parallel of a sphere at 60 degrees the turn is 0, normal is 1 and geodesic
    // -tan 60, giving 1 / sqrt(1 + 3) = 0.5, the radius of that parallel.
    return 1 / lum::Sqrt(normal * normal + geodesic * geodesic);
}

// ---- across the isocol ----

template <class Quantity>
double ProjectionAnalyzer::AcrossIsocol(const Spherical& p, Quantity quantity) {
    // The rate of change of quantity per unit length at right angles to the isocol, toward its
    // azimuth plus pi/2. The sign belongs to that direction. The samples are taken at other points
    // and so push p out of the cache; the radii in the last line are then computed again, which is
    // slower but gives the same numbers.
    double sinBeta, cosBeta;
    lum::SinCos(Isocol(p) + kHalfPi, sinBeta, cosBeta);
    const double phi = p.latitude, lambda = p.longitude;
    const double qLambda = DerivativeAtZero([&](double t) { return quantity(Spherical(phi, lambda + t)); });
    const double qPhi = DerivativeAtZero([&](double t) { return quantity(Spherical(phi + t, lambda)); });
    return sinBeta * qLambda / ParallelRadius(p) + cosBeta * qPhi / MeridianRadius(p);
}

// The same derivative as IsocolGradientImpl, without its sign.
double ProjectionAnalyzer::TissotAGradientImpl(const Spherical& p) {
    return std::fabs(AcrossIsocol(p, [this](const Spherical& q) { return TissotAImpl(q); }));
}

double ProjectionAnalyzer::TissotBGradientImpl(const Spherical& p) {
    return AcrossIsocol(p, [this](const Spherical& q) { return TissotBImpl(q); });
}

double ProjectionAnalyzer::IsocolGradientImpl(const Spherical& p) {
    return AcrossIsocol(p, [this](const Spherical& q) { return TissotAImpl(q); });
}

double ProjectionAnalyzer::CurvatureGradientImpl(const Spherical& p) {
    const double beta = Isocol(p) + kHalfPi;
    const double a0 = TissotAImpl(p);
    const double k = lum::Sqrt(fE2);
    // Checked before Moduli is built, whose second argument is the root of 1 - k^2.
    if (k < 0 || k >= 1) throw Moduli::Error(0);
    const Moduli moduli(k, lum::Sqrt(1 - k * k));
    // A short step along the geodesic with azimuth beta shows on which side the major semiaxis
    // grows. The sign then counts the derivative toward that side; equal values give -1.
    const double a1 = TissotAImpl(Geodesics::Destination(p, 1e-5, beta, moduli));
    const double sign = a1 > a0 ? 1 : -1;
    return sign * AcrossIsocol(p, [this](const Spherical& q) { return IsocolCurvature(q); });
}

double ProjectionAnalyzer::ConeFactorImpl(const Spherical& p) {
    // Taken before the derivatives move the cache away from p.
    const double b0 = TissotBImpl(p);
    double sinBeta, cosBeta;
    lum::SinCos(Isocol(p) + kHalfPi, sinBeta, cosBeta);
    const auto f = [this](const Spherical& q) { return TissotAImpl(q) * IsocolCurvature(q); };
    const double phi = p.latitude, lambda = p.longitude, cosPhi = lum::Cos(phi);
    // The longitude step is stretched by 1/cos phi so that t measures arc length on a unit sphere:
    // at 60 degrees a step t moves the longitude by 2t. The sum below therefore needs no division
    // by radii, unlike AcrossIsocol.
    const double fLambda = DerivativeAtZero([&](double t) { return f(Spherical(phi, lambda + t / cosPhi)); });
    const double fPhi = DerivativeAtZero([&](double t) { return f(Spherical(phi + t, lambda)); });
    // Dividing by the minor semiaxis needs b0 other than 0.
    return (sinBeta * fLambda + cosBeta * fPhi) / b0;
}
