#pragma once
// The default converters, which fix what the program's RGB, CMYK, grey and CIELab numbers mean:
//   RGB    linear (no transfer curve) with the CIE 1931 primaries and the equal-energy white;
//          RGB white is XYZ (100, 100, 100).
//   CMYK   the complement of that RGB with the common grey part moved into black.
//   grey   the luminance Y; the XYZ of a grey is neutral (X = Y = Z).
//   CIELab CIE 1976 L*a*b* over the same white.
// Channels are encoded as ColorEncoding says. Results outside a channel's range are clamped;
// nothing is raised and no record's code is tested.

#include "imaging/color/CIEXYZConverter.h"

#include <array>

class DefaultRGBConverter final : public CIEXYZToRGB {
public:
    // Nine doubles in row-major order; applied to column vectors.
    using Matrix3 = std::array<double, 9>;

    // Red (0.735, 0.265), green (0.274, 0.717), blue (0.167, 0.009), white (1/3, 1/3).
    DefaultRGBConverter();

    // Computes the RGB-to-XYZ matrix (RGB fractions to XYZ with white Y = 1) from the
    // chromaticities of the primaries and the white, and its inverse. For construction only:
    // a converter that has been shared must not change.
    void SetChromaticities(double redX, double redY, double greenX, double greenY, double blueX,
                           double blueY, double whiteX, double whiteY);

    // XYZ to RGB by the inverse matrix, each channel clamped to 0..1.
    ColorRGB FromXYZ(const ColorCIEXYZ& xyz) const override;
    // RGB to XYZ (RGB 1 gives XYZ 100) by the matrix.
    ColorCIEXYZ ToXYZ(const ColorRGB& rgb) const override;

    const Matrix3& RGBToXYZ() const noexcept { return fM; }
    const Matrix3& XYZToRGB() const noexcept { return fMInverse; }

private:
    Matrix3 fM{};
    Matrix3 fMInverse{};
};

class DefaultCMYKConverter final : public CIEXYZToCMYK {
public:
    DefaultCMYKConverter() = default;

    // Through RGB: the inks are the complements of red, green and blue, the smallest of the
    // three is black and the rest is rescaled over 1 − black. Pure black is 65535 in all four.
    ColorCMYK FromXYZ(const ColorCIEXYZ& xyz) const override;
    // Each ink over black gives the complement of an RGB channel, which goes on to XYZ.
    ColorCIEXYZ ToXYZ(const ColorCMYK& cmyk) const override;

    // The two steps on the RGB side: RGB to CMYK (the inks over black), and CMYK to the RGB that
    // goes on to XYZ. Alpha is copied.
    static ColorCMYK FromRGB(const ColorRGB& rgb) noexcept;
    static ColorRGB ToRGB(const ColorCMYK& cmyk) noexcept;

private:
    // Its own RGB converter, built with the default primaries.
    DefaultRGBConverter fRGB;
};

class DefaultGrayConverter final : public CIEXYZToGray {
public:
    // Grey is Y / 100; X and Z are not used.
    ColorGray FromXYZ(const ColorCIEXYZ& xyz) const override;
    // X = Y = Z = grey × 100.
    ColorCIEXYZ ToXYZ(const ColorGray& gray) const override;
};

class DefaultCIELabConverter final : public CIEXYZToCIELab {
public:
    DefaultCIELabConverter() = default;

    // L* clamped to 0..100, a* and b* to −100..100.
    ColorCIELab FromXYZ(const ColorCIEXYZ& xyz) const override;
    ColorCIEXYZ ToXYZ(const ColorCIELab& lab) const override;

private:
    // The white point (the doubles just below and above 100 that the white's XYZ gives) and
    // its reciprocals.
    double fXn = 99.99999999999999;
    double fYn = 100;
    double fZn = 100.00000000000003;
    double fInvXn = 0.010000000000000002;
    double fInvYn = 0.01;
    double fInvZn = 0.009999999999999997;
};
