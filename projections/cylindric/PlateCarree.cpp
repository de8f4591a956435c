/*
 * Takes plane coordinates back to latitude and longitude one axis at a time, draws the outline of
 * the ellipsoidal form, and supplies the analyzers for both forms. The ellipsoidal analyzer keeps
 * the eccentricity itself, whereas its base class is given the square.
 */
#include "projections/cylindric/PlateCarree.h"

#include "numerics/curves/LineCurve.h"

namespace CylindricFamily {

double PlateCarree::InverseLatitude(double y) noexcept { return GlobeEdges::OntoLatitudes(y); }

double PlateCarree::InverseLongitude(double x) noexcept { return GlobeEdges::OntoLongitudes(x); }

Spherical PlateCarree::Inverse(const Vector2& point) {
    const double phi = InverseLatitude(point.y), lambda = InverseLongitude(point.x);
    // NaN in either coordinate rejects the whole point, so a result never pairs a valid latitude
    // with a NaN longitude or the reverse.
    if (phi != phi || lambda != lambda) return kit::kNoPoint;
    return {phi, lambda, 0};
}

std::shared_ptr<IProjectionAnalyzer> PlateCarree::Analyzer(const Projection& projection) {
    return std::make_shared<PlateCarreeEquatorialAnalyzer>(projection, projection.GetDatum()->GetEccentricitySquared());
}

// The corners follow from the meridian arc between equator and pole, so the forward argument is
// not needed. The edges run clockwise from the lower left, each beginning where the last ended.
IProjection::Boundary PlateCarreeOfEllipsoid::Outline(const ForwardTransformation&) const {
    const double y = rectifying.MeridianArc(kHalfPi);
    const std::shared_ptr<IPlanePath::ITestable> path = IPlanePath::NewTestable();
    path->AddCurve(LineCurve::Create({-kPi, -y}, {-kPi, y}));
    path->AddCurve(LineCurve::Create({-kPi, y}, {kPi, y}));
    path->AddCurve(LineCurve::Create({kPi, y}, {kPi, -y}));
    path->AddCurve(LineCurve::Create({kPi, -y}, {-kPi, -y}));
    path->Finish();
    auto paths = std::make_shared<std::vector<std::shared_ptr<IPlanePath::ITestable>>>();
    paths->push_back(path);
    return IPlanePath::ToReadable(paths);
}

std::shared_ptr<IProjectionAnalyzer> PlateCarreeOfEllipsoid::Analyzer(const Projection& projection) const {
    return std::make_shared<PlateCarreeEllipsoidalEquatorialAnalyzer>(projection, moduli.GetK(), kPrimeSquared);
}

}  // namespace CylindricFamily

std::shared_ptr<IProjectionAnalyzer> PlateCarreeEquatorialAnalyzer::Clone() const {
    return std::make_shared<PlateCarreeEquatorialAnalyzer>(GetProjection(), GetEccentricitySquared());
}

PlateCarreeEllipsoidalEquatorialAnalyzer::PlateCarreeEllipsoidalEquatorialAnalyzer(const ForwardTransformation& projection,
                                                                                   double eccentricity,
                                                                                   double kPrimeSquared) noexcept
    : ProjectionAnalyzer(projection, eccentricity * eccentricity), fE(eccentricity), fKPrimeSquared(kPrimeSquared) {}

// Passes fE unsquared, because the constructor squares it for the base.
std::shared_ptr<IProjectionAnalyzer> PlateCarreeEllipsoidalEquatorialAnalyzer::Clone() const {
    return std::make_shared<PlateCarreeEllipsoidalEquatorialAnalyzer>(GetProjection(), fE, fKPrimeSquared);
}

// Derivative of the meridian arc by latitude; the longitude plays no part. With fKPrimeSquared = 1
// - e^2 and e = 0.08 it grows from 0.9936 at the equator to 1.0032 at the poles.
double PlateCarreeEllipsoidalEquatorialAnalyzer::YPhiImpl(const Spherical& p) {
    const double es = fE * lum::Sin(p.latitude);
    const double w = lum::Sqrt(1 - es * es);
    return fKPrimeSquared / (w * w * w);
}
