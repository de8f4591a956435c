#pragma once
// The pieces of a map's outline: meridians, parallels, great and small circles of the sphere, each
// carried through a projection's forward transformation, as plane curves over t in [0, 1]. Outline
// builders hand them to a writable plane path; drawing and range code sample them adaptively.
//
// Every curve keeps a plain pointer to its transformation (the projection that owns the outline
// outlives its curves), computes its point on the sphere for t and returns the forward image of
// that point with height 0 and wrap count 0. Where the projection is undefined the curve gives
// its NaN image; no curve throws on evaluation or validates its arguments. Curves are immutable
// and allocation-free to evaluate.

#include "boundaries/smallcircle/SmallCircle.h"
#include "boundaries/transforms/SphericalTransform.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/geometry/Spherical.h"
#include "projectionbase/ForwardTransformation.h"

#include <memory>
#include <utility>

class IGeodesic;

namespace BoundingPlaneCurves {

// The meridian `longitude` from `latitudeFrom` (t = 0) to `latitudeTo` (t = 1, exactly).
class Meridian : public IParametricCurve {
public:
    Meridian(const ForwardTransformation& transformation, double longitude, double latitudeFrom, double latitudeTo) noexcept
        : fTransformation(&transformation), fLongitude(longitude), fFrom(latitudeFrom), fTo(latitudeTo), fSpan(latitudeTo - latitudeFrom) {}
    Vector2 Evaluate(UnitInterval t) const override;
    // The point on the sphere for t.
    Spherical PointAt(double t) const noexcept;

protected:
    const ForwardTransformation* fTransformation;
    double fLongitude;
    double fFrom;
    double fTo;
    double fSpan;
};

// A meridian whose points are carried through a spherical transform before projection.
class TransformedMeridian final : public Meridian {
public:
    TransformedMeridian(const ForwardTransformation& transformation, double longitude, double latitudeFrom,
                        double latitudeTo, SharedSphericalTransform transform) noexcept
        : Meridian(transformation, longitude, latitudeFrom, latitudeTo), fTransform(std::move(transform)) {}
    Vector2 Evaluate(UnitInterval t) const override;

private:
    SharedSphericalTransform fTransform;
};

// The parallel `latitude` from `longitudeFrom` eastward (direction 1) or westward (any other
// direction) to `longitudeTo`, which is first moved by whole turns until it lies beyond the start
// in that direction: equal longitudes give a full turn, 170 to -170 degrees eastward spans 20
// degrees. Longitudes on the way are wrapped into [-pi, pi]; t = 1 gives the end wrapped.
class Parallel final : public IParametricCurve {
public:
    Parallel(const ForwardTransformation& transformation, double latitude, double longitudeFrom, double longitudeTo,
             int direction) noexcept;
    Vector2 Evaluate(UnitInterval t) const override;
    Spherical PointAt(double t) const noexcept;
    // The unwrapped span: positive eastward, negative westward.
    double GetSpan() const noexcept { return fSpan; }

private:
    const ForwardTransformation* fTransformation;
    double fLatitude;
    double fFrom;
    double fTo;  // wrapped into [-pi, pi]
    double fSpan;
};

// A parallel whose points are carried through a spherical transform before projection. It keeps
// no end longitude: every t, 1 included, gives the wrapped start + t span, with the span nudged by
// one unit in the last place where that makes start + span land on the unwrapped end.
class TransformedParallel final : public IParametricCurve {
public:
    TransformedParallel(const ForwardTransformation& transformation, double latitude, double longitudeFrom,
                        double longitudeTo, int direction, SharedSphericalTransform transform) noexcept;
    Vector2 Evaluate(UnitInterval t) const override;
    Spherical PointAt(double t) const noexcept;
    double GetSpan() const noexcept { return fSpan; }

private:
    const ForwardTransformation* fTransformation;
    double fLatitude;
    double fFrom;
    double fSpan;
    SharedSphericalTransform fTransform;
};

// The great circle of the unit sphere from `from` to `to`, whatever the map's datum.
class Geodesic final : public IParametricCurve {
public:
    Geodesic(const ForwardTransformation& transformation, const Spherical& from, const Spherical& to);
    Vector2 Evaluate(UnitInterval t) const override;
    Spherical PointAt(double t) const;

private:
    const ForwardTransformation* fTransformation;
    std::shared_ptr<IGeodesic> fGeodesic;
    Spherical fFrom;
    Spherical fTo;
};

// The small-circle arc from `start` through `middle` to `end` (SmallCircle::ThroughThreePoints),
// uniform in azimuth about its centre. Two of the three points at one location raise
// SmallCircle::Error 0 from the constructor.
class SmallCircleCurve final : public IParametricCurve {
public:
    SmallCircleCurve(const ForwardTransformation& transformation, const Spherical& start, const Spherical& middle,
                     const Spherical& end);
    Vector2 Evaluate(UnitInterval t) const override;
    // SmallCircle::PointAt(t) with height 0 and wrap count 0.
    Spherical PointAt(double t) const;
    const SmallCircle& GetArc() const noexcept { return fArc; }

private:
    const ForwardTransformation* fTransformation;
    SmallCircle fArc;
};

// The makers: a new curve as a shared plane curve. The transformed makers need a transform.
std::shared_ptr<IParametricCurve> MakeMeridian(const ForwardTransformation& transformation, double longitude,
                                               double latitudeFrom, double latitudeTo);
std::shared_ptr<IParametricCurve> MakeParallel(const ForwardTransformation& transformation, double latitude,
                                               double longitudeFrom, double longitudeTo, int direction);
std::shared_ptr<IParametricCurve> MakeTransformedMeridian(const ForwardTransformation& transformation, double longitude,
                                                          double latitudeFrom, double latitudeTo,
                                                          SharedSphericalTransform transform);
std::shared_ptr<IParametricCurve> MakeTransformedParallel(const ForwardTransformation& transformation, double latitude,
                                                          double longitudeFrom, double longitudeTo, int direction,
                                                          SharedSphericalTransform transform);
std::shared_ptr<IParametricCurve> MakeGeodesic(const ForwardTransformation& transformation, const Spherical& from,
                                               const Spherical& to);
// SmallCircle::Error 0 passes to the caller when two of the three points are one location.
std::shared_ptr<IParametricCurve> MakeSmallCircle(const ForwardTransformation& transformation, const Spherical& start,
                                                  const Spherical& middle, const Spherical& end);

}  // namespace BoundingPlaneCurves
