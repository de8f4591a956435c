#include "projections/azimuthal/TwoPoint.h"

#include "numerics/curves/EllipseCurve.h"
#include "projection/centers/ProjectionCenterSeeker.h"
#include "projection/object/Outline.h"
#include "projection/parameters/PointParameterValues.h"
#include "runtime/angles/Angle.h"

namespace AzimuthalFamily {

namespace {

SphericalDegrees Anchor(const kit::ParameterReader& parameters, const char* label) {
    return parameters.Find<SphericalPointParameterValue>(ProjectionParameterValue::kSphericalPoint, label).GetValue();
}

Vector3 UnitVector(double phi, double lambda) noexcept {
    double sPhi, cPhi, sLambda, cLambda;
    lum::SinCos(phi, sPhi, cPhi);
    lum::SinCos(lambda, sLambda, cLambda);
    return {cPhi * cLambda, cPhi * sLambda, sPhi};
}

Spherical PointOf(const Vector3& v) noexcept {
    return {lum::Atan2(v.z, std::hypot(v.x, v.y)).ToScalar(), lum::Atan2(v.y, v.x).ToScalar(), 0};
}

// A formulas object's forward as the centre seeker calls it.
template <class F>
class ForwardOf final : public ForwardTransformation {
public:
    explicit ForwardOf(const F& formulas) noexcept : fFormulas(formulas) {}
    Vector2 Forward(const Spherical& point) const override { return fFormulas.Forward(point); }

private:
    const F& fFormulas;
};

// M with the rotation that turns the map's north up there.
template <class F>
ProjectionCenter SoughtCenter(const ProjectionParameterArray& parameters) {
    const F formulas(parameters);
    const Midpoint m = Midpoint::Of(Anchor(kit::ParameterReader(parameters), kAnchor1), Anchor(kit::ParameterReader(parameters), kAnchor2));
    const ForwardOf<F> forward(formulas);
    return ProjectionCenter::FromSeeker(ProjectionCenterSeeker(forward, Spherical(m.latitude, m.lambdaM, 0)));
}

// 2 asin(v), v limited to [0, 1].
double DoubleAsin(double v) noexcept { return 2 * lum::Asin(v < 0 ? 0 : v > 1 ? 1 : v).ToScalar(); }

}  // namespace

// ---- the midpoint ----

Midpoint Midpoint::Of(const SphericalDegrees& a, const SphericalDegrees& b) noexcept {
    const double phiA = a.latitude * kRadiansPerDegree, lambdaA = a.longitude * kRadiansPerDegree;
    const double phiB = b.latitude * kRadiansPerDegree, lambdaB = b.longitude * kRadiansPerDegree;
    double sA, cA, sB, cB, sDelta, cDelta;
    lum::SinCos(phiA, sA, cA);
    lum::SinCos(phiB, sB, cB);
    lum::SinCos(lambdaB - lambdaA, sDelta, cDelta);
    // The azimuth from A to B, the distance c between them and the point M at c/2 along it.
    const double alpha = lum::Atan2(cB * sDelta, cA * sB - sA * cB * cDelta).ToScalar();
    const double c = lum::Acos(sA * sB + cA * cB * cDelta).ToScalar();
    double sH, cH, sAlpha, cAlpha;
    lum::SinCos(c * 0.5, sH, cH);
    lum::SinCos(alpha, sAlpha, cAlpha);
    Midpoint m;
    m.k = cH;
    double sM = sA * cH + cA * sH * cAlpha;
    sM = sM > 1 ? 1 : sM < -1 ? -1 : sM;
    m.sinPhiM = sM;
    m.cosPhiM = lum::Sqrt(1 - sM * sM);
    const double lambdaA1 = Angle::NormalizedRadians(lambdaA);
    m.lambdaM = Angle::NormalizedRadians(lambdaA1 + lum::Atan2(sH * sAlpha, cA * cH - sA * sH * cAlpha).ToScalar());
    // The azimuth at M of the direction to A, reduced by a half turn where it has no northward part.
    const double t = -(lum::Sin(lambdaA1 - m.lambdaM) * cA) /
                     (cA * m.sinPhiM * lum::Cos(lambdaA1 - m.lambdaM) - sA * m.cosPhiM);
    lum::SinCos(lum::Atan(t), m.sinGamma, m.cosGamma);
    m.latitude = lum::Atan2(m.sinPhiM, m.cosPhiM).ToScalar();
    return m;
}

// ---- two-point azimuthal ----

TwoPointAzimuthalFormulas::TwoPointAzimuthalFormulas(const kit::Inputs& in) : TwoPointAzimuthalFormulas(in.parameters.Array()) {}

TwoPointAzimuthalFormulas::TwoPointAzimuthalFormulas(const ProjectionParameterArray& parameters)
    : m(Midpoint::Of(Anchor(kit::ParameterReader(parameters), kAnchor1), Anchor(kit::ParameterReader(parameters), kAnchor2))) {
    double sLambda, cLambda;
    lum::SinCos(m.lambdaM, sLambda, cLambda);
    centre = {m.cosPhiM * cLambda, m.cosPhiM * sLambda, m.sinPhiM};
    east = {-sLambda, cLambda, 0};
    north = {-m.sinPhiM * cLambda, -m.sinPhiM * sLambda, m.cosPhiM};
}

ProjectionCenter TwoPointAzimuthalFormulas::ImposedCenter(const ProjectionParameterArray& parameters) {
    return SoughtCenter<TwoPointAzimuthalFormulas>(parameters);
}

Vector2 TwoPointAzimuthalFormulas::Forward(const Spherical& p) const noexcept {
    double sPhi, cPhi, sL, cL;
    lum::SinCos(p.latitude, sPhi, cPhi);
    lum::SinCos(p.longitude - m.lambdaM, sL, cL);
    const double cosZ = m.cosPhiM * cPhi * cL + m.sinPhiM * sPhi;
    if (!(cosZ > 0)) return kit::kNoImage;
    // The gnomonic view from M, x east and y north, turned and squeezed.
    const double x = cPhi * sL / cosZ;
    const double y = (m.cosPhiM * sPhi - m.sinPhiM * cPhi * cL) / cosZ;
    return {(m.sinGamma * x + m.cosGamma * y) * m.k, m.sinGamma * y - m.cosGamma * x};
}

Spherical TwoPointAzimuthalFormulas::Inverse(const Vector2& p) const noexcept {
    const double u = p.x / m.k;
    const double x = m.sinGamma * u - m.cosGamma * p.y;
    const double y = m.cosGamma * u + m.sinGamma * p.y;
    if (!(std::isfinite(x) && std::isfinite(y))) return kit::kNoPoint;
    return PointOf(centre + east * x + north * y);
}

bool TwoPointAzimuthalFormulas::InDomain(const Spherical& p) const noexcept {
    if (!InSphere(p)) return false;
    double sPhi, cPhi, sL, cL;
    lum::SinCos(p.latitude, sPhi, cPhi);
    lum::SinCos(p.longitude - m.lambdaM, sL, cL);
    return m.cosPhiM * cPhi * cL + m.sinPhiM * sPhi > 0;
}

// ---- two-point equidistant ----

TwoPointEquidistantFormulas::TwoPointEquidistantFormulas(const kit::Inputs& in) : TwoPointEquidistantFormulas(in.parameters.Array()) {}

TwoPointEquidistantFormulas::TwoPointEquidistantFormulas(const ProjectionParameterArray& parameters)
    : TwoPointEquidistantFormulas(
          UnitVector(Anchor(kit::ParameterReader(parameters), kAnchor1).latitude * kRadiansPerDegree,
                     Anchor(kit::ParameterReader(parameters), kAnchor1).longitude * kRadiansPerDegree),
          UnitVector(Anchor(kit::ParameterReader(parameters), kAnchor2).latitude * kRadiansPerDegree,
                     Anchor(kit::ParameterReader(parameters), kAnchor2).longitude * kRadiansPerDegree)) {}

TwoPointEquidistantFormulas::TwoPointEquidistantFormulas(const Vector3& first, const Vector3& second) noexcept : a1(first), a2(second) {
    const Vector3 n = Cross(a1, a2);
    sinD = n.Length();
    d = lum::Atan2(sinD, Dot(a1, a2)).ToScalar();
    normal = n * (1 / sinD);
    toward2 = Cross(normal, a1);
    toward1 = Cross(a2, normal);
}

ProjectionCenter TwoPointEquidistantFormulas::ImposedCenter(const ProjectionParameterArray& parameters) {
    return SoughtCenter<TwoPointEquidistantFormulas>(parameters);
}

Vector2 TwoPointEquidistantFormulas::Forward(const Spherical& p) const noexcept {
    const Vector3 v = UnitVector(p.latitude, p.longitude);
    // The point's parts: off the anchors' great circle, and along the tangents at each anchor.
    const double s = Dot(normal, v), t1 = Dot(toward2, v), t2 = Dot(toward1, v);
    const double sinZ1 = std::hypot(t1, s), sinZ2 = std::hypot(t2, s);
    const double z1 = lum::Atan2(sinZ1, Dot(a1, v)).ToScalar(), z2 = lum::Atan2(sinZ2, Dot(a2, v)).ToScalar();
    // The angles at the anchors between the other anchor and the point, halved.
    double sA, cA, sB, cB;
    lum::SinCos(lum::Atan2(std::fabs(s), t1).ToScalar() * 0.5, sA, cA);
    lum::SinCos(lum::Atan2(std::fabs(s), t2).ToScalar() * 0.5, sB, cB);
    // The plane triangle's sides enter as the four factors of Heron's formula. A factor that is
    // small is taken from the spherical triangle instead of as a difference of distances:
    //   sin(f3/2) sin(f1/2) = sin z1 sin d cos^2(A/2),  sin(f4/2) sin(f1/2) = sin z2 sin d cos^2(B/2),
    //   sin(f2/2) sin(f4/2) = sin z1 sin d sin^2(A/2) = (by symmetry) ... with z2, B and f3.
    const double f1 = z1 + z2 + d;
    const double sinHalfF1 = lum::Sin(f1 * 0.5);
    double f3 = z1 - z2 + d, f4 = z2 - z1 + d, f2 = z1 + z2 - d;
    // The identity divides by sin(f1/2), which keeps only its absolute digits next to the rim
    // (f1 near 2 pi): it serves where the difference loses more, when the factor is the smaller.
    if (f3 < sinHalfF1 && sinHalfF1 > 1e-3) f3 = DoubleAsin(sinZ1 * sinD * cA * cA / sinHalfF1);
    if (f4 < sinHalfF1 && sinHalfF1 > 1e-3) f4 = DoubleAsin(sinZ2 * sinD * cB * cB / sinHalfF1);
    if (f2 < 1) {
        const double by4 = lum::Sin(f4 * 0.5), by3 = lum::Sin(f3 * 0.5);
        f2 = by4 >= by3 ? DoubleAsin(sinZ1 * sinD * sA * sA / by4) : DoubleAsin(sinZ2 * sinD * sB * sB / by3);
    }
    const double q = f1 * f2 * f3 * f4;
    const double half = 0.5 / d;
    return {(z1 - z2) * (z1 + z2) * half, std::copysign(half * lum::Sqrt(q > 0 ? q : 0), s)};
}

Spherical TwoPointEquidistantFormulas::Inverse(const Vector2& p) const noexcept {
    const double x = p.x, y = p.y;
    const double z1 = std::hypot(x + d * 0.5, y), z2 = std::hypot(x - d * 0.5, y);
    const double u = z1 + z2;
    if (!(u + d <= kTwoPi)) return kit::kNoPoint;
    // The four factors from the plane point without cancellation: with g = z1 z2, w = d^2/4 - x^2
    // and K = y^2 (2 x^2 + d^2/2 + y^2) = g^2 - w^2, u^2 - d^2 = 2 (y^2 + g - w) and
    // u^2 - 4 x^2 = 2 (y^2 + g + w), where g - w or g + w is K over the other when small.
    const double g = z1 * z2, w = d * d * 0.25 - x * x, k = y * y * (2 * x * x + d * d * 0.5 + y * y);
    const double s1 = 2 * (y * y + (w > 0 ? k / (g + w) : g - w));
    const double s2 = 2 * (y * y + (w < 0 ? k / (g - w) : g + w));
    const double ePlus = x > 0 ? s2 / (u + 2 * x) : u - 2 * x;    // u - 2x
    const double eMinus = x > 0 ? u + 2 * x : s2 / (u - 2 * x);   // u + 2x
    const double f1 = u + d, f2 = s1 / (u + d), f3 = d * eMinus / u, f4 = d * ePlus / u;
    // The angle A at anchor 1: tan^2(A/2) = sin(f2/2) sin(f4/2) / (sin(f3/2) sin(f1/2)).
    const double sp = lum::Sin(f2 * 0.5) * lum::Sin(f4 * 0.5), sq = lum::Sin(f3 * 0.5) * lum::Sin(f1 * 0.5);
    const double pp = sp > 0 ? sp : 0, qq = sq > 0 ? sq : 0;
    double cosA = 1, sinA = 0;
    if (pp + qq > 0) {
        cosA = (qq - pp) / (qq + pp);
        sinA = 2 * lum::Sqrt(pp * qq) / (qq + pp);
    }
    double sZ, cZ;
    lum::SinCos(z1, sZ, cZ);
    const Vector3 along = toward2 * cosA + normal * std::copysign(sinA, y);
    return PointOf(a1 * cZ + along * sZ);
}

IProjection::Boundary TwoPointEquidistantFormulas::Outline(const ForwardTransformation&) const {
    const double a = kPi - d * 0.5, b = kPi * lum::Sqrt(1 - d / kPi);
    return kit::OutlineOf({EllipseCurve::Create({a, 0}, a, b, 0, 0, -kTwoPi)});
}

}  // namespace AzimuthalFamily
