#pragma once
// The set of changed tiles handed out by pixel maps and tiled images: bit t stands for tile t
// in row-major order. Include <boost/dynamic_bitset.hpp> where the bits are read.

#include <boost/dynamic_bitset_fwd.hpp>

#include <cstdint>

using ChangedTileSet = boost::dynamic_bitset<std::uint64_t>;
