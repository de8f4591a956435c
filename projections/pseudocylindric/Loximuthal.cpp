/*
 * Reduces the latitude of origin once, at construction, to the constants derived from its
 * half-angle tangent, and builds the map's outline as a closed ring of two side meridians joined
 * to point poles by straight lines.
 */
#include "projections/pseudocylindric/Loximuthal.h"

#include "numerics/curves/LineCurve.h"

namespace PseudocylindricFamily {

namespace {

// A latitude of origin at or beyond the pole (which its filter never passes) falls back to 30
// degrees.
constexpr double kLoximuthalFallback = 0.5235987755982988;

double LatitudeOfOrigin(const kit::ParameterReader& parameters) {
    const double phi1 = parameters.Latitude(Loximuthal::kOrigin) * kRadiansPerDegree;
    // Equality counts: 90 degrees becomes 30, since the tangent of pi/4 + phi1/2 taken from this
    // value blows up at pi/2.
    return phi1 >= kHalfPi ? kLoximuthalFallback : phi1;
}

}  // namespace

// Members initialise in the order the class declares them, so phi1, t, T and it must be declared
// before whatever reads them. C equals cos phi1: at phi1 = 0, t = T = 1 and C = 1.
Loximuthal::Loximuthal(const kit::Inputs& in)
    : phi1(LatitudeOfOrigin(in.parameters)),
      t(lum::Tan(kHalfPi * 0.5 + phi1 * 0.5)),
      lnT(lum::Ln(t)),
      T(t * t),
      it(1 / t),
      g(1 / (T + 1)),
      C(2 * t / (T + 1)),
      A(((T + 1) - 0.5 * (T + 1) * (T + 1) * it * it) * 0.25),
      B(((T * 0.125 + 0.16666666666666666) * T + 0.041666666666666664 -
         (it * it * (T * T - 1) * (T + 1) + (T + 1) * (T + 1)) * 0.041666666666666664) *
        it),
      sinB(lum::Sin(kHalfPi * 0.5 + phi1 * 0.5)) {}

IProjection::Boundary Loximuthal::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    // The meridians stop 0.001 rad, about 0.06 degrees, short of the poles; straight lines bridge
    // the gaps.
    const double north = kHalfPi - 0.001, south = -kHalfPi + 0.001;
    const Vector2 southPole{0, -kHalfPi}, northPole{0, kHalfPi};
    // Each piece starts where the last one ended, south pole to south pole; keep order and
    // directions together.
    return kit::OutlineOf({LineCurve::Create(southPole, Image(south, -kPi)), MakeMeridian(projection, -kPi, south, north),
                           LineCurve::Create(Image(north, -kPi), northPole), LineCurve::Create(northPole, Image(north, kE8)),
                           MakeMeridian(projection, kE8, north, south), LineCurve::Create(Image(south, kE8), southPole)});
}

}  // namespace PseudocylindricFamily
