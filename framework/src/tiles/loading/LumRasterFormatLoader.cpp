#include "tiles/loading/LumRasterFormatLoader.h"

#include "tiles/transfer/TiledImageUtils.h"

#include "imaging/pixelformat/PixelConversions.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

namespace {

template <std::uint32_t PixelBytes>
void Copy(unsigned char* source, unsigned char* destination, std::uint32_t pixels) {
    std::memcpy(destination, source, std::size_t{pixels} * PixelBytes);
}

void Gray8(unsigned char* source, unsigned char* destination, std::uint32_t pixels) {
    PixelFormat::Gray8ToGrayAlpha8(destination, source, pixels, 0xFF);
}

void Gray16(unsigned char* source, unsigned char* destination, std::uint32_t pixels) {
    PixelFormat::Gray16ToGrayAlpha16(reinterpret_cast<std::uint16_t*>(destination), reinterpret_cast<const std::uint16_t*>(source),
                                     pixels, 0xFFFF);
}

void RGB8(unsigned char* source, unsigned char* destination, std::uint32_t pixels) {
    PixelFormat::RGBToRGBA8(destination, source, pixels, 0xFF);
}

void RGB16(unsigned char* source, unsigned char* destination, std::uint32_t pixels) {
    PixelFormat::RGB16ToRGBA16(reinterpret_cast<std::uint16_t*>(destination), reinterpret_cast<const std::uint16_t*>(source),
                               pixels, 0xFFFF);
}

[[noreturn]] void ReadError() { throw Formatting::Exception("Error while reading image data"); }

}  // namespace

LumRasterFormatLoader::LumRasterFormatLoader(LumRasterFormat::IImageReader* reader) : fReader(reader) {
    const bool alpha = fReader->HasAlpha();
    if (alpha) fReader->AcceptAlpha();
    const LumRasterFormat::ColorSpace space = fReader->GetColorSpace();
    if (space != LumRasterFormat::kGrayscaleSpace && space != LumRasterFormat::kRGBSpace) {
        fStatus = UTF8String("Unsupported image color space");
        return;
    }
    const std::uint32_t bits = fReader->BitsPerChannel();
    if (bits != 8 && bits != 16) {
        fStatus = UTF8String("Unsupported image bits per sample");
        return;
    }
    const bool grey = space == LumRasterFormat::kGrayscaleSpace, wide = bits == 16;
    fSamplesPerPixel = grey ? 2 : 4;
    fBytesPerSample = wide ? 2 : 1;
    if (alpha) {
        switch (fSamplesPerPixel * fBytesPerSample) {
        case 2: fConverter = Copy<2>; break;
        case 4: fConverter = Copy<4>; break;
        default: fConverter = Copy<8>; break;
        }
    } else {
        fConverter = grey ? (wide ? Gray16 : Gray8) : (wide ? RGB16 : RGB8);
    }
    fOk = true;
}

void LumRasterFormatLoader::Load(const std::shared_ptr<ITiledImage>& destination, std::uint32_t x0, std::uint32_t y0,
                                 std::uint32_t x1, std::uint32_t y1, const ProgressCallback& progress) {
    const std::uint32_t w = fReader->Width(), h = fReader->Height();
    if (!fOk) throw Formatting::Exception(fStatus);
    // The inclusive bounds are checked one by one, so that no sum below can wrap.
    if (x0 >= w || x1 >= w || y1 >= h || y0 > y1)
        throw Formatting::Exception("LumRasterFormatLoader cannot load a region larger than the source image");
    const std::uint32_t rows = y1 - y0 + 1;
    const std::uint32_t columns = x0 <= x1 ? x1 - x0 + 1 : (w - x0) + x1 + 1;
    if (columns > w) throw Formatting::Exception("LumRasterFormatLoader cannot load a region larger than the source image");
    if (columns != destination->Width() || rows != destination->Height())
        throw Formatting::Exception("LumRasterFormatLoader destination image has incorrect size");
    // The bands are made in the loader's format; another would be read past their end.
    if (destination->BitsPerSample() != 8 * fBytesPerSample || destination->SamplesPerPixel() != fSamplesPerPixel)
        throw Formatting::Exception("LumRasterFormatLoader destination image has incorrect format");

    const std::uint32_t rowBytes = fReader->RowBytes();
    const std::uint32_t sourcePixelBytes = rowBytes / w;
    if (rowBytes > static_cast<std::uint32_t>(INT32_MAX)) throw std::bad_alloc();
    constexpr std::uint32_t kBandRows = 32;
    // Delivered rows, whole, as the reader gives them: the transfer converts them into the tiles,
    // so that the pixels are written once.
    std::vector<unsigned char> band(std::size_t{rowBytes} * kBandRows);
    const auto stride = static_cast<std::int32_t>(rowBytes);
    // The band's transfer in stretches of whole tile columns for the pool's workers, so that no
    // two write one tile; wide enough that a stretch is worth a task.
    const std::uint32_t tileWidth = std::max(1u, destination->TileWidth());
    const std::uint32_t workers = std::max(1u, std::min(8u, GetNumberOfCores()));
    std::uint32_t chunkColumns = columns;
    if (workers > 1 && columns >= 4096) {
        const std::uint32_t share = (columns + workers - 1) / workers;
        chunkColumns = (share + tileWidth - 1) / tileWidth * tileWidth;
    }
    const std::uint32_t chunks = (columns + chunkColumns - 1) / chunkColumns;

    CheckCancelled();
    if (fReader->CanSeekRow()) {
        fReader->SeekRow(y0);
    } else {
        for (std::uint32_t skipped = 0; skipped < y0; ++skipped)
            if (!fReader->ReadRow(band.data())) ReadError();
    }
    ProgressFraction* fraction = CurrentProgress();
    for (std::uint64_t b = y0; b <= y1; b += kBandRows) {
        const auto bandEnd = static_cast<std::uint32_t>(std::min<std::uint64_t>(b + kBandRows, std::uint64_t{y1} + 1));
        for (std::uint64_t y = b; y < bandEnd; ++y) {
            const auto k = static_cast<std::uint32_t>(y - y0);
            CheckCancelled();
            if (fraction) fraction->store(static_cast<float>(k) / static_cast<float>(rows), std::memory_order_relaxed);
            if (!fReader->ReadRow(band.data() + (y - b) * rowBytes)) ReadError();
            if (progress) progress(k);
        }
        const auto top = static_cast<std::uint32_t>(b - y0), bandRows = static_cast<std::uint32_t>(bandEnd - b);
        // Destination columns from..to - 1 of the band, in a transfer for each stretch that does
        // not cross the source's right edge (a wrapped region's columns continue at source 0).
        const auto transfer = [&](std::uint32_t from, std::uint32_t to) {
            while (from < to) {
                const std::uint32_t sourceColumn = (x0 + from) % w, run = std::min(to - from, w - sourceColumn);
                TiledImageUtils::TransferRectImpl(*destination, from, top, run, bandRows,
                                                  band.data() + std::size_t{sourceColumn} * sourcePixelBytes, stride,
                                                  sourcePixelBytes, fConverter, true, true);
                from += run;
            }
        };
        if (chunks == 1) {
            transfer(0, columns);
            continue;
        }
        // The band's columns in stretches of whole tile columns, one task each (the waiting
        // thread takes its share): the conversion, and the first touch of the tiles' memory, is
        // most of a load. The band is whole in the tiles before the next row is read, as on one
        // thread. The job reports nothing into this thread's progress fraction, which counts rows.
        SetCurrentProgress(nullptr);
        parallel_job job(thread_pool::Instance());
        SetCurrentProgress(fraction);
        std::mutex lock;
        std::exception_ptr error;
        job.AddTasks(chunks, [&](std::size_t i) {
            const auto from = static_cast<std::uint32_t>(std::min<std::uint64_t>(i * std::uint64_t{chunkColumns}, columns));
            const auto to = static_cast<std::uint32_t>(std::min<std::uint64_t>((i + 1) * std::uint64_t{chunkColumns}, columns));
            try {
                transfer(from, to);
            } catch (const cancel_exception&) {
                throw;
            } catch (...) {
                // The transfer's error goes to the caller, as from one thread.
                const std::lock_guard<std::mutex> guard(lock);
                if (!error) error = std::current_exception();
            }
        });
        job.Start();
        job.Wait();
        if (error) std::rethrow_exception(error);
        if (job.GetState() != parallel_job::kDone) ThrowCancelled();
    }
}
