/*
 * Traces the map's edge as one closed ring, in which every curve starts where the one before it
 * ended. It climbs the west side, crosses the north from west to east with a notch at each inner
 * facet boundary, descends the east side and returns along the south in the same way. The ring has
 * 8h edges, so 32 for h = 4.
 */
#include "projections/pseudocylindric/HEALPix.h"

#include <vector>

namespace PseudocylindricFamily {

IProjection::Boundary HEALPix::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    // Just inside the side meridians, the facet boundaries and the poles, so that every edge is
    // the image of one facet's side.
    const double a = 16 * lum::kUnitRoundoff, b = 64 * lum::kUnitRoundoff;
    const double top = kHalfPi - b, bottom = -kHalfPi + b;
    // With h = 4, i = 1, 2, 3 give -pi/2, 0 and pi/2.
    const auto boundary = [this](std::uint32_t i) { return i * oneOverH * kTwoPi - kPi; };
    std::vector<std::shared_ptr<IParametricCurve>> edges{MakeMeridian(projection, -kPi + a, bottom, -phiP),
                                                        MakeMeridian(projection, -kPi + a, -phiP, phiP),
                                                        MakeMeridian(projection, -kPi + a, phiP, top)};
    double west = -kPi + a;
    for (std::uint32_t i = 1; i < h; ++i) {
        const double l = boundary(i);
        edges.push_back(MakeParallel(projection, top, west, l - a, 1));
        edges.push_back(MakeMeridian(projection, l - a, top, phiP));
        // This sliver, 2a wide, joins the two sides of the notch at its foot; without it the ring
        // would have a gap.
        edges.push_back(MakeParallel(projection, phiP, l - a, l + a, 1));
        edges.push_back(MakeMeridian(projection, l + a, phiP, top));
        // The next pole edge starts east of the boundary, in the next facet.
        west = l + a;
    }
    edges.push_back(MakeParallel(projection, top, west, kPi - a, 1));
    edges.push_back(MakeMeridian(projection, kPi - a, top, phiP));
    edges.push_back(MakeMeridian(projection, kPi - a, phiP, -phiP));
    edges.push_back(MakeMeridian(projection, kPi - a, -phiP, bottom));
    double east = kPi - a;
    // Stopping at 1 keeps the unsigned counter from wrapping; for h = 1 neither loop runs and no
    // notches are made.
    for (std::uint32_t j = h - 1; j >= 1; --j) {
        const double l = boundary(j);
        edges.push_back(MakeParallel(projection, bottom, east, l + a, 0));
        edges.push_back(MakeMeridian(projection, l + a, bottom, -phiP));
        edges.push_back(MakeParallel(projection, -phiP, l + a, l - a, 0));
        edges.push_back(MakeMeridian(projection, l - a, -phiP, bottom));
        east = l - a;
    }
    edges.push_back(MakeParallel(projection, bottom, east, -kPi + a, 0));
    return kit::OutlineOf(edges);
}

}  // namespace PseudocylindricFamily
