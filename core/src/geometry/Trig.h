#pragma once
// The trigonometry the geometry value types call, in one place. The program's own elementary
// functions are the ones to use; until they are available these forward to the C library, so the
// value types can be written (and tested) against the names they will keep.

#include <cmath>

namespace geometry_trig {

inline void SinCos(double angle, double& s, double& c) {
    s = std::sin(angle);
    c = std::cos(angle);
}
inline double Sin(double angle) { return std::sin(angle); }
inline double Cos(double angle) { return std::cos(angle); }
inline double Atan2(double y, double x) { return std::atan2(y, x); }
inline double Atan(double x) { return std::atan(x); }
inline double Asin(double x) { return std::asin(x); }
inline double Sqrt(double x) { return std::sqrt(x); }

}  // namespace geometry_trig

namespace geometry_trig {

// Whole turns off an angle outside [-pi, pi]; an angle inside (ends included) and NaN stay as
// they are. Written back and returned.
inline double WrapRadians(double& angle) {
    if (angle >= -3.141592653589793 && angle <= 3.141592653589793) return angle;
    if (angle != angle) return angle;
    const double t = (angle + 3.141592653589793) * 0.15915494309189535;
    angle -= std::floor(t) * 6.283185307179586;
    return angle;
}

// The same in degrees: [-180, 180].
inline double WrapDegrees(double& angle) {
    if (angle >= -180.0 && angle <= 180.0) return angle;
    if (angle != angle) return angle;
    const double t = (angle + 180.0) * 0.002777777777777778;
    angle -= std::floor(t) * 360.0;
    return angle;
}

}  // namespace geometry_trig
