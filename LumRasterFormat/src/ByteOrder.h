/*
 * Builds 16-, 32- and 64-bit values from bytes, most significant first, and takes them apart again
 * by shifting, so the results don't depend on the machine's own byte order. The wider loads and
 * stores are made of the narrower ones. Each store returns the position just past what it wrote,
 * so fields can be laid down by chaining calls; the caller must provide the room.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace LumRasterFormat {

// Big-endian fields of the Photoshop and LumRaw layouts.
inline std::uint16_t LoadBE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t LoadBE32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

inline std::uint64_t LoadBE64(const std::uint8_t* p) {
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
  return (std::uint64_t{LoadBE32(p)} << 32) | LoadBE32(p + 4);
}

inline double LoadBEDouble(const std::uint8_t* p) { return std::bit_cast<double>(LoadBE64(p)); }

inline std::uint8_t* StoreBE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
  return p + 2;
}

inline std::uint8_t* StoreBE32(std::uint8_t* p, std::uint32_t v) {
  StoreBE16(p, static_cast<std::uint16_t>(v >> 16));
  return StoreBE16(p + 2, static_cast<std::uint16_t>(v));
}

inline std::uint8_t* StoreBE64(std::uint8_t* p, std::uint64_t v) {
  StoreBE32(p, static_cast<std::uint32_t>(v >> 32));
  return StoreBE32(p + 4, static_cast<std::uint32_t>(v));
}

inline std::uint8_t* StoreBytes(std::uint8_t* p, const void* bytes, std::size_t n) {
  std::memcpy(p, bytes, n);
  return p + n;
}

// Swaps every 16-bit sample of a plane between big-endian file order and native order.
inline void SwapBigEndian16(std::uint8_t* bytes, std::size_t sampleCount) {
  // On a big-endian machine the samples are already native. Otherwise bytes 12 34 become 34 12,
  // read as 0x1234; a second call restores them.
  if constexpr (std::endian::native == std::endian::little) {
    for (std::size_t i = 0; i < sampleCount; ++i) {
      std::uint8_t* p = bytes + 2 * i;
      const std::uint8_t t = p[0];
      p[0] = p[1];
      p[1] = t;
    }
  }
}

}  // namespace LumRasterFormat
