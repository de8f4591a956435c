#pragma once
// Mollweide's elliptical equal-area map and the two maps made from it.
//
// Mollweide: 2 theta + sin 2 theta = pi sin phi, x = (2 sqrt 2 / pi) lambda cos theta,
//   y = sqrt 2 sin theta. Theta by MollweideSinCos: Newton from 0.999 phi, and next to a pole
//   (where the equation has a triple root and the iteration in theta crawls) solved in theta's
//   distance from the pole, so the poles are points and images keep their digits there. Inverse
//   in closed form row by row, the latitude by the distances from the poles; none off the
//   ellipse.
// Bromley: Mollweide rescaled to x = lambda cos theta, y = (4 / pi) sin theta.
// Atlantis: the Mollweide plane turned a quarter turn clockwise, (x, y) = (yM, -xM); its
//   catalogue entry fixes its oblique centre.
// All three are equal-area with pointed poles and make no domain test of their own.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct Mollweide : Formulas {
    static constexpr auto kHooks = kit::Provides<Mollweide>(kit::Hook::kInDomain, kit::Hook::kInverseRows);

    static Vector2 Forward(double phi, double lambda) {
        double s, c;
        MollweideSinCos(phi, s, c);
        return {lambda * kMollweideX * c, kSqrt2 * s};
    }
    static IProjection::InverseRow RowAt(double y) { return MollweideRow(y); }
    static double LongitudeInRow(double x, const IProjection::InverseRow& row) { return MollweideLongitude(x, row); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct Bromley : Formulas {
    static constexpr auto kHooks = kit::Provides<Bromley>(kit::Hook::kInDomain, kit::Hook::kInverseRows);
    static constexpr double kX = 1.1107207345395915;  // pi / (2 sqrt 2)
    static constexpr double kY = 0.9003163161571062;  // 2 sqrt 2 / pi

    static Vector2 Forward(double phi, double lambda) {
        const Vector2 m = Mollweide::Forward(phi, lambda);
        return {m.x * kX, m.y * kY};
    }
    static IProjection::InverseRow RowAt(double y) { return MollweideRow(y * kX); }
    static double LongitudeInRow(double x, const IProjection::InverseRow& row) { return MollweideLongitude(x * kY, row); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

struct Atlantis : Formulas {
    static constexpr auto kHooks = kit::Provides<Atlantis>(kit::Hook::kInDomain, kit::Hook::kInverse);
    // Its parallels are the Mollweide's turned upright: the Mollweide plane's poles are walked.
    static constexpr bool kWidthTimesLongitude = false;

    static Vector2 Forward(double phi, double lambda) {
        const Vector2 m = Mollweide::Forward(phi, lambda);
        return {m.y, -m.x};
    }
    static Spherical Inverse(const Vector2& p) {
        const Vector2 m(-p.y, p.x);
        const Spherical s = MollweideInverse(m.x, m.y);
        return std::fabs(s.latitude) == kHalfPi ? kit::AtParallelReaching(Mollweide::Forward, m, s.latitude) : s;
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return PointedPoles(p); }
};

}  // namespace PseudocylindricFamily

class MollweideEquatorial final : public kit::Aspect<MollweideEquatorial, PseudocylindricFamily::Mollweide> {
public:
    using Aspect::Aspect;
};
class BromleyEquatorial final : public kit::Aspect<BromleyEquatorial, PseudocylindricFamily::Bromley> {
public:
    using Aspect::Aspect;
};
class AtlantisEquatorial final : public kit::Aspect<AtlantisEquatorial, PseudocylindricFamily::Atlantis> {
public:
    using Aspect::Aspect;
};
