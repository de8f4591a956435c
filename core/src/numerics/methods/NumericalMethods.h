#pragma once
// Numerical methods over real functions of one variable: bracketed root finding, minimisation,
// Romberg integration, Neville interpolation (real, complex, in a table, in a 5 x 5 table) and the
// coefficients of the polynomial through given points.
//
// Every loop that evaluates a caller's function checks the calling thread's cancel flag and ends
// with cancel_exception when it is set; no partial result is returned. Nothing keeps state between
// calls, nothing but PolynomialCoefficients allocates, and every operation may run on any thread.

#include "numerics/methods/ScalarFunction.h"

#include <complex>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace NumericalMethods {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A root of f in [a, c] (a < c) by Brent's method, started from b when a <= b <= c.
// fa and fc are f(a) and f(c) when the caller already has them, else NaN (then both are evaluated).
// The search stops when the bracket is narrower than 2e-19·|x| + tolerance/2; after 100 steps
// without convergence the result is NaN. When the ends do not bracket a sign change: an end whose
// value is 0 (or whose value over its abscissa is below the tolerance) is returned; else the bracket
// is searched for in steps of (c - a)/16 around b; failing that, the abscissa of the least |f|
// (a bracketed minimisation) is returned. NaN when nothing at all can be found (a >= c, NaN b, or
// NaN values everywhere).
double FindRoot(double a, double b, double c, double tolerance, const ScalarFunction& f,
                double fa = kNaN, double fc = kNaN);

// A minimum of f between a and c (either order) by Brent's parabolic interpolation with golden-
// section steps, started at b, where f(b) should lie below f(a) and f(c). Relative tolerance on x.
// Returns (x, f(x)); the best point after 100 iterations; (b, NaN) when f(b) is NaN.
std::pair<double, double> Minimize(double a, double b, double c, double tolerance, const ScalarFunction& f);

// The integral of f from a to b by Romberg extrapolation of trapezoid sums: stops once the
// extrapolation error is below tolerance·|result| or stops improving, at the latest after the
// refinement that adds 32768 points (at most 65537 evaluations).
// 0 when a = b (f is not evaluated); NaN when f gives NaN.
double Integrate(double a, double b, double tolerance, const ScalarFunction& f);

// The value at x of the polynomial through the first min(n, 10) points (Neville's scheme); dy, when
// given, receives the last correction as an error estimate. False (y still written) when two
// abscissae coincide; false with y untouched when n = 0.
bool Interpolate(const double* xs, const double* ys, std::uint64_t n, double x, double& y, double* dy = nullptr);

// The same over complex abscissae and ordinates (no error estimate).
bool InterpolateComplex(const std::complex<double>* xs, const std::complex<double>* ys, std::uint64_t n,
                        std::complex<double> x, std::complex<double>& y);

// Interpolation of order `order` in a table with ascending abscissae: finds lo, hi with
// xs[lo] <= x < xs[hi] (hi = n at the last node) and interpolates through the nearest order + 1
// points (only `order` points next to the upper end). False, outputs untouched, when n = 0 or x lies
// outside [xs[0], xs[n-1]]; false as Interpolate when abscissae coincide.
bool InterpolateTable(const double* xs, const double* ys, std::uint64_t n, std::uint64_t order, double x,
                      double& y, double* dy = nullptr, std::uint64_t* lo = nullptr, std::uint64_t* hi = nullptr);

// Fourth-order interpolation in a 5 x 5 table: values[5·i + j] belongs to (xs[i], ys[j]).
bool InterpolateTable2D(const double* xs, const double* ys, const double* values, double x, double y,
                        double& z, double* dy = nullptr);

// The coefficients of the polynomial through (xs[i], ys[i]), highest power first (Gauss-Jordan on
// the Vandermonde matrix). Throws NumericalError: 2 no points, 1 sizes differ, 3 no pivot found
// (e.g. repeated abscissae). At most 65535 points.
void PolynomialCoefficients(const std::vector<double>& xs, std::vector<double> ys, std::vector<double>& coefficients);

// Refinement steps of the integrators, kept for callers that drive their own extrapolation.
// Level 1 starts the sum and sets `count`; each higher level refines it and updates `count`.
double TrapezoidRefine(double a, double b, const ScalarFunction& f, int level, double s, std::uint64_t& count);
double MidpointRefine(double a, double b, const ScalarFunction& f, int level, double s, std::uint64_t& count);

}  // namespace NumericalMethods
