#pragma once
// Raster export: a document, or chosen page items, as one image at a chosen resolution, streamed
// row by row into a writer of the raster format library (TIFF, JPEG, Photoshop large document).
// Every rendered layer is brought to the export resolution (drawn layers are drawn again, others
// resampled) as a tiled image whose tiles swap to temporary files, and the layers are composed
// over a background one output row at a time, so the output may be far larger than memory.
// Lengths are points, resolutions pixels per point.

#include "controller/export/DocumentOutput.h"
#include "controller/export/ExportFormat.h"

#include "tiles/image/SwappedTiledImage.h"

#include "LumRasterFormat/IImageWriter.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/threads/thread_base.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Formatting {
// The decimal digits of `value`: no sign, no grouping, no leading zeros.
UTF8String UnsignedToString(std::uint32_t value);
}  // namespace Formatting

namespace ExportDocument {

// TIFF and JPEG are held to this many pixels a side; a TIFF also to 1.99 GiB of samples.
constexpr std::uint32_t kMaxSidePixels = 30000;
constexpr double kMaxTIFFGigabytes = 1.99;

struct RasterExportSettings {
    std::shared_ptr<Model> model;
    std::vector<std::shared_ptr<ModelObject>> pageItems;  // empty: the whole page
    ExportFormat format = ExportFormat::kTIFF;  // TIFF, JPEG, PSB or the printing target
    // Not owned: its creator sets its compression or quality before and disposes of it after.
    LumRasterFormat::IImageWriter* writer = nullptr;
    double resolution = 1;             // pixels per point
    std::uint32_t bitsPerChannel = 8;  // 8 or 16
    std::uint32_t channels = 4;        // 1 grey, 2 grey + alpha, 3 RGB, 4 RGB + alpha
    bool alpha = true;                 // the last channel is alpha
    bool reportProgress = false;
    bool opaqueBackground = false;     // start every row opaque white even when alpha is written
};

// Makes swapped images over one temporary backing file shared by the factory and its images.
using TiledImageFactory = ::TiledImageFactory;
TiledImageFactory MakeTiledImageFactory();

// The whole export on the calling thread. `size`, when given, receives the output's pixel width
// and height as soon as they are known (before the limits). Errors (Formatting::Exception):
// "The result image would be ^1 pixels wide|high, ..." for a side above 30,000 pixels unless
// PSB; "The result image would be ^1 gigabytes, ..." for a TIFF whose samples (height x channels x
// width x bits, over 8, in whole bytes) exceed 1.99 x 2^30 bytes, ^1 that size with two decimals,
// or with as many more as make it read above 1.99; "The export area
// is empty" for an area without pixels; "The result image would be too large" for a side beyond
// 32 bits; the writer's refusals ("The image writer does not support the selected resolution",
// "... combination of attributes", "Error writing image"); "Unsupported image attributes".
// cancel_exception when the thread is cancelled; the tile engine's and rasteriser's errors pass.
void ExportAsRaster(const RasterExportSettings& settings, std::pair<std::uint32_t, std::uint32_t>* size = nullptr);

// The export on a worker thread (run under the progress dialog). The finished flag is set only
// when the export returned normally.
class ExportAsRasterThread final : public thread_base {
public:
    explicit ExportAsRasterThread(RasterExportSettings settings) : fSettings(std::move(settings)) {}
    ~ExportAsRasterThread() override;
    bool IsFinished() const noexcept { return fFinished.load(); }

protected:
    void run() override;

private:
    RasterExportSettings fSettings;
    std::atomic<bool> fFinished{false};
};

// Composes the layers of one export row by row over a background and hands each row, converted
// to the output format, to the writer.
class RowCompositor {
public:
    // Background samples are 16-bit premultiplied R, G, B, A.
    RowCompositor(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerChannel, std::uint32_t channels,
                  LumRasterFormat::IImageWriter* writer, std::uint16_t red, std::uint16_t green, std::uint16_t blue,
                  std::uint16_t alpha);
    // A layer whose top-left pixel lies at (x, y) of the output (may be outside it); later
    // layers lie over earlier ones.
    void AddLayer(std::int32_t x, std::int32_t y, std::shared_ptr<ITiledImage> image);
    // Writes every row, top down, from the calling thread; one progress step a row (a strip) when
    // `reportProgress`. The rows are composed in bands on the worker pool, the next band while
    // the last one is written; the layers are only read meanwhile. A writer with independent
    // strips (StripRows) gets them compressed on the pool and written in order. Errors: cancel_exception
    // between rows, "Unsupported image attributes" for a bit depth or channel count without a
    // conversion, "Error writing image" when the writer refuses a row; the layers' errors pass.
    void WriteRows(bool reportProgress);

    // One composed row of 16-bit premultiplied RGBA converted to the output layout
    // (bits 8 or 16, channels 1 to 4); `out` holds width x channels samples.
    static void ConvertRow(const std::uint16_t* rgba, std::uint32_t width, std::uint32_t bitsPerChannel,
                           std::uint32_t channels, void* out);

private:
    struct Layer {
        std::int32_t x, y;
        std::shared_ptr<ITiledImage> image;
        bool rgba8;  // 8-bit RGBA, composed from its own samples
    };

    // Rows first .. first + count - 1 composed and converted into `out`, a converted row after
    // another, a piece of columns at a time through buffers of the call's own.
    void ComposeRows(std::uint32_t first, std::uint32_t count, unsigned char* out) const;

    std::uint32_t fWidth, fHeight, fBits, fChannels;
    std::vector<std::uint16_t> fBackground;
    std::vector<Layer> fLayers;
    LumRasterFormat::IImageWriter* fWriter;
};

// The layers of collected entries at one resolution over an export area, made once for every
// raster output of that resolution.
class RasterPage {
public:
    // The page's pixel size is the resolution times the area's width and height, each rounded up
    // (a whole product stays). Errors: "The export area is empty" for a side without pixels (or
    // NaN), "The result image would be too large" for one beyond 32 bits.
    RasterPage(std::vector<DocumentOutput::Entry> entries, const Rect2& area, double resolution);

    std::uint32_t Width() const noexcept { return fWidth; }
    std::uint32_t Height() const noexcept { return fHeight; }
    double Resolution() const noexcept { return fResolution; }

    // Brings each entry's layer to the resolution, the first time it is asked: an image of the
    // layer's pixel size as it is, otherwise the recording drawn again at that size or, without
    // one, the image resampled; then lets go of the entries. Progress as the raster export
    // reports it. Errors: "The result image would be too large" for a layer beyond 32 bits,
    // "Unsupported image attributes", those of the tile engine and the rasteriser, and
    // cancel_exception; after one, the next call starts again.
    void Prepare(bool reportProgress);
    // Adds the prepared layers in entry order (later ones lie over earlier ones).
    void AddLayersTo(RowCompositor& compositor) const;

private:
    struct Layer {
        std::int32_t x, y;
        std::shared_ptr<ITiledImage> image;
    };

    std::vector<DocumentOutput::Entry> fEntries;
    Rect2 fArea;
    double fResolution;
    std::uint32_t fWidth, fHeight;
    bool fPrepared = false;
    std::vector<Layer> fLayers;
};

// ExportAsRaster after the collection: the limits, the writer's set-up, the page's preparation
// and the rows, with the errors of ExportAsRaster. The settings' model and page items are not
// read, and their resolution is the page's.
void WriteRaster(RasterPage& page, const RasterExportSettings& settings);

}  // namespace ExportDocument
