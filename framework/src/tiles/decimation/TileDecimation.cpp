/*
 * Averages each 2 x 2 group of pixels into one, sample by sample, with integer sums shifted right
 * by two. The scalar form copies one pixel pair from each of two rows and adds them directly. The
 * vector form hands 32 bytes of each row to Step, which widens the samples, lets the PairSums
 * helper of the format add rows and then neighbouring pixels, and narrows the quarters to 16
 * output bytes. Without SSE2 the vector entry point forwards to the scalar one. No state is kept
 * between calls.
 */
#include "tiles/decimation/TileDecimation.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TileDecimation {

template <class Sample, unsigned SPP>
void DecimateScalar(void* destination, std::uint32_t destinationStride, const void* source, std::uint32_t sourceStride,
                    std::uint32_t widthBytes, std::uint32_t rows) noexcept {
    // For 16-bit samples and SPP 4 a step is 2 x 4 x 2 = 16 bytes, so a 256-byte row gives 16
    // pairs.
    constexpr std::uint32_t kStep = 2 * SPP * sizeof(Sample);  // two source pixels
    const std::uint32_t pairs = widthBytes / kStep;
    for (std::uint32_t k = 0; k < rows / 2; ++k) {
        const auto* top = static_cast<const unsigned char*>(source) + std::size_t{2 * k} * sourceStride;
        const auto* below = top + sourceStride;
        auto* out = static_cast<unsigned char*>(destination) + std::size_t{k} * destinationStride;
        for (std::uint32_t p = 0; p < pairs; ++p) {
            // Copying through local arrays lets this form accept addresses of any alignment, which
            // the aligned loads of the vector form do not.
            Sample a[2 * SPP], c[2 * SPP], result[SPP];
            std::memcpy(a, top + std::size_t{p} * kStep, kStep);
            std::memcpy(c, below + std::size_t{p} * kStep, kStep);
            // s and SPP + s are the same channel of the left and right pixel. The sum is taken in
            // 32 bits because four 16-bit samples reach 262140; shifted by two that is 65535
            // again, so the cast loses nothing. Samples 1, 2, 2, 2 give 7 >> 2 = 1.
            for (unsigned s = 0; s < SPP; ++s)
                result[s] = static_cast<Sample>((std::uint32_t{a[s]} + a[SPP + s] + c[s] + c[SPP + s]) >> 2);
            std::memcpy(out + std::size_t{p} * SPP * sizeof(Sample), result, sizeof(result));
        }
    }
}

#if defined(__SSE2__)

namespace {

// Sums of the two rows, then of horizontal pixel pairs, for one 16-byte block of each row; the
// result holds the destination pixels' sums of four samples each.

// 8-bit grey and alpha: pixels are 16 bits, 32 bits once widened.
inline __m128i PairSums8x2(__m128i top, __m128i below) noexcept {
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero widens bytes to 16-bit lanes. Four samples add up to at most 4 x 255
    // = 1020, so the lanes cannot overflow.
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(below, zero));
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(below, zero));
    // A widened pixel fills one 32-bit lane. The float shuffle is used because it picks two lanes
    // from each of two registers; the casts leave the bits alone. Lanes 0 and 2 are the left
    // pixels of the pairs, lanes 1 and 3 the right ones, and the pairs stay in source order.
    const __m128 even = _mm_shuffle_ps(_mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 odd = _mm_shuffle_ps(_mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(3, 1, 3, 1));
    return _mm_add_epi16(_mm_castps_si128(even), _mm_castps_si128(odd));  // 4 pixels x 2 sums
}

// 8-bit RGBA: pixels are 32 bits, 64 bits once widened.
inline __m128i PairSums8x4(__m128i top, __m128i below) noexcept {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(below, zero));
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(below, zero));
    // The low halves of lo and hi are the left pixels of the two pairs, the high halves the right
    // ones, so a single addition finishes both.
    return _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));  // 2 pixels x 4 sums
}

// 16-bit grey and alpha: pixels are 32 bits, 64 bits once widened to 32-bit lanes.
inline __m128i PairSums16x2(__m128i top, __m128i below) noexcept {
    const __m128i zero = _mm_setzero_si128();
    // Four 16-bit samples can reach 262140, so these sums need 32-bit lanes.
    const __m128i lo = _mm_add_epi32(_mm_unpacklo_epi16(top, zero), _mm_unpacklo_epi16(below, zero));
    const __m128i hi = _mm_add_epi32(_mm_unpackhi_epi16(top, zero), _mm_unpackhi_epi16(below, zero));
    return _mm_add_epi32(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));  // 2 pixels x 2 sums
}

// 16-bit RGBA: one pixel is a whole register once widened.
inline __m128i PairSums16x4(__m128i top, __m128i below) noexcept {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_add_epi32(_mm_unpacklo_epi16(top, zero), _mm_unpacklo_epi16(below, zero));
    const __m128i hi = _mm_add_epi32(_mm_unpackhi_epi16(top, zero), _mm_unpackhi_epi16(below, zero));
    // Here lo is the left pixel and hi the right one, so no regrouping is needed before adding.
    return _mm_add_epi32(lo, hi);  // 1 pixel x 4 sums
}

// Quarter sums (at most 65535 in 32-bit lanes) narrowed to 16 bits exactly: shifted into the
// signed range, packed without saturation ever taking effect, shifted back.
inline __m128i Narrow32To16(__m128i a, __m128i b) noexcept {
    // SSE2 packs 32-bit lanes to 16 with signed saturation, which would cut 65535 to 32767. With
    // the bias, 65535 becomes 32767, packs unchanged, and the xor makes it 0xFFFF; 0 becomes
    // -32768 and returns to 0.
    const __m128i bias32 = _mm_set1_epi32(0x8000);
    const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
    return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(a, bias32), _mm_sub_epi32(b, bias32)), bias16);
}

// Turns 32 bytes of each of two rows into 16 destination bytes, the first 16 bytes of the rows
// ending up in the low half. The loads are the aligned kind and fault unless both addresses are
// multiples of 16.
template <class Sample, unsigned SPP>
inline __m128i Step(const unsigned char* top, const unsigned char* below) noexcept {
    const __m128i t0 = _mm_load_si128(reinterpret_cast<const __m128i*>(top));
    const __m128i t1 = _mm_load_si128(reinterpret_cast<const __m128i*>(top + 16));
    const __m128i b0 = _mm_load_si128(reinterpret_cast<const __m128i*>(below));
    const __m128i b1 = _mm_load_si128(reinterpret_cast<const __m128i*>(below + 16));
    if constexpr (sizeof(Sample) == 1) {
        const __m128i s0 = SPP == 2 ? PairSums8x2(t0, b0) : PairSums8x4(t0, b0);
        const __m128i s1 = SPP == 2 ? PairSums8x2(t1, b1) : PairSums8x4(t1, b1);
        // Quarter sums are at most 255: the unsigned pack is exact.
        return _mm_packus_epi16(_mm_srli_epi16(s0, 2), _mm_srli_epi16(s1, 2));
    } else {
        const __m128i s0 = SPP == 2 ? PairSums16x2(t0, b0) : PairSums16x4(t0, b0);
        const __m128i s1 = SPP == 2 ? PairSums16x2(t1, b1) : PairSums16x4(t1, b1);
        // The shift brings each sum down to at most 65535, the range that Narrow32To16 relies on.
        return Narrow32To16(_mm_srli_epi32(s0, 2), _mm_srli_epi32(s1, 2));
    }
}

}  // namespace

template <class Sample, unsigned SPP>
void DecimateSSE2(void* destination, std::uint32_t destinationStride, const void* source, std::uint32_t sourceStride,
                  std::uint32_t widthBytes, std::uint32_t rows) noexcept {
    // A pixel pair is 4, 8 or 16 bytes in the instantiated formats, each a divisor of 32, so a
    // step cannot split a pair.
    const std::uint32_t steps = widthBytes / 32;
    for (std::uint32_t k = 0; k < rows / 2; ++k) {
        const auto* top = static_cast<const unsigned char*>(source) + std::size_t{2 * k} * sourceStride;
        // This row is loaded with aligned loads too, which is why the stride, not just the start
        // address, must be a multiple of 16.
        const auto* below = top + sourceStride;
        auto* out = static_cast<unsigned char*>(destination) + std::size_t{k} * destinationStride;
        // Output advances 16 bytes for 32 read. The store is unaligned, so the destination has no
        // alignment requirement.
        for (std::uint32_t p = 0; p < steps; ++p)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * std::size_t{p}), Step<Sample, SPP>(top + 32 * std::size_t{p}, below + 32 * std::size_t{p}));
    }
}

bool HasVectorForm() noexcept { return true; }

#else

// Rounding the width down keeps the bytes written the same as in the SSE2 build: a width of 100 is
// cut to 96, or three steps, although the scalar code could reduce more.
template <class Sample, unsigned SPP>
void DecimateSSE2(void* destination, std::uint32_t destinationStride, const void* source, std::uint32_t sourceStride,
                  std::uint32_t widthBytes, std::uint32_t rows) noexcept {
    // The vector form's width rule, with the scalar arithmetic.
    DecimateScalar<Sample, SPP>(destination, destinationStride, source, sourceStride, widthBytes / 32 * 32, rows);
}

bool HasVectorForm() noexcept { return false; }

#endif

// The template bodies are in this source file, so other files can link just the formats
// instantiated here. A new format needs a line for each form, and a PairSums helper chosen in
// Step.
template void DecimateScalar<std::uint8_t, 2>(void*, std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t) noexcept;
template void DecimateScalar<std::uint8_t, 4>(void*, std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t) noexcept;
template void DecimateScalar<std::uint16_t, 2>(void*, std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t) noexcept;
template void DecimateScalar<std::uint16_t, 4>(void*, std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t) noexcept;
template void DecimateSSE2<std::uint8_t, 2>(void*, std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t) noexcept;
template void DecimateSSE2<std::uint8_t, 4>(void*, std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t) noexcept;
template void DecimateSSE2<std::uint16_t, 2>(void*, std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t) noexcept;
template void DecimateSSE2<std::uint16_t, 4>(void*, std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t) noexcept;

}  // namespace TileDecimation
