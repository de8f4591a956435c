#pragma once
// The three layers of a map page item, by name and by index. The churn keeps one entry per layer
// in this order, so a layer's index is its position among the names, and the renderer finds each
// layer's entry at its index; the names are those the entries are stored under.

#include "runtime/encoding/UTFString.h"

#include <vector>

namespace MapLayerNames {

inline constexpr const char* kComputed = "computed";
inline constexpr const char* kVector = "vector";
inline constexpr const char* kRaster = "raster";

enum Index : unsigned { kComputedIndex = 0, kVectorIndex = 1, kRasterIndex = 2 };

// "computed", "vector", "raster": each name at its index.
inline const std::vector<UTF8String>& All() {
    static const std::vector<UTF8String> names{UTF8String(kComputed), UTF8String(kVector), UTF8String(kRaster)};
    return names;
}

}  // namespace MapLayerNames
