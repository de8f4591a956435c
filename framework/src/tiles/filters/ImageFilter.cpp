/*
 * Runs an image filter over a tiled image in parallel, block by block. ApplyFilter checks the
 * formats and starts up to eight workers, which draw block numbers from one counter under a lock.
 * For each block, Load reads the pixels plus the filter's border and filters them into the block's
 * own buffer, and Store writes that buffer to the destination. If a filter with a border works in
 * place, Store is held back until the neighbouring blocks have read their input; otherwise it
 * follows Load at once. Kernel3x3Filter supplies a 3 x 3 weighted filter for four pixel formats.
 */
#include "tiles/filters/ImageFilter.h"

#include "tiles/transfer/TiledImageUtils.h"

#include "runtime/errors/Assertion.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>
#include <cstring>

namespace TiledImageUtils {

namespace {

// Divides the weighted colour sum by the weighted alpha sum, then multiplies by the centre pixel's
// alpha, which is kept. Example in 8 bits with weights summing to 1, alpha 128 and colour 64
// throughout: 64 / 128 x 128 / 255 = 0.25098, times 256 gives 64.25, stored as 64.
template <class Sample, unsigned SPP>
void Kernel3x3(const double (&k)[9], const unsigned char* input, unsigned char* output, std::uint32_t width, std::uint32_t height) {
    // 1 / max, and just below max + 1, so that the integer part of u x scale is at most max.
    constexpr double kInverse = sizeof(Sample) == 1 ? 0.00392156862745098 : 1.5259021896696422e-05;
    constexpr double kScale = sizeof(Sample) == 1 ? 255.9999999999 : 65535.99999999;
    constexpr unsigned kColours = SPP - 1;
    // Input rows carry one extra pixel on each side, and there is one extra row above and below;
    // output rows are packed without a border. The count is in samples, not bytes.
    const std::size_t inRow = (std::size_t{width} + 2) * SPP;
    const auto* in = reinterpret_cast<const Sample*>(input);
    auto* out = reinterpret_cast<Sample*>(output);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Starts at the upper left neighbour of the output pixel, not above it, so n[4] below is
        // the centre.
        const Sample* above = in + std::size_t{y} * inRow;
        const Sample* middle = above + inRow;
        const Sample* below = middle + inRow;
        for (std::uint32_t x = 0; x < width; ++x, above += SPP, middle += SPP, below += SPP, out += SPP) {
            const Sample* n[9] = {above, above + SPP, above + 2 * SPP, middle, middle + SPP, middle + 2 * SPP,
                                  below, below + SPP, below + 2 * SPP};
            const Sample alpha = n[4][kColours];
            double s = 0;
            if (alpha != 0) {
                s = k[0] * n[0][kColours] + k[1] * n[1][kColours] + k[2] * n[2][kColours] + k[3] * n[3][kColours] +
                    k[4] * n[4][kColours] + k[5] * n[5][kColours] + k[6] * n[6][kColours] + k[7] * n[7][kColours] +
                    k[8] * n[8][kColours];
            }
            // Covers a transparent centre, for which the sum was skipped, and weighted alphas that
            // cancel out; either way the division by s is avoided and the whole pixel, alpha
            // included, becomes zero. The pointers still advance, since continue runs the loop's
            // increments.
            if (s == 0) {
                std::memset(out, 0, SPP * sizeof(Sample));
                continue;
            }
            const double inverse = 1 / s, t = alpha * kInverse;
            for (unsigned c = 0; c < kColours; ++c) {
                const double sum = k[0] * n[0][c] + k[1] * n[1][c] + k[2] * n[2][c] + k[3] * n[3][c] + k[4] * n[4][c] +
                                   k[5] * n[5][c] + k[6] * n[6][c] + k[7] * n[7][c] + k[8] * n[8][c];
                double u = sum * inverse * t;
                // Negative weights can push u out of range. Limiting it to 0 .. t keeps the cast
                // valid and the stored colour no greater than the stored alpha.
                if (u < 0) u = 0;
                if (u > t) u = t;
                out[c] = static_cast<Sample>(u * kScale);
            }
            out[kColours] = alpha;
        }
    }
}

std::uint32_t PixelBytesOf(const ITiledImage& image) { return image.BitsPerSample() * image.SamplesPerPixel() / 8; }

}  // namespace

void Kernel3x3Filter::Filter(const unsigned char* input, unsigned char* output, std::uint32_t width, std::uint32_t height,
                             std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel) const {
    // The sum identifies the format uniquely among those handled: 1 byte and 2 samples give 10, 2
    // bytes and 4 samples give 20. For other formats the output is left unwritten.
    switch (bytesPerSample * 8 + samplesPerPixel) {
    case 10: return Kernel3x3<std::uint8_t, 2>(fK, input, output, width, height);
    case 12: return Kernel3x3<std::uint8_t, 4>(fK, input, output, width, height);
    case 18: return Kernel3x3<std::uint16_t, 2>(fK, input, output, width, height);
    case 20: return Kernel3x3<std::uint16_t, 4>(fK, input, output, width, height);
    default: return;
    }
}

// ---- blocks ----

FilterBlock::FilterBlock(std::shared_ptr<ITiledImage> source, std::shared_ptr<ITiledImage> destination,
                         const IImageFilter& filter)
    : fSource(std::move(source)), fDestination(std::move(destination)), fFilter(filter), fPixelBytes(PixelBytesOf(*fSource)) {}

// The scratch buffer belongs to the worker and is free again on return, while the result stays in
// fOutput until Store. The ex and ey bounds include the border; cx and cy are the same bounds cut
// to the image.
void FilterBlock::Load(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::vector<unsigned char>& scratch) {
    fX0 = x0, fY0 = y0, fX1 = x1, fY1 = y1;
    // Signed 64-bit arithmetic is needed because the widened rectangle can start below 0 or end
    // beyond the 32-bit range.
    const std::int64_t b = fFilter.BorderSize();
    const std::int64_t ex0 = std::int64_t{x0} - b, ey0 = std::int64_t{y0} - b, ex1 = std::int64_t{x1} + b, ey1 = std::int64_t{y1} + b;
    const std::int64_t cx0 = std::max<std::int64_t>(ex0, 0), cy0 = std::max<std::int64_t>(ey0, 0);
    const std::int64_t cx1 = std::min<std::int64_t>(ex1, fSource->Width()), cy1 = std::min<std::int64_t>(ey1, fSource->Height());
    const std::size_t inRowBytes = static_cast<std::size_t>(ex1 - ex0) * fPixelBytes;
    const std::size_t inBytes = static_cast<std::size_t>(ey1 - ey0) * inRowBytes;
    // Buffers grow but do not shrink, so they may hold bytes of an earlier block. That is why a
    // rectangle cut by the image edge has its input cleared below.
    if (scratch.size() < inBytes) scratch.resize(inBytes);
    const std::size_t outBytes = std::size_t{x1 - x0} * fPixelBytes * (y1 - y0);
    if (fOutput.size() < outBytes) fOutput.resize(outBytes);
    // Outside the image counts as transparent black.
    if (cx0 != ex0 || cy0 != ey0 || cx1 != ex1 || cy1 != ey1) std::memset(scratch.data(), 0, inBytes);
    // The image part is placed past the missing border: with x0 = 0 and a border of 1, ex0 is -1
    // and cx0 is 0, so each row starts one pixel in.
    GetRect(fSource, static_cast<std::uint32_t>(cx0), static_cast<std::uint32_t>(cy0), static_cast<std::uint32_t>(cx1 - cx0),
            static_cast<std::uint32_t>(cy1 - cy0),
            scratch.data() + static_cast<std::size_t>(cy0 - ey0) * inRowBytes + static_cast<std::size_t>(cx0 - ex0) * fPixelBytes,
            static_cast<std::int32_t>(inRowBytes));
    fFilter.Filter(scratch.data(), fOutput.data(), x1 - x0, y1 - y0, fSource->BitsPerSample() / 8, fSource->SamplesPerPixel());
    fPending = true;
}

void FilterBlock::Store() {
    CopyTile(fDestination, fX0, fY0, fX1 - fX0, fY1 - fY0, fOutput.data(), static_cast<std::int32_t>((fX1 - fX0) * fPixelBytes));
    fPending = false;
}

// ---- the run ----

ParallelFilterApplier::ParallelFilterApplier(std::shared_ptr<ITiledImage> source, std::shared_ptr<ITiledImage> destination,
                                             const IImageFilter& filter)
    : fSource(std::move(source)),
      fDestination(std::move(destination)),
      fFilter(filter),
      fWidth(fSource->Width()),
      fHeight(fSource->Height()),
      fBlockHeight(65536 / (std::max<std::uint32_t>(PixelBytesOf(*fSource), 1) * kBlockWidth)),
      fAcross((fWidth + kBlockWidth - 1) / kBlockWidth),
      fDown(static_cast<std::uint32_t>((std::uint64_t{fHeight} + fBlockHeight - 1) / fBlockHeight)),
      fTotal(fAcross * fDown),
      fStarted(fTotal, false) {}

// Blocks are numbered row by row, and those in the last column and row are cut to the image. The
// bottom edge is computed in 64 bits since y0 + fBlockHeight may pass the 32-bit limit. An empty
// image has fTotal 0, so no k reaches the division by fAcross.
void ParallelFilterApplier::BlockRect(std::uint32_t k, std::uint32_t& x0, std::uint32_t& y0, std::uint32_t& x1,
                                      std::uint32_t& y1) const noexcept {
    const std::uint32_t c = k % fAcross, r = k / fAcross;
    x0 = kBlockWidth * c;
    y0 = fBlockHeight * r;
    x1 = std::min(fWidth, x0 + kBlockWidth);
    y1 = static_cast<std::uint32_t>(std::min<std::uint64_t>(fHeight, std::uint64_t{y0} + fBlockHeight));
}

// Needs no ordering between blocks, so each worker keeps one block and one scratch buffer, and the
// workers share just the counter. Cancellation is checked here before a number is taken, not
// between Load and Store.
void ParallelFilterApplier::RunIndependent() {
    CheckCancelled();
    FilterBlock block(fSource, fDestination, fFilter);
    std::vector<unsigned char> scratch;
    for (;;) {
        CheckCancelled();
        std::uint32_t k;
        {
            std::lock_guard lock(fLock);
            if (fNext == fTotal) return;
            k = fNext++;
        }
        std::uint32_t x0, y0, x1, y1;
        BlockRect(k, x0, y0, x1, y1);
        block.Load(x0, y0, x1, y1, scratch);
        block.Store();
    }
}

// Writing a block early would spoil the border pixels its neighbours still have to read, so
// finished blocks wait in fPending. Only the eight adjacent blocks are tracked, which requires a
// border no larger than a full block in either direction. The lock guards fNext, fStarted,
// fPending and fSpare, and is released during Load and Store.
void ParallelFilterApplier::RunInPlace() {
    CheckCancelled();
    std::vector<unsigned char> scratch;
    std::unique_lock lock(fLock);
    for (;;) {
        CheckCancelled();
        // A pending block is ready once every neighbour has read its input; newest first.
        std::unique_ptr<FilterBlock> ready;
        for (std::size_t i = fPending.size(); i-- > 0;) {
            // Neighbours are struck off from the end of the list, stopping at the first that has
            // not read its input. Those struck off need no second look, because fStarted entries
            // do not return to false.
            Pending& entry = fPending[i];
            while (entry.count != 0 && fStarted[entry.neighbours[entry.count - 1]]) --entry.count;
            if (entry.count == 0) {
                // Taking the block out under the lock makes this worker its sole owner, so no
                // other can store it too.
                ready = std::move(entry.block);
                fPending.erase(fPending.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (ready) {
            lock.unlock();
            ready->Store();
            lock.lock();
            // The block goes back for reuse with its output buffer. Looking for ready blocks again
            // before loading more keeps the number of waiting buffers down.
            fSpare.push_back(std::move(ready));
            continue;
        }
        // Blocks may still be pending here, waiting for a neighbour another worker is loading.
        // That worker marks the neighbour and scans the list again before it can return, so the
        // last one to finish stores what is left.
        if (fNext == fTotal) return;
        const std::uint32_t k = fNext++;
        std::unique_ptr<FilterBlock> block;
        if (!fSpare.empty()) {
            block = std::move(fSpare.back());
            fSpare.pop_back();
        }
        lock.unlock();
        if (!block) block = std::make_unique<FilterBlock>(fSource, fDestination, fFilter);
        std::uint32_t x0, y0, x1, y1;
        BlockRect(k, x0, y0, x1, y1);
        block->Load(x0, y0, x1, y1, scratch);
        Pending entry{std::move(block), 0, {}};
        // The ranges are clipped to the grid, giving eight neighbours inside and fewer at the
        // edges. With 4 blocks across and 3 down, block 0 waits for 1, 4 and 5.
        const std::uint32_t c = k % fAcross, r = k / fAcross;
        for (std::uint32_t i = r == 0 ? 0 : r - 1; i <= std::min(fDown - 1, r + 1); ++i)
            for (std::uint32_t j = c == 0 ? 0 : c - 1; j <= std::min(fAcross - 1, c + 1); ++j)
                if (i != r || j != c) entry.neighbours[entry.count++] = j + i * fAcross;
        lock.lock();
        // Set after Load, despite the name: it tells the neighbours that this block's input has
        // been read and may be overwritten. Marking it earlier would let them store too soon.
        fStarted[k] = true;
        fPending.push_back(std::move(entry));
    }
}

void ParallelFilterApplier::Run(unsigned workers) {
    // Without a border a block reads just the pixels it will itself replace, so even the same
    // image can be processed without waiting.
    const bool inPlace = fFilter.BorderSize() != 0 && fDestination.get() == fSource.get();
    parallel_job job(thread_pool::Instance());
    for (unsigned i = 0; i < workers; ++i) {
        job.AddTask(MakeFunctionalTask([this, inPlace] {
            if (inPlace) RunInPlace();
            else RunIndependent();
        }));
    }
    job.Start();
    // The tasks use this object through the captured pointer, so it has to outlive them.
    job.Wait();
    // A job that ended in another state may have stored some blocks already; the exception tells
    // the caller that the destination is incomplete.
    if (job.GetState() != parallel_job::kDone) throw cancel_exception();
}

void ApplyFilter(const std::shared_ptr<ITiledImage>& source, const std::shared_ptr<ITiledImage>& destination,
                 const IImageFilter& filter) {
    // An unsupported source format is ignored silently, whereas a destination of a different
    // format is reported as an assertion. Both leave the destination unchanged.
    if (FormatIndex(*source) < 0) return;
    if (destination->BitsPerSample() != source->BitsPerSample() || destination->SamplesPerPixel() != source->SamplesPerPixel()) {
        AssertionFailed(__FILE__, __LINE__, "Unsupported format");
        return;
    }
    ParallelFilterApplier applier(source, destination, filter);
    applier.Run(std::min(GetNumberOfCores(), 8u));
}

}  // namespace TiledImageUtils
