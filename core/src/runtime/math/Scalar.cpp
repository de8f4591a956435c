#include "runtime/math/Scalar.h"

#include "runtime/math/Elementary.h"

namespace lum {

double DecimalToDouble(int exponent, std::int64_t low, std::int64_t high) noexcept {
    if (high == kNaNInteger) return std::numeric_limits<double>::quiet_NaN();
    const double mantissa = 1e18 * static_cast<double>(high) + static_cast<double>(low);
    // Zero stays zero whatever the exponent: an overflowing power of ten would make it 0 * inf.
    if (mantissa == 0) return 0;
    // Dividing by an exact power of ten rounds once; multiplying by its rounded reciprocal twice.
    if (exponent < 0) return mantissa / Pow10(-static_cast<double>(exponent));
    return mantissa * Pow10(exponent);
}

}  // namespace lum
