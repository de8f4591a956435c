/*
 * Converts between packed pixel integers and colour records, in both directions. All unpacking
 * defined here goes through one width-and-model switch, MakeColorBase, whose empty result becomes
 * an exception when an existing record is being filled and a null pointer when a new colour is
 * wanted. Packing runs the other way: the image's model picks the layout, and the colour's
 * channels are read only after a check that its record has enough of them. StoreRawPixel sits on
 * top, assembling raw bytes into an integer and handing it to the setter for that layout.
 */
#include "imaging/color/PixelColor.h"

#include "imaging/color/PixelToColorError.h"

#include <cstddef>
#include <cstring>

namespace {

// These models share one layout, three colour channels and then alpha at index 3, so packing and
// unpacking treat them alike.
bool IsThreeChannel(ColorModel model) noexcept {
    return model == ColorModel::RGB || model == ColorModel::CIELab || model == ColorModel::CIEXYZ;
}

// Byte i of the pixel widened to 16 bits, and 16-bit word i.
std::uint16_t Byte16(std::uint64_t pixel, int i) noexcept {
    // 257 is 0x101, so the byte is repeated in both halves: 0x80 becomes 0x8080 and 255 becomes
    // 65535, the largest product. HighByte therefore gives the original byte back exactly.
    return static_cast<std::uint16_t>(((pixel >> (8 * i)) & 0xFF) * 257);
}
std::uint16_t Word(std::uint64_t pixel, int i) noexcept {
    return static_cast<std::uint16_t>((pixel >> (16 * i)) & 0xFFFF);
}

// Truncates rather than rounds: 0x80FF gives 0x80. The 64-bit result lets callers shift it by 24
// or 32 bits, which would overflow a promoted int.
std::uint64_t HighByte(std::uint16_t v) noexcept { return v >> 8; }

// Writes five slots whatever the model, so the channel array must hold at least five. Slots the
// caller leaves out become 0.
ColorBase Record(ColorModel model, std::uint16_t c0, std::uint16_t c1 = 0, std::uint16_t c2 = 0,
                 std::uint16_t c3 = 0, std::uint16_t c4 = 0) noexcept {
    ColorBase record(model);
    std::uint16_t* c = record.Channels();
    c[0] = c0;
    c[1] = c1;
    c[2] = c2;
    c[3] = c3;
    c[4] = c4;
    return record;
}

// The unpacked record copied into `record`, or PixelToColorError 0 with the record untouched.
void Fill(ColorBase& record, std::uint64_t pixel, int width, bool hasAlpha) {
    // Unpacking by the record's own code keeps that code through the assignment below, and testing
    // the result first is what leaves the record intact on a throw.
    const std::optional<ColorBase> unpacked = PixelColor::MakeColorBase(record.GetKind(), pixel, width, hasAlpha);
    if (!unpacked) throw PixelToColorError(PixelToColorError::kSizeMismatch);
    record = *unpacked;
}

// The colour's channels when its record has at least `needed` of them, else null.
const std::uint16_t* ChannelsFor(const IColor& color, std::size_t needed) {
    // The count has to include alpha, since callers ask for 4 for three channels with alpha and 5
    // for CMYK with alpha. Only the count is tested, not the model: a colour of another model with
    // enough channels passes, and its values are packed unconverted.
    return color.GetColorBase().ChannelCount() >= needed ? color.GetChannels() : nullptr;
}

// `bytes` bytes at p as an unsigned little-endian integer.
std::uint64_t LoadLittleEndian(const void* p, int bytes) noexcept {
    // The copy makes any alignment of p acceptable; `bytes` must not exceed the 8 held here.
    unsigned char b[8] = {};
    std::memcpy(b, p, static_cast<std::size_t>(bytes));
    std::uint64_t v = 0;
    // Starts at the last byte so that the first ends up lowest: bytes 34 12 (hex) give 0x1234
    // whatever the host's byte order.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

}  // namespace

namespace PixelColor {

// A model without an entry at a width breaks out of the switch to the empty result. Each entry
// reads only bits inside its width, so higher bits of the pixel have no effect.
std::optional<ColorBase> MakeColorBase(ColorModel model, std::uint64_t pixel, int width, bool hasAlpha) {
    const auto b = [pixel](int i) { return Byte16(pixel, i); };
    const auto w = [pixel](int i) { return Word(pixel, i); };
    const bool three = IsThreeChannel(model);
    const bool cmyk = model == ColorModel::CMYK;
    const bool grayOrSpot = model == ColorModel::Gray || model == ColorModel::Spot;
    const bool alphaOnly = model == ColorModel::AlphaOnly;
    switch (width) {
        case 8:
            // The single channel is itself the alpha, so no opaque value is added after it.
            if (alphaOnly) return Record(model, b(0));
            if (grayOrSpot) return Record(model, b(0), 65535);
            break;
        case 16:
            if (alphaOnly) return Record(model, w(0));
            // The flag changes the split, not just the alpha: 0x80FF gives grey 0xFFFF with alpha
            // 0x8080 when set, and opaque grey 0x80FF when clear.
            if (grayOrSpot) return hasAlpha ? Record(model, b(0), b(1)) : Record(model, w(0), 65535);
            break;
        case 24:
            if (three) return Record(model, b(0), b(1), b(2), 65535);
            break;
        case 32:
            if (three) return Record(model, b(0), b(1), b(2), hasAlpha ? b(3) : std::uint16_t{65535});
            if (cmyk) return Record(model, b(0), b(1), b(2), b(3), 65535);
            if (model == ColorModel::Gray) return Record(model, w(0), w(1));
            break;
        case 40:
            if (cmyk) return Record(model, b(0), b(1), b(2), b(3), b(4));
            break;
        case 48:
            if (three) return Record(model, w(0), w(1), w(2), 65535);
            break;
        case 64:
            if (three) return Record(model, w(0), w(1), w(2), w(3));
            // With the flag set the channels are bytes and the top 24 bits are ignored.
            // PixelFromColor64 writes CMYK as four words, which is the layout read with the flag
            // clear.
            if (cmyk) return hasAlpha ? Record(model, b(0), b(1), b(2), b(3), b(4)) : Record(model, w(0), w(1), w(2), w(3), 65535);
            break;
        default: break;
    }
    return std::nullopt;
}

void FromPixel(ColorBase& record, std::uint32_t pixel, bool hasAlpha) { Fill(record, pixel, 32, hasAlpha); }

void FromRGB24(ColorBase& record, std::uint32_t pixel) { Fill(record, pixel & 0xFFFFFFu, 24, false); }

namespace {

// A missing entry gives null here instead of the exception Fill throws, so callers must test the
// pointer.
IColor::Ptr ColorFromPixel(const IColorSpace& space, std::uint64_t pixel, int width, bool hasAlpha) {
    const std::optional<ColorBase> record = MakeColorBase(space.GetKind(), pixel, width, hasAlpha);
    return record ? space.MakeColor(*record) : nullptr;
}

}  // namespace

IColor::Ptr ColorFromPixel8(const IColorSpace& space, std::uint8_t pixel) { return ColorFromPixel(space, pixel, 8, false); }
IColor::Ptr ColorFromPixel16(const IColorSpace& space, std::uint16_t pixel, bool hasAlpha) {
    return ColorFromPixel(space, pixel, 16, hasAlpha);
}
IColor::Ptr ColorFromPixel24(const IColorSpace& space, std::uint32_t pixel) {
    return ColorFromPixel(space, pixel & 0xFFFFFFu, 24, false);
}
IColor::Ptr ColorFromPixel32(const IColorSpace& space, std::uint32_t pixel, bool hasAlpha) {
    return ColorFromPixel(space, pixel, 32, hasAlpha);
}
// The false flag loses nothing: the 40-bit entry takes alpha from the fifth byte without looking
// at it.
IColor::Ptr ColorFromPixel40(const IColorSpace& space, std::uint64_t pixel) {
    return ColorFromPixel(space, pixel & 0xFF'FFFF'FFFFu, 40, false);
}
IColor::Ptr ColorFromPixel48(const IColorSpace& space, std::uint64_t pixel) {
    return ColorFromPixel(space, pixel & 0xFFFF'FFFF'FFFFu, 48, false);
}
IColor::Ptr ColorFromPixel64(const IColorSpace& space, std::uint64_t pixel, bool hasAlpha) {
    return ColorFromPixel(space, pixel, 64, hasAlpha);
}

std::uint8_t PixelFromColor8(ColorModel model, const IColor& color) {
    // 0 is also a valid pixel, so a caller cannot tell an unsupported model from a channel value
    // of zero.
    if (model != ColorModel::AlphaOnly && model != ColorModel::Gray) return 0;
    const std::uint16_t* c = ChannelsFor(color, 1);
    return c ? static_cast<std::uint8_t>(HighByte(c[0])) : 0;
}

std::uint16_t PixelFromColor16(ColorModel model, const IColor& color, bool hasAlpha) {
    if (model == ColorModel::AlphaOnly || (model == ColorModel::Gray && !hasAlpha)) {
        const std::uint16_t* c = ChannelsFor(color, 1);
        return c ? c[0] : 0;
    }
    if (model == ColorModel::Gray) {
        const std::uint16_t* c = ChannelsFor(color, 2);
        return c ? static_cast<std::uint16_t>(HighByte(c[0]) | HighByte(c[1]) << 8) : 0;
    }
    return 0;
}

std::uint32_t PixelFromColor24(ColorModel model, const IColor& color) {
    if (!IsThreeChannel(model)) return 0;
    const std::uint16_t* c = ChannelsFor(color, 3);
    // For example, channels 0xFFFF, 0x8000 and 0x1234 pack to 0x1280FF.
    return c ? static_cast<std::uint32_t>(HighByte(c[0]) | HighByte(c[1]) << 8 | HighByte(c[2]) << 16) : 0;
}

std::uint32_t PixelFromColor32(ColorModel model, const IColor& color, bool hasAlpha) {
    if (IsThreeChannel(model)) {
        // The fourth channel is demanded only when it will be read.
        const std::uint16_t* c = ChannelsFor(color, hasAlpha ? 4 : 3);
        if (!c) return 0;
        const std::uint64_t alpha = hasAlpha ? HighByte(c[3]) : 255;
        return static_cast<std::uint32_t>(HighByte(c[0]) | HighByte(c[1]) << 8 | HighByte(c[2]) << 16 | alpha << 24);
    }
    if (model == ColorModel::CMYK) {
        const std::uint16_t* c = ChannelsFor(color, 4);
        return c ? static_cast<std::uint32_t>(HighByte(c[0]) | HighByte(c[1]) << 8 | HighByte(c[2]) << 16 |
                                              HighByte(c[3]) << 24)
                 : 0;
    }
    if (model == ColorModel::Gray) {
        const std::uint16_t* c = ChannelsFor(color, 2);
        // Widened before the shift because a 16-bit value promotes to int, and a large alpha
        // shifted by 16 would overflow it.
        return c ? static_cast<std::uint32_t>(c[0]) | static_cast<std::uint32_t>(c[1]) << 16 : 0;
    }
    return 0;
}

std::uint64_t PixelFromColor40(ColorModel model, const IColor& color) {
    if (model != ColorModel::CMYK) return 0;
    const std::uint16_t* c = ChannelsFor(color, 5);
    if (!c) return 0;
    return HighByte(c[0]) | HighByte(c[1]) << 8 | HighByte(c[2]) << 16 | HighByte(c[3]) << 24 | HighByte(c[4]) << 32;
}

std::uint64_t PixelFromColor48(ColorModel model, const IColor& color) {
    if (!IsThreeChannel(model)) return 0;
    const std::uint16_t* c = ChannelsFor(color, 3);
    if (!c) return 0;
    return std::uint64_t{c[0]} | std::uint64_t{c[1]} << 16 | std::uint64_t{c[2]} << 32;
}

std::uint64_t PixelFromColor64(ColorModel model, const IColor& color) {
    if (!IsThreeChannel(model) && model != ColorModel::CMYK) return 0;
    // Four is enough for both layouts: the fourth channel is alpha for three-channel models and
    // black for CMYK, whose alpha is left out.
    const std::uint16_t* c = ChannelsFor(color, 4);
    if (!c) return 0;
    return std::uint64_t{c[0]} | std::uint64_t{c[1]} << 16 | std::uint64_t{c[2]} << 32 | std::uint64_t{c[3]} << 48;
}

void StoreRawPixel(const void* pixel, IColor& color, int channelWidth, int channelCount, bool hasAlpha) {
    ColorBase& record = color.GetColorBase();
    if (channelWidth == 8) {
        switch (channelCount) {
            case 1: record.SetFromPixel8(static_cast<std::uint8_t>(LoadLittleEndian(pixel, 1))); return;
            case 2: record.SetFromPixel16(static_cast<std::uint16_t>(LoadLittleEndian(pixel, 2)), hasAlpha); return;
            case 3: FromRGB24(record, static_cast<std::uint32_t>(LoadLittleEndian(pixel, 3))); return;
            case 4: FromPixel(record, static_cast<std::uint32_t>(LoadLittleEndian(pixel, 4)), hasAlpha); return;
            case 5: record.SetFromPixel40(LoadLittleEndian(pixel, 5)); return;
            default: throw PixelToColorError(PixelToColorError::kChannelLayout);
        }
    }
    if (channelWidth == 16) {
        switch (channelCount) {
            case 1: record.SetFromPixel16(static_cast<std::uint16_t>(LoadLittleEndian(pixel, 2)), hasAlpha); return;
            // Only the total of 32 bits is passed on, and the record's code decides the split: a
            // Gray record takes two words, an RGB record four bytes.
            case 2: FromPixel(record, static_cast<std::uint32_t>(LoadLittleEndian(pixel, 4)), hasAlpha); return;
            case 3: record.SetFromPixel48(LoadLittleEndian(pixel, 6)); return;
            case 4: record.SetFromPixel64(LoadLittleEndian(pixel, 8), hasAlpha); return;
            // Five 16-bit channels would need 80 bits, more than the 64-bit integer holds.
            default: throw PixelToColorError(PixelToColorError::kChannelLayout);
        }
    }
    throw PixelToColorError(PixelToColorError::kChannelWidth);
}

}  // namespace PixelColor
