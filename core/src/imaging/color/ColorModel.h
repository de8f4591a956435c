#pragma once
// The colour-model code that every colour record, colour, colour space and converter carries.
// A small value passed by copy; any 32-bit code can be held, though only 0..7 name models (the
// record maker also takes 8 as a second alpha-only code).

#include <cstdint>

class ColorModel {
public:
    enum : std::int32_t {
        None = 0,
        AlphaOnly = 1,
        RGB = 2,
        CMYK = 3,
        Gray = 4,
        CIELab = 5,
        CIEXYZ = 6,
        Spot = 7,
    };

    constexpr ColorModel() noexcept = default;
    constexpr ColorModel(std::int32_t code) noexcept : fCode(code) {}  // NOLINT: codes read as models

    constexpr std::int32_t Code() const noexcept { return fCode; }

    friend constexpr bool operator==(ColorModel, ColorModel) noexcept = default;

private:
    std::int32_t fCode = None;
};
