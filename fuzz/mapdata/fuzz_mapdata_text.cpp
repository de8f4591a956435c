// libFuzzer target: the text source over arbitrary bytes, after the byte-order-mark handling the
// reader applies.

#include "DriveSource.h"
#include "mapdata/native/NextSegmentT.h"
#include "runtime/encoding/Encodings.h"

#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        MakeUTF8BasedOnBOM(bytes);
    } catch (const std::exception&) {
        return 0;
    }
    NextSegmentT source(bytes, Path::Intern("Coverage/Unspecified"));
    MapDataFuzz::DriveSource(source, bytes.size());
    return 0;
}
