/*
 * Builds the closed plane curve that bounds each of four transverse Mercator maps. Three are cut
 * along the equator beyond the branch longitudes, so their curves follow one side of the cut,
 * cross the equator and return along the other side, each piece starting where the last one ended.
 * The fourth is a plain rectangle drawn from its own limits, without projecting a point.
 */
#include "projections/mercator/TransverseVariants.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/curves/LineCurve.h"

namespace Mercator {

namespace {

constexpr double kUnitRoundoff = 0x1p-53;

}  // namespace

IProjection::Boundary Wallis1::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    // Just off the equator, and around each branch point on the edge of its left-out disc.
    const double a = 64 * kUnitRoundoff;
    const double r = Wallis1Core::kBranchRadius;
    const double L1 = GetBranchLongitude(), L2 = GetFarBranchLongitude();
    const auto arc = [&projection](double lat0, double lon0, double lat1, double lon1, double lat2, double lon2) {
        return MakeSmallCircle(projection, Spherical(lat0, lon0, 0.0), Spherical(lat1, lon1, 0.0), Spherical(lat2, lon2, 0.0));
    };
    // The last argument of MakeParallel is the way round, 0 west and 1 east: the first piece
    // leaves −(L2 + r) westward and reaches L2 + r over the antimeridian, not over the central
    // meridian. The arcs at ±L1 cross the equator at |λ| = L1 − r, where it still belongs to the
    // domain; those at ±L2 stay in one hemisphere, as the cut goes on beyond them.
    return kit::OutlineOf({
        MakeParallel(projection, a, -(L2 + r), L2 + r, 0),   // the far side's equator, north
        arc(a, L2 + r, r, L2, a, L2 - r),
        MakeParallel(projection, a, L2 - r, L1 + r, 0),
        arc(a, L1 + r, 0, L1 - r, -a, L1 + r),                // round the near branch point, over the equator
        MakeParallel(projection, -a, L1 + r, L2 - r, 1),
        arc(-a, L2 - r, -r, L2, -a, L2 + r),
        MakeParallel(projection, -a, L2 + r, -(L2 + r), 1),  // the far side's equator, south
        arc(-a, -(L2 + r), -r, -L2, -a, -L2 + r),
        MakeParallel(projection, -a, -L2 + r, -(L1 + r), 1),
        arc(-a, -(L1 + r), 0, -L1 + r, a, -(L1 + r)),
        MakeParallel(projection, a, -(L1 + r), -L2 + r, 0),
        arc(a, -L2 + r, r, -L2, a, -(L2 + r)),
    });
}

IProjection::Boundary Wallis2::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    const double c = 1024 * kUnitRoundoff;
    const double L1 = GetBranchLongitude();
    return kit::OutlineOf({MakeParallel(projection, c, -L1, L1, 0), MakeMeridian(projection, L1, c, -c),
                           MakeParallel(projection, -c, L1, -L1, 1), MakeMeridian(projection, -L1, -c, c)});
}

IProjection::Boundary Thompson::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    const double a = 1024 * kUnitRoundoff;
    const double L1 = GetBranchLongitude();
    // The corners keep a distance a from the branch longitude as well as from the equator, so none
    // falls on a branch point.
    const Vector2 eastNorth = projection.Forward(Spherical(a, L1 - a, 0.0));
    const Vector2 eastSouth = projection.Forward(Spherical(-a, L1 - a, 0.0));
    const Vector2 westSouth = projection.Forward(Spherical(-a, a - L1, 0.0));
    const Vector2 westNorth = projection.Forward(Spherical(a, a - L1, 0.0));
    return kit::OutlineOf({MakeParallel(projection, a, a - L1, L1 - a, 0), LineCurve::Create(eastNorth, eastSouth),
                           MakeParallel(projection, -a, L1 - a, a - L1, 1), LineCurve::Create(westSouth, westNorth)});
}

IProjection::Boundary GaussSchreiberOf::Outline(const ForwardTransformation&) const {
    // Points near the equator cannot bound this map, since their easting grows without limit
    // towards λ = ±π/2.
    const double Y = GetYLimit();
    const Vector2 a(-kPi, -Y), b(-kPi, Y), c(kPi, Y), d(kPi, -Y);
    return kit::OutlineOf({LineCurve::Create(a, b), LineCurve::Create(b, c), LineCurve::Create(c, d), LineCurve::Create(d, a)});
}

}  // namespace Mercator
