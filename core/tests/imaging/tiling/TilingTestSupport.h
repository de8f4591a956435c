#pragma once
// Helpers of the tile tests: the tiles a change set marks, and the tiling errors by code.

#include "imaging/pixelmap/ChangedTileSet.h"
#include "imaging/tiling/ImageTiling.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The numbers of the tiles the set marks, in order.
inline std::vector<std::uint64_t> SetBits(const ChangedTileSet& set) {
    std::vector<std::uint64_t> bits;
    for (auto i = set.find_first(); i != ChangedTileSet::npos; i = set.find_next(i)) bits.push_back(i);
    return bits;
}

// Expects `make` to throw the ImageTiling::Error of that code.
template <class F>
void ExpectTilingError(F make, std::int32_t code) {
    try {
        make();
        ADD_FAILURE() << "no error";
    } catch (const ImageTiling::Error& e) {
        EXPECT_EQ(e.Code(), code);
    }
}
