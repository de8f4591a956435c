// libFuzzer target: a churn entry's stored image read from arbitrary bytes. The first byte is the
// mode (bit 0: an untyped stream); the rest is the stream.

#include "graphics/rasterize/ChurnImage.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A small tile cache: the fuzzer watches the process's memory.
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    PreferenceStore::SetInt32(UTF8String("tileCacheMegabytes"), 10);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const PersistMemIOBuffer buffer(data + 1, data + size);
    PersistMemIStream stream(buffer);
    stream.fTyped = (data[0] & 1) == 0;
    try {
        ReadMipMappedImage(stream);
    } catch (const std::exception&) {
    }
    return 0;
}
