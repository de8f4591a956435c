#pragma once
// The derivative of a real function of one real variable at a point: central differences refined
// by Richardson extrapolation, with a one-sided form where the function is undefined on one side.
// A subclass binds the function (usually a small local class holding the fixed coordinates of the
// point); the object lives on the stack for one question. No allocation, no exceptions of its own.

#include <cmath>
#include <limits>

template <class T>
class ScalarDerivativeObject {
public:
    // `tolerance` ends the extrapolation (the analyzer passes 1e-14); `step` is the first
    // half-width of the central difference (the analyzer passes 1/128).
    ScalarDerivativeObject(T tolerance, T step) noexcept : fTolerance(tolerance), fStep(step) {}
    virtual ~ScalarDerivativeObject() = default;

    // The function at x; NaN where it is undefined.
    virtual T Value(T x) const = 0;

    // f'(x). When f(x + step) is NaN the derivative comes from nine samples to the left
    // (OneSidedDerivative(x, -1e-4)), else when f(x - step) is NaN from nine to the right. Otherwise
    // central differences with the half-width halved up to five times, extrapolated in a tableau,
    // stop once successive estimates agree to the tolerance; the estimate with the smallest error
    // wins. NaN when no refinement gave an estimate (its error was not a number). At most 12
    // evaluations; polynomials of degree 2 need 4 (exact), cubics 6.
    T Derivative(T x) const {
        T h = fStep;
        const T above = Value(x + h), below = Value(x - h);
        if (std::isnan(above)) return OneSidedDerivative(x, T(-1e-4));
        if (std::isnan(below)) return OneSidedDerivative(x, T(1e-4));
        T d[6][6];
        d[0][0] = (above - below) * T(0.5) / h;
        T previous = d[0][0], error = 1, delta = 1, best = std::numeric_limits<T>::infinity();
        T result = std::numeric_limits<T>::quiet_NaN();
        for (int i = 1; error > fTolerance && delta > fTolerance * T(0.01) && i < 6; ++i) {
            h *= T(0.5);
            d[i][0] = (Value(x + h) - Value(x - h)) * T(0.5) / h;
            T factor = 1;
            for (int j = 1; j <= i; ++j) {
                factor *= 4;
                d[i][j] = d[i][j - 1] + (d[i][j - 1] - d[i - 1][j - 1]) / (factor - 1);
            }
            delta = std::fabs(d[i][i] - previous);
            error = 2 * delta / (d[i][i] * d[i][i] + previous * previous + fTolerance);
            if (error < best) {
                best = error;
                result = d[i][i];
            }
            previous = d[i][i];
        }
        return result;
    }

    // f'(x) from the polynomial through the nine samples at x, x + s, ..., x + 8 s (the offsets
    // accumulated by repeated addition): Newton's divided differences, differentiated at x.
    // Exact for polynomials up to degree 8; NaN when a sample is NaN.
    T OneSidedDerivative(T x, T s) const {
        T t[9], c[9];
        T offset = 0;
        for (int k = 0; k < 9; ++k) {
            t[k] = x + offset;
            c[k] = Value(t[k]);
            offset += s;
        }
        for (int j = 1; j < 9; ++j)
            for (int k = 8; k >= j; --k) c[k] = (c[k] - c[k - 1]) / (t[k] - t[k - j]);
        T sum = c[1], product = 1;
        for (int m = 2; m < 9; ++m) {
            product *= t[0] - t[m - 1];
            sum += c[m] * product;
        }
        return sum;
    }

    T GetTolerance() const noexcept { return fTolerance; }
    T GetStep() const noexcept { return fStep; }

private:
    T fTolerance;
    T fStep;
};
