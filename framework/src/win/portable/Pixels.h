#pragma once
// Pixel and text arithmetic of the window shell, kept native so that it is tested with the core:
// premultiplying decoded pictures, the one-pixel fill of translucent rectangles, the colour of
// grey-out, and a document window's title. Plain types only (included under the Windows headers).

#include <cstddef>
#include <cstdint>
#include <string>

namespace WinPixels {

// 32-bit pixels in memory order blue, green, red, alpha. Each colour byte c becomes
// (c x alpha + 127) / 255, so alpha 255 keeps it and alpha 0 clears it.
void PremultiplyBGRA(std::uint8_t* pixels, std::size_t count);

// Widens `count` packed 3-byte pixels (blue, green, red) at the start of `pixels` to 4 bytes with
// alpha 255, in place: the buffer holds 4 x count bytes.
void ExpandBGRToBGRA(std::uint8_t* pixels, std::size_t count);

// The premultiplied pixel with which a translucent rectangle is filled: colour 0x00BBGGRR,
// opacity 0..1 (clamped; NaN is 0). Alpha is the truncation of opacity x 255, each channel
// channel x alpha / 255 (integer division). Returned as 0xAARRGGBB.
std::uint32_t TranslucentFillPixel(std::uint32_t colorBGR, double opacity);

// "<title> @ <zoom>%" with " *" appended when modified; the zoom text is the truncation of
// zoom x 100 + 0.5 (a factor of 1 is 100 percent). UTF-8 in and out.
std::string DocumentWindowTitle(const std::string& title, double zoom, bool modified);

}  // namespace WinPixels
