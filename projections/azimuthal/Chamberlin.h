#pragma once
// The Chamberlin trimetric's transform proper, on the unit sphere: a point goes where its plane
// distances to three plane anchors best match its great-circle distances to three anchors on
// the globe. The plane anchors form the triangle of the anchors' true separations, A1 at the
// origin and A2 on the x axis; each pair of anchors places the point at a crossing of the two
// circles of its distances (the crossing on the side of the pair's line that the point lies on
// seen on the globe), and the point is the mean of the three crossings. Distances are radians of
// arc, azimuths clockwise from north, plane bearings from the +y axis towards +x.
//
// Forward has no domain test. Distances on the sphere obey the triangle inequality, so the circles
// always meet; anchors that coincide give NaN.
//
// The centre: the point whose image is the triangle's centroid, moved downhill to the least areal
// scale nearby; the map is shifted so that it goes to the origin and turned so that its meridian
// points up. The derived centre's rotation is the azimuth from there to the point of least angular
// deformation nearby. Both moves are the fan search of Search (no derivatives, at most 101 moves).

#include "catalogue/factories/ParametricCenter.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"
#include "projectionbase/ForwardTransformation.h"
#include "projections/azimuthal/AzimuthalFamily.h"
#include "projections/azimuthal/TwoPoint.h"

#include <memory>
#include <vector>

class IGeodesicsFromOrigin;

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
    // The same with p's unit vector v already at hand.
    Vector2 Forward(const Spherical& p, const Vector3& v) const;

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
    // Each pair's crossing is the two-point equidistant image of its anchors (pairs 12, 23, 31),
    // whose offset from the pair's line keeps its digits next to the anchors' great circle,
    // where the circles nearly touch and an offset from their radii alone would not.
    AzimuthalFamily::TwoPointEquidistantFormulas pairs[3];
    Vector3 units[3];  // the anchors' unit vectors
    Vector2 axes[3];   // the unit vectors from A1 to A2, A2 to A3 and A3 to A1
    Spherical centre;  // C
    double rotation = 0;  // the derived centre's rotation: the azimuth from C to Q
    Vector2 offset{0, 0};
    double m00 = 1, m01 = 0, m10 = 0, m11 = 1;
};

namespace AzimuthalFamily {

inline constexpr const char* kTrimetricAnchors[3] = {"Anchor point 1", "Anchor point 2", "Anchor point 3"};

// How far from the centre a wide triangle's map covers the globe once, by azimuth. Anchors more
// than about 120 degrees apart spoil the map inside its disc in three ways:
// - it folds: beyond a fold line it turns over and lays a second sheet across the first;
// - it tears along the sides of the anchors' antipodal triangle, where a point's distances to two
//   anchors and theirs to each other sum to a full turn (the crossing of the pair's circles on
//   the point's side of their line jumps to the other one), and is not differentiable at the
//   antipodes of the anchors;
// - next to the tip of a fold line it lays the two sides of the fold over each other (a pleat).
// Along each ray from the centre the reach ends a degree short of the first side of the antipodal
// triangle, or sooner where the map's areal scale first falls to kLeastScale (the fold, where it
// vanishes, lies a little further: points that near it leave the inverse too few digits). It is
// then lowered so that it changes by at most kSteepness radians per radian of azimuth (the edge a
// continuous curve however the fold line runs), and drawn in wherever the edge's image crosses
// itself. With its orientation kept throughout and its edge drawn as a simple curve, the map
// covers the domain once. Found once per set of anchors, on 720 rays (each interval between two
// rays takes the lesser reach of its ends, so a fold line passing between rays still bounds it).
class ChamberlinReach {
public:
    static constexpr int kRays = 720;
    static constexpr double kLeastScale = 0.05;
    static constexpr double kSteepness = 4;

    // Null when the map keeps its orientation, with areal scale at least kLeastScale, over the
    // whole disc of `radius` about the centre of `fromCentre` and tears nowhere within a degree of
    // it: then the domain is that disc.
    static std::shared_ptr<const ChamberlinReach> Find(const ChamberlinTrimetricBase& base, const IGeodesicsFromOrigin& fromCentre,
                                                       double radius);
    // The reach along `azimuth` (radians, any value; clockwise from north), at most the radius.
    double At(double azimuth) const noexcept;
    // The least reach over all azimuths.
    double Least() const noexcept { return fLeast; }
    // The map's areal scale at the point `distance` from the centre along `azimuth`: negative
    // where the map is turned over (finite differences; distance in (0, pi)).
    static double ArealScale(const ChamberlinTrimetricBase& base, const IGeodesicsFromOrigin& fromCentre, double distance,
                             double azimuth);

    // Whether the plane point lies plainly off the image of the domain: outside the polygon of its
    // edge's image by more than the polygon's longest piece (the most its pieces stray from the
    // curve they stand for). Points nearer the edge, or inside, say false.
    bool Beyond(const Vector2& v) const noexcept;

private:
    std::vector<double> fNodes;  // the reach on every ray, kRays of them from azimuth 0
    double fLeast = 0;
    std::vector<Vector2> fImage;  // the edge's image, closed; empty when not finite
    Vector2 fLow{0, 0}, fHigh{0, 0};  // its box
    double fSlack = 0;
};

// The trimetric as a catalogue projection: the transform with its derived centre (searched once per
// set of anchors and datum; later objects for the same anchors reuse it), shown within the circle
// of radius R about the centre: R = 0.9 max(D, min(2D, 120 degrees)), D the largest separation of
// the anchors. Points reach it in geographic coordinates (its aspect is parametric). Where the
// map folds or tears inside that circle (anchors about 120 degrees apart and more) the domain is
// the part of the circle within the reach (ChamberlinReach) and the outline its edge; otherwise it
// is the whole circle.
//
// Inverse: damped Newton steps on the forward (finite-difference Jacobian on the tangent plane, so
// the poles are regular points), from the azimuthal-equidistant guess about the centre; where that
// stalls or leaves the domain, again from the nearest nodes of a coarse net of the domain, kept
// within it. NaN off the domain or the image. Round trips hold to rounding over the domain, which
// the map covers once.
struct ChamberlinFormulas : Formulas {
    static constexpr auto kHooks = kit::Provides<ChamberlinFormulas>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kImposedCenter);
    static constexpr std::int32_t kAspectKind = 6;
    static constexpr std::int32_t kBoundaryMode = 1;

    explicit ChamberlinFormulas(const kit::Inputs& in);
    ChamberlinFormulas(const ProjectionParameterArray& parameters, double e2);

    // The derived centre (latitude, longitude, rotation) of the anchors, on the sphere.
    static ProjectionCenter ImposedCenter(const ProjectionParameterArray& parameters);

    // (NaN, NaN) outside the disc.
    Vector2 Forward(const Spherical& p) const;
    Spherical Inverse(const Vector2& p) const;
    // On the sphere and at most R + 1e-9 from the centre (and where the map folds, at most the
    // reach + 1e-9 along the point's azimuth from the centre).
    bool InDomain(const Spherical& p) const;
    // The domain's edge traced through the projection, clockwise on the globe from north of the
    // centre: the disc's rim, or where the map folds, the reach where it falls short of the rim.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    double Radius() const noexcept { return radius; }
    // The distance from the centre to the domain's edge along `azimuth` (radians).
    double Extent(double azimuth) const noexcept { return reach ? reach->At(azimuth) : radius; }
    // Whether the map folds within the disc, so the domain is cut short of it.
    bool Folds() const noexcept { return reach != nullptr; }

    ChamberlinTrimetricBase base;
    double radius;
    Vector3 centreUnit;
    std::shared_ptr<const IGeodesicsFromOrigin> fromCentre;
    std::shared_ptr<const ChamberlinReach> reach;  // null where the map does not fold in the disc

private:
    // The distance from the centre of the point of unit vector v.
    double FromCentre(const Vector3& v) const noexcept;
    // Whether p, `distance` from the centre, is within the reach (always, where the map does not fold).
    bool WithinReach(const Spherical& p, double distance) const;
    // Newton from `start`; the plane miss of the answer in `miss`. Confined, no step leaves the
    // domain.
    Spherical Solve(const Vector2& target, const Spherical& start, double& miss, bool confined = false) const;
    // The fallback's starts: points of the disc and their images.
    std::shared_ptr<const std::vector<std::pair<Spherical, Vector2>>> net;
};

// The centre a trimetric factory imposes: the derived centre of the given anchors on the sphere.
class ChamberlinCenter final : public ParametricCenter {
public:
    explicit ChamberlinCenter(double e2 = 0) noexcept : fE2(e2) {}
    void Compute(const ProjectionParameterArray& parameters, ProjectionCenter& center) const override;

private:
    double fE2;
};

}  // namespace AzimuthalFamily

class ChamberlinTrimetric final : public kit::Aspect<ChamberlinTrimetric, AzimuthalFamily::ChamberlinFormulas> {
public:
    using Aspect::Aspect;
};
