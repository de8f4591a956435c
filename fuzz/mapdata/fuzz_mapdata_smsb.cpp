// libFuzzer target: the SMSB source over arbitrary bytes (the body after the file header).

#include "DriveSource.h"
#include "mapdata/native/NextSegmentS.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    NextSegmentS source(bytes, Path::Intern("Coverage/Unspecified"));
    MapDataFuzz::DriveSource(source, size);
    return 0;
}
