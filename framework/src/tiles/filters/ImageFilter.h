#pragma once
// Neighbourhood filters over whole tiled images on the process-wide worker pool. ApplyFilter cuts
// the source into blocks of 64 KiB of pixels (256 pixels wide), lets up to eight workers each
// read a block with a border of surrounding pixels (outside the image counts as transparent
// black), filter it into a private output block and store it into the destination, which may be
// the source itself. In place, a block's result is stored only once every neighbouring block has
// read its input, so every block is filtered from unfiltered pixels.
//
// Pixels are in the tile formats: premultiplied colour samples then alpha, 1-byte or native-order
// 2-byte samples, 2 or 4 samples per pixel.

#include "imaging/tiling/TiledImage.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace TiledImageUtils {

class IImageFilter {
public:
    virtual ~IImageFilter() = default;
    // Pixels of source needed on each side of a block.
    virtual std::uint32_t BorderSize() const = 0;
    // Filters one block: `input` is (height + 2 border) packed rows of (width + 2 border) pixels,
    // `output` height packed rows of width pixels. Writes nothing for a format outside the four.
    // Called by several workers at once, each with its own buffers.
    virtual void Filter(const unsigned char* input, unsigned char* output, std::uint32_t width, std::uint32_t height,
                        std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel) const = 0;
};

// A 3 x 3 convolution that weights every neighbour by its alpha, so that transparent pixels and
// the space outside the image drop out: the weighted mean of the neighbours' unpremultiplied
// colours (weights k_i A_i), premultiplied again by the pixel's own alpha A_4 and clamped to
// 0..A_4; alpha stays A_4. A pixel with alpha 0, or whose weights k_i A_i sum to exactly 0,
// becomes all zero. Weights in row order: above-left, above, above-right, left, centre, right,
// below-left, below, below-right.
class Kernel3x3Filter final : public IImageFilter {
public:
    Kernel3x3Filter(double k0, double k1, double k2, double k3, double k4, double k5, double k6, double k7, double k8)
        : fK{k0, k1, k2, k3, k4, k5, k6, k7, k8} {}
    std::uint32_t BorderSize() const override { return 1; }
    void Filter(const unsigned char* input, unsigned char* output, std::uint32_t width, std::uint32_t height,
                std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel) const override;

private:
    double fK[9];
};

// One block in flight: its rectangle, its filtered pixels, and whether they wait to be stored.
class FilterBlock {
public:
    FilterBlock(std::shared_ptr<ITiledImage> source, std::shared_ptr<ITiledImage> destination, const IImageFilter& filter);
    // Reads the block (x1, y1 exclusive) with the filter's border into `scratch` (grown as
    // needed) and filters it into the block's own output buffer.
    void Load(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::vector<unsigned char>& scratch);
    // Writes the filtered pixels into the destination.
    void Store();
    bool Pending() const noexcept { return fPending; }

private:
    std::shared_ptr<ITiledImage> fSource, fDestination;
    const IImageFilter& fFilter;
    std::uint32_t fPixelBytes;
    std::uint32_t fX0 = 0, fY0 = 0, fX1 = 0, fY1 = 0;
    std::vector<unsigned char> fOutput;
    bool fPending = false;
};

// The state the workers of one run share; one critical section guards the claims, the started
// bits, the spare blocks and the pending list.
class ParallelFilterApplier {
public:
    static constexpr std::uint32_t kBlockWidth = 256;

    ParallelFilterApplier(std::shared_ptr<ITiledImage> source, std::shared_ptr<ITiledImage> destination,
                          const IImageFilter& filter);

    // Runs `workers` workers on the process-wide pool and returns when every block is stored;
    // cancel_exception when the job did not end done (cancelled, or a worker failed).
    void Run(unsigned workers);
    // The workers: in place (the destination is the source and the border is not 0), or not.
    void RunInPlace();
    void RunIndependent();

    // Block height = 65536 / (pixel bytes x 256): 128, 64 or 32 rows.
    std::uint32_t BlockHeight() const noexcept { return fBlockHeight; }
    std::uint32_t BlocksAcross() const noexcept { return fAcross; }
    std::uint32_t BlocksDown() const noexcept { return fDown; }
    // Block k's rectangle (x1, y1 exclusive).
    void BlockRect(std::uint32_t k, std::uint32_t& x0, std::uint32_t& y0, std::uint32_t& x1, std::uint32_t& y1) const noexcept;

private:
    struct Pending {
        std::unique_ptr<FilterBlock> block;
        std::uint32_t count;
        std::uint32_t neighbours[8];
    };

    std::shared_ptr<ITiledImage> fSource, fDestination;
    const IImageFilter& fFilter;
    std::uint32_t fWidth, fHeight, fBlockHeight, fAcross, fDown, fTotal;
    std::mutex fLock;
    std::uint32_t fNext = 0;
    std::vector<bool> fStarted;
    std::vector<std::unique_ptr<FilterBlock>> fSpare;
    std::vector<Pending> fPending;
};

// Filters the whole source into the destination (of the source's size and format; the source
// itself filters in place) with min(GetNumberOfCores(), 8) workers. A source outside the four
// formats, or a destination of another format, is the failed check "Unsupported format" and
// changes nothing. Errors: cancel_exception when the calling thread or a worker is cancelled or
// a worker fails (a destination smaller than the source fails a worker's transfer); blocks
// stored before stay filtered.
void ApplyFilter(const std::shared_ptr<ITiledImage>& source, const std::shared_ptr<ITiledImage>& destination,
                 const IImageFilter& filter);

}  // namespace TiledImageUtils
