#pragma once
// Raster map databases: images of the globe (or of a longitude/latitude box) in the plate carrée
// projection, which the reprojection redraws in a map's projection. RasterDatabaseReader opens
// one and says whether it can be used, with its size, pixel format and bounds in degrees;
// RasterDatabasePixelAccessor holds a copy of a region of it in memory and hands raw pixels to
// the reprojection's workers.
//
// Kinds of file, tried in this order: a general reprojection database (an archive container
// with a saved model and a pixel archive, opened through the narrow interface below, which the
// controller layer provides), a TIFF, JPEG or Photoshop image, a raw image. A raw image without
// header is accepted only when its name ends in ".raw" (any case) or has no dot at all.
// Every accepted database is handled with alpha: 2 samples (grey, alpha) or 4 (red, green,
// blue, alpha) of 8 or 16 bits.

#include "tiles/archive/PixelArchive.h"

#include "imaging/adapters/ReaderHolder.h"
#include "imaging/pixelmap/PixelMap.h"
#include "imaging/tiling/TiledImage.h"
#include "runtime/encoding/UTFString.h"

#include "LumRasterFormat/LumRasterFormat.h"
#include "platform/Sync.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace TiledImageUtils {
class IImageFilter;
}

// What the reader needs of a general reprojection database: the pixel archive that holds its
// image. The controller layer, which reads the rest of such a database, supplies the opener.
class IGeneralReprojectionDatabase {
public:
    virtual ~IGeneralReprojectionDatabase() = default;
    virtual PixelArchive& Pixels() = 0;
};

namespace GeneralReprojectionDatabases {
// Opens `path` as a general reprojection database: null when the file is no archive container
// with the sub-files "document" and "pixel_archive"; throws for a container that is damaged or
// lacks them. Without an opener installed no file is taken for one.
using Opener = std::function<std::unique_ptr<IGeneralReprojectionDatabase>(const UTF8String& path)>;
void SetOpener(Opener opener);
}  // namespace GeneralReprojectionDatabases

class RasterDatabaseReader {
public:
    // The format name of a general reprojection database.
    static constexpr const char* kGeneralReprojectionFormat = "General Reprojection Database";

    // Opens the file. An unknown or unusable file is no error: IsReadable is then false (with
    // WrongProportions for a standard image not twice as wide as high). File::Exception of
    // opening the file and the general reprojection database's errors pass through; an image
    // whose header claims more pixels than the file holds or an image may have throws
    // ImageClaims' refusal naming the file.
    explicit RasterDatabaseReader(const UTF8String& path);
    ~RasterDatabaseReader();
    RasterDatabaseReader(const RasterDatabaseReader&) = delete;
    RasterDatabaseReader& operator=(const RasterDatabaseReader&) = delete;

    bool IsReadable() const noexcept { return fReadable; }
    bool IsConformant() const noexcept { return fConformant; }
    bool IsStandardImage() const noexcept { return fStandardImage; }
    bool WrongProportions() const noexcept { return fWrongProportions; }
    std::uint32_t GetPixelsWide() const noexcept { return fPixelsWide; }
    std::uint32_t GetPixelsHigh() const noexcept { return fPixelsHigh; }
    // kRGBSpace for 4 samples per pixel, else kGrayscaleSpace.
    LumRasterFormat::ColorSpace GetColorSpace() const noexcept { return fColorSpace; }
    bool HasAlpha() const noexcept { return true; }
    std::uint32_t GetBitsPerSample() const noexcept { return fBitsPerSample; }
    std::uint32_t GetSamplesPerPixel() const noexcept { return fSamplesPerPixel; }
    // Bounds in degrees; -180, 90, 180, -90 unless a raw header says otherwise.
    double GetWest() const noexcept { return fWest; }
    double GetNorth() const noexcept { return fNorth; }
    double GetEast() const noexcept { return fEast; }
    double GetSouth() const noexcept { return fSouth; }
    // "General Reprojection Database" or the raster reader's format name.
    const UTF8String& GetFormat() const noexcept { return fFormat; }
    // Stores the size and returns the wrong-proportions flag.
    bool GetPixelSize(std::uint32_t& width, std::uint32_t& height) const noexcept;

private:
    friend class RasterDatabasePixelAccessor;

    void OpenImage(const UTF8String& path);
    // Gives the reader back and makes a new one over the same stream; Formatting::Exception
    // "Raster database cannot be reopened" when no factory takes it.
    void Reopen();
    // Copies the region into `store` under the load mutex (cancellable wait). An image that holds
    // its rows as they are is read by the worker pool through more readers of the file, opened
    // again by its path.
    void LoadRegion(const std::shared_ptr<ITiledImage>& store, std::uint32_t west, std::uint32_t top, std::uint32_t east,
                    std::uint32_t bottom);

    bool fReadable = false;
    bool fConformant = false;
    bool fStandardImage = false;
    bool fWrongProportions = false;
    bool fReloaded = false;
    std::uint32_t fPixelsWide = 0, fPixelsHigh = 0;
    LumRasterFormat::ColorSpace fColorSpace = LumRasterFormat::kRGBSpace;
    std::uint32_t fBitsPerSample = 0, fSamplesPerPixel = 0;
    double fWest = -180, fNorth = 90, fEast = 180, fSouth = -90;
    UTF8String fFormat;
    UTF8String fPath;  // of an image, which a load may open again to read it at several places
    platform::Mutex fLoadMutex;
    std::shared_ptr<LumRasterFormat::IVirtualIO> fStream;
    LumRasterFormat::ReaderHolder<LumRasterFormat::IImageReader> fReader;
    std::unique_ptr<IGeneralReprojectionDatabase> fDatabase;
};

// An in-memory copy of a region of a raster database; read-only once made, so any number of
// threads read it at once. It stays valid after its reader is gone.
class RasterDatabasePixelAccessor {
public:
    // The inclusive region (west..east, top..bottom) in image pixels; east below west wraps
    // across the image's right edge. `filter` (may be null) runs over the copy. Errors
    // (Formatting::Exception): "RasterDatabasePixelAccessor::CreatePixelAccessor invalid
    // region", "Unsupported image attributes"; the loader's errors; cancel_exception.
    static std::shared_ptr<RasterDatabasePixelAccessor> CreatePixelAccessor(RasterDatabaseReader& reader, std::uint32_t west,
                                                                            std::uint32_t top, std::uint32_t east,
                                                                            std::uint32_t bottom,
                                                                            const TiledImageUtils::IImageFilter* filter);

    // Writes the raw pixel at image column x, row y (2, 4 or 8 bytes, samples in memory order)
    // to out. Formatting::Exception "RasterDatabasePixelAccessor bad pixel index" outside the
    // region.
    void GetPixel(std::uint32_t x, std::uint32_t y, void* out) const;
    // Bytes GetPixel writes.
    std::uint32_t PixelBytes() const noexcept { return fPixelBytes; }
    // For a reader of many pixels: the copy's pixel map when its pixels are 4 bytes and the region
    // holds, unwrapped, every pixel from the image's top-left corner to column width - 1 and row
    // height - 1; there GetPixel(x, y) writes the map's pixel (x, y). Null otherwise.
    const PixelMap<32>* Pixels32From(std::uint32_t width, std::uint32_t height) const noexcept {
        const bool covers = fWest == 0 && fTop == 0 && fEast >= fWest && width > 0 && height > 0 && fEast >= width - 1 &&
                            fBottom >= height - 1;
        return covers ? fMap32.get() : nullptr;
    }
    const std::shared_ptr<ITiledImage>& Image() const noexcept { return fImage; }

private:
    RasterDatabasePixelAccessor() = default;

    std::uint32_t fWest = 0, fTop = 0, fEast = 0, fBottom = 0, fImageWidth = 0;
    std::uint32_t fPixelBytes = 0;
    std::shared_ptr<PixelMap<16>> fMap16;
    std::shared_ptr<PixelMap<32>> fMap32;
    std::shared_ptr<PixelMap<64>> fMap64;
    std::shared_ptr<ITiledImage> fImage;
};
