#include "imaging/color/DefaultConverters.h"

#include "imaging/color/ColorEncoding.h"

#include <algorithm>
#include <cmath>

using namespace ColorEncoding;

namespace {

// The primaries and white of the default RGB: the CIE 1931 RGB primaries (700, 546.1 and
// 435.8 nm, rounded) and the equal-energy white E.
constexpr double kRedX = 0.735, kRedY = 0.265;
constexpr double kGreenX = 0.274, kGreenY = 0.717;
constexpr double kBlueX = 0.167, kBlueY = 0.009;
constexpr double kWhiteX = 0.3333333333333333, kWhiteY = 0.3333333333333333;

using Matrix3 = DefaultRGBConverter::Matrix3;

// The inverse as the adjugate divided by the determinant. The default primaries are far from
// singular, so there is no test for a zero determinant.
Matrix3 Inverse(const Matrix3& m) {
    const double a = m[0], b = m[1], c = m[2];
    const double d = m[3], e = m[4], f = m[5];
    const double g = m[6], h = m[7], i = m[8];
    const double c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const double c10 = c * h - b * i, c11 = a * i - c * g, c12 = b * g - a * h;
    const double c20 = b * f - c * e, c21 = c * d - a * f, c22 = a * e - b * d;
    const double det = a * c00 + b * c01 + c * c02;
    return {c00 / det, c10 / det, c20 / det, c01 / det, c11 / det, c21 / det, c02 / det, c12 / det, c22 / det};
}

// Row `row` of m times the column (x, y, z).
double Row(const Matrix3& m, int row, double x, double y, double z) {
    return m[3 * row] * x + m[3 * row + 1] * y + m[3 * row + 2] * z;
}

// CIELab's companding: the cube root above (6/29)³, the straight line of slope 841/108 (the
// double just below it) and offset 16/116 below. The cube root is exp(ln t / 3).
constexpr double kLabThreshold = 0.008856451679035631;
constexpr double kLabSlope = 7.787037037037036;
constexpr double kLabOffset = 0.13793103448275862;
constexpr double kOneThird = 0.3333333333333333;

double LabF(double t) {
    if (t <= kLabThreshold) return t * kLabSlope + kLabOffset;
    return std::exp(std::log(t) * kOneThird);
}

// Its inverse: the cube above 6/29, the line (f − 16/116) × 108/841 below.
constexpr double kLabInverseThreshold = 0.20689655172413793;
constexpr double kLabInverseSlope = 0.12841854934601665;
constexpr double kInv116 = 0.008620689655172414;

double LabG(double f) {
    if (f > kLabInverseThreshold) return f * f * f;
    return (f - kLabOffset) * kLabInverseSlope;
}

}  // namespace

DefaultRGBConverter::DefaultRGBConverter() {
    SetChromaticities(kRedX, kRedY, kGreenX, kGreenY, kBlueX, kBlueY, kWhiteX, kWhiteY);
}

void DefaultRGBConverter::SetChromaticities(double redX, double redY, double greenX, double greenY,
                                            double blueX, double blueY, double whiteX, double whiteY) {
    // The white's XYZ with Y = 1.
    const double w0 = whiteX / whiteY, w1 = 1, w2 = (1 - whiteX - whiteY) / whiteY;
    // Columns: the primaries' chromaticity vectors (x, y, z).
    const Matrix3 p = {redX, greenX, blueX,  //
                       redY, greenY, blueY,  //
                       1 - redX - redY, 1 - greenX - greenY, 1 - blueX - blueY};
    // Each primary's scale, so that RGB 1 gives the white.
    const Matrix3 pInverse = Inverse(p);
    const double s[3] = {Row(pInverse, 0, w0, w1, w2), Row(pInverse, 1, w0, w1, w2), Row(pInverse, 2, w0, w1, w2)};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) fM[3 * i + j] = p[3 * i + j] * s[j];
    fMInverse = Inverse(fM);
}

ColorRGB DefaultRGBConverter::FromXYZ(const ColorCIEXYZ& xyz) const {
    const double x = DecodeXYZ(xyz.X()), y = DecodeXYZ(xyz.Y()), z = DecodeXYZ(xyz.Z());
    const double r = Row(fMInverse, 0, x, y, z), g = Row(fMInverse, 1, x, y, z), b = Row(fMInverse, 2, x, y, z);
    return {EncodeFraction(r * 0.01), EncodeFraction(g * 0.01), EncodeFraction(b * 0.01), xyz.Alpha()};
}

ColorCIEXYZ DefaultRGBConverter::ToXYZ(const ColorRGB& rgb) const {
    const double r = DecodeFraction(rgb.Red()) * 100;
    const double g = DecodeFraction(rgb.Green()) * 100;
    const double b = DecodeFraction(rgb.Blue()) * 100;
    return {EncodeXYZ(Row(fM, 0, r, g, b)), EncodeXYZ(Row(fM, 1, r, g, b)), EncodeXYZ(Row(fM, 2, r, g, b)),
            rgb.Alpha()};
}

ColorCMYK DefaultCMYKConverter::FromXYZ(const ColorCIEXYZ& xyz) const { return FromRGB(fRGB.FromXYZ(xyz)); }

ColorCIEXYZ DefaultCMYKConverter::ToXYZ(const ColorCMYK& cmyk) const { return fRGB.ToXYZ(ToRGB(cmyk)); }

ColorCMYK DefaultCMYKConverter::FromRGB(const ColorRGB& rgb) noexcept {
    const double c = 1 - DecodeFraction(rgb.Red());
    const double m = 1 - DecodeFraction(rgb.Green());
    const double y = 1 - DecodeFraction(rgb.Blue());
    const double k = std::min(std::min(c, m), y);
    ColorCMYK cmyk;
    if (k == 1) {
        // Pure black: the three quotients below would be 0/0.
        cmyk.Cyan() = cmyk.Magenta() = cmyk.Yellow() = 65535;
    } else {
        cmyk.Cyan() = EncodeFraction((c - k) / (1 - k));
        cmyk.Magenta() = EncodeFraction((m - k) / (1 - k));
        cmyk.Yellow() = EncodeFraction((y - k) / (1 - k));
    }
    cmyk.Black() = EncodeFraction(k);
    cmyk.Alpha() = rgb.Alpha();
    return cmyk;
}

ColorRGB DefaultCMYKConverter::ToRGB(const ColorCMYK& cmyk) noexcept {
    const double k = DecodeFraction(cmyk.Black());
    const auto complement = [k](std::uint16_t ink) {
        const double t = DecodeFraction(ink) * (1 - k) + k;
        return EncodeFraction(1 - t);
    };
    return {complement(cmyk.Cyan()), complement(cmyk.Magenta()), complement(cmyk.Yellow()), cmyk.Alpha()};
}

ColorGray DefaultGrayConverter::FromXYZ(const ColorCIEXYZ& xyz) const {
    return {EncodeFraction(DecodeXYZ(xyz.Y()) * 0.01), xyz.Alpha()};
}

ColorCIEXYZ DefaultGrayConverter::ToXYZ(const ColorGray& gray) const {
    const std::uint16_t v = EncodeXYZ(DecodeFraction(gray.Gray()) * 100);
    return {v, v, v, gray.Alpha()};
}

ColorCIELab DefaultCIELabConverter::FromXYZ(const ColorCIEXYZ& xyz) const {
    const double fx = LabF(DecodeXYZ(xyz.X()) * fInvXn);
    const double fy = LabF(DecodeXYZ(xyz.Y()) * fInvYn);
    const double fz = LabF(DecodeXYZ(xyz.Z()) * fInvZn);
    const double l = fy * 116 - 16;
    const double a = (fx - fy) * 500;
    const double b = (fy - fz) * 200;
    return {EncodeL(l), EncodeAB(a), EncodeAB(b), xyz.Alpha()};
}

ColorCIEXYZ DefaultCIELabConverter::ToXYZ(const ColorCIELab& lab) const {
    const double fy = (DecodeL(lab.L()) + 16) * kInv116;
    const double fx = DecodeAB(lab.A()) * 0.002 + fy;
    const double fz = fy - DecodeAB(lab.B()) * 0.005;
    return {EncodeXYZ(LabG(fx) * fXn), EncodeXYZ(LabG(fy) * fYn), EncodeXYZ(LabG(fz) * fZn), lab.Alpha()};
}
