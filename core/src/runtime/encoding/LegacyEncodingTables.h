#pragma once
// The static tables behind the legacy-encoding lookup (generated into LegacyEncodingTables.cpp).

#include <cstdint>

namespace Encodings::detail {

struct LegacyTable {
    std::int32_t identifier;  // the encoding's identifier
    std::int32_t entries;     // pairs before the end marker
    const char* base64;       // little-endian 16-bit pairs (code point, code), then 0xFFFF 0xFFFF
};

inline constexpr int kLegacyTableCount = 6;
// In load order: 35, 54, 22, 8, 0, 1.
extern const LegacyTable kLegacyTables[kLegacyTableCount];

}  // namespace Encodings::detail
