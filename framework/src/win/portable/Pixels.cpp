#include "win/portable/Pixels.h"

#include <cmath>

namespace WinPixels {

void PremultiplyBGRA(std::uint8_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = pixels + 4 * i;
        const unsigned alpha = p[3];
        for (int c = 0; c < 3; ++c) p[c] = std::uint8_t((p[c] * alpha + 127) / 255);
    }
}

void ExpandBGRToBGRA(std::uint8_t* pixels, std::size_t count) {
    // From the last pixel backwards, so no source byte is overwritten before it is read.
    for (std::size_t i = count; i-- > 0;) {
        const std::uint8_t b = pixels[3 * i], g = pixels[3 * i + 1], r = pixels[3 * i + 2];
        pixels[4 * i] = b;
        pixels[4 * i + 1] = g;
        pixels[4 * i + 2] = r;
        pixels[4 * i + 3] = 255;
    }
}

std::uint32_t TranslucentFillPixel(std::uint32_t colorBGR, double opacity) {
    if (!(opacity > 0)) opacity = 0;
    if (opacity > 1) opacity = 1;
    const std::uint32_t alpha = std::uint32_t(opacity * 255);
    const std::uint32_t red = (colorBGR & 0xFF) * alpha / 255;
    const std::uint32_t green = ((colorBGR >> 8) & 0xFF) * alpha / 255;
    const std::uint32_t blue = ((colorBGR >> 16) & 0xFF) * alpha / 255;
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

std::string DocumentWindowTitle(const std::string& title, double zoom, bool modified) {
    const double percent = std::trunc(zoom * 100 + 0.5);
    // A zoom the view never gives (NaN, absurd factors) still makes a readable title.
    const long long shown = (percent >= 0 && percent < 1e12) ? (long long)percent : 0;
    std::string text = title + " @ " + std::to_string(shown) + "%";
    if (modified) text += " *";
    return text;
}

}  // namespace WinPixels
