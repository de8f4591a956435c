#pragma once
// A projection class as the rest of the program uses it: the forward and inverse mappings of one
// aspect of one projection on one datum, with its centres, parameters, property flags, outline
// and distortion analyzer. Every aspect class derives from Projection; a full projection is an
// IProjection too, so that it can serve as the class of another.
//
// Mappings report points they cannot map with NaN components, never an exception. Every
// operation may run on several threads at once, except that an analyzer serves one thread at a
// time.

#include "numerics/geometry/UnitVector.h"
#include "numerics/planepath/PlanePath.h"
#include "projectionbase/ForwardTransformation.h"
#include "projectionbase/ProjectionCenter.h"

#include <cstdint>
#include <limits>
#include <memory>

class Datum;
class IProjectionAnalyzer;
class ProjectionParameterArray;

class IProjection : public virtual IProjectionBase {
public:
    // The outline: finished plane paths in the plane of the projection.
    using Boundary = std::shared_ptr<IPlanePath::ReadableList>;

    // 0x300 for every projection object.
    virtual std::uint16_t GetVersion() const = 0;
    // An independent copy that shares what is immutable (datum, parameters, inversion sample).
    virtual std::shared_ptr<IProjection> Clone() const = 0;

    // The property flags: a closed-form inverse, the second property flag, conformal, equal-area,
    // equidistant.
    virtual bool HasInverse() const = 0;
    virtual bool HasFlag1() const = 0;
    virtual bool IsConformal() const = 0;
    virtual bool IsEqualArea() const = 0;
    virtual bool IsEquidistant() const = 0;
    // Whether Inverse answers from the object itself: a closed form, or a search of the class's
    // own (a one-dimensional root search) that is as exact as the forward. Such an object needs
    // no generic two-dimensional inverter; the property flags are unchanged by it.
    virtual bool InvertsDirectly() const { return HasInverse(); }

    virtual std::shared_ptr<const Datum> GetDatum() const = 0;
    virtual const ProjectionCenter& GetCenter2() const = 0;
    virtual const ProjectionCenter& GetCenter() const = 0;
    virtual std::shared_ptr<const ProjectionParameterArray> GetParameters() const = 0;
    // The outline list; empty until the aspect class has built one.
    virtual Boundary GetBoundary() const = 0;
    // Null for every projection class of the catalogue.
    virtual const void* GetAuxiliary() const = 0;

    // Whether the inverse of the plane point lies within latitude [-pi/2, pi/2], longitude
    // [-pi, pi] with a height that is a number.
    virtual bool IsInverseDefined(const Vector2& point) const = 0;
    // Whether neither coordinate of the forward image is NaN.
    virtual bool IsForwardDefined(const Spherical& point) const = 0;

    // The forward of the point whose unit vector (numerics/geometry/UnitVector.h) is `unit`, for a
    // caller that holds the point as a turned vector (a full projection whose centre rotation
    // turns by a matrix): the same image as Forward of UnitVectorAngles(unit). Classes that say
    // UsesUnitVectors read the components directly and save the angles' arc tangents; the others
    // take the angles.
    virtual bool UsesUnitVectors() const { return false; }
    virtual Vector2 ForwardUnitVector(const Vector3& unit) const { return Forward(UnitVectorAngles(unit)); }
    // The inverse as a unit vector, for a caller that turns it (a full projection whose inverse
    // centre rotation turns by a matrix): the vector of Inverse(point), NaN where that is.
    // Classes that say InvertsToUnitVectors build it without the angles.
    virtual bool InvertsToUnitVectors() const { return false; }
    virtual Vector3 InverseUnitVector(const Vector2& point) const { return UnitVectorOf(Inverse(point)); }

    // Maps whose plane axes follow the globe's (the normal cylindrics), in their two halves, for a
    // caller walking a grid that takes each half once per row and once per column. One that
    // says ForwardsByAxes answers Forward(p), for every p with finite angles and height, exactly
    // as {ForwardX(p), ForwardY(p.latitude)}, ForwardX reading nothing of p but its longitude and
    // wrap count. One that says InvertsByAxes answers Inverse(v), for every finite v, exactly as
    // {InverseLatitude(v.y), InverseLongitude(v.x), height 0} where both halves are numbers, and
    // as no point (both NaN) where either is NaN. The answers hold for the object
    // as it stands (a full projection's change with its chain). One that says
    // InvertsValidByAxes, the weaker claim for a caller that uses only valid inverses
    // (Spherical::IsValid), answers Inverse(v), for every finite v, with a valid point exactly
    // where InverseLatitude(v.y) is a valid latitude and InverseLongitude(v.x) a valid longitude,
    // and that point is {InverseLatitude(v.y), InverseLongitude(v.x), height 0}; every map that
    // inverts by axes does. The halves are NaN where neither is said.
    virtual bool ForwardsByAxes() const { return false; }
    virtual double ForwardX(const Spherical& /*point*/) const { return std::numeric_limits<double>::quiet_NaN(); }
    virtual double ForwardY(double /*latitude*/) const { return std::numeric_limits<double>::quiet_NaN(); }
    virtual bool InvertsByAxes() const { return false; }
    virtual bool InvertsValidByAxes() const { return InvertsByAxes(); }
    virtual double InverseLatitude(double /*y*/) const { return std::numeric_limits<double>::quiet_NaN(); }
    virtual double InverseLongitude(double /*x*/) const { return std::numeric_limits<double>::quiet_NaN(); }
    // Which closed form a map by axes is, for a caller that bounds its images or angles in that
    // form instead of computing them (a reprojection proving that points miss a disc). Plane
    // units are the sphere's radius, the longitude x the unwrapped one:
    //   kAngles             the sphere's plate carrée: x = longitude, y = latitude; InverseLatitude
    //                       and InverseLongitude give back a coordinate inside the edges as the angle;
    //   kSphericalMercator  the sphere's normal Mercator: x = longitude, y = atanh(sin latitude);
    //                       InverseLatitude atan(sinh y) (NaN where that rounds to a pole, which
    //                       has no image), InverseLongitude x;
    //   kNone               every other object, a full projection too.
    enum class AxesForm { kNone, kAngles, kSphericalMercator };
    virtual AxesForm FormOfAxes() const { return AxesForm::kNone; }

    // Maps whose every plane row has one latitude (the normal pseudocylindrics, and cylindrics
    // whose inverse is a latitude search), for a caller walking a grid that takes the row's part
    // of the inverse once per row: InverseRowAt(y) holds the row's latitude and what the map's
    // longitude needs of the row (the parallel's width, say), InverseLongitudeInRow the longitude
    // of x on that row, NaN where x lies off the map. One that says InvertsByRows answers
    // Inverse(v), for every finite v, exactly as PointInRow(row, InverseLongitudeInRow(v.x, row))
    // with row = InverseRowAt(v.y), save where that row says `pointwise`: a row next to a pole
    // whose neighbouring parallels share its y, where a point beyond the row's own parallel is
    // taken on the one of them that reaches it; there the caller asks Inverse for each point.
    // Rows are NaN where it is not said.
    struct InverseRow {
        double latitude = std::numeric_limits<double>::quiet_NaN();
        double width = std::numeric_limits<double>::quiet_NaN();  // the map's own, as it needs them
        double slack = std::numeric_limits<double>::quiet_NaN();
        bool pointwise = false;
    };
    virtual bool InvertsByRows() const { return false; }
    virtual InverseRow InverseRowAt(double /*y*/) const { return {}; }
    virtual double InverseLongitudeInRow(double /*x*/, const InverseRow& /*row*/) const {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The point of a row at a longitude: none (both angles NaN, height 0) where either angle is NaN.
    static constexpr Spherical PointInRow(const InverseRow& row, double longitude) noexcept {
        if (row.latitude != row.latitude || longitude != longitude)
            return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0};
        return {row.latitude, longitude, 0};
    }

    // The distortion analyzer of this object, made on the first call and kept; copies make
    // their own. The analyzer refers to this object and must not outlive it.
    virtual std::shared_ptr<IProjectionAnalyzer> GetAnalyzer() const = 0;
};
