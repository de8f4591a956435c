/*
 * Opens a raster map image through an installed opener or with the image library's readers, and
 * copies regions of it into memory for pixel lookup. The constructor settles the kind of file, the
 * size and the pixel format once. CreatePixelAccessor then checks a region against them, allocates
 * a pixel map of matching depth and has LoadRegion fill it. Loads through one reader take turns on
 * its mutex because they share its stream and image reader, while GetPixel works on the finished
 * copy without a lock.
 */
#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"

#include "tiles/archive/TiledImageArchive.h"
#include "tiles/filters/ImageFilter.h"
#include "tiles/loading/LumRasterFormatLoader.h"

#include "imaging/adapters/ImageClaims.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "imaging/tiling/ImageTiling.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/threads/WaitForEvent.h"

#include <cstring>
#include <mutex>

namespace {

// The installed opener. Made on first use: the layer that installs it does so while the program's
// statics are made, in an order no one fixes.
struct OpenerSlot {
    // Held while the opener is copied or replaced, never while it runs.
    std::mutex lock;
    GeneralReprojectionDatabases::Opener opener;
};

OpenerSlot& InstalledOpener() {
    static OpenerSlot slot;
    return slot;
}

// Returns a copy, so the caller runs the opener outside the lock and a SetOpener at the same time
// cannot change it under way.
GeneralReprojectionDatabases::Opener CurrentOpener() {
    OpenerSlot& slot = InstalledOpener();
    const std::lock_guard<std::mutex> lock(slot.lock);
    return slot.opener;
}

// The standard image readers, in the order they are asked.
LumRasterFormat::IImageReader* MakeStandardReader(LumRasterFormat::IVirtualIO* stream) {
    // A null from one factory passes the stream to the next; a null from the last means no
    // standard reader takes it. The result is a bare pointer that the caller must put in a holder.
    if (auto* reader = LumRasterFormat::TIFFReaderFactory(stream)) return reader;
    if (auto* reader = LumRasterFormat::JPEGReaderFactory(stream)) return reader;
    return LumRasterFormat::PhotoshopReaderFactory(stream);
}

// Releases the load mutex however the load ends.
class LoadLock {
public:
    // If the wait throws, the object was never constructed, so the destructor does not run and a
    // mutex that was not obtained is not released.
    explicit LoadLock(platform::Mutex& mutex) : fMutex(mutex) { Thread::WaitForEvent(fMutex); }
    ~LoadLock() { fMutex.Release(); }
    LoadLock(const LoadLock&) = delete;
    LoadLock& operator=(const LoadLock&) = delete;

private:
    platform::Mutex& fMutex;
};

[[noreturn]] void UnsupportedAttributes() { throw Formatting::Exception("Unsupported image attributes"); }

}  // namespace

// An empty opener switches the general database kind off: the constructor tests the copy before it
// calls it. Readers already open keep their database.
void GeneralReprojectionDatabases::SetOpener(Opener opener) {
    OpenerSlot& slot = InstalledOpener();
    const std::lock_guard<std::mutex> lock(slot.lock);
    slot.opener = std::move(opener);
}

// Leaving early is how an unusable file is reported: fReadable ends up false and the fields not
// yet reached keep their defaults. The opener goes first, and only when it returns null is the
// file opened as an image.
RasterDatabaseReader::RasterDatabaseReader(const UTF8String& path) {
    if (const auto opener = CurrentOpener()) {
        if (auto database = opener(path)) {
            PixelArchive& pixels = database->Pixels();
            fDatabase = std::move(database);
            fReadable = fConformant = true;
            fPixelsWide = pixels.ImageWidth();
            fPixelsHigh = pixels.ImageHeight();
            fBitsPerSample = pixels.BitsPerSample();
            fSamplesPerPixel = pixels.SamplesPerPixel();
            fColorSpace = fSamplesPerPixel == 4 ? LumRasterFormat::kRGBSpace : LumRasterFormat::kGrayscaleSpace;
            fFormat = UTF8String(kGeneralReprojectionFormat);
            return;
        }
    }
    OpenImage(path);
    if (!fReadable) return;
    fPixelsWide = fReader->Width();
    fPixelsHigh = fReader->Height();
    // Widened to 64 bits because doubling a large height would wrap in 32: 2147483649 * 2 would
    // come out as 2. A 6 x 3 image passes, since 3 * 2 is 6. Raw images skip the test, as they may
    // cover just a part of the globe.
    if (fStandardImage && std::uint64_t{fPixelsHigh} * 2 != fPixelsWide) {
        fReadable = false;
        fWrongProportions = true;
        return;
    }
    const LumRasterFormatLoader loader(fReader.Get());
    if (!loader.IsOk()) {
        fReadable = false;
        return;
    }
    fBitsPerSample = 8 * loader.BytesPerSample();
    fSamplesPerPixel = loader.SamplesPerPixel();
    fColorSpace = fSamplesPerPixel == 4 ? LumRasterFormat::kRGBSpace : LumRasterFormat::kGrayscaleSpace;
    fFormat = UTF8String(fReader->FormatName());
}

// The image reader works on the stream through a bare pointer, so it has to go before the stream.
RasterDatabaseReader::~RasterDatabaseReader() {
    fDatabase.reset();
    fReader.Reset();
    fStream.reset();
}

// Sets fReadable when a reader was found; the constructor may still withdraw it after looking at
// the proportions and the sample format.
void RasterDatabaseReader::OpenImage(const UTF8String& path) {
    fPath = path;
    const auto adapter = std::make_shared<LumRasterFormatIOAdapter>(File::Open(path, File::kRead));
    fStream = adapter;
    if (auto* reader = MakeStandardReader(fStream.get())) {
        fReader.Reset(reader);
        fReadable = fConformant = fStandardImage = true;
        return;
    }
    LumRasterFormat::ReaderHolder<LumRasterFormat::ILumRawReader> raw(LumRasterFormat::LumRawReaderFactory(fStream.get()));
    if (!raw) {
        ImageClaims::ThrowIfRefused(path, *adapter);
        return;
    }
    const bool hasHeader = raw->HasHeader();
    const UTF8String name = File::NameWithoutPath(path);
    // RemoveExtension changes the name only if there is an extension. Without a header "world.raw"
    // and "world" go on, while "world.dat" is left unreadable; with a header the name does not
    // matter.
    if (!hasHeader && !File::HasExtension(name, UTF8String("raw")) && File::RemoveExtension(name).s != name.s) return;
    fReadable = true;
    fConformant = hasHeader;
    fStandardImage = false;
    fWest = raw->West();
    fEast = raw->East();
    fNorth = raw->North();
    fSouth = raw->South();
    fReader.Reset(raw.Release());
}

// The size is stored before the proportions are tested, so a caller can name the real size of a
// refused image. It is 0 by 0 if no reader took the file.
bool RasterDatabaseReader::GetPixelSize(std::uint32_t& width, std::uint32_t& height) const noexcept {
    width = fPixelsWide;
    height = fPixelsHigh;
    return fWrongProportions;
}

void RasterDatabaseReader::Reopen() {
    // The old reader goes first so that two readers never work on the one stream. If no factory
    // takes the stream, fReader stays empty and the next load tries again.
    fReader.Reset();
    LumRasterFormat::IImageReader* reader = MakeStandardReader(fStream.get());
    if (reader == nullptr) reader = LumRasterFormat::LumRawReaderFactory(fStream.get());
    if (reader == nullptr) throw Formatting::Exception("Raster database cannot be reopened");
    fReader.Reset(reader);
}

void RasterDatabaseReader::LoadRegion(const std::shared_ptr<ITiledImage>& store, std::uint32_t west, std::uint32_t top,
                                      std::uint32_t east, std::uint32_t bottom) {
    const LoadLock lock(fLoadMutex);
    const std::uint32_t height = bottom - top + 1;
    if (fDatabase) {
        PixelArchive& pixels = fDatabase->Pixels();
        if (east < west) {
            // A wrapping region is copied in two pieces laid side by side. With width 6, west 2
            // and east 0, columns 2 to 5 fill store columns 0 to 3, then column 0 goes to store
            // column 4.
            TiledImageUtils::LoadRegion(pixels, west, top, store, 0, 0, fPixelsWide - west, height, false);
            TiledImageUtils::LoadRegion(pixels, 0, top, store, fPixelsWide - west, 0, east + 1, height, false);
        } else {
            TiledImageUtils::LoadRegion(pixels, west, top, store, 0, 0, east - west + 1, height, false);
        }
        return;
    }
    if (!fReader || !fReader->CanSeekRow()) {
        // A reader that cannot seek serves one load; each later load needs a fresh one that starts
        // at the top. The reader made by the constructor serves the first load, which fReloaded
        // records.
        if (fReloaded || !fReader) Reopen();
        fReloaded = true;
    }
    LumRasterFormatLoader loader(fReader.Get());
    if (!loader.IsOk()) UnsupportedAttributes();
    // A file at least as long as its delivered rows holds them as they are, each found by its
    // place: more readers of it let a large region be read at several places at once. (A
    // compressed file is read by the one reader: another would decode from a strip's start.)
    if (fReader->CanSeekRow() && fStream->Size() >= std::uint64_t{fReader->Height()} * fReader->RowBytes()) {
        // Path and kind are captured by value, so the callback does not depend on this object.
        // Each call opens the file anew, giving every reader its own stream position.
        loader.ReadAlsoThrough([path = fPath, standard = fStandardImage]() -> std::shared_ptr<LumRasterFormat::IImageReader> {
            auto stream = std::make_shared<LumRasterFormatIOAdapter>(File::Open(path, File::kRead));
            LumRasterFormat::IImageReader* reader =
                standard ? MakeStandardReader(stream.get()) : LumRasterFormat::LumRawReaderFactory(stream.get());
            if (reader == nullptr) return nullptr;
            // The deleter holds the stream, which therefore lives until the reader using it has
            // been disposed of.
            return {reader, [stream](LumRasterFormat::IImageReader* r) { LumRasterFormat::DisposeReaderWriter(r); }};
        });
    }
    loader.Load(store, west, top, east, bottom, {});
}

std::shared_ptr<RasterDatabasePixelAccessor> RasterDatabasePixelAccessor::CreatePixelAccessor(
    RasterDatabaseReader& reader, std::uint32_t west, std::uint32_t top, std::uint32_t east, std::uint32_t bottom,
    const TiledImageUtils::IImageFilter* filter) {
    const std::uint32_t wide = reader.GetPixelsWide(), high = reader.GetPixelsHigh();
    // Only columns may wrap, so bottom above top is refused. A reader without a size fails here
    // for any region, as west >= 0 is always true.
    if (west >= wide || east >= wide || top >= high || bottom >= high || bottom < top)
        throw Formatting::Exception("RasterDatabasePixelAccessor::CreatePixelAccessor invalid region");
    // The unsigned sum may pass below zero and comes right again when the width is added: west 2,
    // east 0, width 6 gives 0 - 2 + 1 + 6 = 5. East just left of west gives the full width.
    const std::uint32_t width = east - west + 1 + (east < west ? wide : 0);
    const std::uint32_t height = bottom - top + 1;

    std::shared_ptr<RasterDatabasePixelAccessor> accessor(new RasterDatabasePixelAccessor);
    accessor->fWest = west;
    accessor->fTop = top;
    accessor->fEast = east;
    accessor->fBottom = bottom;
    accessor->fImageWidth = wide;
    const std::uint32_t samples = reader.GetSamplesPerPixel(), bits = reader.GetBitsPerSample();
    std::shared_ptr<PixelMapBase> map;
    if (samples == 2 && bits == 8) {
        // The typed member and the image wrapper share one map, so what is loaded or filtered
        // through fImage is what GetPixel reads. Exactly one of the three maps is set.
        map = accessor->fMap16 = std::make_shared<PixelMap<16>>(width, height);
    } else if ((samples == 2 && bits == 16) || (samples == 4 && bits == 8)) {
        map = accessor->fMap32 = std::make_shared<PixelMap<32>>(width, height);
    } else if (samples == 4 && bits == 16) {
        map = accessor->fMap64 = std::make_shared<PixelMap<64>>(width, height);
    } else {
        // Also reached by a reader that was refused after its size was read, since its sample
        // counts are still 0.
        UnsupportedAttributes();
    }
    accessor->fPixelBytes = samples * bits / 8;
    accessor->fImage = ImageTiling::MakeShared(new ImageTiling::GenericWrapper(
        std::move(map), static_cast<std::uint8_t>(samples * bits), static_cast<std::uint8_t>(samples)));
    reader.LoadRegion(accessor->fImage, west, top, east, bottom);
    // Filters the copy in place, so a kernel at the region's edge cannot draw on image pixels
    // beyond it.
    if (filter != nullptr) TiledImageUtils::ApplyFilter(accessor->fImage, accessor->fImage, *filter);
    return accessor;
}

// Takes image coordinates, not positions in the copy. In a region from 2 to 0 of a 6 wide image,
// column 0 becomes 6 and then map column 4, while column 1 lies in the gap and is refused.
void RasterDatabasePixelAccessor::GetPixel(std::uint32_t x, std::uint32_t y, void* out) const {
    bool inside;
    if (fEast < fWest) {
        inside = x <= fEast || (x >= fWest && x < fImageWidth);
        if (x <= fEast) x += fImageWidth;
    } else {
        inside = x >= fWest && x <= fEast;
    }
    if (!inside || y < fTop || y > fBottom) throw Formatting::Exception("RasterDatabasePixelAccessor bad pixel index");
    const std::uint32_t column = x - fWest, row = y - fTop;
    if (fMap32) {
        const std::uint32_t pixel = fMap32->GetPixel(column, row);
        // Copying bytes spares the caller any alignment of out, which needs room for PixelBytes().
        std::memcpy(out, &pixel, 4);
    } else if (fMap16) {
        const std::uint16_t pixel = static_cast<std::uint16_t>(fMap16->GetPixel(column, row));
        std::memcpy(out, &pixel, 2);
    } else {
        const std::uint64_t pixel = fMap64->GetPixel(column, row);
        std::memcpy(out, &pixel, 8);
    }
}
