#pragma once
// The bipolar oblique conic conformal projection of the Americas: two oblique conformal cones of
// the sphere with the same constant n, one about pole A (20 S, 110 W) for the south-west, one
// about pole B (45 N, about 19 59' 36" W) for the north-east, 104 degrees apart; a point belongs
// to A's cone when its azimuth from B exceeds B's azimuth of A. The cones are cut at 15.5 and 36.5
// degrees from their poles, and near their junction (alpha > |theta|) the radius is divided by
// cos(theta +- alpha) so that the halves meet. The plane is turned so that the line between the
// poles runs at the centre's azimuth. Everything is fixed: no parameters, a polygon of ten
// great-circle edges about the continents as outline and domain (a ray test along the point's
// parallel). The forward takes any point (IEEE arithmetic decides at the poles' antipodes); no
// closed-form inverse (the generic numeric inverse serves).

#include "numerics/geodesy/Geodesics.h"
#include "projections/conic/ConicFamily.h"

#include <vector>

namespace ConicFamily {

// One great-circle edge of the fixed outline, with its latitude range and ends.
struct OutlineEdge {
    std::shared_ptr<IGeodesic> edge;
    double maxLatitude, minLatitude;
    Spherical start, end;
};

// The outline polygon while it is built: its edges and the vertices seen.
struct OutlinePolygon {
    std::vector<OutlineEdge> edges;
    bool open = false;
    double firstLatitude = 0, firstLongitude = 0;
    double previousLatitude = 0, previousLongitude = 0;

    // Adds the vertex (degrees): the great circle from the previous vertex to it becomes an edge;
    // the first vertex again closes the polygon.
    void AddVertex(double latitude, double longitude);
};

struct Bipolar {
    static constexpr auto kHooks = kit::Provides<Bipolar>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 5;
    static constexpr std::int32_t kBoundaryMode = 0;

    Bipolar();

    Vector2 Forward(const Spherical& p) const noexcept;
    // Inside the outline by a ray along the point's parallel; a point on a crossing is inside.
    bool InDomain(const Spherical& p) const;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    // The polygon of the Americas, the same for every object.
    static OutlinePolygon Americas();

    double lonB, zC, latC, azC, azAB, azBA, latB, distAB, lonAWest, latA;
    double n, rhoC, F0, k0, F, T;
    double sinAzC, cosAzC, sinLatA, cosLatA, sinLatB, cosLatB;
    OutlinePolygon outline;
};

}  // namespace ConicFamily

class BipolarOblique final : public kit::Aspect<BipolarOblique, ConicFamily::Bipolar> {
public:
    using Aspect::Aspect;
};
