#include "projections/mercator/NormalMercator.h"

#include "boundaries/curves/BoundingPlaneCurves.h"

namespace Mercator {

IProjection::Boundary Normal::Outline(const ForwardTransformation& projection) {
    using namespace BoundingPlaneCurves;
    const double n = kHalfPi - (kPoleMargin + 16 * 0x1p-53);
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -n, n), MakeParallel(projection, n, -kPi, kPi, 1),
                           MakeMeridian(projection, kPi, n, -n), MakeParallel(projection, -n, kPi, -kPi, 0)});
}

std::shared_ptr<IProjectionAnalyzer> Normal::Analyzer(const Projection& projection) {
    return std::make_shared<MercatorEquatorialAnalyzer>(projection, projection.GetDatum()->GetEccentricitySquared());
}

Vector2 NormalOfEllipsoid::Forward(double phi, double lambda) const noexcept {
    // The isometric latitude taken from φ directly: near the poles χ itself, close to ±π/2, keeps
    // too few digits of its distance from the pole (1e-9 of the ordinate is lost at 89.99°).
    // Its spherical part is the spherical Mercator's ordinate, to the last bits next to the equator;
    // above 1/4 rad the sine comes with it (the e² factor makes its few units of error harmless).
    const double a = std::fabs(phi);
    if (a < 0.25) return {lambda, detail::GudermannianSeries(phi, 1) - e * Atanh(e * lum::SinKernel(phi))};
    const detail::Above above = detail::OrdinateAbove(a);
    return {lambda, std::copysign(above.ordinate - e * Atanh(e * above.sine), phi)};
}

std::shared_ptr<IProjectionAnalyzer> MercatorEquatorialAnalyzer::Clone() const {
    return std::make_shared<MercatorEquatorialAnalyzer>(*this);
}

double MercatorEquatorialAnalyzer::Sec(const ::Spherical& p) noexcept { return 1 / lum::Cos(p.latitude); }

}  // namespace Mercator
