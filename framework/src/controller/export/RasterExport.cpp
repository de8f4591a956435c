#include "controller/export/RasterExport.h"

#include "graphics/rasterize/DisplayListUtils.h"
#include "tiles/resample/ResampleTiledImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "imaging/pixelformat/PixelConversions.h"
#include "imaging/pixelformat/PixelFormat.h"
#include "runtime/angles/Rounding.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/Progress.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <sstream>

UTF8String Formatting::UnsignedToString(std::uint32_t value) {
    std::ostringstream text;
    text << value;
    return UTF8String(text.str());
}

ExportDocument::TiledImageFactory ExportDocument::MakeTiledImageFactory() { return MakeTemporaryTiledImageFactory(); }

namespace {

using namespace ExportDocument;

// Pixels for `points` at the export resolution, rounded up: a product that is already whole does
// not grow.
std::uint32_t PixelsUp(double product) {
    if (!(product >= 0)) throw Formatting::Exception("The export area is empty");
    const double pixels = std::ceil(product);
    if (pixels > double(std::numeric_limits<std::uint32_t>::max()))
        throw Formatting::Exception("The result image would be too large");
    return static_cast<std::uint32_t>(pixels);
}

// The size in the gigabyte message: two decimals, or as many more as it takes for the text to
// read above the limit (1.9900000021 would otherwise show as the limit it exceeds).
UTF8String ExceedingGigabytesText(double gigabytes) {
    UTF8String text;
    for (int decimals = 2; decimals <= 12; ++decimals) {
        text = Formatting::Printf("%.*f", decimals, gigabytes);
        double shown = 0;
        std::from_chars(text.s.data(), text.s.data() + text.s.size(), shown);
        if (shown > kMaxTIFFGigabytes) break;
    }
    return text;
}

void CheckLimits(const RasterExportSettings& s, std::uint32_t width, std::uint32_t height) {
    if (width > kMaxSidePixels && s.format != ExportFormat::kPSB)
        throw Formatting::Exception(UTF8String("The result image would be ^1 pixels wide, which exceeds the TIFF/JPEG "
                                               "supported maximum of 30,000 pixels.  Try Photoshop PSB export, which "
                                               "does not have this limit."),
                                    Formatting::UnsignedToString(width));
    if (height > kMaxSidePixels && s.format != ExportFormat::kPSB)
        throw Formatting::Exception(UTF8String("The result image would be ^1 pixels high, which exceeds the TIFF/JPEG "
                                               "supported maximum of 30,000 pixels.  Try Photoshop PSB export, which "
                                               "does not have this limit."),
                                    Formatting::UnsignedToString(height));
    const std::uint64_t bytes =
        (std::uint64_t(height) * s.channels * std::uint64_t(width) * s.bitsPerChannel) >> 3;
    const double gigabytes = double(bytes) / double(1u << 30);
    if (gigabytes > kMaxTIFFGigabytes && s.format == ExportFormat::kTIFF)
        throw Formatting::Exception(UTF8String("The result image would be ^1 gigabytes, which exceeds the currently "
                                               "supported TIFF maximum of 1.99 gigabytes.  Try Photoshop PSB export, "
                                               "which does not have this limit."),
                                    ExceedingGigabytesText(gigabytes));
    if (width == 0 || height == 0) throw Formatting::Exception("The export area is empty");
}

// Nearest whole number, halves to even, as a pixel count or position (both held in 32 signed bits).
std::int64_t RoundPixels(double value) {
    if (!(std::fabs(value) < 2147483647.0)) throw Formatting::Exception("The result image would be too large");
    return Math::RoundHalfEven(value);
}

std::shared_ptr<ITiledImage> Rasterize(const std::shared_ptr<AnchoredDisplayList>& list, std::uint32_t width,
                                       std::uint32_t height) {
    const TiledImageFactory factory = MakeTiledImageFactory();
    std::shared_ptr<ITiledImage> image = factory(1, 4, width, height);
    if (!image) throw Formatting::Exception("Unsupported image attributes");
    DisplayListUtils::Instance().RasterizeToTiledImage(list, image, true);
    return image;
}

}  // namespace

ExportDocument::RasterPage::RasterPage(std::vector<DocumentOutput::Entry> entries, const Rect2& area, double resolution)
    : fEntries(std::move(entries)), fArea(area), fResolution(resolution),
      fWidth(PixelsUp(resolution * (area.x1 - area.x0))), fHeight(PixelsUp(resolution * (area.y1 - area.y0))) {}

void ExportDocument::RasterPage::Prepare(bool reportProgress) {
    if (fPrepared) return;
    const double r = fResolution;
    // The size each entry's layer must have, and whether it has it already.
    struct Target {
        std::int64_t p, q;
        bool ready;
    };
    std::vector<Target> targets;
    std::uint32_t toPrepare = 0;
    for (const DocumentOutput::Entry& entry : fEntries) {
        const std::int64_t p = RoundPixels(r * ((entry.rect.x1 - fArea.x0) - (entry.rect.x0 - fArea.x0)));
        const std::int64_t q = RoundPixels(r * ((entry.rect.y1 - fArea.y0) - (entry.rect.y0 - fArea.y0)));
        const bool ready = entry.image && entry.image->Width() == p && entry.image->Height() == q;
        targets.push_back({p, q, ready});
        if (!ready && (entry.image || entry.displayList)) ++toPrepare;
    }
    std::vector<Layer> layers;
    {
        std::unique_ptr<Progress::Level> preparing;
        if (reportProgress) preparing = std::make_unique<Progress::Level>(0, std::max<std::uint32_t>(toPrepare, 1), UTF8String());
        std::uint32_t prepared = 0;
        for (std::size_t i = 0; i < fEntries.size(); ++i) {
            const DocumentOutput::Entry& entry = fEntries[i];
            const Target& t = targets[i];
            if (!entry.image && !entry.displayList) continue;
            // A layer without pixels at this resolution (a hairline item) adds nothing.
            if (t.p <= 0 || t.q <= 0) continue;
            std::shared_ptr<ITiledImage> image = entry.image;
            if (!t.ready) {
                if (reportProgress) Progress::SetCurrent(prepared, prepared + 1);
                const bool draw = static_cast<bool>(entry.displayList);
                std::unique_ptr<Progress::Level> step;
                if (reportProgress)
                    step = std::make_unique<Progress::Level>(
                        0, 1, UTF8String(draw ? "Rasterizing vectors for export" : "Resampling image for export"));
                const auto p = static_cast<std::uint32_t>(t.p), q = static_cast<std::uint32_t>(t.q);
                if (draw) image = Rasterize(entry.displayList, p, q);
                else image = TiledImageUtils::ResampleTiledImage(MakeTiledImageFactory(), entry.image, p, q, reportProgress);
                ++prepared;
            }
            const auto x = static_cast<std::int32_t>(RoundPixels((entry.rect.x0 - fArea.x0) * r));
            const auto y = static_cast<std::int32_t>(RoundPixels(r * (entry.rect.y0 - fArea.y0)));
            layers.push_back(Layer{x, y, std::move(image)});
        }
    }
    fLayers = std::move(layers);
    fPrepared = true;
    // The page's hold on the page items' images ends here; the layers keep what they need.
    fEntries.clear();
}

void ExportDocument::RasterPage::AddLayersTo(RowCompositor& compositor) const {
    for (const Layer& layer : fLayers) compositor.AddLayer(layer.x, layer.y, layer.image);
}

void ExportDocument::WriteRaster(RasterPage& page, const RasterExportSettings& s) {
    const std::uint32_t width = page.Width(), height = page.Height();
    CheckLimits(s, width, height);
    if (!s.writer) throw Formatting::Exception("Unable to create image writer");

    const double perCentimetre = page.Resolution() * 72 / 2.54;
    if (!s.writer->SetResolution(perCentimetre, perCentimetre, LumRasterFormat::kPixelsPerCentimetre))
        throw Formatting::Exception("The image writer does not support the selected resolution");
    const LumRasterFormat::ColorSpace space = s.channels >= 3 ? LumRasterFormat::kRGBSpace : LumRasterFormat::kGrayscaleSpace;
    if (!s.writer->SetFormat(space, width, height, s.bitsPerChannel, s.channels, s.alpha))
        throw Formatting::Exception("The image writer does not support the selected combination of attributes");

    const std::uint16_t background = s.alpha && !s.opaqueBackground ? 0 : 65535;
    RowCompositor compositor(width, height, s.bitsPerChannel, s.channels, s.writer, background, background, background,
                             background);

    std::unique_ptr<Progress::Level> outer;
    if (s.reportProgress) {
        outer = std::make_unique<Progress::Level>(0, 2, UTF8String("Exporting"));
        Progress::SetCurrent(0, 1);
    }
    page.Prepare(s.reportProgress);
    page.AddLayersTo(compositor);
    if (s.reportProgress) Progress::SetCurrent(1, 2);
    compositor.WriteRows(s.reportProgress);
}

void ExportDocument::ExportAsRaster(const RasterExportSettings& s, std::pair<std::uint32_t, std::uint32_t>* size) {
    DocumentOutput::Collected collected = DocumentOutput::Collect(s.model, s.pageItems);
    const Rect2 area = DocumentOutput::ExportArea(s.model, s.pageItems, collected.extent);
    RasterPage page(std::move(collected.entries), area, s.resolution);
    if (size) *size = {page.Width(), page.Height()};
    WriteRaster(page, s);
}

ExportDocument::ExportAsRasterThread::~ExportAsRasterThread() {
    if (IsJoinable()) Join();
}

void ExportDocument::ExportAsRasterThread::run() {
    RasterExportSettings settings = fSettings;
    settings.reportProgress = true;
    ExportAsRaster(settings);
    fFinished = true;
}

ExportDocument::RowCompositor::RowCompositor(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerChannel,
                                             std::uint32_t channels, LumRasterFormat::IImageWriter* writer,
                                             std::uint16_t red, std::uint16_t green, std::uint16_t blue, std::uint16_t alpha)
    : fWidth(width), fHeight(height), fBits(bitsPerChannel), fChannels(channels), fBackground(std::size_t(width) * 4),
      fWriter(writer) {
    for (std::size_t i = 0; i < fBackground.size(); i += 4) {
        fBackground[i] = red;
        fBackground[i + 1] = green;
        fBackground[i + 2] = blue;
        fBackground[i + 3] = alpha;
    }
}

void ExportDocument::RowCompositor::AddLayer(std::int32_t x, std::int32_t y, std::shared_ptr<ITiledImage> image) {
    const bool rgba8 = image->SamplesPerPixel() == 4 && image->BitsPerSample() == 8;
    fLayers.push_back(Layer{x, y, std::move(image), rgba8});
}

namespace {

// Rows composed by one task: a tile row's height of rows (32 at 8-bit RGBA) read from each layer
// in one transfer, so that each tile is locked about once rather than once per output row.
constexpr std::uint32_t kTaskRows = 32;
// A band's output, which the workers fill while the previous band goes to the writer. Two are
// held: at 4 MiB a 1200 dpi page still has four or five tasks a band, as many as the workers the
// PDF export beside it leaves, and the bands hold 8 MiB rather than 16.
constexpr std::size_t kBandBytes = std::size_t{4} << 20;
// The columns a task composes at once: 32 tiles of 32 pixels.
constexpr std::uint32_t kPieceColumns = 1024;

// Whether a 16-bit RGBA pixel is wholly clear: all four samples 0.
bool IsClear(const std::uint16_t* pixel) noexcept {
    std::uint64_t samples;
    std::memcpy(&samples, pixel, sizeof samples);
    return samples == 0;
}

// CompositeOver16 of a layer's row, passing over its wholly clear pixels: under the rule a source
// of four 0 samples leaves the destination exactly as it is (colour d x M / M + 0, alpha
// 0 + da - 0), and the drawn layers above a map's image are mostly clear.
void CompositeOverSkippingClear(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept {
    std::uint32_t i = 0;
    while (i < count) {
        while (i < count && IsClear(source + std::size_t(i) * 4)) ++i;
        std::uint32_t j = i;
        while (j < count && !IsClear(source + std::size_t(j) * 4)) ++j;
        if (j > i) PixelFormat::CompositeOver16(destination + std::size_t(i) * 4, source + std::size_t(i) * 4, j - i);
        i = j;
    }
}

// CompositeOver16 of a layer's row of 8-bit RGBA, taken from its own samples: wholly clear pixels
// (a 0 word) leave the destination as it is, opaque ones (alpha 255) replace it with the source
// widened (the rule gives d x 0 / M + s and alpha M + da - da), and only the others are widened
// and composed. The samples are those of widening the whole row first and composing it, at half
// the reading and none of the widening where a layer is clear, as drawn layers mostly are.
void CompositeOverFrom8(std::uint16_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept {
    constexpr std::uint32_t kPiece = 256;
    std::uint16_t widened[kPiece * 4];
    const auto word = [source](std::uint32_t i) noexcept {
        std::uint32_t w;
        std::memcpy(&w, source + std::size_t(i) * 4, sizeof w);
        return w;
    };
    const auto opaque = [source](std::uint32_t i) noexcept { return source[std::size_t(i) * 4 + 3] == 255; };
    // Four clear pixels at once: 16 bytes of 0.
    const auto fourClear = [source](std::uint32_t i) noexcept {
        std::uint64_t a, b;
        std::memcpy(&a, source + std::size_t(i) * 4, sizeof a);
        std::memcpy(&b, source + std::size_t(i) * 4 + 8, sizeof b);
        return (a | b) == 0;
    };
    std::uint32_t i = 0;
    while (i < count) {
        if (word(i) == 0) {
            ++i;
            while (i + 4 <= count && fourClear(i)) i += 4;
            continue;
        }
        std::uint32_t j = i + 1;
        if (opaque(i)) {
            while (j < count && opaque(j)) ++j;
            PixelFormat::RGBA8ToRGBA16(destination + std::size_t(i) * 4, source + std::size_t(i) * 4, j - i);
        } else {
            while (j < count && j - i < kPiece && word(j) != 0 && !opaque(j)) ++j;
            PixelFormat::RGBA8ToRGBA16(widened, source + std::size_t(i) * 4, j - i);
            PixelFormat::CompositeOver16(destination + std::size_t(i) * 4, widened, j - i);
        }
        i = j;
    }
}

}  // namespace

void ExportDocument::RowCompositor::ComposeRows(std::uint32_t first, std::uint32_t count, unsigned char* out) const {
    // The rows go a piece of columns at a time: whole tile columns (32 pixels of 8-bit RGBA), so
    // that each tile is still read in one transfer, and a few hundred KiB of 16-bit rows held per
    // task rather than the task's full width of them (at 1200 dpi a band's were 23 MB). Pixels are
    // composed one by one, so the pieces give the bytes whole rows gave.
    const std::uint32_t pieceColumns = std::min(kPieceColumns, fWidth);
    const std::size_t pieceSamples = std::size_t(pieceColumns) * 4;
    const auto work = std::make_unique_for_overwrite<std::uint16_t[]>(pieceSamples * count);
    const auto scratch = std::make_unique_for_overwrite<std::uint16_t[]>(pieceSamples * count);
    const std::size_t outBytes = std::size_t(fWidth) * fChannels * (fBits / 8);
    const std::size_t outPixelBytes = std::size_t(fChannels) * (fBits / 8);
    for (std::uint32_t left = 0; left < fWidth; left += pieceColumns) {
        const std::uint32_t right = std::min(fWidth, left + pieceColumns), columns = right - left;
        for (std::uint32_t r = 0; r < count; ++r)
            std::copy(fBackground.begin() + std::ptrdiff_t(left) * 4, fBackground.begin() + std::ptrdiff_t(right) * 4,
                      work.get() + r * pieceSamples);
        for (const Layer& layer : fLayers) {
            const std::int64_t top = layer.y, bottom = top + std::int64_t(layer.image->Height());
            const std::int64_t from = std::max<std::int64_t>(first, top), to = std::min<std::int64_t>(first + count, bottom);
            const std::int64_t a = std::max<std::int64_t>(layer.x, left);
            const std::int64_t b = std::min<std::int64_t>(right, std::int64_t(layer.x) + layer.image->Width());
            if (from >= to || a >= b) continue;
            const auto width = static_cast<std::uint32_t>(b - a), rows = static_cast<std::uint32_t>(to - from);
            // An 8-bit RGBA layer is read as it is and composed from its own samples; others widened.
            const bool narrow = layer.rgba8;
            const std::uint32_t pixelBytes = narrow ? 4 : 8;
            (narrow ? TiledImageUtils::TransferRectSetB : TiledImageUtils::TransferRectSetC)(
                layer.image, static_cast<std::uint32_t>(a - layer.x), static_cast<std::uint32_t>(from - top), width, rows,
                scratch.get(), static_cast<std::int32_t>(width * pixelBytes));
            // Layer by layer over each pixel, in the layers' order, as a single row would compose.
            for (std::uint32_t r = 0; r < rows; ++r) {
                std::uint16_t* const destination = work.get() + (std::size_t(from - first) + r) * pieceSamples + (a - left) * 4;
                const auto* const source = reinterpret_cast<const std::uint8_t*>(scratch.get()) + std::size_t(r) * width * pixelBytes;
                if (narrow) CompositeOverFrom8(destination, source, width);
                else CompositeOverSkippingClear(destination, reinterpret_cast<const std::uint16_t*>(source), width);
            }
        }
        for (std::uint32_t r = 0; r < count; ++r)
            ConvertRow(work.get() + r * pieceSamples, columns, fBits, fChannels, out + r * outBytes + left * outPixelBytes);
    }
}

void ExportDocument::RowCompositor::WriteRows(bool reportProgress) {
    if ((fBits != 8 && fBits != 16) || fChannels < 1 || fChannels > 4)
        throw Formatting::Exception("Unsupported image attributes");
    const std::size_t outBytes = std::size_t(fWidth) * fChannels * (fBits / 8);
    // A writer whose strips are compressed independently has each task compress the strips it
    // composed (whole strips of at least kTaskRows rows); otherwise rows go to the writer one by
    // one.
    const std::uint32_t stripRows = fWriter->StripRows();
    const std::uint32_t taskRows = stripRows != 0 ? stripRows * ((kTaskRows + stripRows - 1) / stripRows) : kTaskRows;
    // Bands of whole tasks, about kBandBytes of output each: the workers compose the next band
    // while this thread hands the last one to the writer.
    const std::uint32_t bandTasks =
        static_cast<std::uint32_t>(std::clamp<std::size_t>(kBandBytes / (outBytes * taskRows), 1, 4096));
    const std::uint32_t bandRows = bandTasks * taskRows;
    const std::uint32_t heldRows = std::min(bandRows, fHeight);
    std::vector<unsigned char> bands[2];
    for (auto& band : bands) band.resize(outBytes * heldRows);
    std::vector<std::vector<std::uint8_t>> strips[2];
    if (stripRows != 0)
        for (auto& band : strips) band.resize(bandRows / stripRows);
    std::unique_ptr<Progress::Level> rows;
    if (reportProgress) rows = std::make_unique<Progress::Level>(0, fHeight, UTF8String());

    // The band from row `first` into bands[which] (and its strips into strips[which]); the job
    // reports nothing into this thread's progress fraction, which counts rows written.
    std::mutex lock;
    std::exception_ptr error;
    auto startBand = [&](std::uint32_t first, int which) {
        ProgressFraction* const fraction = CurrentProgress();
        SetCurrentProgress(nullptr);
        auto job = std::make_unique<parallel_job>(thread_pool::Instance());
        SetCurrentProgress(fraction);
        const std::uint32_t count = std::min(bandRows, fHeight - first);
        unsigned char* const out = bands[which].data();
        std::vector<std::uint8_t>* const encoded = strips[which].data();
        job->AddTasks((count + taskRows - 1) / taskRows, [&, first, count, out, encoded](std::size_t i) {
            const auto start = static_cast<std::uint32_t>(i) * taskRows;
            const std::uint32_t n = std::min(taskRows, count - start);
            try {
                ComposeRows(first + start, n, out + start * outBytes);
                for (std::uint32_t r = 0; stripRows != 0 && r < n; r += stripRows)
                    if (!fWriter->EncodeStrip(out + (start + r) * outBytes, std::min(stripRows, n - r),
                                              encoded[(start + r) / stripRows]))
                        throw Formatting::Exception("Error writing image");
            } catch (const cancel_exception&) {
                throw;
            } catch (...) {
                // The first error goes to the caller, as from one thread.
                const std::lock_guard<std::mutex> guard(lock);
                if (!error) error = std::current_exception();
            }
        });
        job->Start();
        return job;
    };
    auto finishBand = [&](parallel_job& job) {
        job.Wait();
        if (error) std::rethrow_exception(error);
        if (job.GetState() != parallel_job::kDone) ThrowCancelled();
    };
    // A cancelled thread's file refuses writes: that is the cancellation, not a failure.
    auto refused = [] {
        CheckCancelled();
        throw Formatting::Exception("Error writing image");
    };

    std::unique_ptr<parallel_job> next = startBand(0, 0);
    for (std::uint64_t first = 0, band = 0; first < fHeight; first += bandRows, band ^= 1) {
        finishBand(*next);
        next.reset();
        if (first + bandRows < fHeight) next = startBand(static_cast<std::uint32_t>(first + bandRows), int(band ^ 1));
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(bandRows, fHeight - first));
        if (stripRows != 0) {
            for (std::uint32_t r = 0; r < count; r += stripRows) {
                const std::uint32_t n = std::min(stripRows, count - r);
                CheckCancelled();
                if (reportProgress) Progress::SetCurrent(double(first + r), double(first + r + n));
                if (!fWriter->WriteEncodedStrip(strips[band][r / stripRows], n)) refused();
            }
        } else {
            for (std::uint32_t r = 0; r < count; ++r) {
                CheckCancelled();
                if (reportProgress) Progress::SetCurrent(double(first + r), double(first + r) + 1.0);
                if (!fWriter->WriteRow(bands[band].data() + r * outBytes)) refused();
            }
        }
    }
}

void ExportDocument::RowCompositor::ConvertRow(const std::uint16_t* rgba, std::uint32_t width, std::uint32_t bits,
                                               std::uint32_t channels, void* out) {
    if ((bits != 8 && bits != 16) || channels < 1 || channels > 4) throw Formatting::Exception("Unsupported image attributes");
    // Pieces through stack buffers: a row may be hundreds of thousands of pixels wide.
    constexpr std::uint32_t kPiece = 1024;
    std::uint16_t grey16[kPiece * 2];
    std::uint8_t narrow[kPiece * 4];
    std::uint8_t grey8[kPiece * 2];
    for (std::uint32_t start = 0; start < width; start += kPiece) {
        const std::uint32_t n = std::min(kPiece, width - start);
        const std::uint16_t* in = rgba + std::size_t(start) * 4;
        if (bits == 16) {
            auto* o = static_cast<std::uint16_t*>(out) + std::size_t(start) * channels;
            if (channels == 4) {
                std::memcpy(o, in, std::size_t(n) * 8);
            } else if (channels == 3) {
                for (std::uint32_t k = 0; k < n; ++k)
                    for (int c = 0; c < 3; ++c) o[3 * k + c] = in[4 * k + c];
            } else {
                PixelFormat::RGBAToGrayAlpha16(grey16, in, n);
                if (channels == 2) std::memcpy(o, grey16, std::size_t(n) * 4);
                else
                    for (std::uint32_t k = 0; k < n; ++k) o[k] = grey16[2 * k];
            }
        } else {
            auto* o = static_cast<std::uint8_t*>(out) + std::size_t(start) * channels;
            PixelFormat::Gray16To8(narrow, in, n * 4);
            if (channels == 4) {
                std::memcpy(o, narrow, std::size_t(n) * 4);
            } else if (channels == 3) {
                for (std::uint32_t k = 0; k < n; ++k)
                    for (int c = 0; c < 3; ++c) o[3 * k + c] = narrow[4 * k + c];
            } else {
                PixelFormat::RGBAToGrayAlpha8(grey8, narrow, n);
                if (channels == 2) std::memcpy(o, grey8, std::size_t(n) * 2);
                else
                    for (std::uint32_t k = 0; k < n; ++k) o[k] = grey8[2 * k];
            }
        }
    }
}
