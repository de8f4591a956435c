#include "numerics/curves/NormalCurve.h"

#include "runtime/math/Scalar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Unit normal of a direction, turned left: (−y, x)/|v|.
Vector2 Normal(Vector2 v) {
    const double length = lum::Sqrt(v.x * v.x + v.y * v.y);
    return {-v.y / length, v.x / length};
}

// First divided difference (Pj − Pi)/(uj − ui).
Vector2 Divided(double ui, Vector2 pi, double uj, Vector2 pj) {
    const double h = uj - ui;
    return {(pj.x - pi.x) / h, (pj.y - pi.y) / h};
}

// The Newton quadratic through three samples: its first and second divided differences.
struct Quadratic {
    Vector2 d01;
    Vector2 d012;

    Quadratic(double u0, Vector2 p0, double u1, Vector2 p1, double u2, Vector2 p2)
        : d01(Divided(u0, p0, u1, p1)) {
        const Vector2 d12 = Divided(u1, p1, u2, p2);
        const double h = u2 - u0;
        d012 = {(d12.x - d01.x) / h, (d12.y - d01.y) / h};
    }
    // d01 + d012·s
    Vector2 Slope(double s) const { return {d01.x + d012.x * s, d01.y + d012.y * s}; }
};

}  // namespace

NormalCurve::NormalCurve(const std::vector<Sample>& samples, double distance)
    : fDistance(distance), fFirst(kNaN), fLast(kNaN) {
    const std::size_t n = samples.size();
    std::map<double, Vector2> stored;
    const auto store = [&](std::size_t i, Vector2 tangent) {
        const double u = samples[i].t;
        if (u != u) return;
        const Vector2 normal = Normal(tangent);
        stored[u] = {samples[i].point.x + distance * normal.x, samples[i].point.y + distance * normal.y};
    };
    const auto u = [&](std::size_t i) { return static_cast<double>(samples[i].t); };
    const auto p = [&](std::size_t i) { return samples[i].point; };

    if (n == 1) {
        if (u(0) == u(0)) stored[u(0)] = p(0);
    } else if (n == 2) {
        const Vector2 chord = Divided(u(0), p(0), u(1), p(1));
        store(0, chord);
        store(1, chord);
    } else if (n >= 3) {
        const Quadratic head(u(0), p(0), u(1), p(1), u(2), p(2));
        store(0, head.Slope(-(u(1) - u(0))));
        store(1, head.Slope(u(1) - u(0)));
        for (std::size_t k = 2; k <= n - 2; ++k) {
            const Quadratic q(u(k - 1), p(k - 1), u(k), p(k), u(k + 1), p(k + 1));
            store(k, q.Slope(u(k) - u(k - 1)));
        }
        const std::size_t l = n - 1;
        const Quadratic tail(u(l - 2), p(l - 2), u(l - 1), p(l - 1), u(l), p(l));
        store(l, tail.Slope((u(l) - u(l - 2)) + (u(l) - u(l - 1))));
    }

    fSamples.assign(stored.begin(), stored.end());
    if (!fSamples.empty()) {
        fFirst = fSamples.front().first;
        fLast = fSamples.back().first;
    }
}

Vector2 NormalCurve::Evaluate(UnitInterval parameter) const {
    const double t = parameter;
    if (!(t >= fFirst && t <= fLast)) return {kNaN, kNaN};

    const std::size_t n = fSamples.size();
    if (n == 1) return fSamples[0].second;
    if (n == 2) {
        const auto& [ua, qa] = fSamples[0];
        const auto& [ub, qb] = fSamples[1];
        const Vector2 d = Divided(ua, qa, ub, qb);
        return {qa.x + (t - ua) * d.x, qa.y + (t - ua) * d.y};
    }

    // The window of three samples: centred on a stored key that t hits, else on the first key
    // above t; moved inwards at either end.
    const auto above = std::upper_bound(fSamples.begin(), fSamples.end(), t,
                                        [](double value, const auto& s) { return value < s.first; });
    std::size_t k = static_cast<std::size_t>(above - fSamples.begin());
    if (k > 0 && fSamples[k - 1].first == t) --k;  // t is the key of sample k
    const std::size_t first = std::clamp<std::size_t>(k, 1, n - 2) - 1;

    const auto& [v0, q0] = fSamples[first];
    const auto& [v1, q1] = fSamples[first + 1];
    const auto& [v2, q2] = fSamples[first + 2];
    const Quadratic q(v0, q0, v1, q1, v2, q2);
    // The point lies on the interpolated offset curve already: it is not moved again.
    const Vector2 slope = q.Slope(t - v1);
    return {q0.x + (t - v0) * slope.x, q0.y + (t - v0) * slope.y};
}
