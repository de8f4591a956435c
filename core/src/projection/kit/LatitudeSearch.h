#pragma once
// The one-dimensional inverse search of the projection kit.

#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace kit {

// The search of LatitudeAtOrdinate (below) from a bracket already known: lo < hi,
// ordinate(lo) - y = gLo < 0 and ordinate(hi) - y = gHi > 0 (either may be infinite).
template <class Ordinate>
double LatitudeInBracket(double y, const Ordinate& ordinate, double lo, double hi, double gLo, double gHi) {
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
    return LatitudeInBracket(y, ordinate, -lum::kHalfPi, lum::kHalfPi, south - y, north - y);  // gLo < 0 < gHi
}

// A map's ordinates at evenly spaced latitudes from pole to pole, taken once when its formulas
// are made, so that each search starts from the span that holds y: from the whole meridian the
// chord of a curved ordinate lands far off, and the search spent most of its evaluations closing
// in; from a span of 1/64 of it a few chords reach the last bit. The answers are
// LatitudeAtOrdinate's (the root's two neighbouring doubles are the same from any bracket).
// Ordinates that are NaN somewhere or fall between nodes leave the nodes unused: the search then
// starts from the poles.
class OrdinateNodes {
public:
    static constexpr int kSpans = 64;

    OrdinateNodes() = default;
    template <class Ordinate>
    explicit OrdinateNodes(const Ordinate& ordinate) {
        for (int i = 0; i <= kSpans; ++i) fY[i] = ordinate(Node(i));
        fUsable = true;
        for (int i = 0; i <= kSpans; ++i)
            if (fY[i] != fY[i] || (i > 0 && !(fY[i - 1] <= fY[i]))) fUsable = false;
        fIndexScale = kSpans / (fY[kSpans] - fY[0]);  // 0 where a pole's ordinate is infinite
    }

    // LatitudeAtOrdinate(y, ordinate), `ordinate` being the one the nodes were taken of.
    template <class Ordinate>
    double Latitude(double y, const Ordinate& ordinate) const {
        if (!fUsable) return LatitudeAtOrdinate(y, ordinate);
        if (!(y >= fY[0] && y <= fY[kSpans])) return std::numeric_limits<double>::quiet_NaN();
        if (y == fY[kSpans]) return lum::kHalfPi;
        if (y == fY[0]) return -lum::kHalfPi;
        // The span where a straight ordinate would put y, then the neighbours' until it holds y
        // (fY[i] <= y < fY[i + 1]): one step or none for the usual gentle curves; with an
        // infinite pole ordinate, from the middle.
        const double at = (y - fY[0]) * fIndexScale;
        int i = at >= 0 && at < kSpans ? static_cast<int>(at) : kSpans / 2;
        while (i > 0 && fY[i] > y) --i;
        while (i < kSpans - 1 && fY[i + 1] <= y) ++i;
        if (fY[i] == y) return Node(i);
        return LatitudeInBracket(y, ordinate, Node(i), Node(i + 1), fY[i] - y, fY[i + 1] - y);
    }

private:
    // The poles exactly, between them kSpans equal steps.
    static double Node(int i) {
        if (i == 0) return -lum::kHalfPi;
        if (i == kSpans) return lum::kHalfPi;
        return -lum::kHalfPi + i * (lum::kPi / kSpans);
    }

    double fY[kSpans + 1] = {};
    double fIndexScale = 0;  // spans per unit of y
    bool fUsable = false;
};

}  // namespace kit
