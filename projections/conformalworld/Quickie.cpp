/*
 * Derives from the centre the constants that Forward reads at each point, and outlines the cap by
 * its rim. The domain test, Forward and the rim's curve share one geodesics object.
 */
#include "projections/conformalworld/Quickie.h"

#include "numerics/planepath/PlanePath.h"

#include <vector>

namespace ConformalWorldFamily {

QuickieFormulas::QuickieFormulas(const kit::Inputs& in) : phiC(in.center.GetLatitude()), lambdaC(in.center.GetLongitude()) {
    double sp, cp, sl, cl;
    lum::SinCos(phiC, sp, cp);
    lum::SinCos(lambdaC, sl, cl);
    const double t0 = (1 - sp) / cp;
    u = t0 * cl;
    // A centre at (0, 0) gives w0 = 1, c1 = 1 and c2 = -0.5; its own image is (v, -u) = (0, -1),
    // not the origin.
    v = t0 * sl;
    // R = 1/(1 + w0^2); c1 = 2R; c2 = (-c1 w0) R.
    const double Zr = u * u - v * v + 1, Zi = 2 * u * v, n = Zr * Zr + Zi * Zi;
    const double Rr = Zr / n, Ri = -Zi / n;
    c1r = 2 * Rr;
    c1i = 2 * Ri;
    const double mr = -(c1r * u - c1i * v), mi = -(c1r * v + c1i * u);
    c2r = mr * Rr - mi * Ri;
    c2i = mr * Ri + mi * Rr;
    geodesics = IGeodesicsFromOrigin::Create({phiC, lambdaC, 0}, Moduli());
}

IProjection::Boundary QuickieFormulas::Outline(const ForwardTransformation& projection) const {
    const std::shared_ptr<IPlanePath::IWritable> path = IPlanePath::NewWritable();
    // The curve keeps a bare pointer to the projection, which must outlive it.
    path->AddCurve(std::make_shared<QSmallCircle>(geodesics, kRadius, projection));
    path->Finish();
    auto paths = std::make_shared<std::vector<std::shared_ptr<IPlanePath::IWritable>>>();
    paths->push_back(path);
    return IPlanePath::ToReadable(paths);
}

}  // namespace ConformalWorldFamily
