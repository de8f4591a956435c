#include "projection/inversion/TransformationInverter.h"

#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Both Newton steps use differences of this size along the chart axes.
constexpr double kDifference = 0.00001;
// Chart points beyond radius 8 (about 165.75 degrees from the chart's pole) make no progress.
constexpr double kChartLimitSquared = 64;
// An attempt ends in success when its accepted error is below this.
constexpr double kConverged = 1e-7;
// A failed attempt's point is kept as a candidate when its error is below this.
constexpr double kCandidate = 0.00001;

Spherical NaNPoint() noexcept { return {kNaN, kNaN, 0}; }

bool IsFinite(const Vector2& v) noexcept { return std::isfinite(v.x) && std::isfinite(v.y); }

// The chart of the hemisphere of p (a zero latitude by its sign bit).
double HemisphereOf(const Spherical& p) noexcept { return std::signbit(p.latitude) ? -1 : 1; }

Spherical Normalized(Spherical p) noexcept {
    p.Normalize();
    return p;
}

}  // namespace

// ---- chart ----

Vector2 Stereographic::Forward(const Spherical& point) const {
    double sinPhi, cosPhi, sinLambda, cosLambda;
    lum::SinCos(point.latitude, sinPhi, cosPhi);
    lum::SinCos(point.longitude, sinLambda, cosLambda);
    const double c = cosPhi, t = fSign * sinPhi;
    double rho;
    if (std::fabs(c) < 0.001) {
        // (1 - sqrt(1 - c^2)) / c near the chart's pole, without the cancellation; its far
        // counterpart (1 + sqrt(1 - c^2)) / c near the other pole.
        const double c2 = c * c;
        rho = c * 0.5 + c * c2 * 0.125 + c * c2 * c2 * 0.0625 + c * c2 * c2 * c2 * 0.0390625;
        if (t < 0) rho = 2 / c - rho;
    } else {
        rho = (1 - t) / c;
    }
    return {rho * sinLambda, rho * cosLambda};
}

Spherical Stereographic::Inverse(const Vector2& point) const {
    const double rho = lum::Sqrt(point.x * point.x + point.y * point.y);
    return {fSign * (lum::kHalfPi - 2 * lum::Atan(rho).ToScalar()), lum::Atan2(point.x, point.y).ToScalar(), 0};
}

// ---- the Newton step ----

double NumericInversion::RelativeError(const Vector2& f, const Vector2& t) noexcept {
    if (f.x == t.x && f.y == t.y) return 0;
    if (t.x == 0 && t.y == 0) return f.LengthSquared();
    return (f - t).LengthSquared() / (f + t).LengthSquared();
}

namespace {

// One column of the Jacobian: the image f1 of u moved by d along one chart axis. The difference
// shrinks tenfold while the image jumps (moves more than 1e-3) and the move still changes the
// coordinate, and is turned round once when that fails or the image is NaN. True when the column
// can be used: found, or given up with an image that is a number.
bool Column(const Vector2& u, const Vector2& f, double d0, bool alongX, const ForwardTransformation& forward,
            const Stereographic& chart, Vector2& f1, double& d) {
    d = d0;
    for (;;) {
        const Vector2 moved = alongX ? Vector2(u.x + d, u.y) : Vector2(u.x, u.y + d);
        f1 = forward.Forward(chart.Inverse(moved));
        const double change = (f1 - f).LengthSquared();
        if (change > 0.000001) {
            const double coordinate = alongX ? u.x : u.y;
            if (std::fabs(d) > 1e-16 && coordinate + d / 100 != coordinate) {
                d /= 10;
                continue;
            }
        } else if (f1.IsValid()) {
            return true;
        }
        if ((d < 0) != (d0 < 0)) return f1.IsValid();
        d = -d;
    }
}

}  // namespace

Vector2 NumericInversion::NewtonStep(const Vector2& u, const Vector2& f, const Vector2& t, double du, double dv,
                                     const ForwardTransformation& forward, const Stereographic& chart) {
    Vector2 f1, f2;
    double d, e;
    if (!Column(u, f, du, true, forward, chart, f1, d) || !Column(u, f, dv, false, forward, chart, f2, e)) return Vector2::NaN();
    const double a = (f1.x - f.x) / d, c = (f1.y - f.y) / d;
    const double b = (f2.x - f.x) / e, g = (f2.y - f.y) / e;
    const double det = a * g - b * c;
    const Vector2 r = f - t;
    if (det != 0 || det != det) return {u.x - (g * r.x - b * r.y) / det, u.y - (a * r.y - c * r.x) / det};
    if (r.x == 0 && r.y == 0) return u;
    return Vector2::NaN();
}

// ---- TransformationInverter ----

TransformationInverter::TransformationInverter(std::shared_ptr<TransformProxy> proxy,
                                               std::shared_ptr<const DensityTreeFactory> factory) noexcept
    : fProxy(std::move(proxy)), fFactory(std::move(factory)) {}

std::shared_ptr<TransformationInverter> TransformationInverter::Create(const ForwardTransformation& forward,
                                                                       std::shared_ptr<const DensityTreeFactory> factory) {
    std::shared_ptr<TransformProxy> proxy;
    if (const auto* checked = dynamic_cast<const CheckedForwardTransformation*>(&forward))
        proxy = std::make_shared<FullProxy>(*checked);
    else
        proxy = std::make_shared<BaseProxy>(forward);
    return std::make_shared<TransformationInverter>(std::move(proxy), std::move(factory));
}

bool TransformationInverter::Attempt(const Spherical& start, const Vector2& target, Spherical& result, Spherical& best,
                                     double& bestScore) const {
    using NumericInversion::kProgress;
    if (!Spherical::IsValid(start)) return false;
    const Stereographic chart(HemisphereOf(start));
    const auto record = [&](const Spherical& p, double score) {
        if (score < kCandidate && score < bestScore) {
            best = p;
            bestScore = score;
        }
    };

    Spherical p = start, acceptedP;
    Vector2 acceptedU, next;
    double accepted = std::numeric_limits<double>::infinity();  // the error of acceptedP
    int damping = 0;
    for (int k = 0;; ++k) {
        const Vector2 u = chart.Forward(p);
        const Vector2 f = fProxy->Forward(p);
        if (k == 0 && !f.IsValid()) return false;
        double error = NumericInversion::RelativeError(f, target);
        const bool progress = error == error && error - accepted <= -kProgress && u.LengthSquared() <= kChartLimitSquared;
        if (progress) {
            if (damping > 0 && error > 0.9999 * accepted && error > 0.000001) {
                record(p, accepted);  // stagnating
                return false;
            }
            damping = 0;
            next = NumericInversion::NewtonStep(u, f, target, kDifference, kDifference, *fProxy, chart);
            acceptedU = u;
            acceptedP = p;
        } else if (accepted < 0.5 && !(error < accepted) && damping < 13 && u.LengthSquared() < kChartLimitSquared &&
                   (u - acceptedU).LengthSquared() > 1e-20) {
            // Overshot: retry a sixteenth of the way from the accepted point.
            next = (15 * acceptedU + next) / 16;
            ++damping;
            error = accepted;
        } else {
            if (!(accepted < kConverged)) return false;
            // The point that stopped the progress only when its image is at least as good.
            result = (error == error && error <= accepted) ? p : acceptedP;
            return true;
        }
        if (!next.IsValid()) return false;
        if (k > 200 && error > kConverged) {
            record(p, accepted);
            return false;
        }
        accepted = error;
        p = chart.Inverse(next);
    }
}

Spherical TransformationInverter::Inverse(const Vector2& target) const {
    if (!IsFinite(target)) return NaNPoint();
    const std::lock_guard<std::mutex> lock(fLock);

    Spherical result = NaNPoint();
    const DensityTree* tree = fFactory ? fFactory->GetTree() : nullptr;

    // Along a line of queries (a raster row), one Newton step from the last answer toward the new
    // target, taken in the chart of the last answer's hemisphere, predicts the start.
    Spherical start = NaNPoint();
    if (fLast.IsValid() && fPrevious.IsValid()) {
        const Vector2 continued = 2 * fLast.plane - fPrevious.plane - target;
        if (continued.LengthSquared() / (fLast.plane - fPrevious.plane).LengthSquared() < 0.1) {
            const Stereographic chart(HemisphereOf(fLast.sphere));
            const Vector2 next = NumericInversion::NewtonStep(chart.Forward(fLast.sphere), fLast.plane, target, kDifference,
                                                              kDifference, *fProxy, chart);
            start = chart.Inverse(next);
        }
    }

    if (tree) {
        if (!Spherical::IsValid(start)) start = tree->FindStart(target, fSearch);
        Spherical best = NaNPoint();
        double bestScore = std::numeric_limits<double>::infinity();
        for (int restarts = 0;; ++restarts) {
            if (Attempt(start, target, result, best, bestScore)) break;
            fSearch.tried.push_back(fSearch.lastChosen);
            if (restarts >= 11) {
                result = best;
                break;
            }
            start = tree->FindStart(target, fSearch);
        }
        result = Normalized(result);
    }

    fPrevious = fLast;
    fLast = OrderedPair(result, target);
    return result;
}

// ---- SimpleTransformationInverter ----

std::shared_ptr<SimpleTransformationInverter> SimpleTransformationInverter::Create(const ForwardTransformation& forward,
                                                                                   const Spherical& start) {
    return std::make_shared<SimpleTransformationInverter>(std::make_shared<BaseProxy>(forward), start);
}

Spherical SimpleTransformationInverter::Inverse(const Vector2& target) const {
    if (!IsFinite(target) || !Spherical::IsValid(fStart)) return NaNPoint();
    const Stereographic chart(HemisphereOf(fStart));
    Spherical p = fStart, previous = fStart;
    double accepted = std::numeric_limits<double>::infinity();  // the error of `previous`
    for (int k = 0;; ++k) {
        const Vector2 u = chart.Forward(p);
        const Vector2 f = fProxy->Forward(p);
        if (k == 0 && !f.IsValid()) return NaNPoint();
        const double error = NumericInversion::RelativeError(f, target);
        if (error == error && error - accepted <= -NumericInversion::kProgress && u.LengthSquared() <= kChartLimitSquared) {
            const Vector2 next = NumericInversion::NewtonStep(u, f, target, kDifference, kDifference, *fProxy, chart);
            previous = p;
            accepted = error;
            p = chart.Inverse(next);
            continue;
        }
        // No more progress: a converged iteration may end on a point that is no better than the
        // last one (already exact, or rounding), so the better of the two is the answer.
        if (!(accepted < kConverged)) return NaNPoint();
        return Normalized((error == error && error <= accepted) ? p : previous);
    }
}
