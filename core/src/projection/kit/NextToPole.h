#pragma once
// The inverse next to a pole that a map draws as one point, where the image goes as a power of
// the distance from the pole (the corner or the edge's middle of a conformal map as a root of
// it): there a plane point 1e-7 from the pole's image is a point 1e-15 rad from the pole, among
// latitudes a few units in the last place apart, which a search over the whole globe does not
// reach.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

// Whether two images differ by more than their rounding (64 units in the last place).
inline bool ImagesApart(const Vector2& a, const Vector2& b) noexcept {
    const double size = std::fmax(1.0, std::fmax(std::fabs(a.x), std::fabs(a.y)));
    return std::hypot(b.x - a.x, b.y - a.y) > 64 * lum::kUnitRoundoff * size;
}

// The point within about `reach` rad of the pole `pole` (+-pi/2) whose image by
// `forward(phi, lambda)` is `target`; (NaN, NaN) where the neighbourhood has none. The pole's
// image is forward(pole, 0); a target at it answers the pole with the longitude 0. The search
// runs in the logarithm of the distance from the pole and the longitude, from the nearest of
// rings of samples, and ends on the latitudes within three units in the last place of its end.
// The answer stands where its image is the target within 16 units in the last place of the
// target's size plus what one unit in the last place of its latitude moves its image (next to
// the pole the image's rings lie that far apart). 24 forward calls a ring out to the target's
// and about 200 for the rest: callers take it only where their numeric inverse found no point.
template <class Forward>
Spherical NextToPole(const Forward& forward, double pole, const Vector2& target, double reach = 1e-3) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const Spherical none{kNaN, kNaN, 0};
    const Vector2 centre = forward(pole, 0.0);
    const double r = std::hypot(target.x - centre.x, target.y - centre.y);
    if (!(r < std::numeric_limits<double>::infinity())) return none;
    if (r == 0) return {pole, 0, 0};
    const double sign = pole < 0 ? -1.0 : 1.0;
    const auto latitude = [&](double distance) { return sign * (lum::kHalfPi - distance); };
    const auto miss = [&](double phi, double lambda) {
        const Vector2 v = forward(phi, lambda);
        const double m = std::hypot(v.x - target.x, v.y - target.y);
        return m == m ? m : std::numeric_limits<double>::infinity();
    };

    // Rings from the pole's first unit outwards, doubling, until their nearest sample lies
    // beyond twice the target's distance from the pole's image.
    constexpr int kLongitudes = 24;
    double bestPhi = kNaN, bestLambda = 0, best = std::numeric_limits<double>::infinity();
    for (double distance = 2 * lum::kUnitRoundoff; distance <= reach; distance *= 2) {
        const double phi = latitude(distance);
        double nearest = std::numeric_limits<double>::infinity();
        for (int i = 0; i < kLongitudes; ++i) {
            const double lambda = -lum::kPi + (i + 0.5) * (lum::kTwoPi / kLongitudes);
            const Vector2 v = forward(phi, lambda);
            const double m = std::hypot(v.x - target.x, v.y - target.y);
            nearest = std::fmin(nearest, std::hypot(v.x - centre.x, v.y - centre.y));
            if (m < best) best = m, bestPhi = phi, bestLambda = lambda;
        }
        if (nearest > 2 * r) break;
    }
    if (bestPhi != bestPhi) return none;

    // Newton's steps in u = log(distance) and the longitude, from differences over at least a
    // unit of the latitude, each kept where it brings the image closer (halved until it does).
    double phi = bestPhi, lambda = bestLambda, error = best;
    for (int k = 0; k < 60 && error > 0; ++k) {
        const double distance = lum::kHalfPi - std::fabs(phi);
        const double u = std::log(distance);
        const double other = latitude(std::fmin(reach, distance * (1 + 1e-6) + 4 * lum::kUnitRoundoff));
        const double du = std::log(lum::kHalfPi - std::fabs(other)) - u;
        const Vector2 f = forward(phi, lambda), fu = forward(other, lambda);
        double dLambda = lambda > 0 ? -1e-9 : 1e-9;
        Vector2 fl = forward(phi, lambda + dLambda);
        while (!ImagesApart(f, fl) && std::fabs(dLambda) < 0.1) fl = forward(phi, lambda + (dLambda *= 8));
        const double a = (fu.x - f.x) / du, c = (fu.y - f.y) / du, b = (fl.x - f.x) / dLambda, g = (fl.y - f.y) / dLambda;
        const double det = a * g - b * c, rx = target.x - f.x, ry = target.y - f.y;
        if (!(std::isfinite(det) && det != 0)) break;
        const double stepU = (g * rx - b * ry) / det, stepLambda = (a * ry - c * rx) / det;
        bool improved = false;
        for (double part = 1; part > 1e-6 && !improved; part *= 0.5) {
            const double nextDistance = std::fmin(reach, std::exp(u + part * stepU));
            const double nextPhi = latitude(nextDistance), nextLambda = std::clamp(lambda + part * stepLambda, -lum::kPi, lum::kPi);
            const double m = miss(nextPhi, nextLambda);
            if (m < error) phi = nextPhi, lambda = nextLambda, error = m, improved = true;
        }
        if (!improved) break;
    }

    // The latitudes about the end, each with the longitude that brings its image closest
    // (Newton's steps along the parallel, the direction of the image's motion).
    const double end = phi;
    for (int k = -3; k <= 3; ++k) {
        double q = end;
        for (int i = 0; i < std::abs(k); ++i) q = std::nextafter(q, k > 0 ? 0.0 : 4 * sign);
        if (!(std::fabs(q) <= lum::kHalfPi)) continue;
        double l = lambda, m = miss(q, l);
        for (int i = 0; i < 8 && m > 0; ++i) {
            double h = l > 0 ? -1e-9 : 1e-9;
            const Vector2 f = forward(q, l);
            Vector2 fh = forward(q, l + h);
            while (!ImagesApart(f, fh) && std::fabs(h) < 0.1) fh = forward(q, l + (h *= 8));
            const double tx = (fh.x - f.x) / h, ty = (fh.y - f.y) / h, t2 = tx * tx + ty * ty;
            if (!(t2 > 0)) break;
            const double step = ((target.x - f.x) * tx + (target.y - f.y) * ty) / t2;
            const double next = std::clamp(l + step, -lum::kPi, lum::kPi), nm = miss(q, next);
            if (!(nm < m)) break;
            l = next, m = nm;
        }
        if (m < error) phi = q, lambda = l, error = m;
    }

    const Vector2 v = forward(phi, lambda);
    double moved = 0;
    for (const double toward : {0.0, 4 * sign}) {
        const double q = std::nextafter(phi, toward);
        if (!(std::fabs(q) <= lum::kHalfPi)) continue;
        const Vector2 w = forward(q, lambda);
        const double m = std::hypot(w.x - v.x, w.y - v.y);
        if (m == m) moved = std::fmax(moved, m);
    }
    if (!(error <= moved + 16 * lum::kUnitRoundoff * std::fmax(1.0, std::fmax(std::fabs(target.x), std::fabs(target.y))))) return none;
    return {phi, lambda, 0};
}

// The same next to whichever pole has its image nearer the target.
template <class Forward>
Spherical NextToEitherPole(const Forward& forward, const Vector2& target, double reach = 1e-3) {
    const Vector2 north = forward(lum::kHalfPi, 0.0), south = forward(-lum::kHalfPi, 0.0);
    const bool nearerNorth = std::hypot(target.x - north.x, target.y - north.y) <= std::hypot(target.x - south.x, target.y - south.y);
    return NextToPole(forward, nearerNorth ? lum::kHalfPi : -lum::kHalfPi, target, reach);
}

}  // namespace kit
