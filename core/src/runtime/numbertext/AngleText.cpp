/*
 * Converts between angles in degrees and their sexagesimal texts. ParseDegrees adds up a magnitude
 * from the parts it reads and applies the sign last, while FormatDMS and DMSText split an angle by
 * truncating and multiplying the rest by 60. Both writers carry seconds that round to 60 into the
 * minutes and, if need be, the degrees. The sign is handled apart from the degree count
 * throughout, since an integer zero cannot hold one.
 */
#include "runtime/numbertext/AngleText.h"

#include "runtime/angles/Rounding.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Elementary.h"
#include "runtime/numbertext/NumberText.h"
#include "runtime/parserstring/CharacterClasses.h"
#include "runtime/parserstring/DecimalText.h"
#include "runtime/parserstring/ParserString.h"

#include <cmath>
#include <cstdint>
#include <string>

using namespace CharacterClass;

bool ParseDegrees(lum::Degrees& out, ParserString& text) {
    ParserString::Mark mark(text);
    text.SkipBlanks();
    // The sign is taken from the text, not the number: "-0°30'" is negative.
    const bool negative = IsMinus(text.Current());
    std::int64_t whole = 0;
    if (!text.ParseInt(whole)) {
        mark.Restore();
        return false;
    }
    // Negated after the conversion to double, because -2^63 has no positive 64-bit counterpart.
    double magnitude = whole < 0 ? -static_cast<double>(whole) : static_cast<double>(whole);
    const char32_t c = text.Current();
    if (IsDecimalPoint(c)) {
        double fraction = 0;
        if (!text.ParseFraction(fraction)) {
            mark.Restore();
            return false;
        }
        magnitude += fraction;
    } else if (IsDegreeSign(c) || IsSlash(c)) {
        text.Next();
        std::uint64_t minutes = 0;
        if (text.ParseUnsigned(minutes)) {
            // A number after the degree mark must have a mark of its own, or the whole text is
            // refused; "12°" with no number after it is accepted.
            const char32_t after = text.Current();
            if (!IsMinuteMark(after) && !IsSlash(after)) {
                mark.Restore();
                return false;
            }
            text.Next();
            double seconds = 0;
            // Seconds may be absent, and so may their mark: "12/30/15" gives 12 + 0.5 + 15/3600.
            if (!text.ParseDecimal(seconds)) seconds = 0;
            if (IsSecondMark(text.Current())) text.Next();
            magnitude = magnitude + static_cast<double>(minutes) / 60 + seconds / 3600;
        }
    }
    out = lum::Degrees(negative ? -magnitude : magnitude);
    return true;
}

double DegreesFromDMS(double degrees, double minutes, double seconds) {
    return minutes / 60 + degrees + seconds / 3600;
}

UTF8String lum::Degrees::FormatDMS(unsigned decimals) const {
    const double d = fValue;
    if (d != d) return UTF8String("nan");
    if (!(std::fabs(d) < 0x1p62)) return UTF8String("***");  // no whole-degree count to write
    std::int64_t D = static_cast<std::int64_t>(d);
    const double m = std::fabs((d - static_cast<double>(D)) * 60);
    std::uint64_t M = static_cast<std::uint64_t>(m);
    const double scale = lum::Pow10(decimals);
    // With no decimals, 5.9999999 has M = 59 and 59.99964 seconds left, which round to 60; the
    // carry below makes that 6 degrees with no minutes or seconds.
    double S = Math::RoundHalfEvenToDouble((m - static_cast<double>(M)) * 60 * scale) / scale;
    if (S == 60) {
        ++M;
        S = 0;
        if (M == 60) {
            M = 0;
            // Away from zero, judged by the angle: -0.9999999 carries to -1, not to +1.
            D += d < 0 ? -1 : 1;
        }
    }
    std::string text;
    if (d < 0 && D == 0) text += '-';
    text += Formatting::Int64(D).s + "\u00B0";
    if (M != 0 || S != 0) text += Formatting::UInt64(M).s + "\u00B4";
    if (S != 0) text += Formatting::Fixed(S, static_cast<int>(decimals), false).s + "\u02DD";
    return UTF8String(std::move(text));
}

namespace Formatting {

UTF8String DMSText(double x, bool isSigned, char positiveLetter, char negativeLetter) {
    if (x != x) return UTF8String("nan");
    constexpr double kScale = 36000000.0;  // 10^4 steps per arc-second
    // Rounding the whole angle to the step first turns 4.999999999999 into exactly 5, before
    // truncation could make it 4 degrees.
    const double c = static_cast<double>(Math::RoundHalfEven(kScale * x)) / kScale;
    const double a = std::fabs(c);
    unsigned long long D = static_cast<unsigned long long>(a);
    const double e = (a - static_cast<double>(D)) * 60;
    unsigned long long M = static_cast<unsigned long long>(e);
    double f = (e - static_cast<double>(M)) * 60;
    UTF8String seconds = Formatting::Double(f, 4);
    // Binary fractions can still fall just short of a whole minute: 5.3 splits into 17 minutes and
    // 59.999... seconds, which print as "60" and carry to 18 minutes.
    if (seconds.s == "60") {
        seconds = UTF8String("0");
        f = 0;
        if (++M == 60) {
            M = 0;
            ++D;
        }
    }
    // Sign and letter follow the rounded value, so a tiny negative angle that rounds to zero gets
    // no minus and the positive letter.
    const char* prefix = isSigned && c < 0 ? "-" : "";
    const char letterText[2] = {c < 0 ? negativeLetter : positiveLetter, 0};
    if (f != 0) return Formatting::Printf("%s%llu\u00B0%llu'%s\"%s", prefix, D, M, seconds.c_str(), letterText);
    if (M != 0) return Formatting::Printf("%s%llu\u00B0%llu'%s", prefix, D, M, letterText);
    return Formatting::Printf("%s%llu\u00B0%s", prefix, D, letterText);
}

UTF8String DMS(double degrees) { return DMSText(degrees, true, 0, 0); }
UTF8String DMSLatitude(double degrees) { return DMSText(degrees, false, 'N', 'S'); }
UTF8String DMSLongitude(double degrees) { return DMSText(degrees, false, 'E', 'W'); }

}  // namespace Formatting
