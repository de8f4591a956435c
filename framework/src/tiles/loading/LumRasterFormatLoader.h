#pragma once
// Loads a raster file, read row by row through the raster format library, into a tiled image.
// On construction the loader decides which tile format holds the file's pixels (the decision
// table below) and how each delivered row becomes tile pixels; Load then copies a rectangle of
// the file, 32 rows at a time, into a tiled image of exactly the rectangle's size, converting
// the delivered rows straight into the tiles (tiles the band covers whole are not read first);
// a wide band is converted by the worker pool, in stretches of whole tile columns (when the
// region is decoded ahead, below, only while placing rather than decoding holds the load back).
//
//   colour space   bits  alpha  -> samples per pixel, bytes per sample, row conversion
//   Grayscale       8    no        2, 1   each grey byte followed by alpha 255
//   Grayscale       8    yes       2, 1   copied
//   Grayscale      16    no        2, 2   each 16-bit grey followed by alpha 65535
//   Grayscale      16    yes       2, 2   copied
//   RGB             8    no        4, 1   the three samples in order, then alpha 255
//   RGB             8    yes       4, 1   copied
//   RGB            16    no        4, 2   the three samples in order, then alpha 65535
//   RGB            16    yes       4, 2   copied
//   Grayscale or RGB of other bits: status "Unsupported image bits per sample"
//   every other colour space:       status "Unsupported image color space"
// Delivered samples are taken as they are: the library delivers colour premultiplied by alpha,
// and 16-bit samples in the machine's order, which is the tiles' order.
//
// One loader serves one reader, for at most one Load, and goes before the reader.
//
// A large region is decoded ahead: a thread of the loader's own reads the bands from the reader
// into a ring of a few band buffers while the calling thread (with the worker pool, for a wide
// band) converts and places the band before (placing is where the cache writes evicted tiles
// back, so decoding and writing back overlap).
// The reader, and so the stream under it, is used by one thread at a time (the decoding thread
// for the whole of a load, the calling thread before and after it), and that thread has ended
// whenever Load returns or throws.
// Everything else the caller sees stays on the calling thread and in row order: the progress
// fraction and callback, the cancellation checks, the bands written and the errors; only the
// rows read from the reader may run up to the ring's size ahead of them.
//
// A file whose rows are found by their place in it (an uncompressed image) can be read at several
// places at once: given a way to open more readers of it (ReadAlsoThrough), a large region without
// a progress callback is read in stretches of whole tile rows side by side by the worker pool, a
// reader for each thread (the loader's own among them), each stretch converted and placed by the
// thread that read it. The progress fraction then follows the stretches done; one error, that of
// the topmost stretch that failed before the others ended, is thrown once, on the calling thread,
// and stretches below it may have been written.

#include "imaging/tiling/TiledImage.h"
#include "runtime/encoding/UTFString.h"

#include "LumRasterFormat/IImageReader.h"

#include <cstdint>
#include <functional>
#include <memory>

class LumRasterFormatLoader {
public:
    // Turns `pixels` delivered pixels at `source` into tile pixels at `destination` (source
    // first, as the transfer engine's kernels take them).
    using RowConverter = void (*)(unsigned char* source, unsigned char* destination, std::uint32_t pixels);
    // Told the number of each row loaded, counted from the region's first row.
    using ProgressCallback = std::function<void(std::uint32_t row)>;

    // kAuto decodes ahead when the program uses more than one core and the region has at least
    // 4 bands and 4 MiB of delivered rows (below that a thread's start costs about what the
    // overlap saves), and reads in stretches instead when, besides, further readers can be opened
    // (ReadAlsoThrough), the reader can seek and no progress callback is given; the others force
    // one way, for comparing them (kStretches needs the opener and a reader that seeks).
    enum class Decoding { kAuto, kOnCallingThread, kAhead, kStretches };
    // Opens another reader of the loader's file over a stream of its own, to be given back by
    // releasing it; null, or an exception, when none can be had (the load then does with fewer).
    using ReaderOpener = std::function<std::shared_ptr<LumRasterFormat::IImageReader>()>;
    // Rows written into the destination at a time, and the band buffers a load decoded ahead
    // holds (one being placed, the others being filled).
    static constexpr std::uint32_t kBandRows = 32;
    static constexpr std::uint32_t kRingBands = 3;

    // Decides the format; asks the reader to deliver alpha when the file has it. Never throws for
    // a file it cannot load: IsOk is then false and Status says why. `reader` is not owned.
    explicit LumRasterFormatLoader(LumRasterFormat::IImageReader* reader, Decoding decoding = Decoding::kAuto);

    bool IsOk() const noexcept { return fOk; }
    // 1 or 2, and 2 (grey, alpha) or 4 (red, green, blue, alpha); meaningful when IsOk.
    std::uint32_t BytesPerSample() const noexcept { return fBytesPerSample; }
    std::uint32_t SamplesPerPixel() const noexcept { return fSamplesPerPixel; }
    // Empty unless the file cannot be loaded.
    UTF8String Status() const { return fStatus; }

    // Lets a load read the file at several places at once through readers that `opener` makes
    // (see above); only for a file whose rows are found by their place in it.
    void ReadAlsoThrough(ReaderOpener opener) { fOpener = std::move(opener); }

    // Copies source columns x0..x1 and rows y0..y1 (inclusive) into the whole of `destination`,
    // which must be of the loader's format. With x1 < x0 the region wraps around the right edge:
    // columns x0 to the last, then 0 to x1. Rows are read once each, in order (a reader that
    // cannot seek reads and discards the rows above y0). Publishes row / rows into the calling
    // thread's progress fraction and calls `progress` (may be empty) after each row.
    // Errors (Formatting::Exception), before anything is read: the status text when !IsOk;
    // "LumRasterFormatLoader cannot load a region larger than the source image" (also for x0,
    // x1 or y1 outside the source, or y1 < y0); "LumRasterFormatLoader destination image has
    // incorrect size", or "... incorrect format" for another format than the loader's. While
    // loading: "Error while reading image data" for a row that cannot be read, and any exception
    // the reader throws, as it is (bands already written stay); cancel_exception when the
    // thread's cancel flag is set (tested before positioning and before every row, and every
    // 10 ms while waiting for a band decoded ahead); the transfers' errors. Each error is thrown
    // once, on the calling thread, after the bands before the failing row have been written.
    void Load(const std::shared_ptr<ITiledImage>& destination, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
              std::uint32_t y1, const ProgressCallback& progress);

private:
    struct Region;
    void LoadOnCallingThread(ITiledImage& destination, const Region& region, const ProgressCallback& progress);
    // False when no thread could be started (nothing has been read then).
    bool LoadDecodingAhead(ITiledImage& destination, const Region& region, const ProgressCallback& progress);
    void LoadInStretches(ITiledImage& destination, const Region& region);

    LumRasterFormat::IImageReader* fReader;
    Decoding fDecoding;
    bool fOk = false;
    std::uint32_t fBytesPerSample = 0;
    std::uint32_t fSamplesPerPixel = 0;
    UTF8String fStatus;
    RowConverter fConverter = nullptr;
    ReaderOpener fOpener;
};
