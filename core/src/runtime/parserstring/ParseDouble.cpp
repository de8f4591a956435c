/*
 * Reads a number with optional sign, decimal point, exponent and percent sign from the cursor of a
 * ParserString. One loop gathers the digits in an integer Mantissa and keeps the power of ten
 * apart; DecimalToDouble joins the two at the end, so rounding errors do not build up digit by
 * digit. Reading stops at the first character that cannot continue the number, and without a
 * usable digit the cursor goes back to where it started.
 */
#include "runtime/parserstring/ParserString.h"

#include "runtime/math/Scalar.h"
#include "runtime/parserstring/CharacterClasses.h"

#include <limits>

using namespace CharacterClass;

namespace {

// A decimal mantissa of up to 36 significant digits in two parts, high * 10^18 + low.
class Mantissa {
public:
    bool Full() const { return fDigits >= 36; }
    void Append(unsigned digit) {
        if (fDigits > 0 || digit != 0) ++fDigits;  // leading zeros are not significant
        const std::uint64_t low = fLow * 10 + digit;  // < 10^19 + 9, fits 64 unsigned bits
        // The digit pushed out of the low part moves to the high part: eighteen nines followed by
        // a 5 leave high = 9 and low = 999999999999999995.
        fHigh = fHigh * 10 + low / kPart;
        fLow = low % kPart;
    }
    std::int64_t Low() const { return static_cast<std::int64_t>(fLow); }
    std::int64_t High() const { return static_cast<std::int64_t>(fHigh); }

private:
    static constexpr std::uint64_t kPart = 1000000000000000000ull;
    std::uint64_t fLow = 0;
    std::uint64_t fHigh = 0;
    int fDigits = 0;
};

}  // namespace

bool ParserString::ParseDouble(double& out) {
    Mark mark(*this);
    SkipBlanks();
    if (AtEnd()) {
        mark.Restore();
        return false;
    }
    // Three asterisks read as NaN, the text Formatting::Fixed writes for it.
    if (IsAsterisk(Current())) {
        for (int i = 0; i < 3; ++i, Next()) {
            if (!IsAsterisk(Current())) {
                mark.Restore();
                return false;
            }
        }
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    bool negative = false;
    if (IsMinus(Current())) {
        negative = true;
        Next();
    } else if (IsPlus(Current())) {
        Next();
    }

    Mantissa mantissa;
    int decimalAdjust = 0;
    bool sawPoint = false;
    bool inExponent = false;
    int exponent = 0;
    bool negativeExponent = false;
    bool exponentSignSeen = false;
    bool digitSeen = false;          // since the start, or since the 'E' once there is one
    bool anyDigit = false;           // anywhere, for the '%' rule
    bool percent = false;
    while (!AtEnd()) {
        const char32_t c = Current();
        if (IsDigit(c)) {
            const unsigned d = static_cast<unsigned>(c - U'0');
            if (inExponent) {
                if (exponent < 100000) exponent = exponent * 10 + static_cast<int>(d);  // beyond, the value is 0 or infinite anyway
            } else if (!mantissa.Full()) {
                mantissa.Append(d);
                // "12.5" gives mantissa 125 and an adjustment of -1. Once the mantissa is full,
                // further integer digits are dropped but still raise the scale, while further
                // decimals change nothing.
                if (sawPoint) --decimalAdjust;
            } else if (!sawPoint) {
                ++decimalAdjust;
            }
            digitSeen = anyDigit = true;
        } else if (IsDecimalPoint(c)) {
            if (sawPoint || inExponent) break;
            sawPoint = true;
        } else if (c == U'E' || c == U'e') {
            if (inExponent) break;
            inExponent = true;
            // The exponent needs a digit of its own: "12E" fails as a whole.
            digitSeen = false;
        } else if (IsMinus(c) || IsPlus(c)) {
            // After a nonzero exponent a sign ends the number, so "2E5-3" stops at the minus.
            if (!inExponent || exponent != 0) break;
            if (IsMinus(c)) {
                if (exponentSignSeen) break;
                exponentSignSeen = negativeExponent = true;
            }
        } else if (IsPercent(c)) {
            if (!anyDigit) break;
            // The break skips the Next at the end of the loop, so the percent sign is consumed
            // here; "50%" gives 0.5.
            Next();
            percent = true;
            break;
        } else {
            break;
        }
        Next();
    }
    if (!digitSeen) {
        mark.Restore();
        return false;
    }
    double value = lum::DecimalToDouble((negativeExponent ? -exponent : exponent) + decimalAdjust,
                                        mantissa.Low(), mantissa.High());
    if (negative) value = -value;
    if (percent) value /= 100;
    out = value;
    return true;
}
