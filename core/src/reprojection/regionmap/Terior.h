#pragma once
// The 2-bit code of a region map's cell and of a range map's pixel: bit 1 means it touches the
// interior, bit 0 that it touches the exterior. Region maps hand it out and range maps, which are
// region maps too, fill their pixels with it.

#include <cstdint>

namespace IRangeMap {

enum Terior : std::uint8_t {
    kUnknownTerior = 0,  // not decided (normally only while a map is built)
    kExterior = 1,       // wholly off the map
    kInterior = 2,       // wholly on the map
    kBoundary = 3,       // an edge of the range crosses the pixel
};

}  // namespace IRangeMap
