#pragma once
// The edges of the globe as an inverse meets them: an answer is a point of the globe (latitude in
// [-pi/2, pi/2], longitude in [-pi, pi]) or no point. A plane point off a map may come out of an
// inverse's formulas as angles off the globe (a longitude beyond the seam from x over a
// parallel's width, a latitude beyond a pole), which a turn to the map's centre would wrap onto
// some other point of the globe; the rounding of the formulas may also put the images of the
// seam and the poles a little beyond them.

#include "numerics/geometry/Spherical.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace GlobeEdges {

// How far beyond an edge an angle may fall by rounding and still be taken as on it, in radians.
inline constexpr double kTolerance = 1e-12;

// An angle on [-edge, edge]: within kTolerance beyond an edge set onto it, further out NaN; NaN
// stays NaN.
inline double Onto(double angle, double edge) noexcept {
    if (angle > edge) return angle < edge + kTolerance ? edge : std::numeric_limits<double>::quiet_NaN();
    if (angle < -edge) return angle > -edge - kTolerance ? -edge : std::numeric_limits<double>::quiet_NaN();
    return angle;
}
inline double OntoLatitudes(double phi) noexcept { return Onto(phi, lum::kHalfPi); }
inline double OntoLongitudes(double lambda) noexcept { return Onto(lambda, lum::kPi); }

// An inverse's answer as a point of the globe, both angles set onto their edges (the height as
// given), or no point (both NaN, height 0) where either angle lies beyond or is NaN. (Next to a
// pole that is a point, where a longitude keeps fewer digits, an inverse sets its own answers
// onto the seam: the plane says how far beyond the seam a point may lie, not the globe.)
inline Spherical OntoGlobe(const Spherical& p) noexcept {
    const double phi = OntoLatitudes(p.latitude), lambda = OntoLongitudes(p.longitude);
    if (phi != phi || lambda != lambda) return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0};
    return {phi, lambda, p.height};
}

// OntoGlobeWhereImaged (below) of an answer that is not a point of the globe as it stands, out of
// line, for the few such answers.
template <class Forward>
[[gnu::noinline]] Spherical OntoGlobeBeyondEdges(const Spherical& answer, const Vector2& point, const Forward& forward) {
    const Spherical s = OntoGlobe(answer);
    if (s.latitude == s.latitude || answer.latitude != answer.latitude || answer.longitude != answer.longitude) return s;
    const Spherical edge(answer.latitude < -lum::kHalfPi ? -lum::kHalfPi : answer.latitude > lum::kHalfPi ? lum::kHalfPi : answer.latitude,
                         answer.longitude < -lum::kPi ? -lum::kPi : answer.longitude > lum::kPi ? lum::kPi : answer.longitude, answer.height);
    const Vector2 image = forward(edge);
    const double tolerance = 16 * lum::kUnitRoundoff;
    if (std::fabs(image.x - point.x) <= tolerance * std::fmax(1.0, std::fabs(point.x)) &&
        std::fabs(image.y - point.y) <= tolerance * std::fmax(1.0, std::fabs(point.y)))
        return edge;
    return s;
}
// The same, except where an angle lies further beyond its edge: there the answer set onto the
// edge stands if its image, forward(edge), is `point` within rounding. Next to a pole that is a
// point a longitude keeps only the digits cos phi leaves it, so the seam's own images there come
// back beyond the seam by more than any fixed slack. The forward runs only for such answers.
// An answer on the globe is itself, without a call: nearly every answer is.
template <class Forward>
inline Spherical OntoGlobeWhereImaged(const Spherical& answer, const Vector2& point, const Forward& forward) {
    if (std::fabs(answer.latitude) <= lum::kHalfPi && std::fabs(answer.longitude) <= lum::kPi) return answer;
    return OntoGlobeBeyondEdges(answer, point, forward);
}

}  // namespace GlobeEdges
