#pragma once
// How each image-model format turns colours into pixels and back, and composes one pixel over
// another. Pixel values are those of the pixel map (the low 24, 40 or 48 bits of wider words).
//
//   format    Fill (GetPixel)        Make (GetPixelColor)   Pack (SetPixel)       Blend
//   <8, a>    SetFromPixel8          ColorFromPixel8        PixelFromColor8       -
//   <16, a>   SetFromPixel16, a      ColorFromPixel16, a    PixelFromColor16, a   a: CompositeGrayAlpha8
//   <24, a>   FromRGB24              ColorFromPixel24       PixelFromColor24      -
//   <32, a>   FromPixel, a           ColorFromPixel32, a    PixelFromColor32, a   a: CompositeGrayAlpha16 for
//                                                                                  2 samples, else CompositeOver8
//   <40, a>   SetFromPixel40         ColorFromPixel40       PixelFromColor40      a: four inks and alpha, 8 bits
//   <48, a>   SetFromPixel48         ColorFromPixel48       PixelFromColor48      -
//   <64, a>   SetFromPixel64, a      ColorFromPixel64, a    PixelFromColor64      a: CompositeOver16
// Where Blend has no rule ("-", and every format without alpha) BlendPixel stores the packed
// colour as SetPixel does. Samples are split from and joined into the pixel value by shifts, so
// the rules do not depend on the machine's byte order.

#include "imaging/color/ColorBase.h"
#include "imaging/color/ColorModel.h"
#include "imaging/color/IColor.h"
#include "imaging/color/IColorSpace.h"
#include "imaging/color/PixelColor.h"
#include "imaging/pixelformat/PixelFormat.h"

#include <cstdint>

namespace ImageModelPixels {

// One pixel composed by a run kernel over `Count` samples of type Sample.
template <class Sample, unsigned Count, class Word>
Word Compose(Word destination, Word source, void (*kernel)(Sample*, const Sample*, std::uint32_t) noexcept) noexcept {
    constexpr unsigned kBits = 8 * sizeof(Sample);
    Sample d[Count];
    Sample s[Count];
    for (unsigned i = 0; i < Count; ++i) {
        d[i] = static_cast<Sample>(destination >> (kBits * i));
        s[i] = static_cast<Sample>(source >> (kBits * i));
    }
    kernel(d, s, 1);
    Word result = 0;
    for (unsigned i = 0; i < Count; ++i) result |= static_cast<Word>(d[i]) << (kBits * i);
    return result;
}

template <unsigned Bits, unsigned Alpha>
struct Rules;

template <unsigned Alpha>
struct Rules<8, Alpha> {
    using Word = std::uint32_t;
    static constexpr bool kComposes = false;
    static Word Pack(ColorModel model, const IColor& color) { return PixelColor::PixelFromColor8(model, color); }
    static void Fill(ColorBase& record, Word pixel) { record.SetFromPixel8(static_cast<std::uint8_t>(pixel)); }
    static IColor::Ptr Make(const IColorSpace& space, Word pixel) {
        return PixelColor::ColorFromPixel8(space, static_cast<std::uint8_t>(pixel));
    }
};

template <unsigned Alpha>
struct Rules<16, Alpha> {
    using Word = std::uint32_t;
    static constexpr bool kAlpha = Alpha != 0;
    static constexpr bool kComposes = kAlpha;
    static Word Pack(ColorModel model, const IColor& color) { return PixelColor::PixelFromColor16(model, color, kAlpha); }
    static void Fill(ColorBase& record, Word pixel) { record.SetFromPixel16(static_cast<std::uint16_t>(pixel), kAlpha); }
    static IColor::Ptr Make(const IColorSpace& space, Word pixel) {
        return PixelColor::ColorFromPixel16(space, static_cast<std::uint16_t>(pixel), kAlpha);
    }
    static Word Blend(Word destination, Word source, std::uint8_t) noexcept {
        return Compose<std::uint8_t, 2>(destination, source, PixelFormat::CompositeGrayAlpha8);
    }
};

template <unsigned Alpha>
struct Rules<24, Alpha> {
    using Word = std::uint32_t;
    static constexpr bool kComposes = false;
    static Word Pack(ColorModel model, const IColor& color) { return PixelColor::PixelFromColor24(model, color); }
    static void Fill(ColorBase& record, Word pixel) { PixelColor::FromRGB24(record, pixel); }
    static IColor::Ptr Make(const IColorSpace& space, Word pixel) { return PixelColor::ColorFromPixel24(space, pixel); }
};

template <unsigned Alpha>
struct Rules<32, Alpha> {
    using Word = std::uint32_t;
    static constexpr bool kAlpha = Alpha != 0;
    static constexpr bool kComposes = kAlpha;
    static Word Pack(ColorModel model, const IColor& color) { return PixelColor::PixelFromColor32(model, color, kAlpha); }
    static void Fill(ColorBase& record, Word pixel) { PixelColor::FromPixel(record, pixel, kAlpha); }
    static IColor::Ptr Make(const IColorSpace& space, Word pixel) {
        return PixelColor::ColorFromPixel32(space, pixel, kAlpha);
    }
    // Grey and alpha of 16 bits each for two samples, else four 8-bit samples.
    static Word Blend(Word destination, Word source, std::uint8_t samples) noexcept {
        if (samples == 2) return Compose<std::uint16_t, 2>(destination, source, PixelFormat::CompositeGrayAlpha16);
        return Compose<std::uint8_t, 4>(destination, source, PixelFormat::CompositeOver8);
    }
};

template <unsigned Alpha>
struct Rules<40, Alpha> {
    using Word = std::uint64_t;
    static constexpr bool kComposes = Alpha != 0;
    static Word Pack(ColorModel model, const IColor& color) { return PixelColor::PixelFromColor40(model, color); }
    static void Fill(ColorBase& record, Word pixel) { record.SetFromPixel40(pixel); }
    static IColor::Ptr Make(const IColorSpace& space, Word pixel) { return PixelColor::ColorFromPixel40(space, pixel); }
    // Cyan, magenta, yellow, black and alpha, 8 bits each, by the same source-over rule.
    static Word Blend(Word destination, Word source, std::uint8_t) noexcept {
        return Compose<std::uint8_t, 5>(destination, source, PixelFormat::CompositeOverSamples<std::uint8_t, 4>);
    }
};

template <unsigned Alpha>
struct Rules<48, Alpha> {
    using Word = std::uint64_t;
    static constexpr bool kComposes = false;
    static Word Pack(ColorModel model, const IColor& color) { return PixelColor::PixelFromColor48(model, color); }
    static void Fill(ColorBase& record, Word pixel) { record.SetFromPixel48(pixel); }
    static IColor::Ptr Make(const IColorSpace& space, Word pixel) { return PixelColor::ColorFromPixel48(space, pixel); }
};

template <unsigned Alpha>
struct Rules<64, Alpha> {
    using Word = std::uint64_t;
    static constexpr bool kAlpha = Alpha != 0;
    static constexpr bool kComposes = kAlpha;
    static Word Pack(ColorModel model, const IColor& color) { return PixelColor::PixelFromColor64(model, color); }
    static void Fill(ColorBase& record, Word pixel) { record.SetFromPixel64(pixel, kAlpha); }
    static IColor::Ptr Make(const IColorSpace& space, Word pixel) {
        return PixelColor::ColorFromPixel64(space, pixel, kAlpha);
    }
    static Word Blend(Word destination, Word source, std::uint8_t) noexcept {
        return Compose<std::uint16_t, 4>(destination, source, PixelFormat::CompositeOver16);
    }
};

}  // namespace ImageModelPixels
