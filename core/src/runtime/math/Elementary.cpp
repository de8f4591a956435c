#include "runtime/math/Elementary.h"

#include <cmath>
#include <cstdio>

namespace lum {

double Exp(double x) noexcept { return std::exp(x); }
double Ln(double x) noexcept { return std::log(x); }
double Log10(double x) noexcept { return std::log(x) / kLn10; }
double Exp2(double x) noexcept { return std::exp(x * kLn2); }

double Expm1Series(double x) noexcept {
    return x * (1.0 + x * (0.5 + x * (0.16666666666666666 + x * (0.041666666666666664
        + x * (0.008333333333333333 + x * (0.001388888888888889 + x * (0.0001984126984126984
        + x * (2.48015873015873e-05 + x * (2.7557319223985893e-06 + x * (2.755731922398589e-07
        + x * (2.505210838544172e-08 + x * (2.08767569878681e-09 + x * (1.6059043836821613e-10
        + x * (1.1470745597729725e-11 + x * (7.647163731819816e-13 + x * (4.779477332387385e-14
        + x * (2.8114572543455206e-15 + x * (1.5619206968586225e-16 + x * 8.22063524662433e-18))))))))))))))))));
}

double Expm1(double x) noexcept {
    if (x > 1 || x < -1) return std::exp(x) - 1;
    return Expm1Series(x);
}

double Log1pSeries(double x) noexcept {
    const double t = x / (x + 2);
    const double t2 = t * t;
    return 2 * t * (1.0 + t2 * (0.3333333333333333 + t2 * (0.2 + t2 * (0.14285714285714285
        + t2 * (0.1111111111111111 + t2 * (0.09090909090909091 + t2 * 0.07692307692307693))))));
}

double Log1p(double x) noexcept {
    if (x > 0.09050773266525769 || x < -0.09050773266525769) return std::log(1 + x);
    return Log1pSeries(x);
}

double LnOnePlusOverOneMinus(double x) noexcept {
    if (x != x || x < -1) return kNaN;
    const double x2 = x * x;
    if (x2 > 0.025) return std::log((x + 1) / (1 - x));
    // Odd terms x^(2k+1)/(2k+1) until one no longer changes the sum; with x^2 <= 0.025 that
    // takes at most a dozen terms.
    double power = x;
    double sum = x;
    for (int k = 3;; k += 2) {
        power *= x2;
        const double next = sum + power / k;
        if (next == sum) break;
        sum = next;
    }
    return 2 * sum;
}

double Atanh(double x) noexcept {
    if (x + 1 == 0) return -std::numeric_limits<double>::infinity();
    if (1 - x == 0) return std::numeric_limits<double>::infinity();
    return 0.5 * LnOnePlusOverOneMinus(x);
}

namespace {
inline double SinhSeries(double x) noexcept {
    const double x2 = x * x;
    return x * (1.0 + x2 * (1.0 / 6 + x2 * (1.0 / 120 + x2 * (1.0 / 5040))));
}
inline bool NearZero(double x) noexcept { return x < 0.002 && x > -0.002; }
}  // namespace

double Sinh(double x) noexcept {
    if (NearZero(x)) return SinhSeries(x);
    const double e = std::exp(x);
    return (e - 1 / e) / 2;
}

double Cosh(double x) noexcept {
    const double e = std::exp(x);
    return (e + 1 / e) / 2;
}

double Tanh(double x) noexcept {
    const double e = std::exp(x);
    // Where e or 1/e overflows the quotient is +-1 to the last bit anyway.
    if (e == std::numeric_limits<double>::infinity()) return 1;
    if (1 / e == std::numeric_limits<double>::infinity()) return -1;
    // Near 0 the difference e - 1/e cancels; the sine series Sinh uses keeps its digits.
    const double difference = NearZero(x) ? 2 * SinhSeries(x) : e - 1 / e;
    return difference / (e + 1 / e);
}

void SinhCosh(double x, double& sinh, double& cosh) noexcept {
    const double e = std::exp(x);
    const double r = 1 / e;
    sinh = NearZero(x) ? SinhSeries(x) : (e - r) / 2;
    cosh = (e + r) / 2;
}

double Asinh(double x) noexcept {
    // For negative x the sum would cancel (down to ln 0 from about -1e8); the function is odd.
    if (x < 0) return -Asinh(-x);
    return std::log(Sqrt(x * x + 1) + x);
}

double Pow(double x, double y) noexcept { return std::exp(y * std::log(x)); }

double Pow10(double x) noexcept {
    if (!(x > -0x1p63 && x < 0x1p63)) return std::exp(x * kLn10);  // NaN too
    const std::int64_t n = static_cast<std::int64_t>(x);
    if (static_cast<double>(n) != x) return std::exp(x * kLn10);
    std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    double result = 1;
    while (m > 0) {
        // p: the largest power of two below m (1 when m is 1); d = 10^p by repeated squaring.
        std::uint64_t p = 1;
        double d = 10;
        while (p * 2 < m) {
            p *= 2;
            d *= d;
        }
        result *= d;
        m -= p;
        if (result == std::numeric_limits<double>::infinity()) break;  // nothing further changes it
    }
    return n < 0 ? 1 / result : result;
}

double Pow1pm1(double x, double y) noexcept {
    if (x + y != x + y || x < -1) return kNaN;
    if (x * x > 0.025) return std::exp(std::log(x + 1) * y) - 1;
    // Binomial series: term k+1 = term k * x * (y - k) / (k + 1).
    double term = y * x;
    double sum = term;
    for (double k = 1;; k += 1) {
        const double next = term * x * (y - k) / (k + 1);
        const double grown = sum + next;
        const bool unchanged = grown == sum;
        // Written so that a NaN term (0 times an infinite exponent) also ends the loop.
        const bool notShrinking = !(std::fabs(next) < std::fabs(term));
        sum = grown;
        if (unchanged || notShrinking) break;
        term = next;
    }
    return sum;
}

void SolveQuadratic(double a, double b, double c, double& root1, double& root2) noexcept {
    if (a == 0) {
        root1 = root2 = b == 0 ? kNaN : -c / b;
        return;
    }
    if (b == 0) {
        const double s = Sqrt(-a * c) / a;
        root1 = s;
        root2 = -s;
        return;
    }
    const double h = b * 0.5 / a;
    const double q = -4 * a * c / (b * b);
    if (std::fabs(q) < 0.05) {
        const double t = Pow1pm1(q, 0.5);
        root1 = h * t;
        root2 = h * (-2 - t);
        return;
    }
    const double u = q + 1;
    double g;
    if (u < -100 * kUnitRoundoff) g = kNaN;
    else if (u < 0) g = 0;
    else g = Sqrt(u);
    root1 = h * (g - 1);
    root2 = h * (-1 - g);
}

void SolveCubic(double a, double b, double c, double d, double& root1, double& root2, double& root3) noexcept {
    if (a != 1) {
        b /= a;
        c /= a;
        d /= a;
    }
    const double Q = (b * b - 3 * c) * 0.1111111111111111;
    const double R = (2 * b * b * b - 9 * b * c + 27 * d) * 0.018518518518518517;
    const double b3 = b / 3;
    const double Q3 = Q * Q * Q;
    if (Q == 0 && R == 0) {
        // A triple root: the angle below would be 0/0.
        root1 = root2 = root3 = -b3;
        return;
    }
    if (Q3 - R * R >= 0) {
        const double sqrtQ = Sqrt(Q);
        // At a double root the cosine R / Q^(3/2) is +-1 and rounding can carry it just past;
        // Acos would then give NaN for all three roots.
        const double theta = Acos(detail::ClampUnit(R / (sqrtQ * Q))).ToScalar();
        const double m = -2 * sqrtQ;
        root1 = m * Cos(theta / 3) - b3;
        root2 = m * Cos((theta + kTwoPi) / 3) - b3;
        root3 = m * Cos((theta + 2 * kTwoPi) / 3) - b3;
        return;
    }
    const double A = std::exp(std::log(Sqrt(R * R - Q3) + std::fabs(R)) / 3);
    const double s = R < 0 ? -1 : 1;
    root1 = -s * (A + Q / A) - b3;
    root2 = root3 = kNaN;
}

void IntersectLineUnitCircle(double a, double b, double c, double& x1, double& y1, double& x2, double& y2) noexcept {
    const double d = a * a + b * b;
    if (d - c * c < 0 || (a == 0 && b == 0)) {
        x1 = y1 = x2 = y2 = kNaN;
        return;
    }
    if (a == 0) {
        y1 = y2 = -c / b;
        x1 = Sqrt(1 - y1 * y1);
        x2 = -x1;
        return;
    }
    if (b == 0) {
        x1 = x2 = -c / a;
        y1 = Sqrt(1 - x1 * x1);
        y2 = -y1;
        return;
    }
    if (c == 0) {
        // A line through the centre meets the circle one radius along its direction (b, -a).
        const double r = Sqrt(d);
        x1 = b / r;
        y1 = -a / r;
        x2 = -x1;
        y2 = -y1;
        return;
    }
    const double e = Sqrt(d - c * c);
    y1 = (e * a - b * c) / d;
    x1 = -(y1 * b + c) / a;
    y2 = (-e * a - b * c) / d;
    x2 = -(y2 * b + c) / a;
}

}  // namespace lum

bool CloseEnough(double p, double q) {
    const bool close = (p != 0 && q != 0) ? std::fabs(1 - q / p) < 1e-12 : std::fabs(p - q) < 1e-12;
    if (!close) std::printf("!CloseEnough(%.18g, %.18g)\n", p, q);
    return close;
}
