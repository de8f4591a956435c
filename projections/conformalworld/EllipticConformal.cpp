#include "projections/conformalworld/EllipticConformal.h"

#include "projection/parameters/ScalarParameterValues.h"

namespace ConformalWorldFamily {

EllipticConformalFormulas::EllipticConformalFormulas(const kit::Inputs& in) {
    // Through the parameter's own filter once more: an angle set without it becomes the default.
    const auto& angle = in.parameters.Find<LatitudeParameterValue>(ProjectionParameterValue::kLatitude, kModularAngle);
    lum::Degrees filtered(angle.GetValue());
    angle.GetFilter()->Filter(filtered, filtered);
    const double theta = filtered.ToScalar();
    lum::SinCos(theta * 0.017453292519943295, s, c);
    K = EllipticIntegrals::F(Moduli(c, s), kHalfPi);
    mu = kPi / (K * 4);
    // E: 1 over the slope along the equator at the centre, the derivative at 0 of the quadratic
    // through (0, 0), (0.001, x1) and (1e-5, x2) in Newton's divided differences.
    const double x1 = Forward({0, 0.001, 0}).x, x2 = Forward({0, 1e-5, 0}).x;
    const double d01 = x1 / 0.001, d12 = (x2 - x1) / (1e-5 - 0.001);
    const double d012 = (d12 - d01) / (1e-5 - 0);
    E = 1 / (d01 + d012 * (0 - 0.001));
}

}  // namespace ConformalWorldFamily
