#pragma once
// Numbers to and from text as the projection parameters show and read them.

#include "runtime/encoding/UTFString.h"

#include <cstdint>

class ParserString;

// Reads a number with ParserString::ParseDouble; stores it only on success and restores the
// cursor on failure.
bool ParseRealValue(double& value, ParserString& text);

namespace Formatting {

// Fixed-point text with `decimals` places, rounded half up in magnitude; trailing zeros go but one
// decimal stays ("5.0"). With grouping, ',' separates thousands. NaN, and magnitudes whose
// rounding exceeds 2^63, give "***".
UTF8String Fixed(double x, int decimals, bool grouping);

}  // namespace Formatting

// Formatting::Fixed of the value without grouping.
UTF8String FormatRealValue(double value, std::uint8_t decimals);
