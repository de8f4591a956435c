#pragma once
// The Chamberlin trimetric's transform proper, on the unit sphere: a point goes where its plane
// distances to three plane anchors best match its great-circle distances to three anchors on
// the globe. The plane anchors form the triangle of the anchors' true separations, A1 at the
// origin and A2 on the x axis; each pair of anchors places the point at a crossing of the two
// circles of its distances (the crossing on the side of the pair's line that the point lies on
// seen on the globe), and the point is the mean of the three crossings. Distances are radians of
// arc, azimuths clockwise from north, plane bearings from the +y axis towards +x.
//
// Forward has no domain test: where two circles miss each other it gives NaN.
//
// The centre: the point whose image is the triangle's centroid, moved downhill to the least areal
// scale nearby; the map is shifted so that it goes to the origin and turned so that its meridian
// points up. The derived centre's rotation is the azimuth from there to the point of least angular
// deformation nearby. Both moves are the fan search of Search (no derivatives, at most 101 moves).

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"
#include "projectionbase/ForwardTransformation.h"

class IProjectionAnalyzer;

// One crossing pair of two plane circles (c1, r1) and (c2, r2): both NaN for equal centres or
// circles that miss.
struct CircleCrossings {
    Vector2 first, second;
};
CircleCrossings CrossCircles(const Vector2& c1, double r1, const Vector2& c2, double r2) noexcept;

struct ChamberlinTrimetricBase : ForwardTransformation {
    // From the three anchors in degrees (heights copied): the triangle only; the offset is 0 and
    // the turn the identity until DeriveCentre.
    ChamberlinTrimetricBase(const SphericalDegrees& a1, const SphericalDegrees& a2, const SphericalDegrees& a3) noexcept;

    // Finds the centre and sets the offset and turn (e2: the datum's squared eccentricity, for the
    // distortion measures). NaN throughout when the triangle has none.
    void DeriveCentre(double e2);

    // The trimetric point of p (radians), with the offset and turn applied.
    Vector2 Forward(const Spherical& p) const override;

    // Moves p along the unit sphere towards where measure(p) meets target (or comes nearest), by
    // fans of nine azimuths about the best direction, the step from firstStep halving whenever
    // the direction turns back, until it is below firstStep/256 or after 101 moves.
    template <class Measure>
    static void Search(Spherical& p, const Measure& measure, double target, double firstStep);

    Spherical anchors[3];
    Spherical centroid;  // the anchors' spherical mean
    Vector2 plane[3];    // A1, A2, A3
    double d12, d23, d31;
    double az12, az23, az31;  // on the globe
    double b12, b23, b31;     // in the plane
    Spherical centre;  // C
    double rotation = 0;  // the derived centre's rotation: the azimuth from C to Q
    Vector2 offset{0, 0};
    double m00 = 1, m01 = 0, m10 = 0, m11 = 1;
};
