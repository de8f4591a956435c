/*
 * Turns fixed coefficient tables into the two polynomials that carry one ellipsoid's latitude
 * conversions. A caller asks Serves about its moduli, then passes ThirdFlattening of the same
 * moduli to the constructor, which picks a pair of tables by latitude and runs Evaluate on each.
 * All dependence on the ellipsoid is settled at that point, so a later conversion needs only a
 * sine, a cosine and a polynomial.
 */
#include "numerics/ellipsoid/AuxiliarySeries.h"

#include <cmath>

namespace {

// The order fixes the table layout, the polynomial length and the loops below together, so
// changing it means supplying new tables as well.
constexpr int kOrder = AuxiliarySeries::kOrder;
// Row k (1..8) of a table holds the coefficients of n^k .. n^8 of the k-th sine's coefficient.
constexpr int kTableSize = kOrder * (kOrder + 1) / 2;

// Conformal from geodetic.
constexpr double kConformalTo[kTableSize] = {
    -2.0, 2.0 / 3, 4.0 / 3, -82.0 / 45, 32.0 / 45, 4642.0 / 4725, -8384.0 / 4725, 1514.0 / 1323,
    5.0 / 3, -16.0 / 15, -13.0 / 9, 904.0 / 315, -1522.0 / 945, -2288.0 / 1575, 142607.0 / 42525,
    -26.0 / 15, 34.0 / 21, 8.0 / 5, -12686.0 / 2835, 44644.0 / 14175, 120202.0 / 51975,
    1237.0 / 630, -12.0 / 5, -24832.0 / 14175, 1077964.0 / 155925, -1097407.0 / 187110,
    -734.0 / 315, 109598.0 / 31185, 1040.0 / 567, -12870194.0 / 1216215,
    444337.0 / 155925, -941912.0 / 184275, -126463.0 / 72765,
    -2405834.0 / 675675, 3463678.0 / 467775,
    256663081.0 / 56756700
};

// Geodetic from conformal.
constexpr double kConformalFrom[kTableSize] = {
    2.0, -2.0 / 3, -2.0, 116.0 / 45, 26.0 / 45, -2854.0 / 675, 16822.0 / 4725, 189416.0 / 99225,
    7.0 / 3, -8.0 / 5, -227.0 / 45, 2704.0 / 315, 2323.0 / 945, -31256.0 / 1575, 141514.0 / 8505,
    56.0 / 15, -136.0 / 35, -1262.0 / 105, 73814.0 / 2835, 98738.0 / 14175, -2363828.0 / 31185,
    4279.0 / 630, -332.0 / 35, -399572.0 / 14175, 11763988.0 / 155925, 14416399.0 / 935550,
    4174.0 / 315, -144838.0 / 6237, -2046082.0 / 31185, 258316372.0 / 1216215,
    601676.0 / 22275, -115444544.0 / 2027025, -2155215124.0 / 14189175,
    38341552.0 / 675675, -170079376.0 / 1216215,
    1383243703.0 / 11351340
};

// Authalic from geodetic.
constexpr double kAuthalicTo[kTableSize] = {
    -4.0 / 3, -4.0 / 45, 88.0 / 315, 538.0 / 4725, 20824.0 / 467775, -44732.0 / 2837835, -86728.0 / 16372125, -88002076.0 / 13956067125,
    34.0 / 45, 8.0 / 105, -2482.0 / 14175, -37192.0 / 467775, -12467764.0 / 212837625, -895712.0 / 147349125, -2641983469.0 / 488462349375,
    -1532.0 / 2835, -898.0 / 14175, 54968.0 / 467775, 100320856.0 / 1915538625, 240616.0 / 4209975, 8457703444.0 / 488462349375,
    6007.0 / 14175, 24496.0 / 467775, -5884124.0 / 70945875, -4832848.0 / 147349125, -4910552477.0 / 97692469875,
    -23356.0 / 66825, -839792.0 / 19348875, 816824.0 / 13395375, 9393713176.0 / 488462349375,
    570284222.0 / 1915538625, 1980656.0 / 54729675, -4532926649.0 / 97692469875,
    -496894276.0 / 1915538625, -14848113968.0 / 488462349375,
    224557742191.0 / 976924698750
};

// Geodetic from authalic.
constexpr double kAuthalicFrom[kTableSize] = {
    4.0 / 3, 4.0 / 45, -16.0 / 35, -2582.0 / 14175, 60136.0 / 467775, 28112932.0 / 212837625, 22947844.0 / 1915538625, -1683291094.0 / 37574026875,
    46.0 / 45, 152.0 / 945, -11966.0 / 14175, -21016.0 / 51975, 251310128.0 / 638512875, 1228352.0 / 3007125, -14351220203.0 / 488462349375,
    3044.0 / 2835, 3802.0 / 14175, -94388.0 / 66825, -8797648.0 / 10945935, 138128272.0 / 147349125, 505559334506.0 / 488462349375,
    6059.0 / 4725, 41072.0 / 93555, -1472637812.0 / 638512875, -45079184.0 / 29469825, 973080708361.0 / 488462349375,
    768272.0 / 467775, 455935736.0 / 638512875, -550000184.0 / 147349125, -1385645336626.0 / 488462349375,
    4210684958.0 / 1915538625, 443810768.0 / 383107725, -2939205114427.0 / 488462349375,
    387227992.0 / 127702575, 101885255158.0 / 54273594375,
    1392441148867.0 / 325641566250
};

// Rectifying from geodetic.
constexpr double kRectifyingTo[kTableSize] = {
    -3.0 / 2, 0.0, 9.0 / 16, 0.0, -3.0 / 32, 0.0, 57.0 / 2048, 0.0,
    15.0 / 16, 0.0, -15.0 / 32, 0.0, 135.0 / 2048, 0.0, -105.0 / 4096,
    -35.0 / 48, 0.0, 105.0 / 256, 0.0, -105.0 / 2048, 0.0,
    315.0 / 512, 0.0, -189.0 / 512, 0.0, 693.0 / 16384,
    -693.0 / 1280, 0.0, 693.0 / 2048, 0.0,
    1001.0 / 2048, 0.0, -1287.0 / 4096,
    -6435.0 / 14336, 0.0,
    109395.0 / 262144
};

// Geodetic from rectifying.
constexpr double kRectifyingFrom[kTableSize] = {
    3.0 / 2, 0.0, -27.0 / 32, 0.0, 269.0 / 512, 0.0, -6607.0 / 24576, 0.0,
    21.0 / 16, 0.0, -55.0 / 32, 0.0, 6759.0 / 4096, 0.0, -155113.0 / 122880,
    151.0 / 96, 0.0, -417.0 / 128, 0.0, 87963.0 / 20480, 0.0,
    1097.0 / 512, 0.0, -15543.0 / 2560, 0.0, 2514467.0 / 245760,
    8011.0 / 2560, 0.0, -69119.0 / 6144, 0.0,
    293393.0 / 61440, 0.0, -5962461.0 / 286720,
    6459601.0 / 860160, 0.0,
    332287993.0 / 27525120
};

// The polynomial P with Σ_k c_k sin 2kx = sin 2x P(cos 2x), c_k = n^k (t_k0 + t_k1 n + ...) for
// k = 1..8, into p[0..7]: sin 2kx = sin 2x U_{k-1}(cos 2x), U the Chebyshev polynomials of the
// second kind (U_0 = 1, U_1 = 2t, U_{k+1} = 2t U_k - U_{k-1}), whose integer coefficients are
// exact in doubles. The c_k fall off as n^k, so the sum of the p_j t^j cancels nothing that matters.
void Evaluate(const double (&table)[kTableSize], double n, double* p) noexcept {
    // The zeros in previous stand for U_{-1} = 0, which lets the recurrence produce U_1 = 2t on
    // the first pass without a special case. Index j holds the coefficient of t^j.
    double previous[kOrder] = {}, current[kOrder] = {1};  // U_{k-2} and U_{k-1}
    // The passes below add into p, so it must start from zero.
    for (int j = 0; j < kOrder; ++j) p[j] = 0;
    const double* row = table;
    double power = 1;
    for (int k = 1; k <= kOrder; ++k) {
        // Rows shorten by one as k grows, since row k starts at n^k and stops at n^8: eight
        // entries for k = 1, one for k = 8. Row 3 therefore begins at index 8 + 7 = 15.
        const int length = kOrder + 1 - k;
        double c = 0;
        // Horner's rule from the highest power down; the common factor n^k is still missing from c
        // here.
        for (int j = length - 1; j >= 0; --j) c = c * n + row[j];
        // Raised before use, so that pass k multiplies by n^k. With n = 0 every c is zero and p
        // stays zero, which makes the series the identity.
        power *= n;
        c *= power;
        row += length;
        // Adds c_k U_{k-1}. For example, k = 2 adds 2c to p[1], and k = 3, with U_2 = 4t² - 1,
        // takes c from p[0] and adds 4c to p[2].
        for (int j = 0; j < kOrder; ++j) p[j] += c * current[j];
        double next[kOrder];
        // Multiplying by 2t moves each coefficient up one place and doubles it. The last pass
        // would form U_8, whose t^8 term has no slot, but that result is never used.
        for (int j = 0; j < kOrder; ++j) next[j] = (j > 0 ? 2 * current[j - 1] : 0) - previous[j];
        // Copied only once next is complete, because each new coefficient reads the old values of
        // both arrays.
        for (int j = 0; j < kOrder; ++j) {
            previous[j] = current[j];
            current[j] = next[j];
        }
    }
}

}  // namespace

double AuxiliarySeries::ThirdFlattening(const Moduli& moduli) noexcept {
    const double kPrime = moduli.GetKPrime();
    // This is (a - b)/(a + b) with both parts divided by a. For k' = 149/150 it gives
    // (1/150)/(299/150) = 1/299, the upper limit of the series.
    return (1 - kPrime) / (1 + kPrime);
}

bool AuxiliarySeries::Serves(const Moduli& moduli) noexcept {
    const double n = ThirdFlattening(moduli);
    // A k' above 1 makes n negative and is refused, as is a strong flattening: k' = 0.5 gives n =
    // 1/3. Comparisons with NaN are false, so NaN is refused too.
    return n >= 0 && n <= kLargestThirdFlattening;
}

// Does not test n itself, so the caller must have consulted Serves; beyond that range the dropped
// terms are no longer negligible.
AuxiliarySeries::AuxiliarySeries(Latitude latitude, double n) noexcept {
    // Both directions are filled from the same n, and each has its own table rather than being
    // inverted numerically from the other. Keep every To table paired with the From table of the
    // same latitude, or round trips would not return to their start.
    switch (latitude) {
    case Latitude::kConformal:
        Evaluate(kConformalTo, n, fTo);
        Evaluate(kConformalFrom, n, fFrom);
        break;
    case Latitude::kAuthalic:
        Evaluate(kAuthalicTo, n, fTo);
        Evaluate(kAuthalicFrom, n, fFrom);
        break;
    case Latitude::kRectifying:
        Evaluate(kRectifyingTo, n, fTo);
        Evaluate(kRectifyingFrom, n, fFrom);
        break;
    }
}
