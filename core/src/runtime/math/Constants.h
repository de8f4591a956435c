#pragma once
// The constants of angle arithmetic, each the double nearest its exact value: pi with its
// fractions and multiples, and the factors between degrees and radians. Sources and tests take
// them from here and nowhere else.

namespace lum {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kQuarterPi = 0.7853981633974483;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kOneOverTwoPi = 0.15915494309189535;
inline constexpr double kTwoOverPi = 0.6366197723675814;
// 2 pi less kTwoPi, for reductions that carry 2 pi in two doubles.
inline constexpr double kTwoPiTail = 2.4492935982947064e-16;
// 2 pi to 33 bits, so that a whole number of turns below 2^20 times it is exact, and the rest.
inline constexpr double kTwoPiHead33 = 6.2831853069365025;
inline constexpr double kTwoPiHead33Tail = 2.430840202602477e-10;
// pi / 180 and 180 / pi.
inline constexpr double kRadiansPerDegree = 0.017453292519943295;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace lum
