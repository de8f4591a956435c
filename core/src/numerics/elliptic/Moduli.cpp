#include "numerics/elliptic/Moduli.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// One unit in the last place of a normal double: 2^(biased exponent - 1075); 0 where that
// underflows (zero and the subnormals).
double UnitInLastPlace(double x) {
    const int biased = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff);
    return std::ldexp(1.0, biased - 1075);
}

}  // namespace

Moduli::Moduli(double k) : fK(k), fKPrime(std::sqrt(1 - k * k)) {
    if (k < 0 || k >= 1) throw Error(0);
    Balance();
}

Moduli::Moduli(double k, double kPrime) : fK(k), fKPrime(kPrime) { Balance(); }

void Moduli::Balance() {
    constexpr double u = 0x1p-53;
    double s = fK * fK + fKPrime * fKPrime;
    if (std::fabs(s - 1) > 8 * u) throw Error(1);
    if (s == 1) return;
    // Move k' first, then alternate; first up while the sum is short of 1, then down while above.
    // A step moves the magnitude, so a negative component (the pair constructor takes any sign)
    // brings the sum closer too instead of driving it away for ever.
    bool moveComplement = true;
    while (s < 1) {
        double& c = moveComplement ? fKPrime : fK;
        c += std::copysign(UnitInLastPlace(c), c);
        moveComplement = !moveComplement;
        s = fK * fK + fKPrime * fKPrime;
    }
    while (s > 1) {
        double& c = moveComplement ? fKPrime : fK;
        c -= std::copysign(UnitInLastPlace(c), c);
        moveComplement = !moveComplement;
        s = fK * fK + fKPrime * fKPrime;
    }
}
