#pragma once
// Ossipoff's equal-area map with pointed poles, n = 8.32, k = 0.986147: at the fraction t of the
// pole's ordinate D = sqrt((n + 1) k pi / 2n), sin phi = ((n + 1) / n)(t - t^(n+1) / (n + 1)),
// x = D (2 - 2 t^n) lambda / (k pi), y = D t. The forward finds t with the root finder from a
// start interpolated in a table of 101 samples of that relation (so it can end with the thread's
// cancel_exception) and reads the stored longitude; the inverse is in closed form and refuses
// points beyond the poles, beside them or beyond the side meridians. The catalogue does not offer
// it.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

#include <vector>

namespace PseudocylindricFamily {

struct Ossipoff : Formulas {
    static constexpr auto kHooks = kit::Provides<Ossipoff>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr double kK = 0.986147;
    static constexpr double kN = 8.32;
    static constexpr double kD = 1.317276852855255;  // sqrt((n + 1) k pi / 2n)

    Ossipoff();

    // The latitude at fraction t (NaN where the relation passes 1).
    static double Latitude(double t);
    Vector2 Forward(const Spherical& p) const;
    static Spherical Inverse(const Vector2& p);
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }

    std::vector<double> fractions, latitudes;  // the table: t = i / 100 and its latitude
};

}  // namespace PseudocylindricFamily

class OssipoffEquatorial final : public kit::Aspect<OssipoffEquatorial, PseudocylindricFamily::Ossipoff> {
public:
    using Aspect::Aspect;
};
