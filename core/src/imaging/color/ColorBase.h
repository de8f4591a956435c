#pragma once
// Colour value records: a model code followed by 16-bit channels, colour channels first and
// alpha last. The typed forms (ColorRGB, ColorCMYK, …) name the channels of one model; all forms
// share one layout with room for the largest (CMYK's five), so a record of any form can be
// copied into and read as any other without reading or writing outside it. The code says which
// channels are in use: ChannelCount() of them, alpha included; the slots past them stay 0 unless
// written through Channels().
//
// Channel values run 0..65535; alpha 65535 is opaque. Records are plain values without locks.

#include "runtime/exceptions/CodedError.h"
#include "imaging/color/ColorModel.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

class ColorBaseError : public lum::CodedError<ColorBaseError> {
public:
    explicit ColorBaseError(std::int32_t code = 0) noexcept : CodedError(code) {}
    static constexpr lum::CodeText kTexts[] = {
        {0, "ColorBaseError: Trying to construct an unknown or no ColorBase."},
    };
    static constexpr const char* kUnknownText = "ColorBaseError: unknown error";
};

class ColorBase {
public:
    static constexpr std::size_t kMaxChannels = 5;

    // Code None, every channel 0.
    constexpr ColorBase() noexcept = default;
    // The given code with every channel 0.
    constexpr explicit ColorBase(ColorModel kind) noexcept : fKind(kind.Code()) {}

    constexpr ColorModel GetKind() const noexcept { return fKind; }
    constexpr std::uint16_t* Channels() noexcept { return fChannels; }
    constexpr const std::uint16_t* Channels() const noexcept { return fChannels; }

    // Channels of a model's form, alpha included: 1 alpha-only, 4 RGB, CIELab and CIE XYZ,
    // 5 CMYK, 2 grey and spot; 0 for any code without a form.
    static constexpr std::size_t ChannelCountOf(ColorModel kind) noexcept {
        switch (kind.Code()) {
            case ColorModel::AlphaOnly: return 1;
            case ColorModel::RGB:
            case ColorModel::CIELab:
            case ColorModel::CIEXYZ: return 4;
            case ColorModel::CMYK: return 5;
            case ColorModel::Gray:
            case ColorModel::Spot: return 2;
            default: return 0;
        }
    }
    constexpr std::size_t ChannelCount() const noexcept { return ChannelCountOf(fKind); }

    // Multiplies every channel, alpha included, by the factor. Each product is truncated toward
    // zero and held to 0..65535; NaN stores 0.
    void Scale(double factor) noexcept;
    // Adds other × factor into every colour channel; alpha gets other's alpha × factor when
    // weightAlpha is set and other's alpha itself when not. Sums are worked in doubles, then
    // truncated and held to 0..65535 (NaN stores 0). Walks this record's channels; other is read
    // as a record of the same form.
    void AddWeighted(const ColorBase& other, double factor, bool weightAlpha) noexcept;

    // A new record of the model's form with every channel 0: codes 1 and 8 give an alpha-only
    // record (code 1), 2..7 their own form. Any other code throws ColorBaseError (code 0).
    static std::unique_ptr<ColorBase> Create(ColorModel kind);

    // Fill the record from one raw pixel by its own model, which is never changed (the pixel
    // layouts and what each model takes are those of PixelColor::MakeColorBase). A model that
    // cannot take the layout throws PixelToColorError (code 0) and leaves the record as it was.
    // One 8-bit sample: alpha-only, grey, spot.
    void SetFromPixel8(std::uint8_t sample);
    // One 16-bit sample, or with hasAlpha an 8-bit sample in the low byte and 8-bit alpha in the
    // high byte: alpha-only (alpha = value either way), grey, spot.
    void SetFromPixel16(std::uint16_t value, bool hasAlpha);
    // Five 8-bit samples in bytes 0..4: CMYK with alpha.
    void SetFromPixel40(std::uint64_t value);
    // Three 16-bit samples in bits 0..47: RGB, CIELab, CIE XYZ, opaque.
    void SetFromPixel48(std::uint64_t value);
    // Four 16-bit samples (RGB, CIELab, CIE XYZ with alpha; CMYK opaque), or for CMYK with
    // hasAlpha five 8-bit samples in bytes 0..4.
    void SetFromPixel64(std::uint64_t value, bool hasAlpha);

    // Same code and the same channels of that code's form.
    friend bool operator==(const ColorBase& a, const ColorBase& b) noexcept {
        if (a.fKind != b.fKind) return false;
        for (std::size_t i = 0; i < a.ChannelCount(); ++i)
            if (a.fChannels[i] != b.fChannels[i]) return false;
        return true;
    }

private:
    std::int32_t fKind = ColorModel::None;
    std::uint16_t fChannels[kMaxChannels] = {0, 0, 0, 0, 0};
};

// The typed forms. Each default-constructs with its own code and every channel 0, constructs
// from its channel values in storage order, and copies any record as it stands (code included)
// when it is to be read as this form.

class ColorAlphaOnly : public ColorBase {
public:
    constexpr ColorAlphaOnly() noexcept : ColorBase(ColorModel::AlphaOnly) {}
    constexpr explicit ColorAlphaOnly(std::uint16_t alpha) noexcept : ColorAlphaOnly() { Alpha() = alpha; }
    constexpr explicit ColorAlphaOnly(const ColorBase& record) noexcept : ColorBase(record) {}

    constexpr std::uint16_t& Alpha() noexcept { return Channels()[0]; }
    constexpr std::uint16_t Alpha() const noexcept { return Channels()[0]; }
};

// Red, green, blue, alpha.
class ColorRGB : public ColorBase {
public:
    constexpr ColorRGB() noexcept : ColorBase(ColorModel::RGB) {}
    constexpr ColorRGB(std::uint16_t red, std::uint16_t green, std::uint16_t blue, std::uint16_t alpha) noexcept
        : ColorRGB() {
        Red() = red; Green() = green; Blue() = blue; Alpha() = alpha;
    }
    constexpr explicit ColorRGB(const ColorBase& record) noexcept : ColorBase(record) {}

    constexpr std::uint16_t& Red() noexcept { return Channels()[0]; }
    constexpr std::uint16_t& Green() noexcept { return Channels()[1]; }
    constexpr std::uint16_t& Blue() noexcept { return Channels()[2]; }
    constexpr std::uint16_t& Alpha() noexcept { return Channels()[3]; }
    constexpr std::uint16_t Red() const noexcept { return Channels()[0]; }
    constexpr std::uint16_t Green() const noexcept { return Channels()[1]; }
    constexpr std::uint16_t Blue() const noexcept { return Channels()[2]; }
    constexpr std::uint16_t Alpha() const noexcept { return Channels()[3]; }
};

// Cyan, magenta, yellow, black, alpha.
class ColorCMYK : public ColorBase {
public:
    constexpr ColorCMYK() noexcept : ColorBase(ColorModel::CMYK) {}
    constexpr ColorCMYK(std::uint16_t cyan, std::uint16_t magenta, std::uint16_t yellow, std::uint16_t black,
                        std::uint16_t alpha) noexcept
        : ColorCMYK() {
        Cyan() = cyan; Magenta() = magenta; Yellow() = yellow; Black() = black; Alpha() = alpha;
    }
    constexpr explicit ColorCMYK(const ColorBase& record) noexcept : ColorBase(record) {}

    constexpr std::uint16_t& Cyan() noexcept { return Channels()[0]; }
    constexpr std::uint16_t& Magenta() noexcept { return Channels()[1]; }
    constexpr std::uint16_t& Yellow() noexcept { return Channels()[2]; }
    constexpr std::uint16_t& Black() noexcept { return Channels()[3]; }
    constexpr std::uint16_t& Alpha() noexcept { return Channels()[4]; }
    constexpr std::uint16_t Cyan() const noexcept { return Channels()[0]; }
    constexpr std::uint16_t Magenta() const noexcept { return Channels()[1]; }
    constexpr std::uint16_t Yellow() const noexcept { return Channels()[2]; }
    constexpr std::uint16_t Black() const noexcept { return Channels()[3]; }
    constexpr std::uint16_t Alpha() const noexcept { return Channels()[4]; }
};

// Grey, alpha.
class ColorGray : public ColorBase {
public:
    constexpr ColorGray() noexcept : ColorBase(ColorModel::Gray) {}
    constexpr ColorGray(std::uint16_t gray, std::uint16_t alpha) noexcept : ColorGray() {
        Gray() = gray; Alpha() = alpha;
    }
    constexpr explicit ColorGray(const ColorBase& record) noexcept : ColorBase(record) {}

    constexpr std::uint16_t& Gray() noexcept { return Channels()[0]; }
    constexpr std::uint16_t& Alpha() noexcept { return Channels()[1]; }
    constexpr std::uint16_t Gray() const noexcept { return Channels()[0]; }
    constexpr std::uint16_t Alpha() const noexcept { return Channels()[1]; }
};

// L, a, b (16-bit codes of L* 0..100 and a*, b* −100..100), alpha.
class ColorCIELab : public ColorBase {
public:
    constexpr ColorCIELab() noexcept : ColorBase(ColorModel::CIELab) {}
    constexpr ColorCIELab(std::uint16_t l, std::uint16_t a, std::uint16_t b, std::uint16_t alpha) noexcept
        : ColorCIELab() {
        L() = l; A() = a; B() = b; Alpha() = alpha;
    }
    constexpr explicit ColorCIELab(const ColorBase& record) noexcept : ColorBase(record) {}

    constexpr std::uint16_t& L() noexcept { return Channels()[0]; }
    constexpr std::uint16_t& A() noexcept { return Channels()[1]; }
    constexpr std::uint16_t& B() noexcept { return Channels()[2]; }
    constexpr std::uint16_t& Alpha() noexcept { return Channels()[3]; }
    constexpr std::uint16_t L() const noexcept { return Channels()[0]; }
    constexpr std::uint16_t A() const noexcept { return Channels()[1]; }
    constexpr std::uint16_t B() const noexcept { return Channels()[2]; }
    constexpr std::uint16_t Alpha() const noexcept { return Channels()[3]; }
};

// X, Y, Z (16-bit codes of −1024..1024, white Y = 100), alpha.
class ColorCIEXYZ : public ColorBase {
public:
    constexpr ColorCIEXYZ() noexcept : ColorBase(ColorModel::CIEXYZ) {}
    constexpr ColorCIEXYZ(std::uint16_t x, std::uint16_t y, std::uint16_t z, std::uint16_t alpha) noexcept
        : ColorCIEXYZ() {
        X() = x; Y() = y; Z() = z; Alpha() = alpha;
    }
    constexpr explicit ColorCIEXYZ(const ColorBase& record) noexcept : ColorBase(record) {}

    constexpr std::uint16_t& X() noexcept { return Channels()[0]; }
    constexpr std::uint16_t& Y() noexcept { return Channels()[1]; }
    constexpr std::uint16_t& Z() noexcept { return Channels()[2]; }
    constexpr std::uint16_t& Alpha() noexcept { return Channels()[3]; }
    constexpr std::uint16_t X() const noexcept { return Channels()[0]; }
    constexpr std::uint16_t Y() const noexcept { return Channels()[1]; }
    constexpr std::uint16_t Z() const noexcept { return Channels()[2]; }
    constexpr std::uint16_t Alpha() const noexcept { return Channels()[3]; }
};

// Tint, alpha.
class ColorSpot : public ColorBase {
public:
    constexpr ColorSpot() noexcept : ColorBase(ColorModel::Spot) {}
    constexpr ColorSpot(std::uint16_t tint, std::uint16_t alpha) noexcept : ColorSpot() {
        Tint() = tint; Alpha() = alpha;
    }
    constexpr explicit ColorSpot(const ColorBase& record) noexcept : ColorBase(record) {}

    constexpr std::uint16_t& Tint() noexcept { return Channels()[0]; }
    constexpr std::uint16_t& Alpha() noexcept { return Channels()[1]; }
    constexpr std::uint16_t Tint() const noexcept { return Channels()[0]; }
    constexpr std::uint16_t Alpha() const noexcept { return Channels()[1]; }
};
