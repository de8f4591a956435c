/*
 * Supplies the latitude at which the two parts meet and draws the outlines that are split there.
 * The base constructor in the header calls FindJunction and keeps the result, which both Outline
 * methods read back. The Philbrick interruption instead gets a function pointer, installed while
 * static objects are initialised, and each call through it solves for the junction again.
 */
#include "projections/pseudocylindric/GoodeHomolosine.h"

#include "evaluation/interruption/Philbrick.h"

namespace PseudocylindricFamily {

namespace {

constexpr double kPiSquared = 9.869604401089358;

// The Philbrick interruption's outline splits its meridians at the junction latitude.
double JunctionLatitude() { return FindJunction().latitude; }

// The comma expression exists to run the installation at start-up; the flag itself is not read
// here.
[[maybe_unused]] const bool gJunctionProvided = (IInterruption::Philbrick::InstallJunctionLatitudeProvider(&JunctionLatitude), true);

}  // namespace

Junction FindJunction(int* passes) {
    // g(theta) - k cos theta = 0 with g = sqrt(1 - f^2), the cosine of the Mollweide latitude.
    const double theta = Newton(
        0.5705354809,
        [](double t) {
            double s, c, s2, c2;
            lum::SinCos(t, s, c);
            lum::SinCos(2 * t, s2, c2);
            const double f = (2 * t + s2) * kOneOverPi;
            const double g = lum::Sqrt(1 - f * f);
            return (g - kMollweideX * c) / (kMollweideX * s - 2 * f * (1 + c2) / (kPiSquared * g));
        },
        passes);
    // Turns the angle into a latitude and a Mollweide y: theta = 0.5705354809 gives f = 0.6526, so
    // a latitude of 0.7110 and an ordinate of 0.7638.
    return {lum::Asin((lum::Sin(2 * theta) + 2 * theta) * kOneOverPi).ToScalar(), kSqrt2 * lum::Sin(theta)};
}

// The edges run up the west meridian, along the north pole, down the east side and back along the
// south pole, each starting where the last ended. Forward changes formula at both +j and -j, so no
// meridian edge spans two formulas.
IProjection::Boundary Goode::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    const double j = junction.latitude;
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, -j), MakeMeridian(projection, -kPi, -j, j),
                           MakeMeridian(projection, -kPi, j, kHalfPi), MakeParallel(projection, kHalfPi, -kPi, kE4, 1),
                           MakeMeridian(projection, kE4, kHalfPi, j), MakeMeridian(projection, kE4, j, -j),
                           MakeMeridian(projection, kE4, -j, -kHalfPi), MakeParallel(projection, -kHalfPi, kE4, -kPi, 0)});
}

// Forward changes formula only at -j here, so the northern meridian edges run unbroken from -j to
// the pole.
IProjection::Boundary Philbrick::Outline(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    const double j = junction.latitude;
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, -j), MakeMeridian(projection, -kPi, -j, kHalfPi),
                           MakeParallel(projection, kHalfPi, -kPi, kE4, 1), MakeMeridian(projection, kE4, kHalfPi, -j),
                           MakeMeridian(projection, kE4, -j, -kHalfPi), MakeParallel(projection, -kHalfPi, kE4, -kPi, 0)});
}

}  // namespace PseudocylindricFamily
