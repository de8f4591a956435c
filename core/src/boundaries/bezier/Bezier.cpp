#include "boundaries/bezier/Bezier.h"

#include "boundaries/pathclean/CleanPath.h"
#include "numerics/methods/NumericalMethods.h"
#include "numerics/methods/ScalarFunction.h"
#include "runtime/math/Scalar.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/IndexedTasks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Bezier {

Vector2 DeCasteljau(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, double t) noexcept {
    const double s = 1 - t;
    const Vector2 a = p0 * s + p1 * t, b = p1 * s + p2 * t, c = p2 * s + p3 * t;
    const Vector2 d = a * s + b * t, e = b * s + c * t;
    return d * s + e * t;
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Vector2 Unit(Vector2 v) { return v / lum::Sqrt(v.x * v.x + v.y * v.y); }
double Length(Vector2 v) { return lum::Sqrt(v.x * v.x + v.y * v.y); }
double Distance2(Vector2 a, Vector2 b) { return (a - b).LengthSquared(); }
bool HasNaN(Vector2 v) { return !v.IsValid(); }

// Least-squares inner control points of the run P[first] .. P[end-1] at parameters u, along the
// end tangents.
Segment LeastSquares(const Vector2* P, std::size_t first, std::size_t end, const std::vector<double>& u, Vector2 t1,
                     Vector2 t2, double degeneracy) {
    const Vector2 S = P[first], E = P[end - 1];
    const Vector2 u1 = Unit(t1), u2 = Unit(t2);
    double C11 = 0, C12 = 0, C22 = 0, X1 = 0, X2 = 0;
    for (std::size_t i = 0; i < u.size(); ++i) {
        const double t = u[i], s = 1 - t;
        const double b1 = 3 * t * s * s, b2 = 3 * t * t * s;
        const Vector2 A1 = u1 * b1, A2 = u2 * b2;
        const Vector2 tmp = P[first + i] - S * (s * s * s + 3 * t * s * s) - E * (3 * t * t * s + t * t * t);
        C11 += Dot(A1, A1);
        C12 += Dot(A1, A2);
        C22 += Dot(A2, A2);
        X1 += Dot(A1, tmp);
        X2 += Dot(A2, tmp);
    }
    double det = C11 * C22 - C12 * C12;
    if (det == 0) det = C11 * C22 * degeneracy;
    double alpha1 = (X1 * C22 - X2 * C12) / det;
    double alpha2 = (C11 * X2 - C12 * X1) / det;
    if (det == 0 || alpha1 < 0 || alpha2 < 0) alpha1 = alpha2 = Length(E - S) / 3;
    return {S, S + u1 * alpha1, E + u2 * alpha2, E};
}

// The largest squared distance of an interior point from the segment, and the index (in P) of
// the point that has it, ties going to the later point. When no distance compares, NaN and the
// middle of the run.
double MaxError(const Vector2* P, std::size_t first, std::size_t end, const std::vector<double>& u, const Segment& q,
                std::size_t& r) {
    double maxErr = kNaN;
    bool found = false;
    for (std::size_t i = 1; i + 1 < u.size(); ++i) {
        const double d = Distance2(DeCasteljau(q, u[i]), P[first + i]);
        if (!found ? d == d : d >= maxErr) {
            maxErr = d;
            r = first + i;
            found = true;
        }
    }
    if (!found) r = first + (end - first) / 2;
    return maxErr;
}

// One Newton-Raphson step toward the parameter of the segment point nearest p.
double Reparameterized(const Segment& q, Vector2 p, double u) {
    const Vector2 D0 = (q.control1 - q.start) * 3, D1 = (q.control2 - q.control1) * 3, D2 = (q.end - q.control2) * 3;
    const Vector2 E0 = (D1 - D0) * 2, E1 = (D2 - D1) * 2;
    const Vector2 Q = DeCasteljau(q, u);
    const double s = 1 - u;
    const Vector2 a = D0 * s + D1 * u, b = D1 * s + D2 * u;
    const Vector2 Q1 = a * s + b * u;
    const Vector2 Q2 = E0 * s + E1 * u;
    const double num = Dot(Q - p, Q1);
    const double den = Dot(Q1, Q1) + Dot(Q - p, Q2);
    return den != 0 ? u - num / den : u;
}

// A segment that would loop (its curve crossing itself) fails.
bool PassesLoopTest(const Segment& q) {
    Vector2 A = q.control1 - q.start, B = q.control2 - q.control1, C = q.end - q.control2;
    const Vector2 D = A - B * 2 + C;
    if (Dot(A, C) * Dot(A, C) >= 4 * Dot(A, B) * Dot(B, C)) return true;
    double dx;
    if (!(D.y == 0)) {
        const auto turned = [&D](Vector2 v) { return Vector2(-Dot(v, D), v.x * D.y - v.y * D.x); };
        A = turned(A);
        B = turned(B);
        C = turned(C);
        dx = C.x + A.x - 2 * B.x;
    } else {
        dx = D.x;
    }
    const double s = -(3 * A.y) / (3 * B.y - 3 * A.y);
    if (s < 0 || s > 2) return true;
    const double q2 = -(s * (4 * (3 * B.x - 3 * A.x) / dx + 3 * s)) - 4 * (3 * A.x) / dx;
    if (q2 > 1) return true;
    const double r = lum::Sqrt(q2);
    return s - r < 0 || s + r > 2;
}

// The curve stays within the extent of its points doubled about its centre, on both axes.
bool PassesExtentTest(const Segment& q, const Vector2* P, std::size_t first, std::size_t end) {
    for (int axis = 0; axis < 2; ++axis) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (std::size_t i = first; i < end; ++i) {
            const double v = P[i][axis];
            if (v != v) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        const double mid = (lo + hi) / 2, w = hi - lo;
        const double c0 = q.start[axis], c1 = q.control1[axis], c2 = q.control2[axis], c3 = q.end[axis];
        const double g = 3 * (c1 - c0), h = 3 * (c2 - c1) - g, l = c3 - c0 - g - h;
        const double disc = h * h - 3 * l * g;
        if (disc < 0) continue;
        for (const double t : {(-lum::Sqrt(disc) - h) / (3 * l), (lum::Sqrt(disc) - h) / (3 * l)}) {
            if (!(t >= 0 && t <= 1)) continue;
            const double v = ((l * t + h) * t + g) * t + c0;
            if (!(v >= mid - w && v <= mid + w)) return false;
        }
    }
    return true;
}

// The segment through M at parameter t with the given end tangents, or a failure that ends the
// whole three-point attempt.
struct ThreePointFailure {};

struct ThreePoint {
    Vector2 S, M, E, t1, t2;

    void Handles(double t, double& alpha1, double& alpha2) const {
        const double e = 1 - t;
        const double w = t * e * (t2.x * t1.y - t2.y * t1.x);
        if (std::fabs(w) < 1e-7) throw ThreePointFailure();
        const Vector2 R = (M - S * (e * e * e) - E * (t * t * t)) / (3 * t * e) - S * e - E * t;
        alpha1 = t * (R.x * t2.y - R.y * t2.x) / -w;
        alpha2 = e * (t1.x * R.y - t1.y * R.x) / -w;
    }
};

// Squared distance between the segment's unit direction at t and the chord direction.
class ChordAlignment : public ScalarFunction {
public:
    ChordAlignment(const ThreePoint& fit, Vector2 chord) : fFit(fit), fChord(chord) {}
    double Evaluate(double t) const override {
        double alpha1, alpha2;
        fFit.Handles(t, alpha1, alpha2);
        const Vector2 C1 = fFit.S + fFit.t1 * alpha1, C2 = fFit.E + fFit.t2 * alpha2;
        const double e = 1 - t;
        const Vector2 derivative = (C1 - fFit.S) * (e * e) + (C2 - C1) * (2 * e * t) + (fFit.E - C2) * (t * t);
        return Distance2(Unit(derivative), fChord);
    }

private:
    const ThreePoint& fFit;
    Vector2 fChord;
};

// A segment through three points whose tangent at the middle point is parallel to the chord.
// False when there is none with short enough, forward-pointing handles. Cancellation passes out.
bool FitThreePoints(Vector2 S, Vector2 M, Vector2 E, Vector2 t1, Vector2 t2, Segment& out) {
    try {
        const ThreePoint fit{S, M, E, t1, t2};
        const double c = Length(M - S), f = Length(E - M);
        const ChordAlignment g(fit, Unit(E - S));
        const double t = NumericalMethods::Minimize(1e-5, c / (c + f), 0.99999, 1e-5, g).first;
        if (!(t > 1e-5 && t < 0.99999)) return false;
        double alpha1, alpha2;
        fit.Handles(t, alpha1, alpha2);
        if (alpha1 < 0 || alpha2 < 0) return false;
        const Vector2 C1 = S + t1 * alpha1, C2 = E + t2 * alpha2;
        if (Length(C1 - S) > c || Length(C2 - E) > f) return false;
        out = {S, C1, C2, E};
        return true;
    } catch (const cancel_exception&) {
        throw;
    } catch (...) {
        return false;
    }
}

struct Run {
    std::size_t first, end;
    Vector2 t1, t2;
};

// A failed run split into two parts of at least this many points each has its parts fitted side
// by side on the worker pool: a long outline's first splits are otherwise a stretch of one thread.
// Parts that share only their split point fit as they would one after the other, so the segments
// are the same; a split that leaves a short part (the common case deep down) stays on the thread,
// which also bounds the nesting of the pool's jobs.
constexpr std::size_t kSideBySidePoints = 2048;

class Fitter {
public:
    Fitter(const Vector2* points, double tolerance, Fit& fit) : P(points), fTolerance(tolerance), fFit(fit) {}

    // Fits the runs depth first, left part before right, so segments come out in point order:
    // whatever is left on the stack lies to the right of the run at hand.
    void FitAll(Run whole) {
        std::vector<Run> work{whole};
        while (!work.empty()) {
            const Run run = work.back();
            work.pop_back();
            std::size_t r;
            if (FitRun(run, r)) continue;
            const Vector2 tc = Unit(P[r - 1] - P[r + 1]);
            const Run left{run.first, r + 1, run.t1, tc}, right{r, run.end, -tc, run.t2};
            if (left.end - left.first >= kSideBySidePoints && right.end - right.first >= kSideBySidePoints) {
                FitSideBySide(left, right);
                continue;
            }
            work.push_back(right);
            work.push_back(left);
        }
    }

private:
    void FitSideBySide(const Run& left, const Run& right) {
        Fit parts[2];
        for (Fit& part : parts) part.degeneracy = fFit.degeneracy;
        RunIndexedTasks(2, [&](std::size_t i) { Fitter(P, fTolerance, parts[i]).FitAll(i == 0 ? left : right); });
        for (const Fit& part : parts) fFit.segments.insert(fFit.segments.end(), part.segments.begin(), part.segments.end());
    }

    // Appends the run's segment, or gives the index to split at and returns false.
    bool FitRun(const Run& run, std::size_t& r) {
        const std::size_t first = run.first, end = run.end;
        if (HasNaN(run.t1) || HasNaN(run.t2)) return true;  // left out of the chain
        const std::size_t m = end - first;
        if (m < 2) return true;
        if (m == 2) {
            const double d = Length(P[end - 1] - P[first]) / 3;
            fFit.segments.push_back({P[first], P[first] + Unit(run.t1) * d, P[end - 1] + Unit(run.t2) * d, P[end - 1]});
            return true;
        }
        if (m == 3) {
            Segment q;
            if (FitThreePoints(P[first], P[first + 1], P[first + 2], run.t1, run.t2, q)) {
                fFit.segments.push_back(q);
                return true;
            }
            r = first + 1;
            return false;
        }

        std::vector<double> u(m);
        u[0] = 0;
        for (std::size_t i = 1; i < m; ++i) u[i] = u[i - 1] + Length(P[first + i] - P[first + i - 1]);
        const double scale = 1 / u[m - 1];
        for (std::size_t i = 1; i < m; ++i) u[i] *= scale;

        Segment q = LeastSquares(P, first, end, u, run.t1, run.t2, fFit.degeneracy);
        double maxErr = MaxError(P, first, end, u, q, r);
        for (int round = 0; round < 4 && !(fTolerance > maxErr); ++round) {
            for (std::size_t i = 0; i < m; ++i) u[i] = Reparameterized(q, P[first + i], u[i]);
            q = LeastSquares(P, first, end, u, run.t1, run.t2, fFit.degeneracy);
            maxErr = MaxError(P, first, end, u, q, r);
        }
        if (fTolerance > maxErr && PassesLoopTest(q) && PassesExtentTest(q, P, first, end)) {
            fFit.segments.push_back(q);
            return true;
        }
        return false;
    }

    const Vector2* P;
    double fTolerance;
    Fit& fFit;
};

}  // namespace

Fit FitPolyline(const std::vector<Vector2>& points, double tolerance) {
    Fit fit;
    std::vector<Vector2> scratch;
    CleanPathRefs<std::vector<Vector2>> cleaner(scratch);
    CleanPath(points, cleaner);
    const std::vector<Vector2>& P = cleaner.Changed() ? scratch : points;
    const std::size_t n = P.size();
    if (n < 2) return fit;
    Vector2 t1, t2;
    if (P[n - 1].x == P[0].x && P[n - 1].y == P[0].y) {
        t1 = Unit(P[1] - P[n - 2]);  // a closed ring: one tangent through the joint
        t2 = -t1;
    } else {
        t1 = Unit(P[1] - P[0]);
        t2 = Unit(P[n - 2] - P[n - 1]);
    }
    try {
        Fitter(P.data(), tolerance, fit).FitAll({0, n, t1, t2});
    } catch (const cancel_exception&) {
        // Catching the cancellation cleared the request; raise it again for the caller to see.
        CurrentCancelFlag()->store(1, std::memory_order_relaxed);
    }
    return fit;
}

}  // namespace Bezier
