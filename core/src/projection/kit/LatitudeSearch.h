#pragma once
// The one-dimensional inverse search of the projection kit.

#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace kit {

// The latitude at which `ordinate`, the forward's y as a function of the latitude alone that
// grows from ordinate(-pi/2) to ordinate(pi/2), reaches y: the bracketed root on [-pi/2, pi/2] to
// the last bit (the bracket closes to two neighbouring doubles, or the ordinate hits y exactly).
// The poles' own ordinates give +-pi/2 exactly; y beyond them, or NaN, gives NaN. The inverse of
// every projection whose y depends on the latitude alone: the longitude then follows from x and
// the latitude.
//
// The search is the Illinois form of regula falsi: a chord step, with the value kept at the end
// that stays put halved so the chord cannot stall against it. A bisection replaces the chord
// whenever two steps have not halved the bracket, and whenever an end's value is infinite. Sign
// tests compare, never multiply, so ordinates next to 1e-300 keep their signs.
template <class Ordinate>
double LatitudeAtOrdinate(double y, const Ordinate& ordinate) {
    const double south = ordinate(-lum::kHalfPi), north = ordinate(lum::kHalfPi);
    if (!(y >= south && y <= north)) return std::numeric_limits<double>::quiet_NaN();
    if (y == north) return lum::kHalfPi;
    if (y == south) return -lum::kHalfPi;
    double lo = -lum::kHalfPi, hi = lum::kHalfPi;
    double gLo = south - y, gHi = north - y;  // gLo < 0 < gHi, as the chord weighs them
    double missLo = gLo, missHi = gHi;        // the ordinates' true misses at lo and hi
    int kept = 0;                             // the end that stayed put last step: -1 lo, +1 hi
    double checkpoint = hi - lo;              // the width two steps ago
    int stepsSinceCheckpoint = 0;
    bool bisect = false;
    for (;;) {
        double x = lo + (hi - lo) * 0.5;
        if (!bisect && std::isfinite(gLo) && std::isfinite(gHi)) {
            const double chord = lo - gLo * ((hi - lo) / (gHi - gLo));
            if (chord > lo && chord < hi) x = chord;
        }
        if (!(x > lo && x < hi)) break;  // lo and hi are neighbours
        const double g = ordinate(x) - y;
        if (g < 0) {
            lo = x, gLo = g, missLo = g;
            if (kept == 1) gHi *= 0.5;
            kept = 1;
        } else if (g > 0) {
            hi = x, gHi = g, missHi = g;
            if (kept == -1) gLo *= 0.5;
            kept = -1;
        } else {
            return g == 0 ? x : std::numeric_limits<double>::quiet_NaN();
        }
        bisect = false;
        if (++stepsSinceCheckpoint == 2) {
            bisect = hi - lo > checkpoint * 0.5;
            checkpoint = hi - lo;
            stepsSinceCheckpoint = 0;
        }
    }
    // Of the two neighbours, the one whose ordinate is nearer y.
    return std::fabs(missLo) <= std::fabs(missHi) ? lo : hi;
}

}  // namespace kit
