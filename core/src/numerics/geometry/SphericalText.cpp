// Text forms of spherical points in degrees: hemisphere-lettered degrees, minutes and seconds.

#include "numerics/geometry/Spherical.h"

#include "runtime/angles/Rounding.h"
#include "runtime/numbertext/AngleText.h"
#include "runtime/math/Elementary.h"
#include "runtime/parserstring/ParserString.h"

#include <cmath>
#include <ostream>

namespace {

// The sign shows only in the letter, so the digits come from the magnitude. Zero, negative zero
// and NaN are not below 0 and take the positive letter.
UTF8String Lettered(double degrees, unsigned decimals, const char* positive, const char* negative) {
    UTF8String text = lum::Degrees(std::fabs(degrees)).FormatDMS(decimals);
    text.s += degrees < 0 ? negative : positive;
    return text;
}

// Degrees, then an optional letter from `positive` or `negative` (upper and lower case).
bool Hemisphere(double& out, ParserString& text, char32_t positive, char32_t negative) {
    ParserString::Mark start(text);
    lum::Degrees degrees;
    if (!ParseDegrees(degrees, text)) {
        start.Restore();
        return false;
    }
    double value = degrees.ToScalar();
    // Marked before the blanks, so a number with no letter after it gives back the blanks skipped
    // while looking for one.
    ParserString::Mark afterNumber(text);
    text.SkipBlanks();
    const char32_t c = text.Current();
    // ASCII upper and lower case lie 32 apart: N is 78, n is 110.
    const bool isPositive = c == positive || c == positive + 32;
    const bool isNegative = c == negative || c == negative + 32;
    if (isPositive || isNegative) {
        // signbit also catches negative zero, which the comparison with 0 lets through.
        if (value < 0 || std::signbit(value)) {
            afterNumber.Restore();
            return false;
        }
        text.Next();
        if (isNegative) value = -value;
    } else {
        afterNumber.Restore();
    }
    out = value;
    return true;
}

}  // namespace

UTF8String Formatting::Latitude(double latitude, unsigned decimals) { return Lettered(latitude, decimals, "N", "S"); }

UTF8String Formatting::Longitude(double longitude, unsigned decimals) { return Lettered(longitude, decimals, "E", "W"); }

bool Parsing::Latitude(double& out, ParserString& text) { return Hemisphere(out, text, U'N', U'S'); }

bool Parsing::Longitude(double& out, ParserString& text) { return Hemisphere(out, text, U'E', U'W'); }

UTF8String SphericalDegrees::ToString(unsigned decimals) const {
    // Rounding precedes the choice of letter, so a tiny negative angle loses its S or W: with 4
    // decimals k is 3600000, and -1e-8 degrees scales to -0.036, rounds to zero and gets N or E.
    const double k = lum::Pow10(decimals) * 360;
    const double g = 1 / k;
    const double lat = Math::RoundHalfEvenToDouble(latitude * k) * g;
    const double lon = Math::RoundHalfEvenToDouble(longitude * k) * g;
    UTF8String text("(");
    text += Formatting::Latitude(lat, decimals);
    text.s += ", ";
    text += Formatting::Longitude(lon, decimals);
    text.s += ")";
    return text;
}

bool SphericalDegrees::Parse(SphericalDegrees& point, ParserString& text) {
    ParserString::Mark start(text);
    double lat, lon;
    // lat and lon hold the results until the closing parenthesis matches, so a text that fails
    // there leaves point unchanged.
    if (text.Match("(") && Parsing::Latitude(lat, text) && text.Match(",") && Parsing::Longitude(lon, text) &&
        text.Match(")")) {
        point.latitude = lat;
        point.longitude = lon;
        return true;
    }
    // Needed even after Hemisphere's own restores, since a refused signed number leaves the cursor
    // behind the number.
    start.Restore();
    return false;
}

std::ostream& operator<<(std::ostream& out, const SphericalDegrees& p) { return out << p.ToString(4).s; }
