/*
 * Resizes images of four bytes per pixel by blending, for each destination pixel, two adjacent
 * source pixels in each of two adjacent rows. Per axis, a mapping gives every destination position
 * a left (or upper) source index and that pixel's share; the shares become tables of weights out
 * of 256, which the row loops apply. An index is at most the source size minus 2, so that index +
 * 1 exists, and the decimators therefore return at once for sources one pixel wide or high.
 * SetupMapping turns source rectangles into destination rectangles that fit their rects parameter.
 */
#include "tiles/decimation/SpecialDecimation.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SpecialDecimation {

// Interpolates between pixel centres on an axis scaled to 0..1: d and e are half a source and half
// a destination pixel, g and h whole ones. The source pixel centred at or before o gets 1 minus
// its distance from o in source pixels; its right neighbour gets the rest. With a = 4, n = 2 and i
// = 1, o is 0.75, (0.75 - 0.125) / 0.25 = 2.5 gives index 2, and the fraction is 0.5.
void ComputeGoodMapping(std::uint32_t a, std::uint32_t n, const MappingCallback& callback) {
    const double d = 0.5 / a, e = 0.5 / n, g = d + d, h = e + e;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double o = i * h + e;
        const auto r = static_cast<std::int64_t>(std::trunc((o - d) / g));
        // With n <= a, r reaches a - 1 only at the last pixel of equal sizes. Stepping back to a -
        // 2 makes the fraction 0 there, so the last source pixel gets the whole weight.
        const std::int64_t index = r == std::int64_t{a} - 1 ? std::int64_t{a} - 2 : r;
        callback(static_cast<std::uint32_t>(index), 1.0 - (o - (double(index) * g + d)) / g);
    }
}

// Shares by covered length: with a < n, destination pixel i touches at most two source pixels, r
// and r1, and the fraction is the part of it inside r. With a = 2 and n = 3, pixel 1 covers 1/3 to
// 2/3, source pixel 0 ends at 1/2, and the fraction is (1/2 - 1/3) / (1/3) = 0.5.
void ComputeBoxMapping(std::uint32_t a, std::uint32_t n, const MappingCallback& callback) {
    for (std::uint32_t i = 0; i < n; ++i) {
        // The small offsets pull both ends inwards, so that rounding can't put an edge on a source
        // pixel boundary into the wrong pixel; at i = n - 1 the second keeps r1 at a - 1 instead
        // of a.
        const auto r = static_cast<std::int64_t>(std::trunc(double(i) / n * a + 0.000000001));
        const auto r1 = static_cast<std::int64_t>(std::trunc(double(i + 1) / n * a - 0.000000001));
        double fraction = 1.0;
        if (r != r1) {
            const double o = i * (1.0 / n);
            fraction = (double(r) * (1.0 / a) + 1.0 / a - o) / ((o + 1.0 / n) - o);
        }
        // A pixel that starts in the last source pixel also ends there, so fraction is 1 and this
        // passes 0: all the weight goes to a - 1.
        if (r == std::int64_t{a} - 1) callback(a - 2, fraction - 1.0);
        else callback(static_cast<std::uint32_t>(r), fraction);
    }
}

void ComputeMapping(std::uint32_t sourceSize, std::uint32_t destinationSize, const MappingCallback& callback) {
    if (sourceSize < destinationSize) ComputeBoxMapping(sourceSize, destinationSize, callback);
    else ComputeGoodMapping(sourceSize, destinationSize, callback);
}

namespace {

struct Entry {
    std::uint32_t index;
    std::uint32_t weight;  // of source[index], out of 256
};

// One axis's table, weights rounded (trunc(f 256 + 0.5)) or truncated (trunc(f 256)).
std::vector<Entry> Table(std::uint32_t sourceSize, std::uint32_t destinationSize, bool rounded) {
    std::vector<Entry> table;
    table.reserve(destinationSize);
    // The callback isn't told the destination position; entry i belongs to pixel i because the
    // mappings call back once per position, in ascending order.
    ComputeMapping(sourceSize, destinationSize, [&](std::uint32_t index, double fraction) {
        const double w = std::trunc(fraction * 256 + (rounded ? 0.5 : 0.0));
        // A weight above 256 would make 256 - weight wrap around in unsigned arithmetic.
        table.push_back({index, static_cast<std::uint32_t>(std::clamp(w, 0.0, 256.0))});
    });
    return table;
}

// Blends across, then down, dropping the low 8 bits after each step as the SSE2 path does, so that
// both paths give the same bytes. With t[k] = 100, t[k + 4] = 200 and wx = 64, upper is (6400 +
// 38400) >> 8 = 175.
inline void Pixel(unsigned char* d, const unsigned char* top, const unsigned char* bottom, const Entry& column,
                  std::uint32_t wy) noexcept {
    const unsigned char* t = top + 4 * std::size_t{column.index};
    const unsigned char* b = bottom + 4 * std::size_t{column.index};
    const std::uint32_t wx = column.weight;
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t upper = (t[k] * wx + t[k + 4] * (256 - wx)) >> 8;
        const std::uint32_t lower = (b[k] * wx + b[k + 4] * (256 - wx)) >> 8;
        d[k] = static_cast<unsigned char>((upper * wy + lower * (256 - wy)) >> 8);
    }
}

// Calls row(out, top, bottom, row weight, x0, x1) for every destination row of every rectangle:
// `out` is the destination row, `top` and `bottom` the two source rows it is made from.
template <class Row>
void ForEachRow(const std::vector<Rect>& rects, const std::vector<Entry>& rows, const void* source, std::uint64_t sourceStride,
                void* destination, std::uint64_t destinationStride, Row&& row) {
    // Rectangles are in destination pixels, x1 and y1 exclusive. Nothing clips them here, and y
    // and x index the tables directly, so they must lie within the destination.
    for (const Rect& rect : rects)
        for (std::int64_t y = rect.y0; y < rect.y1; ++y) {
            const Entry& entry = rows[static_cast<std::size_t>(y)];
            const unsigned char* top = static_cast<const unsigned char*>(source) + entry.index * sourceStride;
            row(static_cast<unsigned char*>(destination) + static_cast<std::uint64_t>(y) * destinationStride, top,
                top + sourceStride, entry.weight, std::int64_t{rect.x0}, std::int64_t{rect.x1});
        }
}

#if defined(__SSE2__)

// Two destination pixels (j, k) of one source row pair, in 16-bit lanes: (left x w + right x
// (256 - w)) >> 8, with w the column weights four times each.
inline __m128i Blend(const unsigned char* row, const Entry& j, const Entry& k, __m128i w, __m128i wComplement) noexcept {
    const __m128i zero = _mm_setzero_si128();
    const __m128i pj = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * std::size_t{j.index}));
    const __m128i pk = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * std::size_t{k.index}));
    const __m128i both = _mm_unpacklo_epi32(pj, pk);  // left j, left k, right j, right k
    const __m128i left = _mm_unpacklo_epi8(both, zero), right = _mm_unpackhi_epi8(both, zero);
    // The largest sum, 255 x 256 = 65280, just fits an unsigned 16-bit lane; it has the top bit
    // set, so the shift must be the logical one.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, w), _mm_mullo_epi16(right, wComplement)), 8);
}

inline __m128i PairWeights(const Entry& j, const Entry& k) noexcept {
    const auto wj = static_cast<short>(j.weight), wk = static_cast<short>(k.weight);
    // _mm_set_epi16 takes the highest lane first, so j's weight lands in the low four lanes, where
    // Blend has pixel j.
    return _mm_set_epi16(wk, wk, wk, wk, wj, wj, wj, wj);
}

#endif

}  // namespace

void Decimate(void* destination, std::uint64_t destinationStride, std::uint32_t destinationWidth,
              std::uint32_t destinationHeight, const void* source, std::uint64_t sourceStride, std::uint32_t sourceWidth,
              std::uint32_t sourceHeight, const std::vector<Rect>& rects) {
    if (sourceWidth <= 1 || sourceHeight <= 1 || destinationWidth == 0 || destinationHeight == 0) return;
    const std::vector<Entry> columns = Table(sourceWidth, destinationWidth, true);
    const std::vector<Entry> rows = Table(sourceHeight, destinationHeight, true);
#if defined(__SSE2__)
    // The weight lanes of every pair of adjacent columns, made once.
    struct Lanes {
        __m128i weights, complements;
    };
    // Every column starts a pair, not every second one, because the alignment loop can leave x at
    // an odd column.
    std::vector<Lanes> pairs(destinationWidth - 1);
    const __m128i full = _mm_set1_epi16(256);
    for (std::uint32_t j = 0; j + 1 < destinationWidth; ++j) {
        pairs[j].weights = PairWeights(columns[j], columns[j + 1]);
        pairs[j].complements = _mm_sub_epi16(full, pairs[j].weights);
    }
#endif
    ForEachRow(rects, rows, source, sourceStride, destination, destinationStride,
               [&](unsigned char* out, const unsigned char* top, const unsigned char* bottom, std::uint32_t weight,
                   std::int64_t x, std::int64_t end) {
#if defined(__SSE2__)
                   // One by one to a 16-byte boundary of the destination, then four pixels a step.
                   for (; x < end && reinterpret_cast<std::uintptr_t>(out + 4 * x) % 16 != 0; ++x)
                       Pixel(out + 4 * x, top, bottom, columns[static_cast<std::size_t>(x)], weight);
                   // When `out` is not 4-byte aligned, the loop above never meets a 16-byte
                   // boundary and does the whole row itself, so the aligned store below is not
                   // reached.
                   const __m128i wy = _mm_set1_epi16(static_cast<short>(weight));
                   const __m128i wyComplement = _mm_sub_epi16(full, wy);
                   for (; x + 4 <= end; x += 4) {
                       const auto j = static_cast<std::size_t>(x);
                       const Lanes& p01 = pairs[j];
                       const Lanes& p23 = pairs[j + 2];
                       const __m128i t01 = Blend(top, columns[j], columns[j + 1], p01.weights, p01.complements);
                       const __m128i b01 = Blend(bottom, columns[j], columns[j + 1], p01.weights, p01.complements);
                       const __m128i t23 = Blend(top, columns[j + 2], columns[j + 3], p23.weights, p23.complements);
                       const __m128i b23 = Blend(bottom, columns[j + 2], columns[j + 3], p23.weights, p23.complements);
                       const __m128i d01 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t01, wy), _mm_mullo_epi16(b01, wyComplement)), 8);
                       const __m128i d23 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t23, wy), _mm_mullo_epi16(b23, wyComplement)), 8);
                       _mm_store_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(d01, d23));
                   }
#endif
                   for (; x < end; ++x) Pixel(out + 4 * x, top, bottom, columns[static_cast<std::size_t>(x)], weight);
               });
}

void DecimateRegion(void* destination, std::uint64_t destinationStride, std::uint32_t destinationWidth,
                    std::uint32_t destinationHeight, const void* source, std::uint64_t sourceStride,
                    std::uint32_t sourceWidth, std::uint32_t sourceHeight) {
    Decimate(destination, destinationStride, destinationWidth, destinationHeight, source, sourceStride, sourceWidth,
             sourceHeight, {Rect{0, 0, static_cast<std::int32_t>(destinationWidth), static_cast<std::int32_t>(destinationHeight)}});
}

// Unlike Decimate, this truncates the weights and shifts once, by 16, after both blends, so
// results can differ slightly. With all weights 128 and pixels 1, 0 above 1, 2 it gives 65536 >>
// 16 = 1, where Decimate's two shifts give 0. The largest sum, 255 x 65536, fits 32 bits.
void DecimateScalar(void* destination, std::uint64_t destinationStride, std::uint32_t destinationWidth,
                    std::uint32_t destinationHeight, const void* source, std::uint64_t sourceStride, std::uint32_t sourceWidth,
                    std::uint32_t sourceHeight, const std::vector<Rect>& rects) {
    if (sourceWidth <= 1 || sourceHeight <= 1 || destinationWidth == 0 || destinationHeight == 0) return;
    const std::vector<Entry> columns = Table(sourceWidth, destinationWidth, false);
    const std::vector<Entry> rows = Table(sourceHeight, destinationHeight, false);
    ForEachRow(rects, rows, source, sourceStride, destination, destinationStride,
               [&](unsigned char* out, const unsigned char* top, const unsigned char* bottom, std::uint32_t wy,
                   std::int64_t x0, std::int64_t x1) {
                   for (std::int64_t x = x0; x < x1; ++x) {
                       const Entry& column = columns[static_cast<std::size_t>(x)];
                       const unsigned char* t = top + 4 * std::size_t{column.index};
                       const unsigned char* b = bottom + 4 * std::size_t{column.index};
                       const std::uint32_t wx = column.weight;
                       for (int k = 0; k < 4; ++k)
                           out[4 * x + k] = static_cast<unsigned char>(
                               ((t[k + 4] * (256 - wx) + wx * t[k]) * wy + (b[k + 4] * (256 - wx) + wx * b[k]) * (256 - wy)) >> 16);
                   }
               });
}

// `out` must not be the same vector as sourceRects, since it is emptied first.
void SetupMapping(std::vector<Rect>& out, const std::vector<Rect>& sourceRects, std::uint32_t destinationWidth,
                  std::uint32_t destinationHeight, std::uint32_t sourceWidth, std::uint32_t sourceHeight) {
    out.clear();
    const auto dw = static_cast<std::int32_t>(destinationWidth), dh = static_cast<std::int32_t>(destinationHeight);
    // Widens an edge by 3 source pixels, scales it, widens it by 3 destination pixels and clamps
    // it to the destination, which the decimators' unchecked table lookups rely on. Scaling 200 to
    // 100, x0 = 100 gives trunc(48.5) - 3 = 45 and x1 = 120 gives trunc(61.5) + 3 = 64.
    const auto scale = [](std::int32_t v, std::int32_t margin, std::uint32_t from, std::int32_t to) {
        const auto scaled = static_cast<std::int64_t>(std::trunc(double(std::int64_t{v} + margin) / from * to)) + margin;
        return static_cast<std::int32_t>(std::min<std::int64_t>(to, std::max<std::int64_t>(0, scaled)));
    };
    for (const Rect& r : sourceRects)
        out.push_back({scale(r.x0, -3, sourceWidth, dw), scale(r.y0, -3, sourceHeight, dh), scale(r.x1, 3, sourceWidth, dw),
                       scale(r.y1, 3, sourceHeight, dh)});
}

}  // namespace SpecialDecimation
