/*
 * Derives the six constants from fixed angles and hands out one shared, constant copy; a
 * namespace-scope reference calls the getter during static initialisation, so the work is done
 * early.
 */
#include "projections/miscellaneous/GilbertConstants.h"

#include "runtime/math/Elementary.h"

namespace Gilbert {

namespace {

Constants Compute() {
    constexpr double theta = 5 * lum::kPi / 180;
    const double s = lum::Sin(theta);
    const double c = lum::Cos(theta);
    Constants k{};
    // At 5 degrees s is about 0.0872, so the first form is taken; it avoids 1 - c, a difference of
    // nearly equal numbers (c is about 0.9962).
    k.g1 = (s < 0.1 && s > -0.1) ? s / (1 + c) : (1 - c) / s;
    k.g2 = lum::Sqrt(2 * c / (1 + c));
    k.g3 = lum::Tan(2.5 * lum::kPi / 180);
    k.g4 = k.g3 / lum::Sqrt(1 - k.g3 * k.g3);
    k.g5 = lum::Sqrt(2) / 2;
    k.g6 = (2 * lum::Atan(lum::Sqrt(1 - k.g3 * k.g3))).ToScalar();
    return k;
}

// Computes the constants before the program starts, on the start-up thread.
[[maybe_unused]] const Constants& gComputed = GetConstants();

}  // namespace

const Constants& GetConstants() {
    // A function-local static is built once, even for a caller that runs before gComputed is
    // initialised.
    static const Constants constants = Compute();
    return constants;
}

}  // namespace Gilbert
