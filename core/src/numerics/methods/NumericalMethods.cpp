/*
 * Finds roots and minima of a function of one variable, integrates it, interpolates in tables and
 * fits polynomials. FindRoot looks for a sign change and refines it with BrentIterate; if there is
 * none, it minimises |f| through WalkDownhill and Minimize. Integrate feeds successive
 * TrapezoidRefine sums to Interpolate, which extrapolates them to step zero. The table lookups
 * choose a window of points and pass it to the same Neville scheme. Failure shows as NaN, as false
 * or, in the polynomial fit, as a NumericalError.
 */
#include "numerics/methods/NumericalMethods.h"

#include "numerics/methods/NumericalError.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace NumericalMethods {

namespace {

constexpr double kUnitRoundoff = 0x1p-53;
constexpr double kSixteenth = 0x1p-4;

// |f(x)|, minimised when a function has no sign change to bracket.
class MinForNoRoot final : public ScalarFunction {
public:
    explicit MinForNoRoot(const ScalarFunction& f) : fF(f) {}
    double Evaluate(double x) const override { return std::fabs(fF.Evaluate(x)); }

private:
    // Held by reference, so the wrapped function must outlive this object.
    const ScalarFunction& fF;
};

// Sign tests by comparison: the product of two tiny values underflows to 0 and loses its sign
// (a root at 1e-300 bracketed by values near 1e-300 would look like no sign change).
bool OppositeSigns(double x, double y) { return (x < 0 && y > 0) || (x > 0 && y < 0); }
// Not the negation of OppositeSigns: a zero or NaN on either side makes both false.
bool SameSign(double x, double y) { return (x < 0 && y < 0) || (x > 0 && y > 0); }
// A sign change or a zero between the two values; false when either is NaN.
bool SignChangeOrZero(double x, double y) { return OppositeSigns(x, y) || x == 0 || y == 0; }

// max/min that give the limit when the moved value is NaN.
double StepDown(double v, double step, double limit) {
    const double t = v - step;
    return t > limit ? t : limit;
}
double StepUp(double v, double step, double limit) {
    const double t = v + step;
    return t < limit ? t : limit;
}

// Looks for a sign change from b outwards over [lo, hi] in steps of `step`, left side first.
// On success narrows lo, hi to the bracket.
bool ScanForSignChange(const ScalarFunction& f, double b, double& lo, double& hi, double step) {
    CheckCancelled();
    const double fB = f.Evaluate(b);
    double L = b;
    double H = b;
    for (;;) {
        L = StepDown(L, step, lo);
        const double fL = f.Evaluate(L);
        if (std::isnan(fL)) return false;
        // A zero at b or L also counts; FindRoot then returns that end on its next pass.
        if (SignChangeOrZero(fL, fB)) {
            CheckCancelled();
            // The bracket spans from b to the point just reached, not just the last step: with b =
            // 0 and step 1, a change first seen at -3 gives [-3, 0].
            lo = L;
            hi = b;
            return true;
        }
        H = StepUp(H, step, hi);
        const double fH = f.Evaluate(H);
        if (std::isnan(fH)) return false;
        if (SignChangeOrZero(fH, fB)) {
            CheckCancelled();
            lo = b;
            hi = H;
            return true;
        }
        // Equal values on both sides end the scan as a failure, so a constant function stops after
        // the first pair. On failure lo and hi keep their values.
        if (fH == fL) return false;
        CheckCancelled();
        if (H == hi && L == lo) return false;
    }
}

// Walks downhill on g from b in steps of `step` until b is lower than both neighbours; on success
// (lo, b, hi) is a window holding a minimum.
bool WalkDownhill(const ScalarFunction& g, double& lo, double& b, double& hi, double step) {
    // One sum tests all three, since a NaN in any of them carries through.
    if (std::isnan(lo + b + hi)) return false;
    CheckCancelled();
    double L = StepDown(b, step, lo);
    double H = StepUp(b, step, hi);
    double gL = g.Evaluate(L);
    double gH = g.Evaluate(H);
    double gB = g.Evaluate(b);
    for (;;) {
        if (std::isnan(b) || std::isnan(gL) || std::isnan(gB) || std::isnan(gH)) return false;
        // Equality is enough, so a flat stretch counts as a minimum and cannot keep the walk
        // going.
        if (gL >= gB && gH >= gB) break;
        if (H >= hi && L <= lo) break;
        bool left;
        // At least one neighbour is lower here. If just one is, the walk goes that way; if both
        // are, it goes to the side with more room left.
        if (gH >= gB) left = true;
        else if (gL >= gB) left = false;
        else left = (L - lo) >= (hi - H);
        if (left) {
            // The window shifts by one point and reuses two known values, so a step costs one
            // evaluation.
            H = b, gH = gB;
            b = L, gB = gL;
            L = StepDown(L, step, lo);
            gL = g.Evaluate(L);
        } else {
            L = b, gL = gB;
            b = H, gB = gH;
            H = StepUp(H, step, hi);
            gH = g.Evaluate(H);
        }
        CheckCancelled();
    }
    // The loop may also have stopped because both limits were reached. When g falls all the way to
    // a limit, b ends up equal to that end of the window.
    if (!(gL >= gB && gH >= gB)) return false;
    lo = L;
    hi = H;
    return true;
}

// Brent's iteration on the bracket [lo, hi] from the estimate b (value fb).
double BrentIterate(const ScalarFunction& f, double lo, double flo, double hi, double b, double fb,
                    double tolerance) {
    double a = lo, fa = flo;
    // fc is deliberately fb, not f(hi): the same-sign test below then replaces c with lo on the
    // first pass. The root must therefore lie between lo and b, and lo may be the larger of the
    // two.
    double c = hi, fc = fb;
    double d = 0, e = 0;
    const double tol = tolerance / 2;
    for (int i = 1;;) {
        // Keeps the root between b and c: when both have the same sign, c moves to a, which lies
        // on the other side.
        if (SameSign(fb, fc)) {
            c = a, fc = fa;
            d = e = b - a;
        }
        // Makes b the end with the smaller |f|. Afterwards a equals c, which selects the two-point
        // formula below.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b, b = c, c = a;
            fa = fb, fb = fc, fc = fa;
        }
        const double tol1 = 2e-19 * std::fabs(b) + tol;
        const double xm = (c - b) / 2;
        if (tol1 >= std::fabs(xm) || fb == 0) {
            CheckCancelled();
            return b;
        }
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p, q;
            // Two distinct points allow a secant step; three allow inverse quadratic
            // interpolation. Both give the step as p / q.
            if (a == c) {
                p = 2 * xm * s;
                q = 1 - s;
            } else {
                const double q0 = fa / fc;
                const double r = fb / fc;
                p = s * (2 * xm * q0 * (q0 - r) - (b - a) * (r - 1));
                q = (q0 - 1) * (r - 1) * (s - 1);
            }
            if (p > 0) q = -q;
            p = std::fabs(p);
            // Takes the interpolated step only if it is below about three quarters of the way from
            // b to c and below half the step before last; otherwise it bisects. With b = 1 and c =
            // 2, xm is 0.5 and the step must stay under 0.75.
            if (2 * p < std::min(3 * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = xm, e = xm;
            }
        } else {
            d = xm, e = xm;
        }
        if (OppositeSigns(fa, fb) || std::fabs(fa) > std::fabs(fb)) a = b, fa = fb;
        if (std::fabs(d / (b + c)) > tol1) b += d;
        else b += (xm < 0) ? -tol1 : tol1;
        fb = f.Evaluate(b);
        ++i;
        if (fb == fa) {
            CheckCancelled();
            return (b + a) / 2;
        }
        // Gives up after 100 evaluations, so callers must be ready for NaN.
        if (i > 100) {
            CheckCancelled();
            return kNaN;
        }
        CheckCancelled();
    }
}

}  // namespace

double FindRoot(double a, double b, double c, double tolerance, const ScalarFunction& f, double fa, double fc) {
    CheckCancelled();
    double lo = a, hi = c, flo = fa, fhi = fc;
    // A NaN for either end value means that it is not known yet, and both are then evaluated.
    if (std::isnan(flo + fhi)) {
        flo = f.Evaluate(lo);
        fhi = f.Evaluate(hi);
    }
    // A successful scan leaves a sign change or a zero at one end, so the second pass returns.
    for (;;) {
        if (OppositeSigns(flo, fhi)) {
            if (a <= b && b <= c) {
                const double fb = f.Evaluate(b);
                // BrentIterate needs the root between its first point and b. For x² - 2 on [0, 2]
                // with b = 1, the values at 1 and 2 are -1 and 2, so the search starts from 2
                // instead of 0.
                if (SignChangeOrZero(fhi, fb)) lo = hi, flo = fhi;
                return BrentIterate(f, lo, flo, hi, b, fb, tolerance);
            }
            return BrentIterate(f, lo, flo, hi, hi, fhi, tolerance);
        }
        // An end also counts as a root when |f| divided by |x| is below the tolerance: f(2) = 1e-6
        // passes for a tolerance of 1e-6, as 5e-7 is smaller. The zero test avoids dividing by
        // zero.
        if (flo == 0 || (lo != 0 && std::fabs(flo / lo) < tolerance)) return lo;
        if (fhi == 0 || (hi != 0 && std::fabs(fhi / hi) < tolerance)) return hi;
        if (!(a < c) || !ScanForSignChange(f, b, lo, hi, (c - a) * kSixteenth)) break;
        flo = f.Evaluate(lo);
        fhi = f.Evaluate(hi);
        CheckCancelled();
    }

    // No sign change: the abscissa where |f| is least.
    const MinForNoRoot g(f);
    lo = a, hi = c;
    double mid = b;
    // The number returned from here need not be a root: for x² + 1 it is near 0. Callers who need
    // a root must evaluate f there.
    if (a < c && WalkDownhill(g, lo, mid, hi, (c - a) * kSixteenth))
        return Minimize(lo, mid, hi, 100 * kUnitRoundoff, g).first;
    return kNaN;
}

std::pair<double, double> Minimize(double a, double b, double c, double tolerance, const ScalarFunction& f) {
    static const double kGolden = 2 / (3 + std::sqrt(5.0));
    CheckCancelled();
    double lo = a, hi = a;
    // The ends may come in either order: a = 3, c = 1 gives lo = 1, hi = 3.
    if (!std::isnan(c)) lo = std::min(a, c), hi = std::max(a, c);
    // x is the best point so far, w the second best and v the former w; a parabola through the
    // three proposes the next step.
    double x = b, w = b, v = b;
    double fx = f.Evaluate(b), fw = fx, fv = fx;
    double d = 0, e = 0;
    for (int i = 1;;) {
        const double xm = (lo + hi) / 2;
        // The small constant keeps the tolerance above zero when x is 0.
        const double tol1 = tolerance * std::fabs(x) + 1e-18;
        const double tol2 = 2 * tol1;
        // True once the farther end of the interval is within tol2 of x. A NaN value at x also
        // stops the search.
        if (std::fabs(x - xm) <= tol2 - (hi - lo) / 2 || std::isnan(fx)) {
            CheckCancelled();
            break;
        }
        bool golden = true;
        if (std::fabs(e) > tol1) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0) p = -p;
            else q = -q;
            const double etemp = e;
            e = d;
            // Rejects a parabola step that is not under half the step before last or would leave
            // (lo, hi). A zero q is rejected too, so the division below is not by zero.
            if (!(std::fabs(p) >= std::fabs(q * etemp / 2) || p <= q * (lo - x) || p >= q * (hi - x))) {
                golden = false;
                d = p / q;
                const double u = x + d;
                if (u - lo < tol2 || hi - u < tol2) d = (xm - x >= 0) ? tol1 : -tol1;
            }
        }
        if (golden) {
            // The golden step goes into the larger part: for [0, 1] and x = 0.6, e is -0.6, d is
            // about -0.229 and the next point is about 0.371.
            e = (x >= xm) ? lo - x : hi - x;
            d = kGolden * e;
        }
        // Points closer than tol1 to x are not tried, as their values would differ by little more
        // than rounding.
        const double u = std::fabs(d) >= tol1 ? x + d : x + (d >= 0 ? tol1 : -tol1);
        const double fu = f.Evaluate(u);
        // The interval shrinks either way and keeps x inside: a better point turns the old x into
        // an end, a worse one becomes an end itself.
        if (fu < fx) {
            if (u >= x) lo = x;
            else hi = x;
            v = w, w = x, x = u;
            fv = fw, fw = fx, fx = fu;
        } else {
            if (u < x) lo = u;
            else hi = u;
            if (fu <= fw || w == x) {
                v = w, fv = fw;
                w = u, fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u, fv = fu;
            }
        }
        ++i;
        CheckCancelled();
        if (i > 100) break;
    }
    // The best point is returned even when the limit of 100 evaluations ended the loop, with
    // nothing to tell the cases apart.
    return {x, fx};
}

// Call with level 1 first, then with rising levels, passing back the last result as s and leaving
// count alone. Each later level samples just the midpoints of the current intervals. For x² on [0,
// 1] the results are 0.5, then (0.5 + 0.25) / 2 = 0.375, then 0.34375.
double TrapezoidRefine(double a, double b, const ScalarFunction& f, int level, double s, std::uint64_t& count) {
    if (level == 1) {
        count = 1;
        return (b - a) * (f.Evaluate(a) + f.Evaluate(b)) / 2;
    }
    CheckCancelled();
    const double delta = (b - a) / static_cast<double>(count);
    double x = a + delta / 2;
    double sum = 0;
    for (std::uint64_t j = 0; j < count; ++j, x += delta) {
        sum += f.Evaluate(x);
        CheckCancelled();
    }
    const double refined = (s + (b - a) * sum / static_cast<double>(count)) / 2;
    count *= 2;
    return refined;
}

// Same calling order as TrapezoidRefine, but intervals are split in three, so the old midpoints
// remain midpoints and are not sampled again. On [0, 1], level 1 takes 1/2 and level 2 adds 1/6
// and 5/6. The ends are not sampled.
double MidpointRefine(double a, double b, const ScalarFunction& f, int level, double s, std::uint64_t& count) {
    if (level == 1) {
        count = 1;
        return (b - a) * f.Evaluate((a + b) / 2);
    }
    CheckCancelled();
    const double delta = (b - a) / (3 * static_cast<double>(count));
    const double delta2 = 2 * delta;
    double x = a + delta / 2;
    double sum = 0;
    for (std::uint64_t j = 0; j < count; ++j) {
        sum += f.Evaluate(x);
        CheckCancelled();
        x += delta2;
        sum += f.Evaluate(x);
        CheckCancelled();
        x += delta;
    }
    const double refined = (s + (b - a) * sum / static_cast<double>(count)) / 3;
    count *= 3;
    return refined;
}

double Integrate(double a, double b, double tolerance, const ScalarFunction& f) {
    if (a == b) return 0;
    constexpr int kMaxSteps = 20;
    constexpr int kOrder = 5;
    double h[kMaxSteps + 1];
    double s[kMaxSteps + 1];
    h[0] = 1;
    s[0] = 0;
    std::uint64_t count = 0;
    double previousError = kNaN;
    double result = kNaN;
    for (int j = 1; j <= kMaxSteps; ++j) {
        const std::uint64_t before = count;
        s[j - 1] = TrapezoidRefine(a, b, f, j, j == 1 ? 0.0 : s[j - 1], count);
        // Number of new samples in this step: the two ends at first, then one per interval of the
        // previous level.
        const std::uint64_t added = j == 1 ? 2 : before;
        if (j >= kOrder) {
            double dy = 0;
            // Extrapolates the last five sums to h = 0. h stands for the squared step, hence the
            // factor 0.25 below when the step halves: the trapezoid error of a smooth function
            // runs in even powers of the step.
            const bool ok = Interpolate(&h[j - kOrder], &s[j - kOrder], kOrder, 0.0, result, &dy);
            if (!ok) break;
            if (std::fabs(dy) < tolerance * std::fabs(result)) break;
            // Stops when the error estimate no longer shrinks. previousError starts as NaN, so the
            // first comparison is false. An integral of exactly zero ends here, as it cannot pass
            // the relative test above.
            if (added > 5 && std::fabs(dy) >= previousError) break;
            // Reached at j = 17, with 32768 new samples, so the loop ends before kMaxSteps. The
            // latest estimate is returned whichever test stopped it.
            if (added > 32000) break;
            if (std::isnan(result)) break;
            previousError = std::fabs(dy);
        }
        h[j] = h[j - 1] * 0.25;
        s[j] = s[j - 1];
    }
    return result;
}

namespace {

template <typename T>
double Magnitude(const T& v) {
    return std::abs(v);
}

// Neville's scheme with the c and d corrections; shared by the real and the complex forms.
template <typename T>
bool Neville(const T* xs, const T* ys, std::uint64_t n, T x, T& y, T* dy) {
    // Points beyond the tenth are ignored. Callers must ensure n > 0, as xs[0] is read at once.
    constexpr std::uint64_t kMaxPoints = 10;
    const int m = static_cast<int>(std::min(n, kMaxPoints));
    T c[kMaxPoints], d[kMaxPoints];
    int ns = 0;
    double best = Magnitude(x - xs[0]);
    for (int i = 0; i < m; ++i) {
        const double dist = Magnitude(x - xs[i]);
        if (dist < best) ns = i, best = dist;
        c[i] = ys[i];
        d[i] = ys[i];
    }
    bool ok = true;
    // ns is the 0-based nearest point: the tableau walks from there towards the cheaper side.
    T result = ys[ns];
    T correction = T(0);
    for (int k = 1; k < m; ++k) {
        for (int i = 0; i < m - k; ++i) {
            const T ho = xs[i] - x;
            const T hp = xs[i + k] - x;
            // Rising i lets the row be overwritten in place: c[i + 1] is read before it is
            // replaced.
            const T w = c[i + 1] - d[i];
            T den = ho - hp;
            // Two equal abscissas: the scheme goes on with a tiny divisor and still writes y, but
            // reports false.
            if (den == T(0)) {
                den = T(1e-19);
                ok = false;
            }
            den = w / den;
            d[i] = hp * den;
            c[i] = ho * den;
        }
        // With three points and ns = 1, the first correction is d[0], which moves ns to 0, and the
        // second is c[0]. The last correction serves as the error estimate.
        if (2 * ns < m - k) correction = c[ns];
        else correction = d[--ns];
        result += correction;
    }
    y = result;
    if (dy) *dy = correction;
    return ok;
}

}  // namespace

bool Interpolate(const double* xs, const double* ys, std::uint64_t n, double x, double& y, double* dy) {
    if (n == 0) return false;
    return Neville(xs, ys, n, x, y, dy);
}

bool InterpolateComplex(const std::complex<double>* xs, const std::complex<double>* ys, std::uint64_t n,
                        std::complex<double> x, std::complex<double>& y) {
    if (n == 0) return false;
    return Neville<std::complex<double>>(xs, ys, n, x, y, nullptr);
}

bool InterpolateTable(const double* xs, const double* ys, std::uint64_t n, std::uint64_t order, double x,
                      double& y, double* dy, std::uint64_t* loOut, std::uint64_t* hiOut) {
    if (n == 0 || x < xs[0] || x > xs[n - 1]) return false;
    // Bisection in ascending xs: xs[lo] <= x holds throughout, and hi is n or has xs[hi] > x. For
    // x equal to the last abscissa hi stays n, so the value in hiOut may not be a valid index.
    std::uint64_t lo = 0, hi = n, mid = n / 2;
    while (mid > lo) {
        if (xs[mid] > x) hi = mid;
        else lo = mid;
        mid = (lo + hi) / 2;
    }
    if (loOut) *loOut = lo;
    if (hiOut) *hiOut = hi;
    order = std::min(order, n - 1);
    // Centres the window on lo: order 4 and lo = 5 in a table of ten use points 3 to 7. Signed,
    // because the start can fall below zero near the beginning.
    std::int64_t start = static_cast<std::int64_t>(lo) - static_cast<std::int64_t>(order / 2);
    if (start < 0) start = 0;
    if (start > static_cast<std::int64_t>(n - order)) start = static_cast<std::int64_t>(n - order);
    const std::uint64_t first = static_cast<std::uint64_t>(start);
    const std::uint64_t count = std::min(order + 1, n - first);
    return Interpolate(xs + first, ys + first, count, x, y, dy);
}

// Works on a 5 by 5 grid where values[5 * i + j] belongs to (xs[i], ys[j]). Each row is
// interpolated in y, then the five results in x, so dy finally holds the error estimate of the x
// pass alone.
bool InterpolateTable2D(const double* xs, const double* ys, const double* values, double x, double y, double& z,
                        double* dy) {
    double column[5];
    for (int i = 0; i < 5; ++i)
        if (!InterpolateTable(ys, values + 5 * i, 5, 4, y, column[i], dy)) return false;
    return InterpolateTable(xs, column, 5, 4, x, z, dy);
}

void PolynomialCoefficients(const std::vector<double>& xs, std::vector<double> ys, std::vector<double>& coefficients) {
    const std::size_t n = xs.size();
    if (n == 0) throw NumericalError(NumericalError::kEmpty);
    if (ys.size() != n) throw NumericalError(NumericalError::kSizeMismatch);
    if (n > 0xFFFF) throw NumericalError(NumericalError::kIllFormed);

    std::vector<double> A(n * n);
    for (std::size_t i = 0; i < n; ++i) {
        double power = 1;
        // Filled from the right, so the highest power comes first, and the coefficients come out
        // in that order: points (1, 3) and (2, 5) give 2, 1 for 2x + 1.
        for (std::size_t j = n; j-- > 0;) {
            A[i * n + j] = power;
            power *= xs[i];
        }
    }
    // Rows that have not yet supplied a pivot. One with a zero in the current column goes to the
    // back and waits for a later column.
    std::deque<std::size_t> queue;
    for (std::size_t i = 0; i < n; ++i) queue.push_back(i);
    std::vector<std::size_t> pivots;
    pivots.reserve(n);
    std::size_t column = 0;
    std::size_t putBackInARow = 0;  // rows put back since the last pivot
    while (!queue.empty() && column < n) {
        const std::size_t r = queue.front();
        queue.pop_front();
        const double p = A[r * n + column];
        if (p != 0) {  // NaN counts as non-zero
            const double m = 1 / p;
            // Eliminates from all other rows, earlier pivot rows included, so no back substitution
            // is needed.
            for (std::size_t j = 0; j < n; ++j) {
                if (j == r) continue;
                // Copied first, because the loop below overwrites this element at k = column.
                const double t = A[j * n + column];
                for (std::size_t k = column; k < n; ++k) A[j * n + k] -= m * t * A[r * n + k];
                ys[j] -= m * t * ys[r];
            }
            // Scaled only after the elimination, which already divides by the pivot through m.
            for (std::size_t k = column; k < n; ++k) A[r * n + k] *= m;
            ys[r] *= m;
            pivots.push_back(r);
            ++column;
            putBackInARow = 0;
        } else {
            queue.push_back(r);
            // All waiting rows have a zero in this column, so the system has no unique solution.
            // Abscissas 2 and 2 end here: the first pivot turns the second row into zeros.
            if (++putBackInARow >= queue.size()) throw NumericalError(NumericalError::kIllFormed);
        }
    }
    coefficients.resize(n);
    // pivots[k] is the row solved for unknown k, which need not be row k. The output is first
    // touched here, so the errors thrown above leave it unchanged.
    for (std::size_t k = 0; k < n; ++k) coefficients[k] = ys[pivots[k]];
}

}  // namespace NumericalMethods
