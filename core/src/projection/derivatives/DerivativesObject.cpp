#include "projection/derivatives/DerivativesObject.h"

#include <limits>

namespace {

// Nine samples of the mapping along one direction: S[i] at offset i - 4 steps (central), at +i
// steps (forward) or at -i steps (backward).
struct Stencil {
    enum Kind { kCentral, kForward, kBackward };
    Vector2 s[9];
    Kind kind = kCentral;
    // Central with neither side NaN nor jumping (the centre itself may be NaN).
    bool sidesGood = false;
};

bool HasNaN(Vector2 v) noexcept { return !(v.x == v.x && v.y == v.y); }

double SquaredDistance(Vector2 a, Vector2 b) noexcept { return (a - b).LengthSquared(); }

// One-sided first-derivative weights: c_k = +-705600 / k^2 for k >= 1, summing to 0, with
// sum k c_k = -283080.
constexpr double kOneSided[9] = {489651, -705600, 176400, 78400, -44100, 28224, -19600, -14400, 11025};

Stencil Sample(const DerivativesObject& object, double x, double y, double dx, double dy) {
    Stencil st;
    double ox = -4 * dx, oy = -4 * dy;
    for (int i = 0; i < 9; ++i) {
        st.s[i] = object.Evaluate(x + ox, y + oy);
        ox += dx;
        oy += dy;
    }
    bool negativeBad = false, positiveBad = false;
    for (int k = 1; k <= 4; ++k) {
        negativeBad = negativeBad || HasNaN(st.s[4 - k]);
        positiveBad = positiveBad || HasNaN(st.s[4 + k]);
    }
    const bool centreBad = HasNaN(st.s[4]);
    if (!negativeBad && !positiveBad && !centreBad) {
        // A side whose change from the centre is over ten times the other side's (in squared
        // length) at any of the four distances is taken to jump (an interruption, the map's edge).
        for (int k = 4; k >= 1; --k) {
            const double dp = SquaredDistance(st.s[4 + k], st.s[4]);
            const double dn = SquaredDistance(st.s[4 - k], st.s[4]);
            if (0.1 * dp > dn) positiveBad = true;
            else if (0.1 * dn > dp) negativeBad = true;
        }
    }
    if (centreBad || (positiveBad && negativeBad)) {
        // Kept central as sampled. A NaN centre alone leaves both sides usable: the first and
        // third differences and the mixed combinations never read it.
        st.sidesGood = !positiveBad && !negativeBad;
        return st;
    }
    if (positiveBad || negativeBad) {
        const double sign = positiveBad ? -1 : 1;
        Vector2 taken[9];
        for (int i = 0; i < 9; ++i) taken[i] = st.s[i];
        st.kind = positiveBad ? Stencil::kBackward : Stencil::kForward;
        st.s[0] = object.Evaluate(x, y);
        for (int k = 1; k <= 4; ++k) st.s[k] = taken[4 + static_cast<int>(sign) * k];
        for (int k = 5; k <= 8; ++k) st.s[k] = object.Evaluate(x + sign * k * dx, y + sign * k * dy);
        return st;
    }
    st.sidesGood = true;
    return st;
}

// S at offset k of a central stencil.
inline Vector2 At(const Stencil& st, int k) { return st.s[4 + k]; }

Vector2 First(const Stencil& st, double h) {
    if (st.kind == Stencil::kCentral) {
        return (672 * (At(st, 1) - At(st, -1)) - 168 * (At(st, 2) - At(st, -2)) + 32 * (At(st, 3) - At(st, -3)) -
                3 * (At(st, 4) - At(st, -4))) / (840 * h);
    }
    Vector2 sum(0, 0);
    for (int k = 0; k < 9; ++k) sum += kOneSided[k] * st.s[k];
    return sum / (st.kind == Stencil::kForward ? -283080 * h : 283080 * h);
}

// |first - the central first derivative of order six|; NaN for a one-sided stencil.
double FirstDifference(const Stencil& st, Vector2 first, double h) {
    if (st.kind != Stencil::kCentral) return std::numeric_limits<double>::quiet_NaN();
    const Vector2 sixth = (45 * (At(st, 1) - At(st, -1)) - 9 * (At(st, 2) - At(st, -2)) + (At(st, 3) - At(st, -3))) / (60 * h);
    return (first - sixth).Length();
}

Vector2 Second(const Stencil& st, double h) {
    if (st.kind != Stencil::kCentral) return Vector2::NaN();
    const Vector2 twice = 2 * At(st, 0);
    const auto even = [&](int k) { return At(st, k) + At(st, -k) - twice; };
    return (8064 * even(1) - 1008 * even(2) + 128 * even(3) - 9 * even(4)) / (5040 * h * h);
}

Vector2 Third(const Stencil& st, double h) {
    if (st.kind != Stencil::kCentral) return Vector2::NaN();
    const auto odd = [&](int k) { return At(st, k) - At(st, -k); };
    return (-488 * odd(1) + 338 * odd(2) - 72 * odd(3) + 7 * odd(4)) / (240 * h * h * h);
}

}  // namespace

DerivativesObject::DerivativesObject(double tolerance, double step, std::uint64_t request) noexcept
    : fTolerance(tolerance), fStep(step), fRequest(request) {
    fResults.fill(Vector2::NaN());
    fFirstErrors.fill(std::numeric_limits<double>::quiet_NaN());
}

void DerivativesObject::Compute(double x, double y) {
    const double h = fStep;
    const auto wants = [this](std::uint64_t bits) { return (fRequest & bits) != 0; };

    if (wants(kRequestX | kRequestXX | kRequestXXX)) {
        const Stencil along = Sample(*this, x, y, h, 0);
        if (wants(kRequestX)) {
            fResults[kX] = First(along, h);
            fFirstErrors[kX] = FirstDifference(along, fResults[kX], h);
        }
        if (wants(kRequestXX)) fResults[kXX] = Second(along, h);
        if (wants(kRequestXXX)) fResults[kXXX] = Third(along, h);
    }
    if (wants(kRequestY | kRequestYY | kRequestXXY | kRequestYYY)) {
        const Stencil along = Sample(*this, x, y, 0, h);
        if (wants(kRequestY)) {
            fResults[kY] = First(along, h);
            fFirstErrors[kY] = FirstDifference(along, fResults[kY], h);
        }
        if (wants(kRequestYY)) fResults[kYY] = Second(along, h);
        if (wants(kRequestXXY | kRequestYYY)) fResults[kYYY] = Third(along, h);
    }
    if (wants(kRequestXY | kRequestXXY | kRequestXYY)) {
        // Along (1, 1) the directional derivatives are fxx + 2 fxy + fyy and fxxx + 3 fxxy +
        // 3 fxyy + fyyy; along (-1, 1) fxx - 2 fxy + fyy and -fxxx + 3 fxxy - 3 fxyy + fyyy. Their
        // sums and differences give the mixed derivatives, which is sound only when both
        // stencils are central: otherwise the mixed results stay NaN.
        const Stencil diagonal = Sample(*this, x, y, h, h);
        const Stencil antidiagonal = Sample(*this, x, y, -h, h);
        if (!(diagonal.sidesGood && antidiagonal.sidesGood)) return;
        Stencil difference, sum;
        for (int i = 0; i < 9; ++i) {
            difference.s[i] = i == 4 ? Vector2(0, 0) : diagonal.s[i] - antidiagonal.s[i];
            sum.s[i] = i == 4 ? Vector2(0, 0) : diagonal.s[i] + antidiagonal.s[i];
        }
        if (wants(kRequestXY)) fResults[kXY] = Second(difference, h) * 0.25;
        if (wants(kRequestXXY)) fResults[kXXY] = (Third(sum, h) * 0.5 - fResults[kYYY]) / 3;
        if (wants(kRequestXYY)) fResults[kXYY] = (Third(difference, h) * 0.5 - fResults[kXXX]) / 3;
    }
}
