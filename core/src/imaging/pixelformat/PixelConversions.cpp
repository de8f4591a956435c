/*
 * Converts runs of pixels between tile formats and exchange formats by reordering, widening,
 * narrowing or weighting samples. Most kernels are plain loops; the red and blue exchange and the
 * RGB expansion handle several pixels a step and finish the remainder one by one. The functions
 * that composite BGRA8 chain a converter from here with a compositor from PixelFormat.h through a
 * stack buffer. Nothing is kept between calls but the result of one processor test.
 */
#include "imaging/pixelformat/PixelConversions.h"

#include "imaging/pixelformat/PixelFormat.h"
#include "runtime/errors/Assertion.h"

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#endif

// The kernels that load whole words take the byte at the lowest address to be bits 0 to 7; with
// the other byte order their masks and shifts would pick the wrong samples.
static_assert(std::endian::native == std::endian::little, "pixel words are read little-endian");

namespace PixelFormat {

namespace {

// Maps full scale to full scale, 255 to 65535, and High undoes it exactly: 0xAB becomes 0xABAB and
// then 0xAB again.
constexpr std::uint16_t Widen(std::uint8_t v) noexcept { return static_cast<std::uint16_t>(v * 257u); }
constexpr std::uint8_t High(std::uint16_t v) noexcept { return static_cast<std::uint8_t>(v >> 8); }

// Samples taken one to one through `f`: in blocks of 16, which the compiler makes vector
// instructions of (a loop of unknown length it leaves scalar), then the rest one by one. The
// source and the destination do not overlap.
template <class To, class From, class F>
void MapSamples(To* __restrict d, const From* __restrict s, std::size_t n, F f) noexcept {
    // For n = 37 the blocks start at 0 and 16, and samples 32 to 36 go through the second loop.
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        for (std::size_t k = 0; k < 16; ++k) d[i + k] = f(s[i + k]);
    for (; i < n; ++i) d[i] = f(s[i]);
}

}  // namespace

void GrayAlpha8ToBGRA8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    // The output grows twice as fast as the input is read, so the run cannot be converted in
    // place: pixel 0 already writes over the source bytes of pixel 1.
    for (std::uint32_t i = 0; i < n; ++i, d += 4, s += 2) d[0] = d[1] = d[2] = s[0], d[3] = s[1];
}

void RGBA8ToBGRA8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    // As little-endian words: bytes 0 and 2 exchanged by shifts and masks, four pixels a step.
    std::uint32_t i = 0;
#if defined(__SSE2__)
    // The first mask holds the green and alpha bytes, which stay where they are; the second
    // isolates a single byte.
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
    for (; i + 4 <= n; i += 4, d += 16, s += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        // In each lane 0x44332211 becomes 0x44112233. The mask after the right shift drops the
        // alpha byte that came down along with byte 2.
        const __m128i swapped = _mm_or_si128(_mm_and_si128(w, keep),
                                             _mm_or_si128(_mm_and_si128(_mm_srli_epi32(w, 16), low), _mm_slli_epi32(_mm_and_si128(w, low), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), swapped);
    }
#endif
    // Takes the last zero to three pixels after the vector loop, or the whole run where SSE2 is
    // not available. The memcpy calls allow buffers of any alignment.
    for (; i < n; ++i, d += 4, s += 4) {
        std::uint32_t w;
        std::memcpy(&w, s, 4);
        w = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
        std::memcpy(d, &w, 4);
    }
}

void GrayAlpha16ToBGRA8(std::uint8_t* d, const std::uint16_t* s, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 4, s += 2) d[0] = d[1] = d[2] = High(s[0]), d[3] = High(s[1]);
}

void RGBA16ToBGRA8(std::uint8_t* d, const std::uint16_t* s, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 4, s += 4) d[0] = High(s[2]), d[1] = High(s[1]), d[2] = High(s[0]), d[3] = High(s[3]);
}

void CopyRGBA8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    // The test keeps memmove from being given null pointers for an empty run, which is undefined
    // even at length 0. Widening n first keeps the byte count from wrapping at 2^30 pixels where
    // size_t has 64 bits.
    if (n != 0) std::memmove(d, s, std::size_t{n} * 4);
}

void CopyRGBA16(std::uint16_t* d, const std::uint16_t* s, std::uint32_t n) noexcept {
    if (n != 0) std::memmove(d, s, std::size_t{n} * 8);
}

void Gray16To8(std::uint8_t* d, const std::uint16_t* s, std::uint32_t n) noexcept {
    // Here n counts samples, not pixels.
    MapSamples(d, s, n, [](std::uint16_t v) noexcept { return High(v); });
}

void RGBA16ToRGBA8(std::uint8_t* d, const std::uint16_t* s, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 4, s += 4) d[0] = High(s[0]), d[1] = High(s[1]), d[2] = High(s[2]), d[3] = High(s[3]);
}

void GrayAlpha8ToRGBA16(std::uint16_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 4, s += 2) d[0] = d[1] = d[2] = Widen(s[0]), d[3] = Widen(s[1]);
}

void RGBA8ToRGBA16(std::uint16_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    // All four channels are widened alike, so the run is treated as 4 n separate samples.
    MapSamples(d, s, std::size_t{n} * 4, [](std::uint8_t v) noexcept { return Widen(v); });
}

void GrayAlpha16ToRGBA16(std::uint16_t* d, const std::uint16_t* s, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 4, s += 2) d[0] = d[1] = d[2] = s[0], d[3] = s[1];
}

void BGRA8ToGrayAlpha8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    // A grey pixel expanded by GrayAlpha8ToBGRA8 has three equal colour bytes, so reading green
    // alone gives its grey back unchanged.
    for (std::uint32_t i = 0; i < n; ++i, d += 2, s += 4) d[0] = s[1], d[1] = s[3];
}

// Exchanging bytes 0 and 2 is its own inverse, so one kernel serves both directions.
void BGRA8ToRGBA8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n) noexcept { RGBA8ToBGRA8(d, s, n); }

void BGRA8ToGrayAlpha16(std::uint16_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 2, s += 4) d[0] = Widen(s[1]), d[1] = Widen(s[3]);
}

void BGRA8ToRGBA16(std::uint16_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 4, s += 4) d[0] = Widen(s[2]), d[1] = Widen(s[1]), d[2] = Widen(s[0]), d[3] = Widen(s[3]);
}

namespace {

// Converts the BGRA8 run into the tile's format through a 4096-byte buffer, then composites it.
template <class Sample, unsigned SPP, void (*Convert)(Sample*, const std::uint8_t*, std::uint32_t) noexcept,
          void (*Composite)(Sample*, const Sample*, std::uint32_t) noexcept>
void CompositeBGRA8Over(Sample* destination, const std::uint8_t* source, std::uint32_t pixels) noexcept {
    // The length is counted in samples, so the buffer takes 4096 bytes for either sample type.
    Sample buffer[4096 / sizeof(Sample)];
    constexpr std::uint32_t kMaxPixels = sizeof(buffer) / (sizeof(Sample) * SPP);
    // The product is formed in 64 bits so that a huge count cannot wrap and pass the test. 1024
    // RGBA8 pixels fill the buffer exactly; 1025 would need 4100 bytes.
    if (!(sizeof(Sample) * SPP * std::uint64_t{pixels} <= sizeof(buffer)))
        AssertionFailed(__FILE__, __LINE__, "sizeof (ST) * SPP * pixels <= sizeof (buffer)");
    while (pixels > 0) {
        // A run of 1500 RGBA8 pixels is cut into 1024 and 476.
        const std::uint32_t n = pixels < kMaxPixels ? pixels : kMaxPixels;
        Convert(buffer, source, n);
        Composite(destination, buffer, n);
        destination += std::size_t{n} * SPP;
        source += std::size_t{n} * 4;
        pixels -= n;
    }
}

}  // namespace

// In these four wrappers SPP counts alpha too and has to match the pixel size of both kernels,
// because it sets how far the destination advances after each piece.
void CompositeBGRA8OverGrayAlpha8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    CompositeBGRA8Over<std::uint8_t, 2, BGRA8ToGrayAlpha8, CompositeGrayAlpha8>(d, s, n);
}
void CompositeBGRA8OverRGBA8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    CompositeBGRA8Over<std::uint8_t, 4, BGRA8ToRGBA8, CompositeOver8>(d, s, n);
}
void CompositeBGRA8OverGrayAlpha16(std::uint16_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    CompositeBGRA8Over<std::uint16_t, 2, BGRA8ToGrayAlpha16, CompositeGrayAlpha16>(d, s, n);
}
void CompositeBGRA8OverRGBA16(std::uint16_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    CompositeBGRA8Over<std::uint16_t, 4, BGRA8ToRGBA16, CompositeOver16>(d, s, n);
}

void RGBAToGrayAlpha8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 2, s += 4) {
        // The weights add up to 256, so the shift is the matching division: white stays 255 and
        // pure green gives 38505 >> 8 = 150. Grey never exceeds the largest colour sample, so
        // premultiplied input stays premultiplied.
        d[0] = static_cast<std::uint8_t>((s[0] * 77u + s[1] * 151u + s[2] * 28u) >> 8);
        d[1] = s[3];
    }
}

void RGBAToGrayAlpha16(std::uint16_t* d, const std::uint16_t* s, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 2, s += 4) {
        // The largest sum, 65535 x 256, still fits in 32 bits.
        d[0] = static_cast<std::uint16_t>((s[0] * 77u + s[1] * 151u + s[2] * 28u) >> 8);
        d[1] = s[3];
    }
}

namespace {

// Four pixels at a time from three little-endian words: a byte loop costs a loaded image a fifth
// of its load time.
void RGBToRGBA8Words(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n, std::uint8_t alpha) noexcept {
    // The top byte of a little-endian word is the fourth in memory, where alpha belongs.
    const std::uint32_t a = std::uint32_t{alpha} << 24;
    for (; n >= 4; n -= 4, d += 16, s += 12) {
        std::uint32_t w[3];
        std::memcpy(w, s, 12);
        // The words hold r0 g0 b0 r1, g1 b1 r2 g2 and b2 r3 g3 b3, lowest byte first. Pixels 1 and
        // 2 are each joined from two words; the masks clear the neighbour's byte before alpha goes
        // in. Pixel 3 needs no mask, as the shift leaves its top byte zero.
        const std::uint32_t p[4] = {(w[0] & 0xFFFFFFu) | a, (((w[0] >> 24) | (w[1] << 8)) & 0xFFFFFFu) | a,
                                    (((w[1] >> 16) | (w[2] << 16)) & 0xFFFFFFu) | a, (w[2] >> 8) | a};
        std::memcpy(d, p, 16);
    }
    for (std::uint32_t i = 0; i < n; ++i, d += 4, s += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = alpha;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pixels a step with byte shuffles, on processors that have them (all but the oldest
// x86-64 ones): a few percent of loading a large JPEG into tiles, against the word loop.
__attribute__((target("ssse3"))) void RGBToRGBA8Shuffles(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n,
                                                        std::uint8_t alpha) noexcept {
    // An index of -1 makes the shuffle write a zero byte, which leaves room for alpha to be joined
    // in by the OR.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i a = _mm_set1_epi32(static_cast<int>(std::uint32_t{alpha} << 24));
    // A step reads exactly 48 source bytes, so the three loads never pass the end of the run.
    for (; n >= 16; n -= 16, d += 64, s += 48) {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i s2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        // Source bytes 0-11, 12-27, 24-39 and 36-47 at the bottom of a register: four pixels each.
        const __m128i quarters[4] = {s0, _mm_alignr_epi8(s1, s0, 12), _mm_alignr_epi8(s2, s1, 8), _mm_srli_si128(s2, 4)};
        for (int q = 0; q < 4; ++q)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * q), _mm_or_si128(_mm_shuffle_epi8(quarters[q], spread), a));
    }
    // Up to 15 pixels are left; the pointers and n have already moved past the finished ones.
    RGBToRGBA8Words(d, s, n, alpha);
}
#endif

}  // namespace

void RGBToRGBA8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n, std::uint8_t alpha) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    // Tested once, on the first call. The shuffle version must not run without this check, since a
    // processor lacking SSSE3 would stop on an illegal instruction.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) return RGBToRGBA8Shuffles(d, s, n, alpha);
#endif
    RGBToRGBA8Words(d, s, n, alpha);
}

void RGB16ToRGBA16(std::uint16_t* d, const std::uint16_t* s, std::uint32_t n, std::uint16_t alpha) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 4, s += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = alpha;
}

void Gray8ToGrayAlpha8(std::uint8_t* d, const std::uint8_t* s, std::uint32_t n, std::uint8_t alpha) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 2) d[0] = s[i], d[1] = alpha;
}

void Gray16ToGrayAlpha16(std::uint16_t* d, const std::uint16_t* s, std::uint32_t n, std::uint16_t alpha) noexcept {
    for (std::uint32_t i = 0; i < n; ++i, d += 2) d[0] = s[i], d[1] = alpha;
}

// With two planes of three samples, g0 g1 g2 a0 a1 a2 becomes g0 a0 g1 a1 g2 a2. The planes lie
// exactly count samples apart, with no padding between them.
template <class Sample, unsigned SPP>
void PlanarToInterleaved(Sample* interleaved, const Sample* planes, std::uint32_t count) noexcept {
    for (unsigned k = 0; k < SPP; ++k) {
        const Sample* plane = planes + std::size_t{k} * count;
        for (std::uint32_t i = 0; i < count; ++i) interleaved[std::size_t{i} * SPP + k] = plane[i];
    }
}

// The template body is visible only in this source file, so callers elsewhere link to these four
// instances; another combination needs its own line here.
template void PlanarToInterleaved<std::uint8_t, 2>(std::uint8_t*, const std::uint8_t*, std::uint32_t) noexcept;
template void PlanarToInterleaved<std::uint8_t, 4>(std::uint8_t*, const std::uint8_t*, std::uint32_t) noexcept;
template void PlanarToInterleaved<std::uint16_t, 2>(std::uint16_t*, const std::uint16_t*, std::uint32_t) noexcept;
template void PlanarToInterleaved<std::uint16_t, 4>(std::uint16_t*, const std::uint16_t*, std::uint32_t) noexcept;

}  // namespace PixelFormat
