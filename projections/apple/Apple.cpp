#include "projections/apple/Apple.h"

#include "runtime/angles/Angle.h"

#include <cmath>
#include <limits>

namespace AppleFamily {

namespace {

// The digitised apple: three points of the stem hollow's circle and the 49 outline points,
// counter-clockwise about the origin, in the units of the drawing (converted by Scaled).
constexpr double kCircle[3][2] = {{65.3, 42.7}, {48.4, 9.6}, {69.7, -23.4}};
constexpr double kOutline[49][2] = {
    {65.3, 42.7},   {61.0, 48.0},   {55.0, 53.0},   {47.0, 56.7},   {44.0, 57.6},   {36.0, 58.6},   {28.1, 58.0},
    {20.3, 55.9},   {12.4, 53.1},   {5.5, 51.7},    {-1.0, 52.9},   {-7.7, 55.7},   {-13.5, 57.7},  {-24.4, 58.6},
    {-31.0, 57.9},  {-34.6, 57.0},  {-42.5, 53.3},  {-49.5, 48.0},  {-56.0, 40.0},  {-59.0, 35.0},  {-62.0, 28.0},
    {-63.4, 23.0},  {-64.3, 17.2},  {-64.8, 10.0},  {-64.5, 2.0},   {-63.3, -7.0},  {-61.8, -13.0}, {-59.0, -22.0},
    {-54.5, -33.0}, {-48.5, -44.0}, {-41.6, -54.0}, {-36.8, -59.0}, {-28.3, -63.3}, {-20.5, -64.4}, {-12.0, -63.0},
    {-3.8, -59.9},  {-1.0, -59.2},  {6.6, -58.2},   {13.9, -58.9},  {17.2, -59.9},  {24.0, -62.5},  {32.5, -64.3},
    {40.1, -63.0},  {47.7, -59.0},  {52.7, -54.0},  {59.8, -44.0},  {65.7, -33.0},  {69.7, -23.4},  {71.5, -19.0}};

Vector2 Scaled(const double (&p)[2]) noexcept { return {(p[0] - 0.3) / 60, (p[1] + 0.2) / 60}; }

using Matrix6 = std::array<std::array<double, 6>, 6>;

// The inverse of m by Gauss-Jordan elimination with partial pivoting.
Matrix6 Inverted(Matrix6 m) noexcept {
    Matrix6 inverse{};
    for (int i = 0; i < 6; ++i) inverse[i][i] = 1;
    for (int col = 0; col < 6; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 6; ++row)
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
        std::swap(m[col], m[pivot]);
        std::swap(inverse[col], inverse[pivot]);
        const double scale = 1 / m[col][col];
        for (int j = 0; j < 6; ++j) m[col][j] *= scale, inverse[col][j] *= scale;
        for (int row = 0; row < 6; ++row) {
            if (row == col) continue;
            const double factor = m[row][col];
            for (int j = 0; j < 6; ++j) m[row][j] -= factor * m[col][j], inverse[row][j] -= factor * inverse[col][j];
        }
    }
    return inverse;
}

Matrix6 Product(const Matrix6& a, const Matrix6& b) noexcept {
    Matrix6 c{};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int l = 0; l < 6; ++l) c[i][j] += a[i][l] * b[l][j];
    return c;
}

// The polar angle of p in [0, 2 pi) after a previous angle >= 0.
double AngleAfter(const Vector2& p, double previous) noexcept {
    double t = lum::Atan2(p.y, p.x).ToScalar();
    if (previous >= 0 && t < 0) t += kTwoPi;
    return t;
}

}  // namespace

Apple::Apple() noexcept {
    const Vector2 first = Scaled(kOutline[0]);
    theta[0] = lum::Atan2(first.y, first.x).ToScalar();
    if (theta[0] < 0) theta[0] += kTwoPi;
    k = 1;
    area[0] = 0;
    double d = 1, e = 0, f = 0, g = 0, c = theta[0];
    for (int o = 0; o < kSegments; ++o) {
        // Three points of the outline and three conditions on the joint with the last piece (in
        // the drawing's own form, which keeps the pieces close to the points).
        Matrix6 m{};
        std::array<double, 6> rhs{};
        double previous = c, last = 0;
        for (int i = 0; i < 3; ++i) {
            const Vector2 p = Scaled(kOutline[2 * o + i]);
            const double t = AngleAfter(p, previous);
            double power = 1;
            for (int j = 0; j < 6; ++j) m[i][j] = power, power *= t;
            rhs[i] = std::hypot(p.x, p.y);
            previous = last = t;
        }
        m[3] = {1, 2 * d, 3 * d * d, 4 * d * d * d, 5 * d * d * d * d, 0};
        m[4] = {2, 6 * d, 12 * d * d, 20 * d * d * d, 0, 0};
        m[5] = {6, 24 * d, 60 * d * d, 0, 0, 0};
        rhs[3] = e, rhs[4] = f, rhs[5] = g;
        // The inverse refined once, X <- X (2I - M X), then applied.
        Matrix6 x = Inverted(m);
        Matrix6 twoMinus = Product(m, x);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) twoMinus[i][j] = (i == j ? 2 : 0) - twoMinus[i][j];
        x = Product(x, twoMinus);
        for (int i = 0; i < 6; ++i) {
            a[o][i] = 0;
            for (int j = 0; j < 6; ++j) a[o][i] += x[i][j] * rhs[j];
        }
        // The polynomial about the segment's start c, its coefficients shifted in extended
        // precision: b_i = sum_j a_j C(j, i) c^(j - i).
        {
            static constexpr int kBinomial[6][6] = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1}, {1, 5, 10, 10, 5, 1}};
            for (int i = 0; i < 6; ++i) {
                long double sum = 0;
                for (int j = i; j < 6; ++j) {
                    long double power = 1;
                    for (int e2 = 0; e2 < j - i; ++e2) power *= static_cast<long double>(c);
                    sum += static_cast<long double>(a[o][j]) * kBinomial[j][i] * power;
                }
                b[o][i] = static_cast<double>(sum);
            }
        }
        for (int i = 0; i <= 10; ++i) {
            s[o][i] = 0;
            for (int j = std::max(0, i - 5); j <= std::min(i, 5); ++j) s[o][i] += b[o][j] * b[o][i - j];
        }
        d = last;
        // The last piece is fitted through points 46 to 48 but ends at point 47.
        const Vector2 end = Scaled(kOutline[o == kSegments - 1 ? 47 : 2 * o + 2]);
        double v = lum::Atan2(end.y, end.x).ToScalar();
        if (v < 0 && c >= 0) v += kTwoPi;
        theta[o + 1] = v;
        area[o + 1] = area[o] + Integral(o, v) * 0.5;
        const auto& q = a[o];
        e = q[1] + 2 * q[2] * d + 3 * q[3] * d * d + 4 * q[4] * d * d * d + 5 * q[5] * d * d * d * d;
        f = 2 * q[2] + 6 * q[3] * d + 12 * q[4] * d * d + 20 * q[5] * d * d * d;
        g = 6 * q[3] + 24 * q[4] * d + 60 * q[5] * d * d;
        c = v;
    }
    // The circle through the three points of the stem hollow.
    const Vector2 p0 = Scaled(kCircle[0]), p1 = Scaled(kCircle[1]), p2 = Scaled(kCircle[2]);
    const double w = (p0.x * p0.x - p1.x * p1.x + p0.y * p0.y - p1.y * p1.y) / (2 * (p1.x - p0.x));
    const double m1 = (p1.y - p0.y) / (p1.x - p0.x);
    yc = ((p2.x * p2.x - p1.x * p1.x + p2.y * p2.y - p1.y * p1.y) / (2 * (p1.x - p2.x)) - w) / (m1 - (p1.y - p2.y) / (p1.x - p2.x));
    xc = -(yc * m1 + w);
    rho2 = (p0.y - yc) * (p0.y - yc) + (p0.x - xc) * (p0.x - xc);
    rho = lum::Sqrt(rho2);
    // The scale that makes the whole apple 4 pi, and the areas measured from the angle 0.
    const double before = Sweep(0, theta[0]);
    circleStart = theta[kSegments];
    Angle::NormalizeRadians(circleStart);
    const double after = Sweep(circleStart, 0);
    k = 4 * kPi / (after + before + area[kSegments]);
    for (double& value : area) value = k * value + k * before;
    tau = std::sqrt(0x1p-53);
}

double Apple::Radius(int segment, double t) const noexcept {
    const auto& q = b[segment];
    const double u = t - theta[segment];
    return ((((q[5] * u + q[4]) * u + q[3]) * u + q[2]) * u + q[1]) * u + q[0];
}

double Apple::Integral(int segment, double t) const noexcept {
    const double u = t - theta[segment];
    double sum = 0;
    for (int i = 10; i >= 0; --i) sum = sum * u + s[segment][i] / (i + 1);
    return sum * u;
}

double Apple::CircleRadiusSquared(double t) const noexcept {
    double sn, cs;
    lum::SinCos(t, sn, cs);
    const double p = xc * cs + yc * sn, q = xc * sn - yc * cs;
    const double u = (cs * cs - sn * sn) * (xc * xc - yc * yc) + rho2 + 4 * xc * yc * sn * cs;
    const double h = 2 * p * lum::Sqrt(rho2 - std::fmin(rho2, q * q));
    return std::fabs(u + h) < std::fabs(u - h) ? u + h : u - h;
}

double Apple::CircleIntegral(double t) const noexcept {
    double sn, cs;
    lum::SinCos(t, sn, cs);
    double gamma = (xc * sn - yc * cs) / rho;
    if (gamma > 1) gamma = 1;
    if (gamma < -1) gamma = -1;
    const double v = (xc * xc - yc * yc) * sn * cs + rho2 * t - xc * yc * (cs * cs - sn * sn);
    const double kk = rho2 * (gamma * lum::Sqrt(1 - gamma * gamma) + lum::Asin(gamma).ToScalar());
    // The antiderivative of the near crossing U - H (H of the sign of p = xc cos t + yc sin t) is
    // V - K; choosing by the smaller magnitude instead jumps to V + K where V passes through 0
    // (near t = 0.11 for this circle), which folded a band of longitudes back on itself.
    const double p = xc * cs + yc * sn;
    return p >= 0 ? v - kk : v + kk;
}

Vector2 Apple::Forward(const Spherical& p) const noexcept {
    double c = p.longitude - kHalfPi;
    if (c < -kPi) c += kTwoPi;
    if (c < 0) c += kTwoPi;
    const double target = 2 * c;
    const double reach = 2 * lum::Sin((kHalfPi - p.latitude) * 0.5);
    double h, r2;
    if (target > area[0] && target < area[kSegments]) {
        int lo = 0, hi = kSegments;
        while (hi - lo != 1) {
            const int mid = (lo + hi) / 2;
            (area[mid] > target ? hi : lo) = mid;
        }
        // Newton on the swept area, which grows with the angle; a step that leaves the segment's
        // bracket, or a pass beyond the cap, halves the bracket instead.
        double bl = theta[lo], bh = theta[hi];
        double t = (target - area[lo]) / (area[hi] - area[lo]) * (bh - bl) + bl;
        // One pass more after the first step below tau t: Newton then holds every digit.
        double last = std::numeric_limits<double>::infinity();
        for (int pass = 0; pass < 100; ++pass) {
            const bool more = std::fabs(last) > std::fabs(tau * t);
            const double r = Radius(lo, t);
            const double miss = k * 0.5 * Integral(lo, t) - (target - area[lo]);
            (miss < 0 ? bl : bh) = t;
            double next = t - miss / (k * 0.5 * r * r);
            if (!(next >= bl && next <= bh) || pass >= 50) next = bl + (bh - bl) * 0.5;
            last = t - next;
            t = next;
            if (!more || !(bh > bl)) break;
        }
        h = t;
        const double r = Radius(lo, h);
        r2 = k * r * r;
    } else {
        double l, rest, t;
        if (target <= area[0]) {
            l = 0, rest = target, t = target / area[0] * theta[0];
        } else {
            l = circleStart, rest = target - area[kSegments], t = rest / (4 * kPi - area[kSegments]) * (0 - l) + l;
        }
        double last = std::numeric_limits<double>::infinity();
        for (int pass = 0; pass < 9; ++pass) {
            const bool more = std::fabs(last) > std::fabs(tau * t);
            last = (k * Sweep(l, t) - rest) / (k * 0.5 * CircleRadiusSquared(t));
            t -= last;
            if (!more) break;
        }
        h = t;
        r2 = k * CircleRadiusSquared(h);
    }
    const double scale = lum::Sqrt(r2) * reach * 0.5;
    double sh, ch;
    lum::SinCos(h, sh, ch);
    return {ch * scale, sh * scale};
}

Spherical Apple::Inverse(const Vector2& p) const noexcept {
    const double r = DistanceOf(p);
    if (r != r) return kit::kNoPoint;
    if (r == 0) return {kHalfPi, 0, 0};
    const double h = std::atan2(p.y, p.x);
    const double turned = h < 0 ? h + kTwoPi : h;
    double swept, r2;
    if (turned >= theta[0] && turned <= theta[kSegments]) {
        int lo = 0, hi = kSegments;
        while (hi - lo != 1) {
            const int mid = (lo + hi) / 2;
            (theta[mid] > turned ? hi : lo) = mid;
        }
        swept = area[lo] + k * 0.5 * Integral(lo, turned);
        const double radius = Radius(lo, turned);
        r2 = k * radius * radius;
    } else if (h >= 0) {
        swept = k * Sweep(0, h);
        r2 = k * CircleRadiusSquared(h);
    } else {
        swept = area[kSegments] + k * Sweep(circleStart, h);
        r2 = k * CircleRadiusSquared(h);
    }
    const double ratio = r / lum::Sqrt(r2);
    if (!(ratio <= 1 + 1e-14)) return kit::kNoPoint;
    double lambda = swept * 0.5 + kHalfPi;
    if (lambda > kPi) lambda -= kTwoPi;
    return {kHalfPi - 2 * lum::Asin(std::fmin(ratio, 1.0)).ToScalar(), lambda, 0};
}

}  // namespace AppleFamily
