#pragma once
// The antialiased parts' accumulator: the weighted mean of a destination pixel's samples, each
// the source pixel of its cell or, at a sub-pixel offset, the 3 x 3 kernel's mean around it, and
// the averaged channels as the destination's 16-bit channels. Inline in the painter, which is
// tuned with it so.

#include "rasterreprojection/parts/AntialiasedCellFilter.h"
#include "rasterreprojection/parts/AntialiasedKernel.h"

#include "rasterreprojection/context/ReprojectionContext.h"

#include <algorithm>
#include <cstdint>
#include <emmintrin.h>
#include <span>
#include <vector>

namespace Reprojection::Antialiased {

// The samples of a pixel as channel values in [0, 1]: 2 (grey, alpha) or 4 (red, green, blue,
// alpha) of them, from pixels of Count samples of Bits bits (Bits 0 for a format it cannot
// average: the first pixel to average throws). One per part: the kernel of the last sub-pixel
// offset is kept from pixel to pixel.
template <std::uint32_t Bits, std::uint32_t Count>
class Accumulator {
public:
    Accumulator(Resources& r, const SourceCells& cells)
        : fR(r), fCells(cells), fPixels32(r.context.pixels->Pixels32From(r.pixelsWide, r.pixelsHigh)) {}

    const double* Channels() const noexcept { return fChannels; }

    // False when no sample found a source pixel (the channels are then 0).
    //
    // Each sample adds w / W e value to a channel, W the sum of the weights. A pixel of a
    // single sample whose weight w is surely finite and above 0 adds w / w = 1 times e value:
    // its weight is not wanted. Otherwise the samples' weights are weighed side by side.
    bool Run(std::span<Sample> samples) {
        if constexpr (Bits != 8 && Bits != 16) {
            if (fR.bitsPerSample != 8 && fR.bitsPerSample != 16) throw Error(Error::kChannelBits);
            throw Error(Error::kChannelCount);
        }
        const bool alone = samples.size() == 1 && samples[0].distance2 * fR.inverseRadiusSquared < kSurelyWeighed;
        double total = 0, used = 0;
        if (!alone) {
            // The kernel that the first sample at an offset other than (0, 0) asks for below, when
            // it is not the last one, is weighed in the same pass as the samples: its weights are
            // the same bits either way, and one pass fills the pairs better than two.
            const std::size_t n = samples.size();
            fDistances.resize(n + 9);
            fWeights.resize(n + 9);
            for (std::size_t k = 0; k < n; ++k) fDistances[k] = samples[k].distance2;
            const Sample* shifted = nullptr;
            for (const Sample& s : samples)
                if (s.offsetX != 0 || s.offsetY != 0) {
                    shifted = &s;
                    break;
                }
            std::uint8_t places[9];
            std::size_t taps = 0;
            if (shifted != nullptr && (shifted->offsetX != fKernelX || shifted->offsetY != fKernelY))
                taps = KernelSquares(shifted->offsetX, shifted->offsetY, fR.inverseRadiusSquared, fDistances.data() + n, places);
            Weights(fDistances.data(), fWeights.data(), n + taps, fR.inverseRadiusSquared);
            // The total as the samples come, as each is weighed.
            for (std::size_t k = 0; k < n; ++k) {
                samples[k].weight = fWeights[k];
                total += fWeights[k];
            }
            if (taps != 0) {
                fKernelX = shifted->offsetX;
                fKernelY = shifted->offsetY;
                SetKernel(places, fWeights.data() + n, taps);
            }
        }
        std::fill(std::begin(fChannels), std::end(fChannels), 0.0);
        for (const Sample& s : samples) {
            double values[4] = {};
            double e = 1;
            if (s.offsetX == 0 && s.offsetY == 0) {
                if (!fCells.Inner(s.cell) && (!InsideSource(fR, s.cell) || PointCoverage(fR, s.cell) == 0)) continue;
                Add(s.cell, 1, values);
            } else {
                const double* kernel = Kernel(s.offsetX, s.offsetY);
                double sum = 0;
                if (fCells.InnerBlock(s.cell)) {
                    // Every neighbour covered and inside the image.
                    if constexpr (Bits == 8 && Count == 4) {
                        sum = AddBlockPacked(s.cell, values);
                    } else {
                        for (int dr = -1; dr <= 1; ++dr)
                            for (int dc = -1; dc <= 1; ++dc) {
                                const double v = kernel[3 * (dr + 1) + dc + 1];
                                if (v == 0) continue;
                                Add({s.cell.x + dc, s.cell.y + dr}, v, values);
                                sum += v;
                            }
                    }
                } else {
                    for (int dr = -1; dr <= 1; ++dr)
                        for (int dc = -1; dc <= 1; ++dc) {
                            const double v = kernel[3 * (dr + 1) + dc + 1];
                            if (v == 0) continue;
                            GridLocale::Cell cell{s.cell.x + dc, s.cell.y + dr};
                            if (PointCoverage(fR, cell) == 0 && !AcrossTheEdge(fR, &fCells, s.cell, s.offsetX, s.offsetY, cell)) continue;
                            if (!InsideSource(fR, cell)) continue;
                            Add(cell, v, values);
                            sum += v;
                        }
                }
                if (sum == 0) {
                    // An offset on the kernel's rim (a position exactly between pixels, as at a
                    // pole or on a meridian between columns in mode 1) weighs every neighbour 0:
                    // the sample takes its own cell, the one the position rounded to.
                    if (!fCells.Inner(s.cell) && (!InsideSource(fR, s.cell) || PointCoverage(fR, s.cell) == 0)) continue;
                    Add(s.cell, 1, values);
                    sum = 1;
                }
                e = 1 / sum;
            }
            if (alone) {
                for (std::uint32_t k = 0; k < Count; ++k) fChannels[k] = e * values[k];
                return true;
            }
            used += s.weight;
            if constexpr (Count == 4) {
                // Two channels side by side, each lane as the scalar sum takes it.
                const __m128d share = _mm_set1_pd(s.weight / total * e);
                _mm_storeu_pd(fChannels, _mm_add_pd(_mm_loadu_pd(fChannels), _mm_mul_pd(share, _mm_loadu_pd(values))));
                _mm_storeu_pd(fChannels + 2, _mm_add_pd(_mm_loadu_pd(fChannels + 2), _mm_mul_pd(share, _mm_loadu_pd(values + 2))));
            } else {
                for (std::uint32_t k = 0; k < Count; ++k) fChannels[k] += s.weight / total * e * values[k];
            }
        }
        // A sample that found no pixel (its cell and its weighted neighbours all off the source's
        // map) leaves the mean to the others; counted in the total it would darken the pixel and
        // make an opaque source translucent.
        if (used == 0) return false;
        if (used != total)
            for (std::uint32_t k = 0; k < Count; ++k) fChannels[k] *= total / used;
        return true;
    }

    // Run for one sample alone (nearer than 0.9 radii) at a sub-pixel offset other than (0, 0)
    // in a cell whose block of nine is inner, from its kernel's weights w[m] of the neighbours
    // (cell.x + dx[slots[m] & 1], cell.y + dy[slots[m] >> 1]), m below n, in the order of Run's
    // kernel (rows first), every neighbour of a weight other than 0 among them: the same channels
    // (a weight of 0 adds nothing to sums that start at +0, whether or not it is skipped). False
    // where every weight is 0 (Run then takes the cell).
    bool RunSlots(const GridLocale::Cell& cell, const std::int8_t* dx, const std::int8_t* dy, const double* w, const std::uint8_t* slots,
                  std::size_t n) {
        if constexpr (Bits == 8 && Count == 4) {
            // Two channels side by side, each lane as Add takes it.
            const __m128i zero = _mm_setzero_si128();
            const __m128d scale = _mm_set1_pd(1.0 / 255);
            __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
            double sum = 0;
            for (std::size_t m = 0; m < n; ++m) {
                const auto raw = static_cast<std::uint32_t>(Pixel({cell.x + dx[slots[m] & 1], cell.y + dy[slots[m] >> 1]}));
                const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(raw)), zero), zero);
                const __m128d weight = _mm_set1_pd(w[m]);
                low = _mm_add_pd(low, _mm_mul_pd(_mm_mul_pd(weight, _mm_cvtepi32_pd(bytes)), scale));
                high = _mm_add_pd(high, _mm_mul_pd(_mm_mul_pd(weight, _mm_cvtepi32_pd(_mm_shuffle_epi32(bytes, 0xee))), scale));
                sum += w[m];
            }
            if (sum == 0) return false;
            const __m128d e = _mm_set1_pd(1 / sum);
            _mm_storeu_pd(fChannels, _mm_mul_pd(e, low));
            _mm_storeu_pd(fChannels + 2, _mm_mul_pd(e, high));
            return true;
        } else {
            double values[4] = {};
            double sum = 0;
            for (std::size_t m = 0; m < n; ++m) {
                Add({cell.x + dx[slots[m] & 1], cell.y + dy[slots[m] >> 1]}, w[m], values);
                sum += w[m];
            }
            if (sum == 0) return false;
            const double e = 1 / sum;
            for (std::uint32_t k = 0; k < Count; ++k) fChannels[k] = e * values[k];
            return true;
        }
    }

private:
    // The 3 x 3 neighbours' weights around a sub-pixel offset, rows first. A pixel's samples
    // mostly share one offset (the fraction of its start), so the last one is kept, with its
    // weights other than 0 in their order (fTaps).
    const double* Kernel(double offsetX, double offsetY) {
        if (offsetX != fKernelX || offsetY != fKernelY) {
            fKernelX = offsetX;
            fKernelY = offsetY;
            KernelWeights(offsetX, offsetY, fR.inverseRadiusSquared, fKernel);
            KeepTaps();
        }
        return fKernel;
    }

    // fKernel and fTaps from the weights w[m] of the kernel's places[m], m below n, ascending (as
    // KernelSquares gives them; every other place weighs 0): the taps in KeepTaps' order, without
    // its pass over all nine.
    void SetKernel(const std::uint8_t* places, const double* w, std::size_t n) noexcept {
        std::fill(std::begin(fKernel), std::end(fKernel), 0.0);
        fTapCount = 0;
        for (std::size_t m = 0; m < n; ++m) {
            const std::uint32_t k = places[m];
            fKernel[k] = w[m];
            if (w[m] != 0) fTaps[fTapCount++] = Tap{static_cast<std::int8_t>(k % 3 - 1), static_cast<std::int8_t>(k / 3 - 1), w[m]};
        }
    }

    // fTaps from a new fKernel.
    void KeepTaps() noexcept {
        fTapCount = 0;
        for (int k = 0; k < 9; ++k)
            if (fKernel[k] != 0) fTaps[fTapCount++] = Tap{static_cast<std::int8_t>(k % 3 - 1), static_cast<std::int8_t>(k / 3 - 1), fKernel[k]};
    }

    // The raw pixel of a cell inside the image.
    std::uint64_t Pixel(const GridLocale::Cell& c) const {
        const auto x = static_cast<std::uint32_t>(c.x), y = static_cast<std::uint32_t>(c.y);
        if (fPixels32 != nullptr) return fPixels32->GetPixel(x, y);
        std::uint64_t pixel = 0;
        fR.context.pixels->GetPixel(x, y, &pixel);
        return pixel;
    }

    // Add over the 3 x 3 block around an inner block's cell, rows first, of the last kernel's
    // weights other than 0 (fTaps), four 8-bit channels two side by side, each lane as Add takes
    // it, into `values` (all 0 before); the weights' sum.
    double AddBlockPacked(const GridLocale::Cell& cell, double* values) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128d scale = _mm_set1_pd(1.0 / 255);
        __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
        double sum = 0;
        for (int t = 0; t < fTapCount; ++t) {
            const Tap& tap = fTaps[t];
            const auto raw = static_cast<std::uint32_t>(Pixel({cell.x + tap.dx, cell.y + tap.dy}));
            const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(raw)), zero), zero);
            const __m128d weight = _mm_set1_pd(tap.weight);
            low = _mm_add_pd(low, _mm_mul_pd(_mm_mul_pd(weight, _mm_cvtepi32_pd(bytes)), scale));
            high = _mm_add_pd(high, _mm_mul_pd(_mm_mul_pd(weight, _mm_cvtepi32_pd(_mm_shuffle_epi32(bytes, 0xee))), scale));
            sum += tap.weight;
        }
        _mm_storeu_pd(values, low);
        _mm_storeu_pd(values + 2, high);
        return sum;
    }

    void Add(const GridLocale::Cell& c, double weight, double* values) const {
        constexpr std::uint64_t mask = Bits == 8 ? 0xff : 0xffff;
        constexpr double scale = Bits == 8 ? 1.0 / 255 : 1.0 / 65535;
        const std::uint64_t pixel = Pixel(c);
        for (std::uint32_t k = 0; k < Count; ++k) values[k] += weight * static_cast<double>((pixel >> (Bits * k)) & mask) * scale;
    }

    Resources& fR;
    const SourceCells& fCells;
    const PixelMap<32>* fPixels32;  // the source pixels when they are 4 bytes, else null
    double fChannels[4] = {};
    std::vector<double> fDistances, fWeights;
    double fKernelX = 0, fKernelY = 0;  // (0, 0) never asks for a kernel
    double fKernel[9] = {};
    // A weight of the last kernel other than 0, at neighbour (cell.x + dx, cell.y + dy).
    struct Tap {
        std::int8_t dx, dy;
        double weight;
    };
    Tap fTaps[9] = {};
    int fTapCount = 0;
};

inline std::uint16_t Channel16(double value) noexcept {
    const double v = value * 65536;
    if (!(v > 0)) return 0;
    return v >= 65535 ? 65535 : static_cast<std::uint16_t>(v);
}

// Four channels' Channel16 high bytes, channel k in byte k, two channels side by side: max(v, 0)
// is 0 where v is not above 0 (NaN too), min(v, 65535) caps, and the conversion truncates as
// the cast does.
inline std::uint32_t PackedPixel(const double* channels) noexcept {
    const __m128d full = _mm_set1_pd(65536), most = _mm_set1_pd(65535), none = _mm_setzero_pd();
    const __m128i low = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_loadu_pd(channels), full), none), most));
    const __m128i high = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_loadu_pd(channels + 2), full), none), most));
    __m128i bytes = _mm_srli_epi32(_mm_unpacklo_epi64(low, high), 8);
    bytes = _mm_packs_epi32(bytes, bytes);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(bytes, bytes)));
}

}  // namespace Reprojection::Antialiased
