/*
 * Does the arithmetic on channel records, creates them by model code and fills them from raw
 * pixels. The model code decides how many slots are touched, and results of the arithmetic pass
 * through Saturate before they are stored. The pixel setters differ only in the width and alpha
 * flag they give to Fill.
 */
#include "imaging/color/ColorBase.h"

#include "imaging/color/PixelColor.h"
#include "imaging/color/PixelToColorError.h"

#include <optional>

namespace {

// A sum or product truncated toward zero and held to 0..65535; NaN stores 0.
std::uint16_t Saturate(double v) noexcept {
    // Written as a negated test so that NaN, which fails every ordered comparison, also ends here.
    // Both limits must come before the cast, which is undefined for a double outside the target's
    // range.
    if (!(v > 0)) return 0;
    if (v >= 65535) return 65535;
    return static_cast<std::uint16_t>(v);
}

}  // namespace

void ColorBase::Scale(double factor) noexcept {
    for (std::size_t i = 0; i < ChannelCount(); ++i) fChannels[i] = Saturate(fChannels[i] * factor);
}

void ColorBase::AddWeighted(const ColorBase& other, double factor, bool weightAlpha) noexcept {
    const std::size_t count = ChannelCount();
    // Without this, count - 1 would wrap round to a huge index for a record without channels.
    if (count == 0) return;
    const std::size_t alpha = count - 1;
    // With factor 0.5, 1000 plus 301 gives 1150.5, stored as 1150.
    for (std::size_t i = 0; i < alpha; ++i) fChannels[i] = Saturate(other.fChannels[i] * factor + fChannels[i]);
    fChannels[alpha] = Saturate(weightAlpha ? fChannels[alpha] + other.fChannels[alpha] * factor
                                            : fChannels[alpha] + static_cast<double>(other.fChannels[alpha]));
}

std::unique_ptr<ColorBase> ColorBase::Create(ColorModel kind) {
    switch (kind.Code()) {
        // Stored as code 1, since a record with code 8 would report no channels.
        case 8:  // a second alpha-only code
        case ColorModel::AlphaOnly: return std::make_unique<ColorBase>(ColorModel::AlphaOnly);
        case ColorModel::RGB:
        case ColorModel::CMYK:
        case ColorModel::Gray:
        case ColorModel::CIELab:
        case ColorModel::CIEXYZ:
        case ColorModel::Spot: return std::make_unique<ColorBase>(kind);
        default: throw ColorBaseError(0);
    }
}

namespace {

void Fill(ColorBase& record, std::uint64_t pixel, int width, bool hasAlpha) {
    // Unpacked into a temporary first, so a refused layout leaves the record untouched.
    const std::optional<ColorBase> unpacked = PixelColor::MakeColorBase(record.GetKind(), pixel, width, hasAlpha);
    if (!unpacked) throw PixelToColorError(PixelToColorError::kSizeMismatch);
    record = *unpacked;
}

}  // namespace

void ColorBase::SetFromPixel8(std::uint8_t sample) { Fill(*this, sample, 8, false); }
void ColorBase::SetFromPixel16(std::uint16_t value, bool hasAlpha) { Fill(*this, value, 16, hasAlpha); }
// Bits above the five samples are dropped before unpacking.
void ColorBase::SetFromPixel40(std::uint64_t value) { Fill(*this, value & 0xFF'FFFF'FFFFu, 40, false); }
void ColorBase::SetFromPixel48(std::uint64_t value) { Fill(*this, value & 0xFFFF'FFFF'FFFFu, 48, false); }
void ColorBase::SetFromPixel64(std::uint64_t value, bool hasAlpha) { Fill(*this, value, 64, hasAlpha); }
