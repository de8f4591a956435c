#pragma once

#include <cstddef>
#include <cstdint>

namespace LumRasterFormat {

// Expands PackBits runs from `in` into exactly `outSize` bytes. A header byte h of 0..127 copies
// the next h + 1 bytes, -127..-1 repeats the next byte 1 - h times, -128 is skipped. False when
// a run overruns the input or the row, or the row does not come out exactly full; input left
// after the row is full is ignored.
bool UnpackBits(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                std::size_t outSize);

}  // namespace LumRasterFormat
