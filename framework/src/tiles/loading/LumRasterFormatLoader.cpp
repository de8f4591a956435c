#include "tiles/loading/LumRasterFormatLoader.h"

#include "tiles/transfer/TiledImageUtils.h"

#include "imaging/pixelformat/PixelConversions.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/IndexedTasks.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>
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

constexpr std::uint32_t kBandRows = LumRasterFormatLoader::kBandRows;
// One band being placed while the decoding thread fills the next, and one more to absorb the
// unevenness of placing (a band whose tiles evict others waits for their write-back, the next
// one may not).
constexpr std::uint32_t kRingBands = LumRasterFormatLoader::kRingBands;
// Below these a thread's start and the hand-overs cost about what overlapping saves.
constexpr std::uint32_t kAheadMinimumRows = 4 * kBandRows;
constexpr std::uint64_t kAheadMinimumBytes = std::uint64_t{4} << 20;
// How often the calling thread, waiting for a band, looks at its cancel flag.
constexpr auto kCancelPoll = std::chrono::milliseconds(10);

// Reads the bands of rows y0..y1 in order on a thread of its own into a ring of kRingBands band
// buffers; the calling thread takes each band in turn, places it and hands its buffer back. The
// decoding thread alone uses the reader from its start until it has been joined.
class BandDecoder {
public:
    // What the calling thread takes: `rows` rows at `pixels`, of which `delivered` were read;
    // fewer than `rows` when the row after them failed, `error` then holding what the reader
    // threw for it (empty when it returned false).
    // `decoding` is the decoding thread's mean time per band decoded so far (zero before the
    // first).
    struct Band {
        const unsigned char* pixels;
        std::uint32_t rows, delivered;
        std::exception_ptr error;
        std::chrono::nanoseconds decoding;
    };

    // Positions the reader (seeking to y0, or reading the rows above) and starts decoding.
    // Throws std::system_error, having read nothing, when no thread can be started.
    BandDecoder(LumRasterFormat::IImageReader& reader, std::uint32_t rowBytes, std::uint32_t y0, std::uint32_t y1,
                bool seekable)
        : fReader(reader), fRowBytes(rowBytes), fY0(y0), fY1(y1), fSeekable(seekable),
          fBandBytes(std::size_t{rowBytes} * kBandRows),
          fBuffers(std::make_unique_for_overwrite<unsigned char[]>(fBandBytes * kRingBands)) {
        fThread = std::thread([this] { Run(); });
    }

    // Stops the decoding at the next row and waits for its thread.
    ~BandDecoder() {
        {
            std::lock_guard lock(fLock);
            fStop = true;
        }
        fBufferFree.notify_one();
        fThread.join();
    }

    BandDecoder(const BandDecoder&) = delete;
    BandDecoder& operator=(const BandDecoder&) = delete;

    // Waits for the next band, testing the calling thread's cancel flag every kCancelPoll.
    Band Next() {
        const std::uint64_t first = std::uint64_t{fY0} + fTaken * kBandRows;
        Band band{fBuffers.get() + (fTaken % kRingBands) * fBandBytes,
                  static_cast<std::uint32_t>(std::min<std::uint64_t>(kBandRows, std::uint64_t{fY1} + 1 - first)), 0, nullptr,
                  std::chrono::nanoseconds{0}};
        std::unique_lock lock(fLock);
        while (fDecoded <= fTaken && !fFailed) {
            if (fBandReady.wait_for(lock, kCancelPoll) == std::cv_status::timeout && CancelRequested()) {
                lock.unlock();
                ThrowCancelled();
            }
        }
        if (fDecoded > 0) band.decoding = fDecodingTime / fDecoded;
        if (fDecoded > fTaken) {
            band.delivered = band.rows;
        } else {
            band.delivered = fFailedRows;
            band.error = fError;
        }
        ++fTaken;
        return band;
    }

    // The band taken last has been placed: its buffer may take another.
    void Release() {
        {
            std::lock_guard lock(fLock);
            ++fReleased;
        }
        fBufferFree.notify_one();
    }

private:
    void Run() noexcept {
        std::uint32_t delivered = 0;
        try {
            if (fSeekable) {
                fReader.SeekRow(fY0);
            } else {
                for (std::uint32_t skipped = 0; skipped < fY0; ++skipped) {
                    if (Stopping()) return;
                    if (!fReader.ReadRow(fBuffers.get())) return Fail(0, nullptr);
                }
            }
            for (std::uint64_t band = 0, first = fY0; first <= fY1; ++band, first += kBandRows) {
                if (!WaitForBuffer(band)) return;
                const auto start = std::chrono::steady_clock::now();
                unsigned char* pixels = fBuffers.get() + (band % kRingBands) * fBandBytes;
                const auto rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(kBandRows, std::uint64_t{fY1} + 1 - first));
                for (delivered = 0; delivered < rows; ++delivered) {
                    if (Stopping()) return;
                    if (!fReader.ReadRow(pixels + std::size_t{delivered} * fRowBytes)) return Fail(delivered, nullptr);
                }
                const auto took = std::chrono::steady_clock::now() - start;
                {
                    std::lock_guard lock(fLock);
                    ++fDecoded;
                    fDecodingTime += took;
                }
                fBandReady.notify_one();
            }
        } catch (...) {
            Fail(delivered, std::current_exception());
        }
    }

    bool Stopping() {
        std::lock_guard lock(fLock);
        return fStop;
    }

    // False when the decoding is to stop.
    bool WaitForBuffer(std::uint64_t band) {
        std::unique_lock lock(fLock);
        fBufferFree.wait(lock, [&] { return fStop || band < fReleased + kRingBands; });
        return !fStop;
    }

    void Fail(std::uint32_t delivered, std::exception_ptr error) noexcept {
        {
            std::lock_guard lock(fLock);
            fFailed = true;
            fFailedRows = delivered;
            fError = std::move(error);
        }
        fBandReady.notify_one();
    }

    LumRasterFormat::IImageReader& fReader;
    const std::uint32_t fRowBytes, fY0, fY1;
    const bool fSeekable;
    const std::size_t fBandBytes;
    const std::unique_ptr<unsigned char[]> fBuffers;
    std::uint64_t fTaken = 0;  // the calling thread's own

    std::mutex fLock;
    std::condition_variable fBandReady, fBufferFree;
    // Under fLock: bands decoded whole and bands placed; a failure ends the decoding in band
    // fDecoded after fFailedRows rows.
    std::uint64_t fDecoded = 0, fReleased = 0;
    std::chrono::nanoseconds fDecodingTime{0};  // spent reading the bands decoded
    bool fStop = false, fFailed = false;
    std::uint32_t fFailedRows = 0;
    std::exception_ptr fError;

    std::thread fThread;  // last: started once the rest stands
};

}  // namespace

struct LumRasterFormatLoader::Region {
    std::uint32_t w, x0, y0, x1, y1, rows, columns, rowBytes;
};

namespace {

// The calling thread's steps around each row, in the order a reader on that thread takes them.
class RowSteps {
public:
    RowSteps(std::uint32_t rows, const LumRasterFormatLoader::ProgressCallback& progress)
        : fRows(static_cast<float>(rows)), fFraction(CurrentProgress()), fProgress(progress) {}

    void Before(std::uint32_t k) const {
        CheckCancelled();
        if (fFraction) fFraction->store(static_cast<float>(k) / fRows, std::memory_order_relaxed);
    }
    void After(std::uint32_t k) const {
        if (fProgress) fProgress(k);
    }

private:
    float fRows;
    ProgressFraction* fFraction;
    const LumRasterFormatLoader::ProgressCallback& fProgress;
};

// Converts a band of delivered rows straight into the destination's tiles at row `top`. With
// `onWorkers` a wide band goes in stretches of whole tile columns, one task each on the pool (the
// waiting thread takes its share), so that no two threads write one tile: the conversion, and the
// first touch of the tiles' memory, is most of a load. The band is whole in the tiles on return.
void PlaceBand(ITiledImage& destination, std::uint32_t w, std::uint32_t x0, std::uint32_t columns, std::uint32_t rowBytes,
               const unsigned char* band, std::uint32_t top, std::uint32_t rows, LumRasterFormatLoader::RowConverter converter,
               bool onWorkers) {
    const std::uint32_t sourcePixelBytes = rowBytes / w;
    const auto stride = static_cast<std::int32_t>(rowBytes);
    // The transfer only reads a buffer it converts into the image.
    auto* pixels = const_cast<unsigned char*>(band);
    // Destination columns from..to - 1 of the band, in a transfer for each stretch that does not
    // cross the source's right edge (a wrapped region's columns continue at source 0).
    const auto transfer = [&](std::uint32_t from, std::uint32_t to) {
        while (from < to) {
            const std::uint32_t sourceColumn = (x0 + from) % w, run = std::min(to - from, w - sourceColumn);
            TiledImageUtils::TransferRectImpl(destination, from, top, run, rows,
                                              pixels + std::size_t{sourceColumn} * sourcePixelBytes, stride,
                                              sourcePixelBytes, converter, true, true);
            from += run;
        }
    };
    // Stretches wide enough that each is worth a task.
    const std::uint32_t tileWidth = std::max(1u, destination.TileWidth());
    const std::uint32_t workers = std::max(1u, std::min(8u, GetNumberOfCores()));
    if (!onWorkers || workers == 1 || columns < 4096) return transfer(0, columns);
    const std::uint32_t share = (columns + workers - 1) / workers;
    const std::uint32_t chunkColumns = (share + tileWidth - 1) / tileWidth * tileWidth;
    const std::uint32_t chunks = (columns + chunkColumns - 1) / chunkColumns;
    if (chunks == 1) return transfer(0, columns);

    // The transfers' errors go to the caller, as from one thread; this thread's progress fraction
    // counts rows.
    RunIndexedTasks(chunks, [&](std::size_t i) {
        const auto from = static_cast<std::uint32_t>(std::min<std::uint64_t>(i * std::uint64_t{chunkColumns}, columns));
        const auto to = static_cast<std::uint32_t>(std::min<std::uint64_t>((i + 1) * std::uint64_t{chunkColumns}, columns));
        transfer(from, to);
    });
    CheckCancelled();
}

// Chooses where a load's bands are placed. The first kTimedBands are placed by the calling thread
// alone and timed; the rest go onto the workers only when placing took longer than decoding (a
// file that is quick to decode). When decoding is what the load waits for (a JPEG), idle workers
// between the bands' jobs would only take processor time from it.
class PlacingChoice {
public:
    // Places band number `index` through `place(onWorkers)`, given the mean time a band took to
    // decode so far.
    template <class Placer>
    void Place(std::uint32_t index, std::chrono::nanoseconds decoding, const Placer& place) {
        if (index == kTimedBands) fOnWorkers = fPlacing / kTimedBands > decoding;
        const auto start = std::chrono::steady_clock::now();
        place(fOnWorkers);
        if (index < kTimedBands) fPlacing += std::chrono::steady_clock::now() - start;
    }

private:
    static constexpr std::uint32_t kTimedBands = 4;
    std::chrono::nanoseconds fPlacing{0};
    bool fOnWorkers = false;
};

// The readers of a load in stretches: the loader's own, and more opened while threads come for
// one and none is free, each used by one thread at a time, with a band buffer of its own.
class ReaderPool {
public:
    struct Slot {
        LumRasterFormat::IImageReader* reader;
        std::shared_ptr<LumRasterFormat::IImageReader> owned;  // null for the loader's own
        std::unique_ptr<unsigned char[]> band;
    };

    ReaderPool(LumRasterFormat::IImageReader& own, const LumRasterFormatLoader::ReaderOpener& opener, std::size_t bandBytes)
        : fOpener(opener), fBandBytes(bandBytes), fWidth(own.Width()), fHeight(own.Height()), fSpace(own.GetColorSpace()),
          fBits(own.BitsPerChannel()), fChannels(own.Channels()), fRowBytes(own.RowBytes()) {
        fFree.push_back(Add(&own, nullptr));
    }

    // A free reader: one given back, else a new one, else (none can be opened) the next given
    // back, waited for while testing the thread's cancel flag.
    Slot* Take() {
        std::unique_lock lock(fLock);
        for (;;) {
            if (!fFree.empty()) {
                Slot* slot = fFree.back();
                fFree.pop_back();
                return slot;
            }
            if (fCanOpen) {
                if (auto reader = Open()) {
                    LumRasterFormat::IImageReader* const raw = reader.get();
                    return Add(raw, std::move(reader));
                }
                fCanOpen = false;
            }
            if (fGivenBack.wait_for(lock, kCancelPoll) == std::cv_status::timeout && CancelRequested()) {
                lock.unlock();
                ThrowCancelled();
            }
        }
    }

    void GiveBack(Slot* slot) {
        {
            std::lock_guard lock(fLock);
            fFree.push_back(slot);
        }
        fGivenBack.notify_one();
    }

private:
    // Another reader of the file, delivering what the loader's own does; null when none can be
    // had (a failed open, or a file that has changed since).
    std::shared_ptr<LumRasterFormat::IImageReader> Open() noexcept {
        try {
            std::shared_ptr<LumRasterFormat::IImageReader> reader = fOpener();
            if (!reader) return nullptr;
            if (fChannels > reader->Channels() && reader->HasAlpha()) reader->AcceptAlpha();
            if (reader->Width() != fWidth || reader->Height() != fHeight || reader->GetColorSpace() != fSpace ||
                reader->BitsPerChannel() != fBits || reader->Channels() != fChannels || reader->RowBytes() != fRowBytes ||
                !reader->CanSeekRow())
                return nullptr;
            return reader;
        } catch (...) {
            return nullptr;
        }
    }

    Slot* Add(LumRasterFormat::IImageReader* reader, std::shared_ptr<LumRasterFormat::IImageReader> owned) {
        fSlots.push_back(std::make_unique<Slot>(Slot{reader, std::move(owned), std::make_unique_for_overwrite<unsigned char[]>(fBandBytes)}));
        return fSlots.back().get();
    }

    const LumRasterFormatLoader::ReaderOpener& fOpener;
    const std::size_t fBandBytes;
    const std::uint32_t fWidth, fHeight;
    const LumRasterFormat::ColorSpace fSpace;
    const std::uint32_t fBits, fChannels, fRowBytes;
    std::mutex fLock;
    std::condition_variable fGivenBack;
    std::vector<std::unique_ptr<Slot>> fSlots;
    std::vector<Slot*> fFree;
    bool fCanOpen = true;
};

// Stretches per core of a load in stretches: enough that threads finishing early find more.
constexpr std::uint32_t kStretchesPerCore = 4;

}  // namespace

LumRasterFormatLoader::LumRasterFormatLoader(LumRasterFormat::IImageReader* reader, Decoding decoding)
    : fReader(reader), fDecoding(decoding) {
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
    if (rowBytes > static_cast<std::uint32_t>(INT32_MAX)) throw std::bad_alloc();
    const Region region{w, x0, y0, x1, y1, rows, columns, rowBytes};

    CheckCancelled();
    const bool large = rows >= kAheadMinimumRows && std::uint64_t{rows} * rowBytes >= kAheadMinimumBytes && GetNumberOfCores() > 1;
    const bool stretches = fOpener && fReader->CanSeekRow() &&
                           (fDecoding == Decoding::kStretches || (fDecoding == Decoding::kAuto && large && !progress));
    if (stretches) return LoadInStretches(*destination, region);
    const bool ahead = fDecoding == Decoding::kAhead || (fDecoding == Decoding::kAuto && large);
    if (!ahead || !LoadDecodingAhead(*destination, region, progress)) LoadOnCallingThread(*destination, region, progress);
}

void LumRasterFormatLoader::LoadInStretches(ITiledImage& destination, const Region& region) {
    // Stretches of whole bands and whole tile rows, so that no two threads write one tile.
    const std::uint32_t unit = std::lcm(kBandRows, std::max(1u, destination.TileHeight()));
    const std::uint64_t wanted = std::uint64_t{kStretchesPerCore} * std::max(1u, GetNumberOfCores());
    const std::uint64_t share = (region.rows + wanted - 1) / wanted;
    const std::uint64_t stretchRows = (share + unit - 1) / unit * unit;
    const std::uint64_t stretches = (region.rows + stretchRows - 1) / stretchRows;

    ReaderPool readers(*fReader, fOpener, std::size_t{region.rowBytes} * kBandRows);
    // Every row looks at the calling thread's flag too, as a load on that thread does: a worker
    // reading a stretch would otherwise see only the job's.
    const CancelFlag* const callerFlag = CurrentCancelFlag();
    const auto checkCancelled = [callerFlag] {
        if (callerFlag->load(std::memory_order_relaxed) != 0) ThrowCancelled();
        CheckCancelled();
    };
    std::mutex lock;
    std::exception_ptr error;
    std::uint64_t errorStretch = stretches;
    parallel_job job(thread_pool::Instance());
    job.AddTasks(stretches, [&](std::size_t i) {
        const std::uint64_t first = i * stretchRows, end = std::min<std::uint64_t>(first + stretchRows, region.rows);
        ReaderPool::Slot* slot = readers.Take();
        try {
            slot->reader->SeekRow(static_cast<std::uint32_t>(region.y0 + first));
            for (std::uint64_t top = first; top < end; top += kBandRows) {
                const auto rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(kBandRows, end - top));
                for (std::uint32_t k = 0; k < rows; ++k) {
                    checkCancelled();
                    if (!slot->reader->ReadRow(slot->band.get() + std::size_t{k} * region.rowBytes)) ReadError();
                }
                PlaceBand(destination, region.w, region.x0, region.columns, region.rowBytes, slot->band.get(),
                          static_cast<std::uint32_t>(top), rows, fConverter, false);
            }
        } catch (const cancel_exception&) {
            readers.GiveBack(slot);
            throw;
        } catch (...) {
            readers.GiveBack(slot);
            // One error goes to the caller, that of the topmost stretch that failed; the others end.
            {
                const std::lock_guard<std::mutex> guard(lock);
                if (i < errorStretch) {
                    errorStretch = i;
                    error = std::current_exception();
                }
            }
            ThrowCancelled();
        }
        readers.GiveBack(slot);
    });
    job.Start();
    job.Wait();
    if (error) std::rethrow_exception(error);
    if (job.GetState() != parallel_job::kDone) ThrowCancelled();
    CheckCancelled();
}

void LumRasterFormatLoader::LoadOnCallingThread(ITiledImage& destination, const Region& region,
                                                const ProgressCallback& progress) {
    // Delivered rows, whole, as the reader gives them: the transfer converts them into the tiles,
    // so that the pixels are written once.
    std::vector<unsigned char> band(std::size_t{region.rowBytes} * kBandRows);
    if (fReader->CanSeekRow()) {
        fReader->SeekRow(region.y0);
    } else {
        for (std::uint32_t skipped = 0; skipped < region.y0; ++skipped)
            if (!fReader->ReadRow(band.data())) ReadError();
    }
    const RowSteps steps(region.rows, progress);
    PlacingChoice choice;
    std::chrono::nanoseconds decoding{0};
    std::uint32_t index = 0;
    for (std::uint64_t b = region.y0; b <= region.y1; b += kBandRows, ++index) {
        const auto bandEnd = static_cast<std::uint32_t>(std::min<std::uint64_t>(b + kBandRows, std::uint64_t{region.y1} + 1));
        const auto start = std::chrono::steady_clock::now();
        for (std::uint64_t y = b; y < bandEnd; ++y) {
            const auto k = static_cast<std::uint32_t>(y - region.y0);
            steps.Before(k);
            if (!fReader->ReadRow(band.data() + (y - b) * region.rowBytes)) ReadError();
            steps.After(k);
        }
        decoding += std::chrono::steady_clock::now() - start;
        choice.Place(index, decoding / (index + 1), [&](bool onWorkers) {
            PlaceBand(destination, region.w, region.x0, region.columns, region.rowBytes, band.data(),
                      static_cast<std::uint32_t>(b - region.y0), static_cast<std::uint32_t>(bandEnd - b), fConverter, onWorkers);
        });
    }
}

bool LumRasterFormatLoader::LoadDecodingAhead(ITiledImage& destination, const Region& region,
                                              const ProgressCallback& progress) {
    const bool seekable = fReader->CanSeekRow();
    std::optional<BandDecoder> decoder;
    try {
        decoder.emplace(*fReader, region.rowBytes, region.y0, region.y1, seekable);
    } catch (const std::system_error&) {
        return false;  // no thread to be had: the calling thread decodes
    }
    // Leaving by any exception stops and joins the decoding thread (the decoder's destructor).
    const RowSteps steps(region.rows, progress);
    PlacingChoice choice;
    for (std::uint32_t top = 0, index = 0; top < region.rows; top += kBandRows, ++index) {
        const BandDecoder::Band band = decoder->Next();
        for (std::uint32_t i = 0; i < band.rows; ++i) {
            steps.Before(top + i);
            if (i == band.delivered) {
                if (band.error) std::rethrow_exception(band.error);
                ReadError();
            }
            steps.After(top + i);
        }
        choice.Place(index, band.decoding, [&](bool onWorkers) {
            PlaceBand(destination, region.w, region.x0, region.columns, region.rowBytes, band.pixels, top, band.rows,
                      fConverter, onWorkers);
        });
        decoder->Release();
    }
    return true;
}
