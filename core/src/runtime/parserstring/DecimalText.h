#pragma once
// Decimal texts of 64-bit integers: no leading zeros, a leading '-' for negative values.

#include "runtime/encoding/UTFString.h"

#include <cstdint>

namespace Formatting {

UTF8String UInt64(std::uint64_t value);
// -2^63 is written in full; no negation takes place.
UTF8String Int64(std::int64_t value);

}  // namespace Formatting
