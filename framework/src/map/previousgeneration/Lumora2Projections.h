#pragma once
// The old projection codes: each names a projection of the catalogue and says how its six reals
// P0..P5 become that projection's parameters; a few also move the map's centre, turn its page or
// change its scales, so that the old map keeps its look under the current projection.

#include "map/previousgeneration/Lumora2Reader.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Lumora2 {

// Appends the code's parameters to the record's (present) parameter array, each with both state
// flags set, applies the code's step to the record, and returns the projection's current name (an
// outdated name is renamed as stored names are). Error 6 for a code without a row. Codes 55, 56
// and 69 look their projection up to find its own centre; errors of that lookup pass through.
//
// Enumerations (codes 32, 66) select item (low byte of P0's integer part) - 1 when that is an
// item, else the first. Code 897's spread is P1's integer part, clamped to 0..2^32-1 (0 for NaN).
// Code 1's centre scale factor, which the current Mercator has no parameter for, multiplies both
// scales instead (when finite and positive): the spherical Mercator's factor scales the map alone.
UTF8String ConvertProjection(MapRecord& map, std::uint16_t code, const std::array<double, 6>& p);

// Every code that has a row, ascending.
std::vector<std::uint16_t> ProjectionCodes();

}  // namespace Lumora2
