// libFuzzer target: a shapefile's main and index files (and .prj), read whole. The input is a
// flag byte (bit 0: a .prj follows), the main file's length (u32, little-endian), the main file,
// the index file's length, the index file, then the .prj to the end.

#include "DriveSource.h"
#include "mapdata/shapefile/ShapefileReader.h"
#include "runtime/files/FileAccess.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace {

// The next length-prefixed part of the input; the rest when the prefix says more.
std::string Part(const std::uint8_t*& data, std::size_t& size) {
    std::uint32_t length = 0;
    const std::size_t n = size < 4 ? size : 4;
    std::memcpy(&length, data, n);
    data += n;
    size -= n;
    const std::size_t take = length < size ? length : size;
    std::string part(reinterpret_cast<const char*>(data), take);
    data += take;
    size -= take;
    return part;
}

std::shared_ptr<File::IFileAccess> View(const std::string& bytes) {
    return std::make_shared<File::ReadOnlyMemFile>(bytes.data(), bytes.data() + bytes.size(), "fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t total = size;
    const bool hasProjection = data[0] & 1;
    ++data, --size;
    const std::string main = Part(data, size);
    const std::string index = Part(data, size);
    const std::string projection(reinterpret_cast<const char*>(data), size);
    try {
        Shapefile::Reader reader(View(main), View(index), hasProjection ? View(projection) : nullptr);
        MapDataFuzz::DriveSource(*reader.GetSegmentSource("Coverage/Unspecified"), total);
    } catch (const std::exception&) {
    }
    return 0;
}
