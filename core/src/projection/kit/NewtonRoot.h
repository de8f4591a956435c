#pragma once
// Newton's method with the stop rule the catalogue's forwards share.

#include <cmath>
#include <limits>

namespace kit {

// The root of f from `start`: `step(v)` gives the correction f(v) / f'(v), which is always
// applied. Before each correction the iteration notes whether the previous one exceeded
// `tolerance` times |v|, and stops after the correction when it did not: the first pass always
// runs a second one, the correction after the first small one is still applied, and a NaN ends
// it. `cap`, where not 0, bounds the passes; `passes`, where given, receives the number applied.
//
// tolerance times |v| is floored at its value for the least normal |v|: below it the product
// underflows into the subnormals or to 0, while a correction keeps at least a unit of the
// subnormals' last place, so a root next to 0 would be stepped about for ever (a latitude of
// 4.9e-324 hung); the floor leaves every root of normal size as it was.
template <class Step>
double NewtonRoot(double start, double tolerance, const Step& step, int cap = 0, int* passes = nullptr) {
    const double floor = tolerance * std::numeric_limits<double>::min();
    double v = start, previous = std::numeric_limits<double>::infinity();
    int count = 0;
    while (cap == 0 || count < cap) {
        const double bar = std::fabs(tolerance * v);
        // A NaN bar or correction fails the test: it ends the iteration.
        const bool goOn = std::fabs(previous) > (bar < floor ? floor : bar);
        const double d = step(v);
        v -= d;
        previous = d;
        ++count;
        if (!goOn) break;
    }
    if (passes) *passes = count;
    return v;
}

}  // namespace kit
