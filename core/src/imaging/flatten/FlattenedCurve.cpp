#include "imaging/flatten/FlattenedCurve.h"

#include "boundaries/pathclean/CleanPath.h"
#include "numerics/methods/NumericalMethods.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Scalar.h"
#include "runtime/threads/Cancellation.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace {

using Run = FlattenedCurve::Run;
using Sample = Run::iterator;

// Largest seeding step, and the probing step into an undefined stretch.
constexpr double kSeedStep = 0.01;
// Seeding divides a stretch into at least this many steps.
constexpr double kSeedDivisions = 3;
// Gap above which an undefined stretch is probed rather than bisected.
constexpr double kProbeGap = 0.011;
// Parameter precision of the boundary between undefined and defined stretches.
constexpr double kBoundaryPrecision = 1e-7;
// Largest accepted squared distance between consecutive samples, and largest distance of an
// accepted interpolated sample.
constexpr double kCloseEnough = 1.01;
// Largest accepted parameter gap between consecutive samples.
constexpr double kLargestGap = 0.5;
// The next sample is aimed this far (pixels of chord length) beyond the last accepted one.
constexpr double kArcStep = 1;
// Two parameter estimates closer than this are the same: the curve jumps there.
constexpr double kSameEstimate = 1e-14;

double T(const ParameterVector& s) noexcept { return s.t; }
double T(Sample s) noexcept { return s->t; }

bool Defined(const ParameterVector& s) noexcept { return !std::isnan(s.point.x) && !std::isnan(s.point.y); }

ParameterVector Evaluate(const IParametricCurve& curve, double t) {
    const UnitInterval u(t);
    return {u, curve.Evaluate(u)};
}

Sample InsertAt(Run& run, Sample before, const IParametricCurve& curve, double t) {
    return run.insert(before, Evaluate(curve, t));
}

double Distance(const Vector2& a, const Vector2& b) noexcept {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return lum::Sqrt(dx * dx + dy * dy);
}

double Interpolated(const double* xs, const double* ys, std::uint64_t n, double x) {
    double y = 0;
    NumericalMethods::Interpolate(xs, ys, n, x, y);
    return y;
}

bool StrictlyBetween(double x, double lo, double hi) noexcept { return x > lo && x < hi; }

bool InClosed(double x, double a, double b) noexcept { return a <= b ? (a <= x && x <= b) : (b <= x && x <= a); }

bool IsWhole(double v) noexcept { return std::trunc(v) == v; }

// Inserts the sample at t before `before`, unless a neighbour already has that parameter:
// a stretch of zero length would otherwise be seeded with copies of one sample.
void Seed(Run& run, Sample before, const IParametricCurve& curve, double t) {
    if (before != run.end() && T(before) == t) return;
    if (before != run.begin() && T(std::prev(before)) == t) return;
    InsertAt(run, before, curve, t);
}

// Makes sure the run has samples at a and b (a <= b) and no more than one step apart just
// after a.
void SeedRunSamples(Run& run, const IParametricCurve& curve, double a, double b) {
    double step = (b - a) / kSeedDivisions;
    if (!(step <= kSeedStep)) step = kSeedStep;
    Sample lo = run.begin();
    while (lo != run.end() && T(lo) < a) ++lo;
    Sample hi = lo;
    while (hi != run.end() && T(hi) <= b) ++hi;
    if (lo == hi) {
        Seed(run, hi, curve, a);
        Seed(run, hi, curve, a + step);
        Seed(run, hi, curve, a + 2 * step);
        Seed(run, hi, curve, b);
        return;
    }
    if (T(lo) == a) ++lo;
    else Seed(run, lo, curve, a);
    double t = a + step;
    if (lo != hi && T(lo) <= t) {
        t = T(lo);
        ++lo;
    } else {
        Seed(run, lo, curve, t);
    }
    t = t + step;
    if (lo == hi || T(lo) > t) Seed(run, lo, curve, t);
    if (T(std::prev(hi)) != b) Seed(run, hi, curve, b);
}

// Moves start forward from an undefined sample to the first defined point of the curve, to
// within 1e-7 in t; the last undefined sample stays just before it. start becomes end when
// nothing between them is defined.
void TrimUndefinedStart(Run& run, const IParametricCurve& curve, Sample& first, Sample& start, Sample end) {
    Sample s = start;
    if (s == end || Defined(*s)) return;
    Sample r = std::next(s);
    while (s != end) {
        if (Defined(*s) || (Defined(*r) && T(r) - T(s) <= kProbeGap)) break;
        if (T(r) - T(s) > kProbeGap) {
            const ParameterVector p = Evaluate(curve, T(s) + kSeedStep);
            if (Defined(p)) r = run.insert(r, p);
            else *s = p;
        } else {
            const Sample dead = s;
            s = r;
            if (dead == first) first = s;
            run.erase(dead);
            if (s != end) r = std::next(s);
        }
    }
    if (s == end) {
        start = end;
        return;
    }
    while (T(r) - T(s) > kBoundaryPrecision) {
        const ParameterVector p = Evaluate(curve, (T(s) + T(r)) * 0.5);
        if (Defined(p)) r = run.insert(r, p);
        else *s = p;
    }
    start = r;
}

// The mirror image: moves end backward to the last defined point; the last undefined sample
// stays just after it.
void TrimUndefinedEnd(Run& run, const IParametricCurve& curve, Sample start, Sample& end, Sample& last) {
    Sample s = end;
    if (s == start || Defined(*s)) return;
    Sample r = std::prev(s);
    while (s != start) {
        if (Defined(*s) || (Defined(*r) && T(s) - T(r) <= kProbeGap)) break;
        if (T(s) - T(r) > kProbeGap) {
            const ParameterVector p = Evaluate(curve, T(s) - kSeedStep);
            if (Defined(p)) r = run.insert(s, p);
            else *s = p;
        } else {
            const Sample dead = s;
            s = r;
            if (dead == last) last = s;
            run.erase(dead);
            if (s != start) r = std::prev(s);
        }
    }
    if (s == start) {
        end = start;
        return;
    }
    while (T(s) - T(r) > kBoundaryPrecision) {
        const ParameterVector p = Evaluate(curve, (T(s) + T(r)) * 0.5);
        if (Defined(p)) r = run.insert(s, p);
        else *s = p;
    }
    end = r;
}

// The sample where the polyline b, g (, h) crosses the line where coordinate `axis` (0 x, 1 y)
// equals `edge`: the other coordinate and the parameter interpolated as functions of that
// coordinate, through three samples when h exists and the polyline does not turn back at g,
// falling back to two when a three-point value lies outside both neighbouring intervals.
ParameterVector Crossing(Sample b, Sample g, Sample h, bool hasH, int axis, double edge) {
    const int other = 1 - axis;
    const double us[3] = {b->point[axis], g->point[axis], hasH ? h->point[axis] : 0.0};
    const double vs[3] = {b->point[other], g->point[other], hasH ? h->point[other] : 0.0};
    const double ts[3] = {T(b), T(g), hasH ? T(h) : 0.0};
    const auto sign = [](double d) { return d < 0 ? -1 : 1; };
    std::uint64_t n = hasH ? 3 : 2;
    if (n == 3 && sign(us[1] - us[0]) != sign(us[2] - us[1])) n = 2;

    double v = Interpolated(us, vs, n, edge);
    if (n == 3 && !InClosed(v, vs[0], vs[1]) && !InClosed(v, vs[1], vs[2])) {
        n = 2;
        v = Interpolated(us, vs, n, edge);
    }
    double t = Interpolated(us, ts, n, edge);
    if (n == 3 && !InClosed(t, ts[0], ts[1]) && !InClosed(t, ts[1], ts[2])) t = Interpolated(us, ts, 2, edge);
    if (t < 0) t = 0;
    if (t > 1) t = 1;

    ParameterVector crossing{UnitInterval(t), Vector2()};
    crossing.point[axis] = edge;
    crossing.point[other] = v;
    return crossing;
}

double SquaredDistance(const Vector2& a, const Vector2& b) noexcept {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Each run copied with `copy` and cleaned; empty results left out.
template <class Point, class Copy>
FlattenedCurve::Paths<Point> CleanedRuns(const FlattenedCurve::Runs& runs, Copy copy) {
    auto result = std::make_shared<std::vector<std::shared_ptr<const std::vector<Point>>>>();
    for (const FlattenedCurve::RunPtr& run : runs) {
        auto points = std::make_shared<std::vector<Point>>();
        points->reserve(run->size());
        for (const ParameterVector& s : *run) points->push_back(copy(s));
        CleanPathPtr<std::vector<Point>> cleaner;
        CleanPath(*points, cleaner);
        std::shared_ptr<const std::vector<Point>> cleaned = points;
        if (cleaner.Changed()) cleaned = cleaner.Result();
        if (!cleaned->empty()) result->push_back(std::move(cleaned));
    }
    return result;
}

}  // namespace

FlattenedCurve::PixelEdge FlattenedCurve::NextPixelEdge(double a, double b) noexcept {
    if (std::isnan(a) || std::isnan(b)) return {false, false, std::nan("")};
    double edge;
    const double half = a + 0.5;
    if (Math::RoundHalfEvenToDouble(half) == half) edge = b > a ? a + 1 : a - 1;  // a lies on an edge
    else edge = b > a ? Math::RoundHalfEvenToDouble(a) + 0.5 : Math::RoundHalfEvenToDouble(a) - 0.5;
    const bool met = a != b && InClosed(edge, a, b);
    return {met, edge == b, edge};
}

void FlattenedCurve::Flatten(const IParametricCurve& curve) {
    const bool wasEmpty = fRuns.empty();
    const Runs::iterator before = wasEmpty ? fRuns.end() : std::prev(fRuns.end());
    Refine(curve);
    SnapToPixelEdges(wasEmpty ? fRuns.begin() : std::next(before));
}

void FlattenedCurve::Refine(const IParametricCurve& curve) {
    auto run = std::make_shared<Run>();
    run->push_back(Evaluate(curve, 0));
    run->push_back(Evaluate(curve, 1));
    const Runs::iterator it = fRuns.insert(fRuns.end(), run);
    RefineRun(it, curve, run->begin(), std::prev(run->end()));
}

void FlattenedCurve::RefineRun(Runs::iterator run, const IParametricCurve& curve, Sample first, Sample last) {
    for (;;) {
        Run& samples = **run;
        SeedRunSamples(samples, curve, T(first), T(last));
        Sample start = first, end = last;
        TrimUndefinedStart(samples, curve, first, start, end);
        TrimUndefinedEnd(samples, curve, start, end, last);
        if (T(start) == T(end)) {
            // No defined stretch of positive length: drop the samples at that parameter, but
            // keep a defined end point.
            const double te = T(end);
            const bool keepEnd = Defined(*end);
            for (Sample i = start; i != samples.end() && T(i) == te;) {
                if (i == end && keepEnd) break;
                const Sample dead = i++;
                if (dead == first) first = i;
                samples.erase(dead);
            }
            return;
        }
        if (start != first || end != last) SeedRunSamples(samples, curve, T(start), T(end));
        if (SpaceRunSamples(run, curve, first, last, start, end) == Spacing::kDone) return;
    }
}

FlattenedCurve::Spacing FlattenedCurve::SpaceRunSamples(Runs::iterator& run, const IParametricCurve& curve,
                                                        Sample& first, Sample& last, Sample start, Sample end) {
    Run& samples = **run;
    Sample d = start;
    Sample a = std::next(d);
    Sample old{}, older{};
    bool hasOld = false, hasOlder = false;
    const auto splitAt = [&](Sample at) {
        SplitRun(run, curve, d, at, first, last);
        return Spacing::kSplit;
    };
    for (;;) {
        CheckCancelled();
        if (std::isnan(a->point.x + a->point.y)) return splitAt(a);
        if (SquaredDistance(a->point, d->point) <= kCloseEnough && T(a) - T(d) <= kLargestGap) {
            if (a == end) return Spacing::kDone;
            older = old;
            hasOlder = hasOld;
            old = d;
            hasOld = true;
            d = a;
            ++a;
            continue;
        }
        if (!hasOld) {
            const double m = (T(d) + T(a)) * 0.5;
            if (m == T(d) || m == T(a)) return splitAt(a);  // the parameter cannot be split further
            a = InsertAt(samples, a, curve, m);
            continue;
        }
        // Aim one pixel of chord length beyond d, interpolating t over the chord lengths of the
        // last accepted samples.
        double lengths[4], params[4];
        std::uint64_t n = 0;
        if (hasOlder) {
            lengths[0] = 0;
            lengths[1] = Distance(old->point, older->point);
            lengths[2] = lengths[1] + Distance(d->point, old->point);
            params[0] = T(older);
            params[1] = T(old);
            params[2] = T(d);
            n = 3;
        } else {
            lengths[0] = 0;
            lengths[1] = Distance(d->point, old->point);
            params[0] = T(old);
            params[1] = T(d);
            n = 2;
        }
        const double lengthD = lengths[n - 1];
        const double mid = (T(d) + T(a)) * 0.5;
        double c = Interpolated(lengths, params, n, lengthD + kArcStep);
        if (!StrictlyBetween(c, T(d), T(a))) c = mid;
        const ParameterVector p = Evaluate(curve, c);
        if (!Defined(p)) {
            a = samples.insert(a, p);  // the next pass splits there
            continue;
        }
        const double h = Distance(p.point, d->point);
        if (h > kCloseEnough) {
            lengths[n] = lengthD + h;
            params[n] = c;
            double m = Interpolated(lengths, params, n + 1, lengthD + kArcStep);
            if (!StrictlyBetween(c, T(d), T(a))) m = mid;
            a = samples.insert(a, p);
            if (std::fabs(c - m) < kSameEstimate) return splitAt(a);  // the curve jumps here
            continue;
        }
        if (h == 0 || (p.point.x == a->point.x && p.point.y == a->point.y)) return splitAt(a);  // stands still
        a = samples.insert(a, p);
    }
}

void FlattenedCurve::SplitRun(Runs::iterator& run, const IParametricCurve& curve, Sample d, Sample a,
                              Sample& first, Sample& last) {
    Run& samples = **run;
    auto rest = std::make_shared<Run>();
    rest->splice(rest->end(), samples, a, samples.end());
    const Runs::iterator restIt = fRuns.insert(std::next(run), rest);
    if (!Defined(*a)) {
        // Find where the curve stops being defined after d and space the samples up to there.
        const Sample copy = samples.insert(samples.end(), *a);
        RefineRun(run, curve, d, copy);
    }
    run = restIt;
    first = rest->begin();
    last = std::prev(rest->end());
}

void FlattenedCurve::SnapToPixelEdges(Runs::iterator from) {
    for (Runs::iterator it = from; it != fRuns.end(); ++it) {
        CheckCancelled();
        SnapRun(**it);
    }
}

void FlattenedCurve::SnapRun(Run& run) {
    for (Sample b = run.begin(); b != run.end();) {
        CheckCancelled();
        // Clears the bits below the precision of the value plus one half, so that values a
        // rounding error off an edge or a centre land on it.
        b->point.x = (b->point.x + 0.5) - 0.5;
        b->point.y = (b->point.y + 0.5) - 0.5;
        const Sample g = std::next(b);
        if (g == run.end()) break;
        const Sample h = std::next(g);
        const bool hasH = h != run.end();
        const PixelEdge ex = NextPixelEdge(b->point.x, g->point.x);
        const PixelEdge ey = NextPixelEdge(b->point.y, g->point.y);
        const bool countX = ex.met && !ex.equalsEnd;
        const bool countY = ey.met && !ey.equalsEnd;
        if (!countX && !countY) {
            b = g;
            continue;
        }
        if (countX != countY) {
            b = run.insert(g, countX ? Crossing(b, g, h, hasH, 0, ex.edge) : Crossing(b, g, h, hasH, 1, ey.edge));
            continue;
        }
        ParameterVector x = Crossing(b, g, h, hasH, 0, ex.edge);
        ParameterVector y = Crossing(b, g, h, hasH, 1, ey.edge);
        const bool xNearer = SquaredDistance(x.point, b->point) <= SquaredDistance(y.point, b->point);
        const bool xEarlier = T(x) <= T(y);
        if (xNearer != xEarlier) std::swap(x.t, y.t);
        run.insert(g, xNearer ? x : y);
        b = run.insert(g, xNearer ? y : x);
    }

    while (!run.empty() && !Defined(run.front())) run.pop_front();
    while (!run.empty() && !Defined(run.back())) run.pop_back();

    // Keep the ends and, between them, only vertices on the half-pixel grid that move on from
    // the last kept one.
    if (run.size() <= 2) return;
    const Sample lastSample = std::prev(run.end());
    Sample kept = run.begin();
    for (Sample f = std::next(run.begin()); f != lastSample;) {
        const double px = 2 * kept->point.x, py = 2 * kept->point.y;
        const double fx = 2 * f->point.x, fy = 2 * f->point.y;
        const bool keep = Defined(*f) && (fx != px || fy != py) &&
                          ((fx != 0 && IsWhole(fx)) || (fy != 0 && IsWhole(fy))) && (fx != px || IsWhole(fy)) &&
                          (fy != py || IsWhole(fx));
        if (keep) {
            kept = f;
            ++f;
        } else {
            f = run.erase(f);
        }
    }
}

FlattenedCurve::Paths<ParameterVector> FlattenedCurve::ToParameterPaths() const {
    return CleanedRuns<ParameterVector>(fRuns, [](const ParameterVector& s) { return s; });
}

FlattenedCurve::Paths<Vector2> FlattenedCurve::ToPointPaths() const {
    return CleanedRuns<Vector2>(fRuns, [](const ParameterVector& s) { return s.point; });
}
