#include "projections/azimuthal/TiltedPerspective.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/object/Outline.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/selftest/UnitTests.h"

#include <iostream>

namespace AzimuthalFamily {

namespace {

template <class V>
double Stored(const kit::ParameterReader& parameters, std::int32_t kind, const char* label) {
    return parameters.Find<V>(kind, label).GetValue();
}

}  // namespace

Tilted::Tilted(const kit::Inputs& in) {
    using Kind = ProjectionParameterValue::Kind;
    const double gamma = Stored<DegreesParameterValue>(in.parameters, Kind::kDegrees, kAzimuth);
    const double h = Stored<RealParameterValue>(in.parameters, Kind::kReal, kHeight);
    const double omega = Stored<DegreesParameterValue>(in.parameters, Kind::kDegrees, kTilt);
    static_cast<View&>(*this) = View::Of(h * 1000 / in.datum.GetSemiMajorAxis().ToMeters());
    lum::SinCos(gamma * kRadiansPerDegree, sinGamma, cosGamma);
    lum::SinCos(omega * kRadiansPerDegree, sinOmega, cosOmega);
    const double t = lum::Sqrt(1 - oneOverP * oneOverP);
    k = (p - oneOverP) / (t * sinOmega);

    // In the horizon circle scaled to radius 1, (xi, eta) = (sin lambda, cos lambda), w is
    // constant along xi sin gamma - eta cos gamma = (w - cos omega) k.
    double xi1, eta1, xi2, eta2;
    lum::IntersectLineUnitCircle(sinGamma, -cosGamma, -((kCut - cosOmega) * k), xi1, eta1, xi2, eta2);
    fullHorizon = xi1 != xi1 || eta1 != eta1;
    if (fullHorizon) return;
    double lambda1 = lum::Atan2(xi1, eta1).ToScalar();
    double lambda2 = lum::Atan2(xi2, eta2).ToScalar();
    // A longitude on the horizon beyond the cut, where w is a tenth of the cut's.
    double xi3, eta3, xi4, eta4;
    lum::IntersectLineUnitCircle(sinGamma, -cosGamma, -((kCut * 0.1 - cosOmega) * k), xi3, eta3, xi4, eta4);
    const double lambda3 = lum::Atan2(xi3, eta3).ToScalar();
    double raised2 = lambda2, raised3 = lambda3;
    while (raised2 < lambda1) raised2 += kTwoPi;
    while (raised3 < lambda1) raised3 += kTwoPi;
    // Eastward from lambda1 the part beyond the cut comes first: run from the other end.
    if (raised2 > raised3) std::swap(lambda1, lambda2);
    cutStart = lambda1;
    cutEnd = lambda2;
}

Tilted::Tilt Tilted::ProjectToTilt(double phi, double lambda) const noexcept {
    double s, c;
    lum::SinCos(phi, s, c);
    if (!(s >= oneOverP)) return {false, lum::kNaN, lum::kNaN, lum::kNaN, lum::kNaN};
    const Vector2 xy = AtDistance(Radius(s, c, kHalfPi - phi), lambda);
    const double u = xy.y * cosGamma + xy.x * sinGamma;
    const double w = u * sinOmega * oneOverA + cosOmega;
    return {w >= kLeastW, w, u, xy.x, xy.y};
}

Vector2 Tilted::Forward(const Spherical& q) const noexcept {
    const Tilt t = ProjectToTilt(q.latitude, q.longitude);
    if (!t.ok) return kit::kNoImage;
    const double overW = 1 / t.w;
    return {(t.x * cosGamma - t.y * sinGamma) * cosOmega * overW, overW * t.u};
}

Spherical Tilted::Inverse(const Vector2& q) const noexcept {
    const double m = 1 / (a - q.y * sinOmega);
    const double v = a * q.x * m;
    const double u = a * q.y * cosOmega * m;
    const Vector2 xy(cosGamma * v + sinGamma * u, cosGamma * u - sinGamma * v);
    const double z = Distance(DistanceOf(xy));
    if (z != z) return kit::kNoPoint;
    return {kHalfPi - z, DirectionOf(xy), 0};
}

bool Tilted::InDomain(const Spherical& q) const noexcept {
    if (!(InSphere(q) && q.latitude >= phiMin)) return false;
    // Tested whether or not the cut meets the horizon: tilted past the horizontal, the whole cap
    // can lie beyond the cut, and none of it is drawn.
    return ProjectToTilt(q.latitude, q.longitude).ok;
}

IProjection::Boundary Tilted::Outline(const ForwardTransformation& projection) const {
    if (fullHorizon) return HorizonOutline(projection, phiMin);
    auto cut = std::make_shared<TiltedBoundary>(cutStart, cutEnd, sinOmega / (kCut - cosOmega), sinGamma, cosGamma, p, projection);
    const Spherical b0 = cut->PointAt(0), b1 = cut->PointAt(1);
    // The drawn part of the horizon, from the cut's end westward to its start, then the cut.
    return kit::OutlineOf({BoundingPlaneCurves::MakeParallel(projection, b0.latitude, b1.longitude, b0.longitude, 0), cut});
}

// ---- the cut ----

TiltedBoundary::TiltedBoundary(double start, double end, double q, double sinGamma, double cosGamma, double p,
                               const ForwardTransformation& projection) noexcept
    : fStart(start), fQ(q), fSinGamma(sinGamma), fCosGamma(cosGamma), fP(p), fProjection(&projection) {
    while (end > start) end -= kTwoPi;
    fSpan = end - start;
}

Spherical TiltedBoundary::PointAt(double t) const noexcept {
    const double lambda = t * fSpan + fStart;
    double s, c;
    lum::SinCos(lambda, s, c);
    // On the meridian lambda the cut is where d cos phi + sin phi = P: two values of cos phi.
    const double d = (s * fSinGamma - c * fCosGamma) * fQ;
    const double f = 1 / (d * d + 1);
    // At the two ends, where the cut touches the horizon, the root is 0 but for rounding.
    const double r = d * d - fP * fP + 1;
    const double e = lum::Sqrt(r > 0 ? r : 0);
    const double g1 = (fP * d + e) * f, g2 = (fP * d - e) * f;
    const double phi1 = lum::Atan2(fP - g1 * d, g1).ToScalar(), phi2 = lum::Atan2(fP - g2 * d, g2).ToScalar();
    const double phi = (phi1 > phi2 && phi1 <= kHalfPi) ? phi1 : phi2;
    return {phi + 1e-8, lambda, 0};
}

Vector2 TiltedBoundary::Evaluate(UnitInterval t) const { return fProjection->Forward(PointAt(t)); }

// ---- the self-test ----

namespace {

// One point near New York forward and back through a tilted perspective over Washington.
void TiltTest() {
    const auto radius = DistanceUnits::Meters(6371000);
    const auto datum = std::make_shared<const Datum>(Datum::FromEllipsoid(Ellipsoid::FromAxes(UTF8String(), radius, radius, -1)));
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<DegreesParameterValue>(UTF8String(Tilted::kAzimuth), 50.0), 1, 1);
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(Tilted::kHeight), 500.0), 1, 1);
    parameters->Append(std::make_shared<DegreesParameterValue>(UTF8String(Tilted::kTilt), 30.0), 1, 1);
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String("tilted perspective");
    spec.fParameters = parameters;
    spec.fDatum = datum;
    spec.fAuxiliaryLatitude = 7;
    spec.fCenter = ProjectionCenter(0.6806784082777885, -1.3439035240356338, 0);
    spec.fInterruption = IInterruption::MakeNil();
    spec.BuildFullProjection();
    const Vector2 image = spec.fFullProjection->Forward(Spherical(0.7155849933176751, -1.2915436464758039, 0));
    const Spherical back = spec.fFullProjection->Inverse(image);
    std::cout << "(" << back.latitude << ", " << back.longitude << ", " << back.height << ")" << std::endl;
}

const UnitTests::Register gTiltTest("TiltTest", TiltTest);

}  // namespace

}  // namespace AzimuthalFamily
