// libFuzzer target: the raster loader reading arbitrary bytes at several places at once (a
// reader per thread, each over its own stream of the same bytes) against the same loader reading
// them row by row on the calling thread. Both must fail, or both give the same tiles.

#include "tiles/image/SwappedTiledImage.h"
#include "tiles/loading/LumRasterFormatLoader.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Factory = LumRasterFormat::IImageReader* (*)(LumRasterFormat::IVirtualIO*);

LumRasterFormat::IImageReader* Tiff(LumRasterFormat::IVirtualIO* s) { return LumRasterFormat::TIFFReaderFactory(s); }
LumRasterFormat::IImageReader* Photoshop(LumRasterFormat::IVirtualIO* s) { return LumRasterFormat::PhotoshopReaderFactory(s); }
LumRasterFormat::IImageReader* Raw(LumRasterFormat::IVirtualIO* s) { return LumRasterFormat::LumRawReaderFactory(s); }

// Images larger than this are not loaded: a caller would not hold them in memory for a test.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 20;

// A reader over its own stream of the bytes, given back with both.
std::shared_ptr<LumRasterFormat::IImageReader> Open(Factory factory, const std::uint8_t* data, std::size_t size) {
    auto stream = std::make_shared<LumRasterFormatIOMemAdapter>(data, size);
    LumRasterFormat::IImageReader* reader = factory(stream.get());
    if (reader == nullptr) return nullptr;
    return {reader, [stream](LumRasterFormat::IImageReader* r) { LumRasterFormat::DisposeReaderWriter(r); }};
}

// The whole image's pixels loaded the given way; nothing when the load fails.
std::optional<std::vector<unsigned char>> Load(Factory factory, const std::uint8_t* data, std::size_t size,
                                               LumRasterFormatLoader::Decoding decoding) {
    const auto reader = Open(factory, data, size);
    if (!reader) return std::nullopt;
    LumRasterFormatLoader loader(reader.get(), decoding);
    if (!loader.IsOk()) return std::nullopt;
    if (decoding == LumRasterFormatLoader::Decoding::kStretches)
        loader.ReadAlsoThrough([=] { return Open(factory, data, size); });
    const std::uint32_t w = reader->Width(), h = reader->Height();
    const auto image = MakeTemporaryTiledImageFactory()(loader.BytesPerSample(), loader.SamplesPerPixel(), w, h);
    try {
        loader.Load(image, 0, 0, w - 1, h - 1, nullptr);
    } catch (...) {
        return std::nullopt;
    }
    std::vector<unsigned char> pixels(std::size_t{w} * h * loader.BytesPerSample() * loader.SamplesPerPixel());
    TiledImageUtils::GetRect(image, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(pixels.size() / h));
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const Factory factory : {Tiff, Photoshop, Raw}) {
        const auto reader = Open(factory, data, size);
        if (!reader) continue;
        const std::uint64_t pixels = std::uint64_t{reader->Width()} * reader->Height();
        if (pixels == 0 || pixels > kMaxPixels || !reader->CanSeekRow()) return 0;
        const auto onCaller = Load(factory, data, size, LumRasterFormatLoader::Decoding::kOnCallingThread);
        const auto inStretches = Load(factory, data, size, LumRasterFormatLoader::Decoding::kStretches);
        if (onCaller.has_value() != inStretches.has_value() || (onCaller && *onCaller != *inStretches)) {
            std::fprintf(stderr, "loading in stretches differs: %s\n", onCaller.has_value() == inStretches.has_value() ? "pixels"
                                                                      : onCaller                                     ? "it failed"
                                                                                                                     : "it loaded");
            std::abort();
        }
        return 0;
    }
    return 0;
}
