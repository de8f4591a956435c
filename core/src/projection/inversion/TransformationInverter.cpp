#include "projection/inversion/TransformationInverter.h"

#include "boundaries/transforms/SphericalTransform.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <utility>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// Both Newton steps use differences of this size along the chart axes.
constexpr double kDifference = 0.00001;
// The difference at the chart point of length rho: next to the chart's pole a step of kDifference
// would span the point's whole distance from the pole, where a map that sends the pole to a corner
// or a vertex (whose image goes as a power of that distance) bends; there the step is a small
// part of that distance instead.
double DifferenceAt(double rho) noexcept { return std::fmin(kDifference, std::fmax(rho * 1e-3, 1e-13)); }
// Chart points beyond radius 8 (about 165.75 degrees from the chart's pole) make no progress.
constexpr double kChartLimitSquared = 64;
// An attempt ends in success when its accepted error is below this.
constexpr double kConverged = 1e-7;
// A failed attempt's point is kept as a candidate when its error is below this.
constexpr double kCandidate = 0.00001;
// The last step of an attempt may reuse the Jacobian of the step before when it starts within
// this squared chart distance of where that Jacobian was measured ...
constexpr double kReuseSquared = 1e-8;
// ... and keeps the point it reaches when its error is at most this (images agreeing to about 13
// digits); otherwise the step is taken again with a Jacobian measured where it starts.
constexpr double kPolished = 1e-26;
// An answer is final when its image agrees with the target to about 14 digits: at 13 (kPolished)
// the point itself may still be 1e-12 rad off where the map is merely well conditioned. At 15 the
// sweeps gain nothing more, and most answers would pay one more evaluation.
constexpr double kFinal = 1e-28;
// A row's prediction is corrected for the bend of the row's preimage when the correction is at
// most a quarter of the last step (squared: a sixteenth); a larger one means the answers do not
// follow a smooth path (near a pole that the map spreads into a line), and it is left out.
constexpr double kBendSquared = 0.0625;
// Answers this close to the equator or the central meridian are tried on the line too.
constexpr double kNearLine = 1e-6;
// An answer stands only where its image lies within 1e-10 of the target, measured against the
// target's length or the sphere's radius (the plane's unit), whichever is larger; farther, the
// target lies off the map (the search's best point is on the rim, or a fold's other side) or the
// search failed, and the answer is NaN. Squared, as the errors here are.
constexpr double kAnswered = 1e-20;
// How often a step on the inverted plane is halved before the attempt falls back on damping.
constexpr int kOutwardHalvings = 30;
// A step that had to be damped or halved and still lowered the error by less than 1%, while the
// error is above kCandidate, creeps: the attempt slides along the rim of the map towards a target
// off it. Eight such steps in a row end the attempt. Over the off-map sweeps of every map no
// attempt that converged took even two in a row, while a refusal's twelve attempts spent hundreds
// of evaluations each creeping; two in a row already cut attempts that the generic inverter's own
// catalogue sweep needs, eight leave every answer of both sweeps as it was.
constexpr double kCreepingRatio = 0.99;
constexpr int kCreepingSteps = 8;
// Answers this close to a pole (in latitude) get Newton steps in the isometric latitude too.
constexpr double kNearPole = lum::kHalfPi - 0.05;

Spherical NaNPoint() noexcept { return {kNaN, kNaN, 0}; }

bool IsFinite(const Vector2& v) noexcept { return std::isfinite(v.x) && std::isfinite(v.y); }

// The chart of the hemisphere of p (a zero latitude by its sign bit).
double HemisphereOf(const Spherical& p) noexcept { return std::signbit(p.latitude) ? -1 : 1; }

Spherical Normalized(Spherical p) noexcept {
    p.Normalize();
    return p;
}

// Up to this tangent a four-term series gives the arc tangent to the last bit.
constexpr double kSmallTangent = 1e-3;

// The arc tangent of |z| <= kSmallTangent: z - z^3/3 + z^5/5 - z^7/7, the next term below 1e-24
// of the sum.
inline double SmallAtan(double z) noexcept {
    const double z2 = z * z;
    return z * (1 - z2 * (1.0 / 3 - z2 * (0.2 - z2 * (1.0 / 7))));
}

// The target of a plain Newton step from the image f that makes the step the one taken on the
// inversion of the plane, M(z) = z / |z|^2 = 1 / conj(z): with w = M(f) and w* = M(t), the
// linearisation of M (an involution) about w sends w* to f - conj((w* - w) / w^2).
Vector2 InvertedTarget(const Vector2& f, const Vector2& t) noexcept {
    const std::complex<double> w = 1.0 / std::conj(std::complex<double>(f.x, f.y));
    const std::complex<double> wt = 1.0 / std::conj(std::complex<double>(t.x, t.y));
    const std::complex<double> e = std::complex<double>(f.x, f.y) - std::conj((wt - w) / (w * w));
    return {e.real(), e.imag()};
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

namespace {

// The chart inverse of `moved`, a point next to the chart point u (of length rho) whose inverse
// is p. A difference step, and a Newton step close to the answer, move the chart point by far
// less than its distance from the chart's pole, so the latitude and longitude change by the arc
// tangents of two small ratios: of tan(atan rho' - atan rho) = (rho'^2 - rho^2) / ((rho + rho')
// (1 + rho rho')) and of the turn about the pole, cross / dot of the two points. Each takes a
// short series instead of the full arc tangents of the chart's inverse, and the change is found
// to the last bits rather than as the difference of two rounded angles. Larger moves, and moves
// next to the pole, take the full inverse.
Spherical MovedPreimage(const Stereographic& chart, const Vector2& u, double rho, const Spherical& p, const Vector2& moved) {
    const double dx = moved.x - u.x, dy = moved.y - u.y;
    const double movedRho = lum::Sqrt(moved.LengthSquared());
    const double radial = (dx * (u.x + moved.x) + dy * (u.y + moved.y)) / ((rho + movedRho) * (1 + rho * movedRho));
    const double cross = dx * u.y - dy * u.x, dot = u.x * moved.x + u.y * moved.y;
    if (!(rho > 1e-6 && std::fabs(radial) <= kSmallTangent && std::fabs(cross) <= kSmallTangent * dot)) return chart.Inverse(moved);
    double longitude = p.longitude + SmallAtan(cross / dot);
    if (longitude > lum::kPi) longitude -= lum::kTwoPi;
    else if (longitude < -lum::kPi) longitude += lum::kTwoPi;
    return {p.latitude - 2 * chart.GetSign() * SmallAtan(radial), longitude, 0};
}

// One column of the Jacobian: the image f1 of u moved by d along one chart axis. The difference
// shrinks tenfold while the image jumps (moves more than 1e-3) and the move still changes the
// coordinate, and is turned round once when that fails or the image is NaN. True when the column
// can be used: found, or given up with an image that is a number.
bool Column(const Vector2& u, double rho, const Spherical& p, const Vector2& f, double d0, bool alongX,
            const ForwardTransformation& forward, const Stereographic& chart, Vector2& f1, double& d) {
    d = d0;
    // A jump is a move of 1e-3 in the plane, or of 1e-5 of the image's length where the image
    // lies far beyond the map's usual size (more than 100 long): next to a point the map sends to
    // infinity an image 1e8 long moves by more than 1e-3 under a difference that rounding still
    // resolves.
    const double jump = 0.000001 * std::fmax(1.0, f.LengthSquared() * 1e-4);
    for (;;) {
        const Vector2 moved = alongX ? Vector2(u.x + d, u.y) : Vector2(u.x, u.y + d);
        f1 = forward.Forward(MovedPreimage(chart, u, rho, p, moved));
        const double change = (f1 - f).LengthSquared();
        if (change > jump) {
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

// The Jacobian at u of length rho.
bool DifferentiateAt(const Vector2& u, double rho, const Spherical& p, const Vector2& f, double du, double dv,
                     const ForwardTransformation& forward, const Stereographic& chart, NumericInversion::ChartJacobian& jacobian) {
    Vector2 f1, f2;
    double d, e;
    if (!Column(u, rho, p, f, du, true, forward, chart, f1, d) || !Column(u, rho, p, f, dv, false, forward, chart, f2, e))
        return false;
    jacobian = {(f1.x - f.x) / d, (f2.x - f.x) / e, (f1.y - f.y) / d, (f2.y - f.y) / e};
    return true;
}

}  // namespace

bool NumericInversion::Differentiate(const Vector2& u, const Spherical& p, const Vector2& f, double du, double dv,
                                     const ForwardTransformation& forward, const Stereographic& chart, ChartJacobian& jacobian) {
    return DifferentiateAt(u, lum::Sqrt(u.LengthSquared()), p, f, du, dv, forward, chart, jacobian);
}

Vector2 NumericInversion::Solve(const ChartJacobian& j, const Vector2& u, const Vector2& f, const Vector2& t) noexcept {
    const double det = j.a * j.g - j.b * j.c;
    const Vector2 r = f - t;
    if (det != 0 || det != det) return {u.x - (j.g * r.x - j.b * r.y) / det, u.y - (j.a * r.y - j.c * r.x) / det};
    if (r.x == 0 && r.y == 0) return u;
    return Vector2::NaN();
}

Vector2 NumericInversion::NewtonStep(const Vector2& u, const Vector2& f, const Vector2& t, double du, double dv,
                                     const ForwardTransformation& forward, const Stereographic& chart) {
    ChartJacobian jacobian;
    if (!Differentiate(u, chart.Inverse(u), f, du, dv, forward, chart, jacobian)) return Vector2::NaN();
    return Solve(jacobian, u, f, t);
}

// ---- TransformationInverter ----

TransformationInverter::TransformationInverter(std::shared_ptr<TransformProxy> proxy,
                                               std::shared_ptr<const DensityTreeFactory> factory) noexcept
    : fProxy(std::move(proxy)), fFactory(std::move(factory)), fCovers(fFactory ? fFactory->GetCover() : nullptr) {
    if (!fCovers) fCovers = &fOwnCover;
}

std::shared_ptr<TransformationInverter> TransformationInverter::Create(const ForwardTransformation& forward,
                                                                       std::shared_ptr<const DensityTreeFactory> factory) {
    std::shared_ptr<TransformProxy> proxy;
    if (const auto* checked = dynamic_cast<const CheckedForwardTransformation*>(&forward))
        proxy = std::make_shared<FullProxy>(*checked);
    else
        proxy = std::make_shared<BaseProxy>(forward);
    return std::make_shared<TransformationInverter>(std::move(proxy), std::move(factory));
}

bool TransformationInverter::Attempt(const Spherical& start, const Vector2& startChart, const Vector2& target,
                                     Converged& answer, Spherical& best, double& bestScore) const {
    using NumericInversion::kProgress;
    if (!Spherical::IsValid(start)) return false;
    const Stereographic chart(HemisphereOf(start));
    const auto record = [&](const Spherical& p, double score) {
        if (score < kCandidate && score < bestScore) {
            best = p;
            bestScore = score;
        }
    };

    // p is the chart inverse of u: after the start, each point is the inverse of the chart point
    // the last step chose, so the chart point is never computed back from p.
    Spherical p = start, acceptedP;
    Vector2 u = startChart.IsValid() ? startChart : chart.Forward(start);
    Vector2 acceptedU, acceptedF, next;
    double acceptedRho = 0;
    NumericInversion::ChartJacobian jacobian{};
    bool measured = false;  // jacobian was measured at acceptedU in this attempt
    bool reused = false;    // the last step reused it from the point accepted before
    double accepted = std::numeric_limits<double>::infinity();  // the error of acceptedP
    int damping = 0;
    int outward = -1;  // halvings of the step on the inverted plane from the accepted point (-1: not taken)
    int creeps = 0;    // creeping steps in a row (kCreepingRatio)
    for (int k = 0;; ++k) {
        const Vector2 f = fProxy->Forward(p);
        if (k == 0 && !f.IsValid()) return false;
        double error = NumericInversion::RelativeError(f, target);
        const double uu = u.LengthSquared();
        const double rho = lum::Sqrt(uu);
        const bool progress = error == error && error - accepted <= -kProgress && uu <= kChartLimitSquared;
        bool fromAccepted = false;  // next is a step from the accepted point
        if (progress) {
            if (damping > 0 && error > 0.9999 * accepted && error > 0.000001) {
                record(p, accepted);  // stagnating
                return false;
            }
            const bool creeping = (damping > 0 || outward > 0) && error > kCandidate && error > kCreepingRatio * accepted;
            creeps = creeping ? creeps + 1 : 0;
            if (creeps >= kCreepingSteps) return false;  // above kCandidate: nothing to record
            damping = 0;
            outward = -1;
            // Below kProgress no later point can count as progress, so this is the last step, and
            // it only polishes the digits of a point that is already close. Its Jacobian differs
            // from the one measured a short step back by less than the forward differences err;
            // that one serves, and the next evaluation shows whether it did.
            reused = false;
            if (error < kProgress && measured && (u - acceptedU).LengthSquared() <= kReuseSquared) {
                next = NumericInversion::Solve(jacobian, u, f, target);
                reused = next.IsValid();
            }
            if (!reused) {
                measured = DifferentiateAt(u, rho, p, f, DifferenceAt(rho), DifferenceAt(rho), *fProxy, chart, jacobian);
                next = measured ? NumericInversion::Solve(jacobian, u, f, target) : Vector2::NaN();
            }
            acceptedU = u;
            acceptedP = p;
            acceptedF = f;
            acceptedRho = rho;
        } else if (reused && !(error <= kPolished)) {
            // The reused Jacobian did not polish enough: the last step again, with a Jacobian
            // measured at the accepted point.
            reused = false;
            const double d = DifferenceAt(acceptedRho);
            measured = DifferentiateAt(acceptedU, acceptedRho, acceptedP, acceptedF, d, d, *fProxy, chart, jacobian);
            next = measured ? NumericInversion::Solve(jacobian, acceptedU, acceptedF, target) : Vector2::NaN();
            fromAccepted = true;
            error = accepted;
        } else if (measured && damping == 0 && outward < kOutwardHalvings && target.LengthSquared() > 4 * acceptedF.LengthSquared()) {
            // A target far beyond the accepted image, where the map runs out to infinity (the far
            // pole of an azimuthal map, the horizon of a perspective one): there the image goes as
            // the inverse of a distance, so the plain step overshoots far past the answer. The
            // step is taken again on the plane's inversion z / |z|^2, in which such an image is
            // linear (where the image is linear instead, this step only doubles its length), and
            // halved while it still overshoots, as it does where the image is the inverse of a
            // distance only to first order.
            next = outward < 0 ? NumericInversion::Solve(jacobian, acceptedU, acceptedF, InvertedTarget(acceptedF, target))
                               : (acceptedU + next) / 2;
            ++outward;
            fromAccepted = true;
            error = accepted;
        } else if (accepted < 0.5 && !(error < accepted) && damping < 13 && uu < kChartLimitSquared &&
                   (u - acceptedU).LengthSquared() > 1e-20) {
            // Overshot: retry half the way from the accepted point, then a sixteenth of the way.
            // Next to a point that a map spreads into a line (a pole of a transverse aspect) the
            // plain step overshoots sideways, past the point; half of it lands on the answer's
            // side with nearly the answer's direction from the point, from where the next plain
            // step holds, while a sixteenth left the search creeping towards it for hundreds of
            // steps.
            next = damping == 0 ? (acceptedU + next) / 2 : (15 * acceptedU + next) / 16;
            ++damping;
            fromAccepted = true;
            error = accepted;
        } else {
            if (!(accepted < kConverged)) return false;
            // The point that stopped the progress only when its image is at least as good.
            const bool current = error == error && error <= accepted;
            answer = {current ? p : acceptedP, current ? u : acceptedU, jacobian, chart.GetSign(), current ? error : accepted,
                      current ? f : acceptedF};
            return true;
        }
        if (!next.IsValid()) return false;
        if (k > 200 && error > kConverged) {
            record(p, accepted);
            return false;
        }
        accepted = error;
        // The next point from the nearer of the current and the accepted one.
        p = fromAccepted ? MovedPreimage(chart, acceptedU, acceptedRho, acceptedP, next) : MovedPreimage(chart, u, rho, p, next);
        u = next;
    }
}

Spherical TransformationInverter::Refuse(const Vector2& target) const {
    // Recorded as a search's refusal would be, so that the next query neither predicts from it
    // nor starts where this target's attempts would have left the tree.
    fPrevious = fLast;
    fLast = OrderedPair(NaNPoint(), target);
    fPreviousConverged = fLastConverged;
    fPreviousConvergedValid = fLastConvergedValid;
    fLastConvergedValid = false;
    return NaNPoint();
}

// The stages of Inverse are inline: each query passes through every one of them once, and the cut
// into stages should cost it no calls and no state kept in memory between them.
[[gnu::always_inline]] inline Spherical TransformationInverter::Predict(const Vector2& target, Vector2& startChart) const {
    // Along a line of queries (a raster row), one Newton step from the last answer toward the new
    // target predicts the start, taken in the chart of the last answer's hemisphere. Its Jacobian
    // is the one the last answer's own final Newton step used (the answer lies within that step
    // of where it was measured), unless that was taken in another chart. The step errs by the bend
    // of the row's preimage, of the second order in the spacing; the same step taken back to the
    // previous target misses the previous answer by nearly as much, so that miss is added (then
    // the prediction errs in the third order). It is added only while it is small against the
    // last step.
    if (!fLast.IsValid() || !fPrevious.IsValid()) return NaNPoint();
    const Vector2 continued = 2 * fLast.plane - fPrevious.plane - target;
    if (!(continued.LengthSquared() / (fLast.plane - fPrevious.plane).LengthSquared() < 0.1)) return NaNPoint();
    const Stereographic chart(HemisphereOf(fLast.sphere));
    Vector2 next;
    if (fLastConvergedValid && fLastConverged.sign == chart.GetSign()) {
        const NumericInversion::ChartJacobian& j = fLastConverged.jacobian;
        const Vector2& last = fLastConverged.chartPoint;
        next = NumericInversion::Solve(j, last, fLast.plane, target);
        if (fPreviousConvergedValid && fPreviousConverged.sign == chart.GetSign()) {
            const Vector2& previous = fPreviousConverged.chartPoint;
            const Vector2 bend = previous - NumericInversion::Solve(j, last, fLast.plane, fPrevious.plane);
            if (bend.LengthSquared() <= kBendSquared * (last - previous).LengthSquared()) next = next + bend;
        }
    } else {
        next = NumericInversion::NewtonStep(chart.Forward(fLast.sphere), fLast.plane, target, kDifference, kDifference, *fProxy,
                                            chart);
    }
    const Spherical start = chart.Inverse(next);
    if (HemisphereOf(start) == chart.GetSign()) startChart = next;
    return start;
}

[[gnu::always_inline]] inline bool TransformationInverter::SearchFromTree(const DensityTree& tree, Spherical start, Vector2 startChart, Query& query) const {
    const Vector2& target = query.target;
    if (!Spherical::IsValid(start)) {
        start = tree.FindStart(target, fSearch);
        // A target more than twice as far out as the nearest sample's image lies where the map
        // runs out to infinity; there the nearest sample may be far from the answer on the sphere,
        // and the one nearest relative to the lengths starts first (the nearest one stays for a
        // restart).
        if (target.LengthSquared() > 4 * tree.GetChosenPlane(fSearch).LengthSquared())
            start = tree.FindStartOutward(target, fSearch);
    }
    query.firstStart = start;
    Spherical best = NaNPoint();
    double bestScore = std::numeric_limits<double>::infinity();
    for (int restarts = 0;; ++restarts) {
        if (Attempt(start, startChart, target, query.answer, best, bestScore)) {
            query.converged = true;
            query.result = query.answer.point;
            break;
        }
        fSearch.tried.push_back(fSearch.lastChosen);
        // A first attempt that failed next to the map's rim (inside the cover's buckets): the
        // cover's cells, cut finer around the target, may show that nothing maps there, for a few
        // hundred evaluations where the restarts and the polishing would spend over a thousand to
        // end in NaN.
        if (restarts == 0 && fCover && fCover->Excludes(target, *fProxy)) return false;
        if (restarts >= 11) {
            query.result = best;
            break;
        }
        start = tree.FindStart(target, fSearch);
        startChart = Vector2::NaN();
    }
    query.result = Normalized(query.result);
    return true;
}

[[gnu::always_inline]] inline void TransformationInverter::PolishSearched(Query& query) const {
    const Vector2& target = query.target;
    const Converged& answer = query.answer;
    Spherical& result = query.result;
    // With no answer at all, the steps in latitude and longitude get their chance from the first
    // start: next to a pole that a map spreads into a line, the chart's steps fail where they
    // succeed.
    if (!Spherical::IsValid(result) && Spherical::IsValid(query.firstStart)) {
        for (const bool isometric : {false, true}) {
            if (isometric && !(std::fabs(query.firstStart.latitude) > kNearPole)) break;
            const Spherical polished = isometric ? PolishIsometric(query.firstStart, target) : Polish(query.firstStart, target);
            const Vector2 image = fProxy->Forward(polished);
            // Next to a pole the images of the isometric steps may settle a little short of the
            // last digits (1e-10 of their size) where the map itself is noisy there.
            if (image.IsValid() && NumericInversion::RelativeError(image, target) < (isometric ? 1e-20 : kPolished)) {
                result = polished;
                break;
            }
        }
    } else if (NeedsPolish(query.converged, answer) && Spherical::IsValid(result)) {
        result = Polish(result, target);
    } else if (query.converged && !(answer.error > kFinal)) {
        query.resultError = answer.error;
    } else if (query.converged) {
        // Short of the last digits where the map is well conditioned: up to three more chart steps
        // under the Jacobian the answer was reached with (one evaluation each), each kept while it
        // improves.
        const Stereographic chart(answer.sign);
        Vector2 u = answer.chartPoint, image = answer.image;
        double error = answer.error;
        for (int k = 0; k < 3 && error > kFinal; ++k) {
            const Vector2 next = NumericInversion::Solve(answer.jacobian, u, image, target);
            if (!next.IsValid()) break;
            const Spherical q = Normalized(chart.Inverse(next));
            const Vector2 qImage = fProxy->Forward(q);
            const double qError = qImage.IsValid() ? NumericInversion::RelativeError(qImage, target) : error;
            if (!(qError < error)) break;
            result = q;
            error = qError;
            u = next;
            image = qImage;
        }
        // Still short (the chart's differences err more than the step needs, next to a rim or a
        // seam): the steps in latitude and longitude, which keep only what improves.
        if (error > kFinal) result = Polish(result, target);
        else query.resultError = error;
    }
}

[[gnu::always_inline]] inline void TransformationInverter::RetryNearPole(Query& query) const {
    // Next to a pole, where a map may send the pole to a corner or a vertex (its image going as a
    // power of the distance from the pole), Newton steps in the chart or in the latitude cross the
    // pole back and forth; in the isometric latitude such a power is an exponential, which
    // Newton's steps approach from either side.
    if (!Spherical::IsValid(query.result) || !(std::fabs(query.result.latitude) > kNearPole)) return;
    const Vector2& target = query.target;
    const Vector2 image = fProxy->Forward(query.result);
    if (!(image.x == target.x && image.y == target.y)) {
        const Spherical q = PolishIsometric(query.result, target);
        const Vector2 qImage = fProxy->Forward(q);
        if (qImage.IsValid() && !((qImage - target).LengthSquared() >= (image - target).LengthSquared())) query.result = q;
    }
    query.resultError = kNaN;
}

[[gnu::always_inline]] inline void TransformationInverter::SearchAlongLines(Query& query) const {
    // The equator and the meridian of longitude 0 (the central meridian of a map in its normal
    // aspect) are where a map folds its two halves onto each other or draws the line apart from
    // both its sides (a pole spread into an arc that only the central meridian meets head on, an
    // ellipsoidal transverse map beyond its caustic). A point on them is reached to the last
    // digits only by a search along the line. It is tried where the answer is missing or short of
    // the digits, and where an answer within 1e-6 rad of the line was reached where the chart's
    // Jacobian degenerates (a fold leaves the search on either side of the line). Its point
    // replaces a missing answer when its image meets the target, a present one when its image is
    // no farther from the target.
    const Vector2& target = query.target;
    Spherical& result = query.result;
    const bool valid = Spherical::IsValid(result);
    const Spherical from = valid ? result : query.firstStart;
    const bool regular = query.converged && !NeedsPolish(query.converged, query.answer) && !NearlySingular(query.answer.jacobian);
    const bool nearEquator = !regular && std::fabs(from.latitude) < kNearLine;
    const bool nearMeridian = !regular && std::fabs(from.longitude) < kNearLine;
    if (!Spherical::IsValid(from) || !(!valid || !(query.resultError <= kFinal) || nearEquator || nearMeridian)) return;
    double error = valid ? query.resultError : kInfinity;
    if (valid && !(error == error)) {
        const Vector2 image = fProxy->Forward(result);
        error = image.IsValid() ? NumericInversion::RelativeError(image, target) : kInfinity;
    }
    for (const bool meridian : {false, true}) {
        if (!(error > kFinal || (meridian ? nearMeridian : nearEquator))) continue;
        double lineError;
        const Spherical q = AlongLine(from, target, meridian, lineError);
        if (valid ? lineError <= error : lineError <= kPolished) {
            result = q;
            error = lineError;
        }
    }
}

[[gnu::always_inline]] inline Spherical TransformationInverter::Close(const Query& query, bool searched) const {
    Spherical result = query.result;
    // The closing check, where no step of the search already measured the answer to the digits.
    if (Spherical::IsValid(result) && !query.answered && !(query.resultError <= kFinal) && !Answers(result, query.target))
        result = NaNPoint();

    fPrevious = fLast;
    fLast = OrderedPair(result, query.target);
    fPreviousConverged = fLastConverged;
    fPreviousConvergedValid = fLastConvergedValid;
    fLastConverged = query.answer;
    fLastConvergedValid = query.converged;
    if (searched && !fCover && !Spherical::IsValid(result)) fCover = &fCovers->Get(*fProxy);
    return result;
}

Spherical TransformationInverter::Inverse(const Vector2& target) const {
    if (!IsFinite(target)) return NaNPoint();
    const std::lock_guard<std::mutex> lock(fLock);

    const DensityTree* tree = fFactory ? fFactory->GetTree() : nullptr;
    // Off the map.
    if (!fCover) fCover = fCovers->IfMade();
    if (fCover && !fCover->MayContain(target)) {
        fSearch.ForgetOtherTarget(target);
        return Refuse(target);
    }

    Vector2 startChart;
    const Spherical start = Predict(target, startChart);
    Query query{target};
    if (tree) {
        if (!SearchFromTree(*tree, start, startChart, query)) return Refuse(target);
        PolishSearched(query);
        RetryNearPole(query);
        SearchAlongLines(query);
        SearchAtPoles(query);
    }
    return Close(query, tree != nullptr);
}

namespace {

// The double nearest pi/2 falls this far short of it: the latitude kHalfPi lies this far from the
// pole, which the forward mappings' sines and cosines of it see.
constexpr double kHalfPiTail = lum::kTwoPiTail / 4;

// The latitude at the distance s (at least kHalfPiTail) from the pole of sign `pole`, and the
// distance from that pole of a latitude in its hemisphere: kHalfPi less a latitude above pi/4 is
// exact, so the distance is found to the last bit the latitude has.
double LatitudeFromPole(double pole, double s) noexcept { return pole * (lum::kHalfPi - (s - kHalfPiTail)); }
double DistanceFromPole(double pole, double latitude) noexcept { return (lum::kHalfPi - pole * latitude) + kHalfPiTail; }

// Whether p lies within 1e-3 rad of a pole of the frame (none: the sphere's own).
bool NearOwnPole(const SphericalTransform* frame, const Spherical& p) noexcept {
    // The sine of the latitude in the mapping's own frame: the component of p's unit vector along
    // the axis through its own poles.
    constexpr double kNearOwnPole = 1e-3;
    double sinPhi = std::sin(p.latitude);
    if (frame) {
        const Spherical north = frame->Apply({lum::kHalfPi, 0, 0});
        sinPhi = std::sin(p.latitude) * std::sin(north.latitude) +
                 std::cos(p.latitude) * std::cos(north.latitude) * std::cos(p.longitude - north.longitude);
    }
    return std::fabs(sinPhi) > std::cos(kNearOwnPole);
}

}  // namespace

void TransformationInverter::SearchAtPoles(Query& query) const {
    // Next to a pole that a map sends to a vertex of its outline, where the image goes as a power
    // of the distance from the pole (a conformal map's corner), or spreads into a line or a curve,
    // the chart's steps stall: its Jacobian vanishes or degenerates there, and the pole's own
    // neighbourhood is a few units in the last place of the latitude wide. In the logarithm of
    // that distance and the longitude such an image is regular (a power is an exponential), so the
    // steps there reach any point the doubles can name.
    // An answer that meets the closing check but falls short of the last digits within 1e-3 rad
    // of a pole is tried there too, and the nearer image of the two stands.
    Spherical& result = query.result;
    const Vector2& target = query.target;
    double error = kInfinity;  // |image - target|^2 of the result
    if (Spherical::IsValid(result)) {
        if (query.resultError <= kFinal) {
            query.answered = true;
            return;
        }
        const Vector2 image = fProxy->Forward(result);
        error = image.IsValid() ? (image - target).LengthSquared() : kInfinity;
        const bool answers = error <= kAnswered * std::fmax(target.LengthSquared(), 1.0);
        if (answers && (!(NumericInversion::RelativeError(image, target) > kFinal) || !NearOwnPole(fPoleFrame.get(), result))) {
            query.answered = true;
            return;
        }
        if (!answers) result = NaNPoint(), error = kInfinity;
    }
    for (const double pole : {1.0, -1.0}) {
        double ownError;
        const Spherical p = AtPole(pole, target, ownError);
        if (!Spherical::IsValid(p)) continue;
        const Vector2 image = fProxy->Forward(p);
        // An answer of the own frame is judged by its image there: turned to the sphere it lies
        // within the turn's rounding of that frame's point, whose own image the sphere's
        // forward, turning it back, can no longer reproduce next to the pole.
        const double pError = std::fmin(image.IsValid() ? (image - target).LengthSquared() : kInfinity, ownError >= 0 ? ownError : kInfinity);
        if (pError < error && pError <= kAnswered * std::fmax(target.LengthSquared(), 1.0)) {
            result = Normalized(p);
            error = pError;
        }
    }
    query.answered = Spherical::IsValid(result);
}


Spherical TransformationInverter::AtPole(double pole, const Vector2& target, double& ownError) const {
    ownError = kNaN;
    // Samples on rings about the pole, from the pole itself out to kReach; the target must lie
    // within their images' box (grown by a quarter of its size), else the pole's neighbourhood
    // does not reach it.
    constexpr int kLongitudes = 16;
    constexpr double kReach = 0.1;
    const double rings[] = {kHalfPiTail, 1e-12, 1e-8, 1e-4, 1e-2, kReach};
    // The point of the mapping's own latitude and longitude on the sphere (fPoleFrame).
    const auto onSphere = [this](double latitude, double longitude) {
        const Spherical own(latitude, longitude, 0);
        return fPoleFrame ? fPoleFrame->Apply(own) : own;
    };
    // Where the mapping can be taken in its own frame (fOwnForward), the steps run there: through
    // the sphere, a point a distance s from a turned pole keeps its direction from it only to the
    // turn's rounding over s, which moves the image along a pole line by far more than its own.
    const auto at = [&](double latitude, double longitude) {
        return fOwnForward ? fOwnForward->Forward({latitude, longitude, 0}) : fProxy->Forward(onSphere(latitude, longitude));
    };
    const auto image = [&](double s, double lambda) { return at(LatitudeFromPole(pole, s), lambda); };
    double low = kInfinity, high = -kInfinity, left = kInfinity, right = -kInfinity;
    double bestS = kNaN, bestLambda = kNaN, bestDistance = kInfinity;
    for (const double s : rings) {
        for (int i = 0; i < kLongitudes; ++i) {
            const double lambda = -lum::kPi + (i + 0.5) * (lum::kTwoPi / kLongitudes);
            const Vector2 f = image(s, lambda);
            if (!f.IsValid()) continue;
            left = std::fmin(left, f.x), right = std::fmax(right, f.x), low = std::fmin(low, f.y), high = std::fmax(high, f.y);
            const double distance = (f - target).LengthSquared();
            if (distance < bestDistance) bestS = s, bestLambda = lambda, bestDistance = distance;
        }
    }
    if (!(bestDistance < kInfinity)) return NaNPoint();
    const double grow = 0.25 * std::fmax(right - left, high - low) + 1e-9 * std::fmax(1.0, lum::Sqrt(target.LengthSquared()));
    if (!(target.x >= left - grow && target.x <= right + grow && target.y >= low - grow && target.y <= high + grow)) return NaNPoint();

    // Newton steps in u = log s and the longitude, each kept while it brings the image closer
    // (halved while it overshoots); where the full step fails, the steps in either coordinate
    // alone (on a pole line the image hardly moves with u next to the pole).
    const double lowestU = std::log(kHalfPiTail), highestU = std::log(kReach);
    double phi = LatitudeFromPole(pole, bestS), lambda = bestLambda;
    Vector2 f = at(phi, lambda);
    if (!f.IsValid()) return NaNPoint();
    double error = (f - target).LengthSquared();
    for (int k = 0; k < 100 && error > 0; ++k) {
        const double u = std::log(DistanceFromPole(pole, phi));
        // The difference in u grows until the rounded latitude moves.
        double hu = u < highestU - 0.01 ? 0.001 : -0.001;
        double phiU = LatitudeFromPole(pole, std::exp(u + hu));
        while (phiU == phi && std::fabs(hu) < 8) {
            hu *= 4;
            phiU = LatitudeFromPole(pole, std::exp(u + hu));
        }
        const double du = std::log(DistanceFromPole(pole, phiU)) - u;
        // The difference in the longitude grows too until the image moves beyond its rounding:
        // next to a vertex a map may resolve the direction from the pole coarsely.
        const double resolved = 1e-28 * std::fmax(1.0, f.LengthSquared());
        double hLambda = lambda > 0 ? -1e-6 : 1e-6;
        Vector2 fLambda = at(phi, lambda + hLambda);
        while (fLambda.IsValid() && !((fLambda - f).LengthSquared() > resolved) && std::fabs(hLambda) < 0.5) {
            hLambda *= 8;
            fLambda = at(phi, lambda + hLambda);
        }
        const Vector2 fU = at(phiU, lambda);
        if (!fU.IsValid() || !fLambda.IsValid() || !(du != 0)) break;
        const double a = (fU.x - f.x) / du, c = (fU.y - f.y) / du, b = (fLambda.x - f.x) / hLambda, g = (fLambda.y - f.y) / hLambda;
        const Vector2 r = target - f;
        const double det = a * g - b * c;
        double steps[3][2] = {{kNaN, kNaN}, {0, kNaN}, {kNaN, 0}};
        if (std::isfinite(det) && det != 0) steps[0][0] = (g * r.x - b * r.y) / det, steps[0][1] = (a * r.y - c * r.x) / det;
        if (b * b + g * g > 0) steps[1][1] = (b * r.x + g * r.y) / (b * b + g * g);
        if (a * a + c * c > 0) steps[2][0] = (a * r.x + c * r.y) / (a * a + c * c);
        bool improved = false;
        for (const auto& step : steps) {
            if (!(std::isfinite(step[0]) && std::isfinite(step[1]))) continue;
            for (double part = 1; part > 1e-9 && !improved; part *= 0.5) {
                const double nextU = std::clamp(u + part * step[0], lowestU, highestU);
                const double nextLambda = std::clamp(lambda + part * step[1], -lum::kPi, lum::kPi);
                const double nextPhi = LatitudeFromPole(pole, std::exp(nextU));
                const Vector2 fq = at(nextPhi, nextLambda);
                const double qError = fq.IsValid() ? (fq - target).LengthSquared() : kInfinity;
                if (qError < error) {
                    phi = nextPhi, lambda = nextLambda, f = fq, error = qError;
                    improved = true;
                }
            }
            if (improved) break;
        }
        if (!improved) break;
    }
    // Within a few units in the last place of the pole a map may resolve the direction from it
    // in coarse steps (a forward that reads the point's small distance from the axis through
    // rounded sums), so its image is flat in the longitude and the differences see no slope:
    // the latitudes of the units about the steps' end and 128 longitudes are tried instead.
    if (DistanceFromPole(pole, phi) < 1e-12 && error > kAnswered * std::fmax(target.LengthSquared(), 1.0)) {
        constexpr int kScan = 128;
        const double unit = lum::kHalfPi - std::nextafter(lum::kHalfPi, 0.0), from = phi;
        for (int k = -2; k <= 2; ++k) {
            const double q = from + k * unit;
            if (!(std::fabs(q) <= lum::kHalfPi)) continue;
            for (int i = 0; i < kScan; ++i) {
                const double l = -lum::kPi + (i + 0.5) * (lum::kTwoPi / kScan);
                const Vector2 fq = at(q, l);
                const double qError = fq.IsValid() ? (fq - target).LengthSquared() : kInfinity;
                if (qError < error) phi = q, lambda = l, f = fq, error = qError;
            }
        }
    }
    // About a pole that a turn of the centre puts elsewhere on the sphere, the mapping turns each
    // point back into its own frame, where the direction from the pole of a point a few units in
    // the last place from it is the rounding's: the sphere's own doubles about the point reached
    // are tried.
    Spherical answer = onSphere(phi, lambda);
    ownError = fOwnForward ? error : kNaN;
    // The own frame's answer, turned to the sphere, keeps its direction from the pole only to the
    // turn's rounding over its distance from it: within 1e-5 rad of the pole that moves its image
    // beyond 1e-11 of a pole line's length. The doubles about it (a few of the turn's roundings
    // each way) are tried by their images, and the nearest image stands.
    bool nearTurnedPole = DistanceFromPole(pole, phi) < 1e-12;
    if (fOwnForward) {
        f = fProxy->Forward(answer);
        error = f.IsValid() ? (f - target).LengthSquared() : kInfinity;
        nearTurnedPole = DistanceFromPole(pole, phi) < 1e-5;
    }
    if (fPoleFrame && nearTurnedPole && error > (fOwnForward ? kFinal : kAnswered) * std::fmax(target.LengthSquared(), 1.0)) {
        const Spherical centre = answer;
        const double unitPhi = std::nextafter(std::fabs(centre.latitude), 4.0) - std::fabs(centre.latitude);
        const double unitLambda = std::nextafter(std::fabs(centre.longitude), 4.0) - std::fabs(centre.longitude);
        // Every double within a few of the turn's roundings (kRounding rad) of the turned point,
        // nearest first, up to an exact image: next to a pole drawn as a vertex or a line the
        // image of a point a unit in the last place off is far more than 1e-10 away, so only the
        // target's own preimage, or a double whose rounding happens to fall as its did, answers.
        // In the own frame's steps the longitude keeps a unit in the last place at least; where
        // it is finer (next to 0) the range is that many units.
        constexpr double kRounding = 4 * 0x1p-53;
        constexpr int kMostUnits = 64;
        const int rows = fOwnForward ? std::clamp(static_cast<int>(kRounding / unitPhi), 4, kMostUnits) : 4;
        const double across = unitLambda * std::fmax(std::cos(centre.latitude), 1e-3);
        const int columns = fOwnForward ? std::clamp(static_cast<int>(kRounding / across), 4, kMostUnits) : 4;
        std::vector<std::pair<double, std::pair<int, int>>> offsets;
        offsets.reserve(static_cast<std::size_t>((2 * rows + 1) * (2 * columns + 1)));
        for (int i = -rows; i <= rows; ++i)
            for (int j = -columns; j <= columns; ++j)
                offsets.push_back({std::hypot(i * unitPhi, j * across), {i, j}});
        std::sort(offsets.begin(), offsets.end());
        for (const auto& [distance, offset] : offsets) {
            const Spherical q(centre.latitude + offset.first * unitPhi, centre.longitude + offset.second * unitLambda, 0);
            if (!Spherical::IsValid(q)) continue;
            const Vector2 fq = fProxy->Forward(q);
            const double qError = fq.IsValid() ? (fq - target).LengthSquared() : kInfinity;
            if (qError < error) answer = q, f = fq, error = qError;
            if (error == 0) break;
        }
    }
    return answer;
}

bool TransformationInverter::Answers(const Spherical& p, const Vector2& target) const {
    const Vector2 image = fProxy->Forward(p);
    return (image - target).LengthSquared() <= kAnswered * std::fmax(target.LengthSquared(), 1.0);
}

Spherical TransformationInverter::AlongLine(const Spherical& from, const Vector2& target, bool meridian, double& error) const {
    // Gauss-Newton steps on the one coordinate left free, with forward differences of 1e-7 rad
    // towards the middle of the map, each kept while it brings the image closer; a step that
    // overshoots is halved.
    constexpr double kStep = 1e-7;
    constexpr int kMaximumSteps = 32;
    Spherical p = meridian ? Spherical(from.latitude, 0, from.height) : Spherical(0, from.longitude, from.height);
    double& free = meridian ? p.latitude : p.longitude;
    Vector2 f = fProxy->Forward(p);
    error = kInfinity;
    if (!f.IsValid()) return NaNPoint();
    double distance = (f - target).LengthSquared();
    for (int k = 0; k < kMaximumSteps && distance > 0; ++k) {
        const double h = free > 0 ? -kStep : kStep;
        Spherical moved = p;
        (meridian ? moved.latitude : moved.longitude) += h;
        const Vector2 fh = fProxy->Forward(moved);
        if (!fh.IsValid()) break;
        const Vector2 slope = (fh - f) / h;
        const double slopeSquared = slope.LengthSquared();
        if (!(slopeSquared > 0) || !std::isfinite(slopeSquared)) break;
        const double step = ((target.x - f.x) * slope.x + (target.y - f.y) * slope.y) / slopeSquared;
        const double limit = meridian ? lum::kHalfPi : lum::kPi;
        bool improved = false;
        for (double part = 1; part > 1e-6 && !improved; part *= 0.5) {
            Spherical q = p;
            double& qFree = meridian ? q.latitude : q.longitude;
            qFree = free + part * step;
            if (!(std::fabs(qFree) <= limit)) continue;
            const Vector2 fq = fProxy->Forward(q);
            const double qDistance = fq.IsValid() ? (fq - target).LengthSquared() : kInfinity;
            if (qDistance < distance) {
                p = q;
                f = fq;
                distance = qDistance;
                improved = true;
            }
        }
        if (!improved) break;
    }
    error = NumericInversion::RelativeError(f, target);
    return p;
}

bool TransformationInverter::NeedsPolish(bool converged, const Converged& answer) noexcept {
    if (!converged) return true;  // the best candidate of failed attempts
    if (answer.error <= kPolished) return false;
    // One that stopped well short of the digits (images apart by more than 1e-10 of their size).
    if (answer.error > 1e-20) return true;
    // A converged answer short of rounding only where the chart's Jacobian is near singular, so
    // that a small error of the image is a large one of the point.
    return NearlySingular(answer.jacobian);
}

bool TransformationInverter::NearlySingular(const NumericInversion::ChartJacobian& j) noexcept {
    // The smaller singular value below about 1e-3 of the larger.
    const double det = std::fabs(j.a * j.g - j.b * j.c);
    return !(det >= 1e-3 * (j.a * j.a + j.b * j.b + j.c * j.c + j.g * j.g));
}

namespace {

// The image of p (whose image is f) moved by h in longitude, towards the central meridian; turned
// round (and h with it) when that move jumps or has no image: within h of a meridian that the map
// draws on its rim (the central meridian of a map that folds its two halves onto one edge), the
// move to the other side lands at the other end of the map.
Vector2 LongitudeDifference(const TransformProxy& proxy, const Spherical& p, const Vector2& f, double& h) {
    const Vector2 moved = proxy.Forward({p.latitude, p.longitude + h, p.height});
    if (moved.IsValid() && !((moved - f).LengthSquared() > 0.000001)) return moved;
    const Vector2 other = proxy.Forward({p.latitude, p.longitude - h, p.height});
    if (!other.IsValid() || !((other - f).LengthSquared() < (moved - f).LengthSquared())) return moved;
    h = -h;
    return other;
}

}  // namespace

Spherical TransformationInverter::Polish(Spherical p, const Vector2& target) const {
    // Forward differences of 1e-7 rad: each step leaves about 1e-7 of the error before it, so two
    // settle a point that is near, while next to a pole line (where the image is quadratic in
    // the distance from the pole) each step halves the distance: hence the generous limit.
    // Within a difference of a point where the map is not smooth (a vertex of the outline where
    // the image goes as the square root of the distance, off the poles) the differences see the
    // wrong slope and the step makes no progress; then, while the images are still apart by more
    // than 1e-10 of their size, they shrink sixteenfold, down to 1e-13, and the step is tried
    // again from the same point.
    constexpr double kStep = 1e-7, kSmallestStep = 1e-13;
    constexpr int kMaximumSteps = 64;
    Vector2 f = fProxy->Forward(p);
    if (!f.IsValid()) return p;
    double error = (f - target).LengthSquared();
    double difference = kStep;
    for (int k = 0; k < kMaximumSteps && error > 0; ++k) {
        // Differences towards the equator and towards the central meridian, inside the domain.
        // Within a difference of the equator the move stays on the point's side of it: a map may
        // draw the equator's two sides apart (the far half of a transverse map's equator is its
        // seam).
        const double hPhi = std::fabs(p.latitude) < difference ? std::copysign(difference, p.latitude)
                            : p.latitude > 0                  ? -difference
                                                               : difference;
        double hLambda = p.longitude > 0 ? -difference : difference;
        const Vector2 fPhi = fProxy->Forward({p.latitude + hPhi, p.longitude, p.height});
        const Vector2 fLambda = LongitudeDifference(*fProxy, p, f, hLambda);
        if (!fPhi.IsValid() || !fLambda.IsValid()) break;
        const double a = (fPhi.x - f.x) / hPhi, c = (fPhi.y - f.y) / hPhi;
        const double b = (fLambda.x - f.x) / hLambda, g = (fLambda.y - f.y) / hLambda;
        const double det = a * g - b * c;
        if (!(std::isfinite(det) && det != 0)) break;
        const Vector2 r = target - f;
        const Spherical step(p.latitude + (g * r.x - b * r.y) / det, p.longitude + (a * r.y - c * r.x) / det, p.height);
        // A step past a pole continues on the other side of it (a map whose pole is a point),
        // or, when that is no better, stops at the pole (a map whose pole is a line).
        Spherical q = step;
        const bool beyond = std::fabs(step.latitude) > lum::kHalfPi;
        if (beyond) {
            q.latitude = std::copysign(lum::kPi, step.latitude) - step.latitude;
            q.longitude += lum::kPi;
        }
        q = Normalized(q);
        Vector2 fq = fProxy->Forward(q);
        double qError = (fq - target).LengthSquared();
        if (beyond && !(qError < error)) {
            q = Normalized({std::copysign(lum::kHalfPi, step.latitude), step.longitude, p.height});
            fq = fProxy->Forward(q);
            qError = (fq - target).LengthSquared();
        }
        // A step that overshoots is shortened: next to a line that the map draws on its rim
        // (the seam, or a meridian whose two sides go to the two ends of an edge) the
        // differences' error can carry the full step a little past the line, whose other side
        // is drawn far away.
        if (!(qError < error) && !beyond) {
            const double dPhi = step.latitude - p.latitude, dLambda = step.longitude - p.longitude;
            for (double part = 0.5; part > 1e-6 && !(qError < error); part *= 0.5) {
                q = {p.latitude + part * dPhi, p.longitude + part * dLambda, p.height};
                if (!(std::fabs(q.longitude) <= lum::kPi)) continue;
                fq = fProxy->Forward(q);
                qError = (fq - target).LengthSquared();
            }
        }
        if (!(qError < error)) {
            if (difference / 16 < kSmallestStep || !(error > 1e-20 * target.LengthSquared())) break;
            difference /= 16;
            continue;
        }
        p = q;
        f = fq;
        error = qError;
    }
    return p;
}

Spherical TransformationInverter::PolishIsometric(Spherical p, const Vector2& target) const {
    // Differences of 1e-5 in both coordinates: in these a map that is regular at the pole, or
    // goes as a power of the distance from it, varies on the scale of 1, while 1e-5 of the
    // distance from a pole 1e-8 off still moves the image by far more than its rounding.
    constexpr double kStep = 1e-5;
    constexpr int kMaximumSteps = 64;
    const auto latitude = [](double isometric) { return lum::Atan(std::sinh(isometric)).ToScalar(); };
    double psi = std::asinh(lum::Tan(p.latitude));
    // From the pole itself (where the isometric latitude is infinite) the steps start 4e-9 rad
    // off it, on the given longitude.
    if (std::isinf(psi)) {
        psi = std::copysign(20.0, psi);
        p.latitude = latitude(psi);
    }
    Vector2 f = fProxy->Forward(p);
    if (!f.IsValid() || !std::isfinite(psi)) return p;
    double error = (f - target).LengthSquared();
    for (int k = 0; k < kMaximumSteps && error > 0; ++k) {
        // Next to a pole that a map spreads into a line the image moves as a power of the
        // distance from the pole, and a difference of kStep may move it by no more than its
        // rounding: the difference grows eightfold (up to 0.1) until the image moves by 1e-10 of
        // its size.
        double hPsi = psi > 0 ? -kStep : kStep;
        double hLambda = p.longitude > 0 ? -kStep : kStep;
        Vector2 fPsi = fProxy->Forward({latitude(psi + hPsi), p.longitude, p.height});
        const double resolved = 1e-20 * std::fmax(1.0, f.LengthSquared());
        while (fPsi.IsValid() && !((fPsi - f).LengthSquared() > resolved) && std::fabs(hPsi) < 0.1) {
            hPsi *= 8;
            fPsi = fProxy->Forward({latitude(psi + hPsi), p.longitude, p.height});
        }
        const Vector2 fLambda = LongitudeDifference(*fProxy, p, f, hLambda);
        if (!fPsi.IsValid() || !fLambda.IsValid()) break;
        const double a = (fPsi.x - f.x) / hPsi, c = (fPsi.y - f.y) / hPsi;
        const double b = (fLambda.x - f.x) / hLambda, g = (fLambda.y - f.y) / hLambda;
        const double det = a * g - b * c;
        if (!(std::isfinite(det) && det != 0)) break;
        const Vector2 r = target - f;
        const double dPsi = (g * r.x - b * r.y) / det, dLambda = (a * r.y - c * r.x) / det;
        double nextPsi = psi + dPsi;
        Spherical q = Normalized({latitude(nextPsi), p.longitude + dLambda, p.height});
        Vector2 fq = fProxy->Forward(q);
        double qError = (fq - target).LengthSquared();
        // Where the full step misses, its longitude is settled again at the latitude it reached:
        // next to a pole that a map sends to a vertex or a line the image across the meridians is
        // the longitude times a power of the distance from the pole, so a step that corrects both
        // misses by their product, while the latitude step alone is sound. The image is linear
        // in the longitude along a parallel, so one least-squares step there takes that miss out.
        if (!(qError < error) && fq.IsValid() && std::isfinite(nextPsi)) {
            double h = q.longitude > 0 ? -kStep : kStep;
            const Vector2 fh = LongitudeDifference(*fProxy, q, fq, h);
            const Vector2 column = (fh - fq) / h;
            const double length = column.LengthSquared();
            if (fh.IsValid() && length > 0 && std::isfinite(length)) {
                const Vector2 r2 = target - fq;
                const Spherical q2 =
                    Normalized({q.latitude, q.longitude + (column.x * r2.x + column.y * r2.y) / length, q.height});
                const Vector2 f2 = fProxy->Forward(q2);
                const double e2 = f2.IsValid() ? (f2 - target).LengthSquared() : kInfinity;
                if (e2 < error) {
                    q = q2;
                    fq = f2;
                    qError = e2;
                }
            }
        }
        // Shortened, as in Polish, where the full step overshoots (far from the answer, or
        // across the seam).
        for (double part = 0.5; part > 1e-6 && !(qError < error); part *= 0.5) {
            nextPsi = psi + part * dPsi;
            q = {latitude(nextPsi), p.longitude + part * dLambda, p.height};
            if (!(std::fabs(q.longitude) <= lum::kPi)) continue;
            fq = fProxy->Forward(q);
            qError = (fq - target).LengthSquared();
        }
        if (!(qError < error) || !std::isfinite(nextPsi)) break;
        p = q;
        psi = nextPsi;
        f = fq;
        error = qError;
    }
    return p;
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
    Vector2 u = chart.Forward(fStart);  // p's chart point; then each point is the inverse of the last step
    double accepted = std::numeric_limits<double>::infinity();  // the error of `previous`
    for (int k = 0;; ++k) {
        const Vector2 f = fProxy->Forward(p);
        if (k == 0 && !f.IsValid()) return NaNPoint();
        const double error = NumericInversion::RelativeError(f, target);
        if (error == error && error - accepted <= -NumericInversion::kProgress && u.LengthSquared() <= kChartLimitSquared) {
            NumericInversion::ChartJacobian jacobian;
            const Vector2 next = NumericInversion::Differentiate(u, p, f, kDifference, kDifference, *fProxy, chart, jacobian)
                                     ? NumericInversion::Solve(jacobian, u, f, target)
                                     : Vector2::NaN();
            previous = p;
            accepted = error;
            p = chart.Inverse(next);
            u = next;
            continue;
        }
        // No more progress: a converged iteration may end on a point that is no better than the
        // last one (already exact, or rounding), so the better of the two is the answer.
        if (!(accepted < kConverged)) return NaNPoint();
        return Normalized((error == error && error <= accepted) ? p : previous);
    }
}
