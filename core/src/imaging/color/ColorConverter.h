#pragma once
// Converters from the records of one colour space into those of another. Made by
// Color::MakeConverter, immutable, and shareable among threads as far as their spaces' converters
// are.

#include "imaging/color/ColorBase.h"
#include "imaging/color/IColor.h"
#include "imaging/color/IColorSpace.h"

#include <cstdint>
#include <memory>

class IColorConverter {
public:
    using Ptr = std::shared_ptr<const IColorConverter>;

    virtual ~IColorConverter() = default;

    // A record's channel array.
    static std::uint16_t* Channels(ColorBase& record) noexcept { return record.Channels(); }
    static const std::uint16_t* Channels(const ColorBase& record) noexcept { return record.Channels(); }

    virtual IColorSpace::Ptr GetSourceColorSpace() const = 0;
    virtual IColorSpace::Ptr GetTargetColorSpace() const = 0;
    // A new colour in the target space.
    virtual IColor::Ptr Convert(const IColor& color) const = 0;
    // Fills the target record's channels from the source record. Each record must carry its
    // space's code (ColorSpace::Error 0 otherwise); the target record keeps its code.
    virtual void ConvertColorBase(const ColorBase& source, ColorBase& target) const = 0;
    // How many channels (alpha included) ConvertColorBase copies, value for value, where it is a
    // plain copy between equal spaces; 0 where it converts.
    virtual std::uint32_t CopiedChannels() const { return 0; }

protected:
    IColorConverter() = default;
    IColorConverter(const IColorConverter&) = default;
    IColorConverter& operator=(const IColorConverter&) = default;
};

// Between two different spaces: through CIE XYZ, except CMYK records into RGB records, which
// take a fixed formula whatever the two spaces are.
class ColorConverter final : public IColorConverter {
public:
    // Neither space may be empty (ColorSpace::Error 2).
    ColorConverter(IColorSpace::Ptr source, IColorSpace::Ptr target);

    IColorSpace::Ptr GetSourceColorSpace() const override { return fSource; }
    IColorSpace::Ptr GetTargetColorSpace() const override { return fTarget; }
    // Color::Convert into the target space.
    IColor::Ptr Convert(const IColor& color) const override;
    // A CMYK source into an RGB target: the CMYK formula, alpha copied. Otherwise the source
    // space's ToXYZ, then the target space's FromXYZ (which raise ColorSpace::Error 0 for a
    // record of another code, and 1 for a space without a converter).
    void ConvertColorBase(const ColorBase& source, ColorBase& target) const override;

    // The fixed CMYK to RGB formula on 8-bit-scale inverted inks; alpha is copied.
    static ColorRGB CMYKToRGB(const ColorCMYK& cmyk) noexcept;

private:
    IColorSpace::Ptr fSource;
    IColorSpace::Ptr fTarget;
};

// Between equal spaces: records are copied, channel for channel, alpha included.
class NullColorConverter final : public IColorConverter {
public:
    // Neither space may be empty (ColorSpace::Error 2).
    NullColorConverter(IColorSpace::Ptr source, IColorSpace::Ptr target);

    IColorSpace::Ptr GetSourceColorSpace() const override { return fSource; }
    IColorSpace::Ptr GetTargetColorSpace() const override { return fTarget; }
    // The colour's clone.
    IColor::Ptr Convert(const IColor& color) const override;
    // Copies ChannelCount() values.
    void ConvertColorBase(const ColorBase& source, ColorBase& target) const override;

    // The space's colour channels and alpha.
    std::uint32_t ChannelCount() const noexcept { return fChannelCount; }
    std::uint32_t CopiedChannels() const override { return fChannelCount; }

private:
    IColorSpace::Ptr fSource;
    IColorSpace::Ptr fTarget;
    std::uint32_t fChannelCount;
};
