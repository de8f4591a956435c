// libFuzzer target: a .prj side-car over arbitrary bytes: the WKT parser, then the checks that
// reduce its tree to a coordinate mapping.

#include "mapdata/shapefile/ProjectionFile.h"

#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Shapefile::MappingFromProjectionText(text);
    } catch (const std::exception&) {
    }
    return 0;
}
