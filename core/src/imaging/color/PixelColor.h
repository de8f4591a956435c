#pragma once
// How a colour travels between a raster pixel and a colour record or colour.
//
// A pixel is an unsigned integer of 8 to 64 bits holding the channels of one model in the
// record's storage order, the first channel in the lowest bits: 8-bit channels one byte each
// (b0, b1, …), 16-bit channels one 16-bit word each (w0, w1, …). An 8-bit channel becomes
// 16 bits as value × 257 and a 16-bit value becomes 8 bits as its high byte. A record made from
// a pixel without alpha is opaque; a pixel without alpha made from a colour drops its alpha.
//
// Unpacking (three-channel means RGB, CIELab and CIE XYZ, channels c0 c1 c2):
//   width alpha   AlphaOnly  three-channel             CMYK                      Gray           Spot
//   8     -       b0         -                         -                         b0, opaque     b0, opaque
//   16    clear   w0         -                         -                         w0, opaque     w0, opaque
//   16    set     w0         -                         -                         b0, alpha b1   b0, alpha b1
//   24    -       -          b0 b1 b2, opaque          -                         -              -
//   32    clear   -          b0 b1 b2, opaque          b0 b1 b2 b3, opaque       w0, alpha w1   -
//   32    set     -          b0 b1 b2, alpha b3        b0 b1 b2 b3, opaque       w0, alpha w1   -
//   40    -       -          -                         b0 b1 b2 b3, alpha b4     -              -
//   48    -       -          w0 w1 w2, opaque          -                         -              -
//   64    clear   -          w0 w1 w2, alpha w3        w0 w1 w2 w3, opaque       -              -
//   64    set     -          w0 w1 w2, alpha w3        b0 b1 b2 b3, alpha b4     -              -
//
// Packing (hb: high byte):
//   8   AlphaOnly, Gray   hb(channel 0)
//   16  AlphaOnly         channel 0 (the alpha)
//   16  Gray              grey; with the alpha flag hb(grey) | hb(alpha) << 8
//   24  three-channel     hb(c0) hb(c1) hb(c2)
//   32  three-channel     hb(c0) hb(c1) hb(c2), then hb(alpha) with the alpha flag or 255
//   32  CMYK              hb(C) hb(M) hb(Y) hb(K)
//   32  Gray              grey | alpha << 16
//   40  CMYK              hb(C) hb(M) hb(Y) hb(K) hb(alpha)
//   48  three-channel     c0 c1 c2
//   64  three-channel     c0 c1 c2 alpha; CMYK: C M Y K
// Every other width and model gives pixel 0, and so does a colour whose record has fewer
// channels than the entry reads. Nothing here allocates but the colours ColorFromPixel makes.

#include "imaging/color/ColorBase.h"
#include "imaging/color/ColorModel.h"
#include "imaging/color/IColor.h"
#include "imaging/color/IColorSpace.h"

#include <cstdint>
#include <optional>

namespace PixelColor {

// The record of the model made from a pixel of the given width (8, 16, 24, 32, 40, 48 or 64),
// by the unpacking table; none where the table has no entry.
std::optional<ColorBase> MakeColorBase(ColorModel model, std::uint64_t pixel, int width, bool hasAlpha);

// Fill a record by its own code, which they never change; a code without an entry (CMYK in
// FromRGB24, None, AlphaOnly, Spot, 8 or any code outside 0..8) throws PixelToColorError
// (code 0) and leaves the record as it was.
// A 32-bit pixel.
void FromPixel(ColorBase& record, std::uint32_t pixel, bool hasAlpha);
// Three 8-bit channels in the low 24 bits.
void FromRGB24(ColorBase& record, std::uint32_t pixel);

// The colour that the space makes of the record unpacked from the pixel; empty where the table
// has no entry for the space's model.
IColor::Ptr ColorFromPixel8(const IColorSpace& space, std::uint8_t pixel);
IColor::Ptr ColorFromPixel16(const IColorSpace& space, std::uint16_t pixel, bool hasAlpha);
IColor::Ptr ColorFromPixel24(const IColorSpace& space, std::uint32_t pixel);
IColor::Ptr ColorFromPixel32(const IColorSpace& space, std::uint32_t pixel, bool hasAlpha);
IColor::Ptr ColorFromPixel40(const IColorSpace& space, std::uint64_t pixel);
IColor::Ptr ColorFromPixel48(const IColorSpace& space, std::uint64_t pixel);
IColor::Ptr ColorFromPixel64(const IColorSpace& space, std::uint64_t pixel, bool hasAlpha);

// The pixel packed from the colour's channels as they stand, by the packing table for the
// image's model; 0 where the table has no entry or the record lacks a channel the entry reads.
std::uint8_t PixelFromColor8(ColorModel model, const IColor& color);
std::uint16_t PixelFromColor16(ColorModel model, const IColor& color, bool hasAlpha);
std::uint32_t PixelFromColor24(ColorModel model, const IColor& color);
std::uint32_t PixelFromColor32(ColorModel model, const IColor& color, bool hasAlpha);
std::uint64_t PixelFromColor40(ColorModel model, const IColor& color);
std::uint64_t PixelFromColor48(ColorModel model, const IColor& color);
std::uint64_t PixelFromColor64(ColorModel model, const IColor& color);

// Fills the colour's own record from one raw pixel of channelCount channels of channelWidth
// bits, read little-endian from `pixel`:
//   8 bits × 1..5 channels    SetFromPixel8, SetFromPixel16, FromRGB24, FromPixel, SetFromPixel40
//   16 bits × 1..4 channels   SetFromPixel16, FromPixel, SetFromPixel48, SetFromPixel64
// (the alpha flag passed on where the setter takes one). A width other than 8 or 16 throws
// PixelToColorError code 1, a count outside those ranges code 2, a record whose model cannot
// take the pixel code 0; only as many bytes as the pixel has are read.
void StoreRawPixel(const void* pixel, IColor& color, int channelWidth, int channelCount, bool hasAlpha);

}  // namespace PixelColor
