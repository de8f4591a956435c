#include "projections/pseudocylindric/Robinson.h"


namespace PseudocylindricFamily {

namespace {

// Row r: latitude 5 r - 5 degrees, from -5 to 95.
constexpr double kRobinsonX[21] = {1.0007, 1.0,    0.9986, 0.9954, 0.99,   0.9822, 0.973,  0.96,   0.9427, 0.9216, 0.8962,
                                   0.8679, 0.835,  0.7986, 0.7597, 0.7186, 0.6732, 0.6213, 0.5722, 0.5322, 0.5013};
constexpr double kRobinsonY[21] = {-0.062, 0,      0.062,  0.124,  0.186,  0.248,  0.31,   0.372,  0.434,  0.4958, 0.5571,
                                   0.6176, 0.6769, 0.7346, 0.7903, 0.8435, 0.8936, 0.9394, 0.9761, 1.0,    1.0111};
// The spline's second derivatives per square degree, entry i for 5 i degrees (0 to 95).
constexpr double kRobinsonX2[20] = {0,           -0.000088138, -0.000079446, -0.000122075, -8.253e-6,    -0.000180911, -0.000180099,
                                    -0.000130691, -0.000209136, -0.000064763, -0.00022781,  -0.000127996, -0.000100205, -0.00007118,
                                    -0.000143071, -0.000388534, 0.0001372092, 0.0005116977, 0.0005116977, 0.0005116977};
constexpr double kRobinsonY2[20] = {0,          -2e-9,        1.01e-8,      -3.8e-8,     1.42e-7,      -5.3e-7,      1.978e-6,
                                    -7.382e-6,  -0.000020449, -0.00003082,  -0.000048267, -0.000064107, -0.0000793,  -0.000098689,
                                    -0.000125939, -0.000141551, -0.000339852, -0.000683036, -0.000683036, -0.000683036};
// The fitted polynomials, highest power first: X in cos|phi|, Y in |phi|.
constexpr double kRobinsonXPolynomial[7] = {2.89479499, -9.64032533, 12.28109008, -7.55104003, 2.17021966, 0.31282821, 0.53229485};
constexpr double kRobinsonYPolynomial[7] = {-0.11644816, 0.47079191, -0.75459766, 0.54880353, -0.17518679, 0.73004682, -0.00023656};

double RobinsonHorner(const double (&coefficients)[7], double v) {
    double sum = 0;
    for (const double c : coefficients) sum = sum * v + c;
    return sum;
}

// The first of the four rows the interpolation reads at h degrees (h in [0, 90]). Beyond the
// table (a latitude past the pole, as large as the doubles go, or NaN) the band at its end, 85 to
// 90 degrees, serves: the index never leaves the table, and the cubic answers what it answers
// (NaN of NaN).
constexpr int RobinsonFirstRow(double h) {
    const double band = h * 0.2;
    const int o = band < 18 ? static_cast<int>(band) : 18;  // NaN fails the test
    return o <= 10 ? o : o - 1;
}

// The interpolation's cubics multiplied out, so that a point costs two cubics in Horner's form
// instead of the four-row weights of Neville's form. Band k < 18 covers h from 5k to 5k + 5, band
// 18 the pole and beyond (h >= 90 or NaN, rows 17 to 20 as RobinsonFirstRow reads them there);
// each is a polynomial in t = (h - 5k) / 5: v = c0 + t (c1 + t (c2 + t c3)), c0 the row at t = 0
// itself (every band starts on a row), so the rows come out exact.
struct RobinsonBands {
    double x[19][4], y[19][4];
    // The slopes dt/ds of y's inverse at the band's ends, s = (v - y(0)) / (y(1) - y(0)): where
    // the inverse starts, the cubic Hermite interpolant of t(s) through (0, 0) and (1, 1).
    double startSlope[19], endSlope[19];
    constexpr RobinsonBands() : x{}, y{}, startSlope{}, endSlope{} {
        for (int k = 0; k < 19; ++k) {
            const int j = RobinsonFirstRow(k < 18 ? 5.0 * k + 2.5 : 90.0);
            Expand(kRobinsonX, j, k, x[k]);
            Expand(kRobinsonY, j, k, y[k]);
            const double rise = y[k][1] + y[k][2] + y[k][3];
            startSlope[k] = rise / y[k][1];
            endSlope[k] = rise / (y[k][1] + 2 * y[k][2] + 3 * y[k][3]);
        }
    }

private:
    // The cubic through rows j..j+3 of `column` as a polynomial in band k's t.
    static constexpr void Expand(const double (&column)[21], int j, int k, double (&out)[4]) {
        // The rows at t = m - (k + 1 - j), m = 0..3: Newton's divided differences, then the
        // polynomial multiplied out.
        double t[4] = {}, v[4] = {};
        for (int m = 0; m < 4; ++m) t[m] = m - (k + 1 - j), v[m] = column[j + m];
        for (int level = 1; level < 4; ++level)
            for (int m = 3; m >= level; --m) v[m] = (v[m] - v[m - 1]) / (t[m] - t[m - level]);
        // v0 + v1 (t - t0) + v2 (t - t0)(t - t1) + v3 (t - t0)(t - t1)(t - t2).
        double p[4] = {v[3], 0, 0, 0};  // highest power first, built by Horner's scheme
        int degree = 0;
        for (int m = 2; m >= 0; --m) {
            // p = p * (t - t[m]) + v[m]
            double next[4] = {0, 0, 0, 0};
            for (int i = 0; i <= degree; ++i) {
                next[i] += p[i];
                next[i + 1] -= p[i] * t[m];
            }
            ++degree;
            next[degree] += v[m];
            for (int i = 0; i < 4; ++i) p[i] = next[i];
        }
        for (int i = 0; i < 4; ++i) out[i] = p[3 - i];
        out[0] = column[k + 1];  // the row at t = 0 itself
    }
};

constexpr RobinsonBands kRobinsonBands;

// The inverse's first band to try for d = |y| / 1.3523 in [i / 64, (i + 1) / 64): the first
// whose upper row reaches i / 64 (17 at most), so no band before it can hold d. Rows lie at
// least 0.0239 apart, so at most one more row lies below d: a step or none from here.
struct RobinsonBandStarts {
    int first[65];
    constexpr RobinsonBandStarts() : first{} {
        for (int i = 0; i <= 64; ++i) {
            int k = 0;
            while (k < 17 && kRobinsonY[k + 2] < i / 64.0) ++k;
            first[i] = k;
        }
    }
};

constexpr RobinsonBandStarts kRobinsonBandStarts;

constexpr RobinsonCubics CubicsOf(const RobinsonBands& bands) {
    RobinsonCubics out{};
    for (int k = 0; k < 19; ++k)
        for (int i = 0; i < 4; ++i) {
            out.x[k][i] = bands.x[k][i];
            out.y[k][i] = bands.y[k][i];
        }
    return out;
}

}  // namespace

constexpr RobinsonCubics kRobinsonCubics = CubicsOf(kRobinsonBands);

Robinson::Robinson(const kit::Inputs& in) : style(in.parameters.Choice(kStyle)) {}

Vector2 Robinson::Table(double a) const {
    const double h = a * kDegreesPerRadian;
    switch (style) {
    case 0: return Cubic(h);
    case 1: {
        int o;
        double lo, hi;
        if (!(h < 90)) {  // the spline's last band, beyond the pole too (and for NaN)
            o = 17, lo = h - 5, hi = 90;
        } else {
            o = static_cast<int>(h / 5);
            lo = 5.0 * o;
            hi = lo + 5;
        }
        const double B = (h - lo) / 5, A = (hi - h) / 5;
        const double bb = B * B * B - B, aa = A * A * A - A;
        return {(bb * kRobinsonX2[o + 1] + aa * kRobinsonX2[o]) * 25 / 6 + (B * kRobinsonX[o + 2] + A * kRobinsonX[o + 1]),
                (bb * kRobinsonY2[o + 1] + aa * kRobinsonY2[o]) * 25 / 6 + (B * kRobinsonY[o + 2] + A * kRobinsonY[o + 1])};
    }
    case 2: return {RobinsonHorner(kRobinsonXPolynomial, lum::Cos(a)), RobinsonHorner(kRobinsonYPolynomial, a)};
    default: return {0, 0};
    }
}

Spherical Robinson::Inverse(const Vector2& p) const {
    double phi, width;
    if (style != 0) {
        phi = kit::LatitudeAtOrdinate(p.y, [this](double latitude) { return Forward(latitude, 0).y; });
        if (phi != phi) return kit::kNoPoint;
        width = Table(std::fabs(phi)).x;
    } else {
        const double d = std::fabs(p.y) * 0.7394808844191377;
        if (!(d <= 1)) return kit::kNoPoint;
        // The band whose rows bracket d (the rows are the forward's values there), then Newton's
        // method on that band's cubic from the straight line between its rows, to convergence:
        // the table's inverse interpolation and two secant steps left up to 5e-7 rad at 87.5
        // degrees.
        // The walk starts at the band the table gives for d's 64th (d <= 1 here).
        int k = kRobinsonBandStarts.first[static_cast<int>(d * 64)];
        while (k < 17 && kRobinsonY[k + 2] < d) ++k;
        const double* c = kRobinsonBands.y[k];
        // From the Hermite interpolant of the band's inverse (within some 1e-6 of the root, where
        // the straight line between the rows left up to 1e-2): a pass or two fewer.
        const double s = (d - kRobinsonY[k + 1]) / (kRobinsonY[k + 2] - kRobinsonY[k + 1]), r = 1 - s;
        double t = s * s * (3 - 2 * s) + s * r * (r * kRobinsonBands.startSlope[k] - s * kRobinsonBands.endSlope[k]);
        // Once a step is below 2e-7 (1e-6 degrees) the next would be below 1e-13 degrees (the
        // cubic's curvature over twice its slope stays under 0.1 per degree): it is the last.
        for (int pass = 0; pass < 12; ++pass) {
            const double y = ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
            const double slope = (3 * c[3] * t + 2 * c[2]) * t + c[1];
            const double next = std::clamp(t - (y - d) / slope, 0.0, 1.0);
            const bool settled = std::fabs(next - t) <= 2e-7;
            t = next;
            if (settled) break;
        }
        const double h = 5.0 * k + 5 * t;
        const double a1 = h == 90 ? kHalfPi : h * kRadiansPerDegree;
        phi = p.y < 0 ? -a1 : a1;
        // The parallel's length from the band's own cubic at t, which the forward reads at the
        // latitude's t (the same to a unit or two).
        const double* x = kRobinsonBands.x[k];
        width = x[0] + t * (x[1] + t * (x[2] + t * x[3]));
    }
    return OnMap(phi, LongitudeOf(p.x, width * kScaleX), 0);
}

}  // namespace PseudocylindricFamily
