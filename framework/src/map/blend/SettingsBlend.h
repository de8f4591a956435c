#pragma once
// Blends of one kind of map setting at a time, the building blocks of blending two maps. Every
// blend takes (A, weight of A, B, weight of B), callers passing 1 - p and p; A and B are only
// read and the result is new. A pair that cannot blend throws BlendedProjection::Error with the
// code named, never a half-blended value; errors of the records built pass through (the
// graticule's own refusals, IntRangeError, DatumError).

#include "evaluation/blend/BlendedProjection.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "projectionbase/ProjectionCenter.h"

#include <cstdint>
#include <memory>

class DistortionSpec;
class ProjectionParameterArray;
class UserPathSpec;
namespace Graticule {
class Class;
}

namespace BlendedProjection {

// Radians. Equal latitudes and rotations: the longitude mixed plainly, then wrapped (170 and -170
// degrees at 0.5 give 0). Equal latitudes and longitudes: the rotation mixed, not wrapped.
// Otherwise the centre moves along the great circle from A toward B by wB of their central angle,
// and the rotation is mixed the short way round and wrapped. Exact comparisons (NaN never equal).
ProjectionCenter BlendCenters(const ProjectionCenter& a, double wA, const ProjectionCenter& b, double wB);

// Value by value, each appended with A's visible and active states. Error 11 for different
// counts or kinds, or values of the other kinds (static text aside) that differ; error 12 for a
// boolean at a weight other than 0 or 1, and for an integer kind (character, whole, integer,
// enumeration) whose mix lies more than 1e-12 from a whole number. Text is A's own value.
std::shared_ptr<const ProjectionParameterArray> BlendParameters(const ProjectionParameterArray& a, double wA,
                                                                const ProjectionParameterArray& b, double wB);

// 0 null, 1 global, 2 corners, 3 small circle, 4 XML; error 3 for any other class.
int UserPathSpecKind(const UserPathSpec& spec);
// Error 3 for a null boundary against another, an XML boundary against another or an unequal
// one, and corners against a small circle. A global boundary counts as corners spanning the
// globe about the other's middle meridian, or as a circle of radius 180 about the other's centre.
std::shared_ptr<const UserPathSpec> BlendUserPathSpecs(const UserPathSpec& a, double wA, const UserPathSpec& b,
                                                       double wB);

// Error 13 unless both draw the same families, tropics and polar circles and have equal lists;
// spacings, origins and prunings mixed (a pruning count must mix to a whole number, else 13).
std::shared_ptr<Graticule::Class> BlendGraticules(const Graticule::Class& a, double wA, const Graticule::Class& b,
                                                  double wB);

// A's measure, mapping and colours; gradations mixed and truncated; the four limits mixed.
std::shared_ptr<DistortionSpec> BlendDistortionSpecs(const DistortionSpec& a, double wA, const DistortionSpec& b,
                                                     double wB);

// Error 15 when exactly one side crops. Empty when neither does, or when their ratio constraints
// differ; otherwise a copy of A's.
std::shared_ptr<const PostProjectionCropping> BlendCropping(const std::shared_ptr<const PostProjectionCropping>& a,
                                                            double weight,
                                                            const std::shared_ptr<const PostProjectionCropping>& b);

// A mix of two whole numbers that must itself be whole within 1e-12 (error `code` otherwise); a
// NaN mix passes and rounds as Math::RoundHalfEven does.
std::int64_t BlendWhole(double a, double wA, double b, double wB, std::int32_t code);

}  // namespace BlendedProjection
