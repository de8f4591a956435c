// libFuzzer target: previous-generation documents read from arbitrary bytes. Reading either ends
// with an error or gives as many complete records as the file claims maps (at most 100); damaged
// counts must cost neither memory nor time (every count is checked against the bytes left).

#include "map/previousgeneration/Lumora2Reader.h"

#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/files/FileAccess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    File::ReadOnlyMemFile file(data, data + size, UTF8String("fuzzed document"));
    std::vector<Lumora2::MapRecord> maps;
    try {
        Lumora2::ReadDocument(file, maps);
    } catch (const Lumora2::Error& e) {
        if (e.Code() < 0 || e.Code() > 7) std::abort();
        if (maps.size() > Lumora2::kMaxMaps) std::abort();
        return 0;
    } catch (const std::exception&) {
        // Only the own-centre codes look their projection up; its refusals pass through.
        return 0;
    }
    if (maps.empty() || maps.size() > Lumora2::kMaxMaps) std::abort();
    for (const Lumora2::MapRecord& map : maps)
        if (!map.interruption || !map.parameters || map.projectionName.s.empty() ||
            map.databaseNames.size() > Lumora2::kMaxDatabaseNames)
            std::abort();
    return 0;
}
