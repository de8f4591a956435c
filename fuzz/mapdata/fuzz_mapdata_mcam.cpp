// libFuzzer target: the MCAM source over arbitrary bytes.

#include "DriveSource.h"
#include "mapdata/native/NextSegmentM.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    NextSegmentM source(bytes);
    MapDataFuzz::DriveSource(source, size);
    return 0;
}
