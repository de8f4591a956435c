/*
 * Turns colours and raw channel records of one colour space into those of another. MakeConverter
 * picks the converter: a plain channel copy when the two spaces compare equal, otherwise one that
 * goes from source record to CIE XYZ to target record. A CMYK record into an RGB record leaves
 * that path for a fixed polynomial. Empty spaces are refused at construction, so the conversions
 * use both pointers unchecked.
 */
#include "imaging/color/ColorConverter.h"

#include "imaging/color/Color.h"
#include "imaging/color/ColorSpace.h"

namespace {

using ColorSpace::Error;

IColorSpace::Ptr Checked(IColorSpace::Ptr space) {
    if (!space) throw Error(Error::kUnimplementedSpace);
    return space;
}

// 255/65535: a 16-bit ink to the 8-bit scale.
constexpr double kTo8Bit = 0.0038910505836575876;

// An 8-bit-scale value held to 0..255 (NaN to 255), widened to 16 bits.
std::uint16_t Widen(double v) noexcept {
    // The negated test also catches NaN, which compares false with everything; v >= 255 would let
    // it reach the integer cast, where the result is undefined.
    if (!(v < 255)) v = 255;
    else if (!(v > 0)) v = 0;
    // 257 is 65535/255, so 255 gives exactly 65535.
    return static_cast<std::uint16_t>(v * 257);
}

}  // namespace

ColorConverter::ColorConverter(IColorSpace::Ptr source, IColorSpace::Ptr target)
    : fSource(Checked(std::move(source))), fTarget(Checked(std::move(target))) {}

IColor::Ptr ColorConverter::Convert(const IColor& color) const { return Color::Convert(color, fTarget); }

ColorRGB ColorConverter::CMYKToRGB(const ColorCMYK& cmyk) noexcept {
    // The inks inverted: how much of each is absent, 0..255.
    const double c = (65535 - cmyk.Cyan()) * kTo8Bit;
    const double m = (65535 - cmyk.Magenta()) * kTo8Bit;
    const double y = (65535 - cmyk.Yellow()) * kTo8Bit;
    const double n = (65535 - cmyk.Black()) * kTo8Bit;
    // With no ink c, m, y and n are all 255 and red comes to about 255.2, so white needs the clamp
    // in Widen. Full black makes n 0, and with it all three results.
    const double red = (0.5882 * c + 80 - 0.3529 * m - 0.1373 * y + 0.00185 * c * m + 0.00046 * c * y) * n / 255;
    const double green =
        (66 - 0.1961 * c + 0.2745 * m - 0.0627 * y + 0.00215 * c * m + 0.00008 * c * y + 0.00062 * m * y) * n / 255;
    const double blue =
        (86 - 0.3255 * c - 0.1569 * m + 0.1647 * y + 0.00046 * c * m + 0.00123 * c * y + 0.00215 * m * y) * n / 255;
    return {Widen(red), Widen(green), Widen(blue), cmyk.Alpha()};
}

void ColorConverter::ConvertColorBase(const ColorBase& source, ColorBase& target) const {
    // Decided on the records' own codes before either space is asked, so this path works even when
    // a space holds no converter.
    if (source.GetKind() == ColorModel::CMYK && target.GetKind() == ColorModel::RGB) {
        const ColorRGB rgb = CMYKToRGB(ColorCMYK(source));
        std::uint16_t* out = Channels(target);
        for (int i = 0; i < 4; ++i) out[i] = rgb.Channels()[i];
        return;
    }
    const ColorCIEXYZ xyz = fSource->ToXYZ(source);
    fTarget->FromXYZ(xyz, target);
}

// fSource is declared before fChannelCount, so it has passed Checked when its count is read; RGB
// gives 3 + 1 = 4.
NullColorConverter::NullColorConverter(IColorSpace::Ptr source, IColorSpace::Ptr target)
    : fSource(Checked(std::move(source))), fTarget(Checked(std::move(target))),
      fChannelCount(fSource->ChannelCount() + 1u) {}

IColor::Ptr NullColorConverter::Convert(const IColor& color) const { return color.Clone(); }

void NullColorConverter::ConvertColorBase(const ColorBase& source, ColorBase& target) const {
    // A record of another model may not have the channels to copy, or room for them.
    if (source.GetKind() != fSource->GetKind() || target.GetKind() != fTarget->GetKind() ||
        fChannelCount > source.ChannelCount() || fChannelCount > target.ChannelCount())
        throw Error(Error::kIncompatibleColor);
    const std::uint16_t* in = Channels(source);
    std::uint16_t* out = Channels(target);
    for (std::uint32_t i = 0; i < fChannelCount; ++i) out[i] = in[i];
}

std::shared_ptr<const IColorConverter> Color::MakeConverter(const IColorSpace::Ptr& source,
                                                            const IColorSpace::Ptr& target) {
    // Must come before Equals, which needs both spaces.
    if (!source || !target) throw Error(Error::kUnimplementedSpace);
    if (source->Equals(*target)) return std::make_shared<NullColorConverter>(source, target);
    return std::make_shared<ColorConverter>(source, target);
}
