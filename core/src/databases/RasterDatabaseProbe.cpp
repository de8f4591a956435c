/*
 * Fills a RasterDatabaseInfo from what a file's reader reports. An installed probe gets the first
 * look; after it the image factories and then the raw factory are tried on one shared stream, and
 * the first reader obtained supplies the size, color space and format name.
 */
#include "databases/RasterDatabaseProbe.h"

#include "imaging/adapters/ImageClaims.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/Folders.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include <atomic>
#include <memory>

namespace {

struct Disposer {
    void operator()(LumRasterFormat::IImageReaderWriterBase* object) const { LumRasterFormat::DisposeReaderWriter(object); }
};
using ReaderPtr = std::unique_ptr<LumRasterFormat::IImageReader, Disposer>;

std::atomic<GeneralReprojectionProbe> gGeneralReprojectionProbe{nullptr};

}  // namespace

void SetGeneralReprojectionProbe(GeneralReprojectionProbe probe) noexcept {
    // Pairs with the acquire load in ProbeRasterDatabase: a thread that sees the pointer also sees
    // everything written before it was installed.
    gGeneralReprojectionProbe.store(probe, std::memory_order_release);
}

RasterDatabaseInfo ProbeRasterDatabase(const UTF8String& path) {
    RasterDatabaseInfo info;
    if (const auto probe = gGeneralReprojectionProbe.load(std::memory_order_acquire); probe && probe(path, info)) {
        info.readable = info.generalReprojection = true;
        return info;
    }
    LumRasterFormatIOAdapter stream(File::Open(path, File::kRead));

    // Declared after `stream`, so the reader is destroyed first, while the stream it was given
    // still exists.
    ReaderPtr reader(LumRasterFormat::TIFFReaderFactory(&stream));
    if (!reader) reader.reset(LumRasterFormat::JPEGReaderFactory(&stream));
    if (!reader) reader.reset(LumRasterFormat::PhotoshopReaderFactory(&stream));
    info.plateCarreeImage = reader != nullptr;
    if (!reader) {
        std::unique_ptr<LumRasterFormat::ILumRawReader, Disposer> raw(LumRasterFormat::LumRawReaderFactory(&stream));
        if (!raw) {
            ImageClaims::ThrowIfRefused(path, stream);
            return info;
        }
        // Without a header any file of fitting length reads as raw: only a name that says so counts.
        const UTF8String name = File::NameWithoutPath(path);
        if (!raw->HasHeader() && !File::HasExtension(name, "raw") && File::RemoveExtension(name) != name) return info;
        info.west = raw->West();
        info.north = raw->North();
        info.east = raw->East();
        info.south = raw->South();
        // After release() `raw` is null, so the extent has to be read before this line.
        reader.reset(raw.release());
    }

    info.width = reader->Width();
    info.height = reader->Height();
    // Raw images skip this test. The product is taken in 64 bits because a height of 2147483648
    // doubled would wrap to 0 in 32. 4096 by 2048 passes, 4097 by 2048 does not.
    if (info.plateCarreeImage && static_cast<std::uint64_t>(info.height) * 2 != info.width) {
        info.wrongProportions = true;
        return info;
    }
    const LumRasterFormat::ColorSpace space = reader->GetColorSpace();
    const std::uint32_t bits = reader->BitsPerChannel();
    // Width and height are already filled when this returns, so callers must test `readable`
    // first.
    if ((space != LumRasterFormat::kGrayscaleSpace && space != LumRasterFormat::kRGBSpace) || (bits != 8 && bits != 16))
        return info;
    info.readable = true;
    info.colorSpace = space;
    info.bitsPerSample = bits;
    info.format = UTF8String(reader->FormatName());
    return info;
}
