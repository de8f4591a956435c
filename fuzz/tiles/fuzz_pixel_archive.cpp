// libFuzzer target: the pixel archive reader on arbitrary bytes: opening, then every tile (up to
// 64 tiles of at most 4 MiB each) checked and read into a buffer of exactly its size.

#include "tiles/archive/PixelArchive.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        PixelArchive archive(std::make_shared<File::ReadOnlyMemFile>(data, data + size, UTF8String("archive")));
        if (!archive.IsReadable()) return 0;
        const std::uint64_t tiles = std::uint64_t{archive.TilesWide()} * archive.TilesHigh();
        for (std::uint64_t k = 0; k < tiles && k < 64; ++k) {
            const auto column = static_cast<std::uint32_t>(k % archive.TilesWide());
            const auto row = static_cast<std::uint32_t>(k / archive.TilesWide());
            const PixelArchive::Dimensions d = archive.TileDimensions(column, row);
            const std::uint64_t bytes = std::uint64_t{d.fY1 - d.fY0} * d.fRowBytes;
            if (bytes > (std::uint64_t{4} << 20)) continue;
            try {
                archive.CheckTile(column, row);
                std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[bytes]);
                archive.ReadRows(buffer.get(), static_cast<std::uint32_t>(bytes), column, row);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
