// libFuzzer target: stored tiled images and stored mip-mapped images read from arbitrary bytes.
// The first byte chooses the reader (bit 0) and whether the stream is typed (bit 1); the rest is
// the stream.

#include "tiles/mipmap/TiledMipMappedImage.h"
#include "tiles/transfer/StoredTiledImage.h"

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
    const std::uint8_t mode = data[0];
    const PersistMemIOBuffer buffer(data + 1, data + size);
    PersistMemIStream stream(buffer);
    stream.fTyped = (mode & 2) == 0;
    try {
        if (mode & 1) TiledMipMappedImageUtils::ReadImage(stream);
        else TiledImageUtils::ReadTiledImage(MakeTemporaryTiledImageFactory(), stream);
    } catch (const std::exception&) {
    }
    return 0;
}
