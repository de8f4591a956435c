#pragma once
// Complex arithmetic for the conformal and polyhedral projections, and the Gauss hypergeometric
// function 2F1(a, b; c; z) for real parameters and complex argument.
//
// A complex number is a pair of doubles (real, imaginary), here std::complex<double>. The
// functions keep results exact on the real axis (imaginary part exactly 0 and the real function's
// value) and avoid cancellation near it by series in narrow bands. All are pure; 2F1 keeps a
// per-thread cache of the gamma factors of each parameter triple.

#include <complex>

namespace Complex {

using Value = std::complex<double>;

// (-re, -im), by flipping both sign bits.
Value Negate(const Value& z);
// re² + im².
double Norm(const Value& z);
// z².
Value Square(const Value& z);
// z·(1/x).
Value DivideByReal(const Value& z, double x);
// x/z.
Value RealDivide(double x, const Value& z);
// z/w; w = 0 gives (copysign(∞, Re z), copysign(∞, Im z)), the imaginary part 0 when Im z is 0.
Value Divide(const Value& z, const Value& w);
// 1/z; z = 0 gives (copysign(∞, Re z), 0).
Value Reciprocal(const Value& z);

Value Sin(const Value& z);
Value Cos(const Value& z);
// Sine and cosine from one set of exponentials; returns the real part of the sine.
double SinCos(const Value& z, Value& sine, Value& cosine);
Value Tan(const Value& z);
// Principal arc tangent; real part in [-π/2, π/2].
Value Atan(const Value& z);
// Principal logarithm; Log(0) = (-∞, 0); the imaginary part of a negative real is ±π.
Value Log(const Value& z);
Value Exp(const Value& z);
// ln((1 + z)/(1 - z)), twice the inverse hyperbolic tangent; a series near 0. NaN gives NaN.
Value LnOnePlusOverOneMinus(const Value& z);
// The same value under the name the conformal latitude code uses: ln((1 + z)/(1 - z)).
inline Value Atanh(const Value& z) { return LnOnePlusOverOneMinus(z); }
// Principal square root; the imaginary part takes the sign of Im z.
Value Sqrt(const Value& z);

// The power series of 2F1(a, b; c; z), summed until a term is negligible or stops shrinking.
// Meant for |z| < 1 (and terminating series).
Value HypergeometricSeries(double a, double b, double c, const Value& z);
// 2F1(a, b; c; z) anywhere in the plane, choosing between the series and its transformations by
// where z lies; w must be 1 - z, computed by the caller (so that z near 1 keeps its precision).
// Parameters that make a gamma factor infinite give infinities or NaN.
Value Hypergeometric2F1(double a, double b, double c, const Value& z, const Value& w);

}  // namespace Complex
