/*
 * Stores, compares, parses and formats the two parameter values that hold a pair of coordinates.
 * Persist writes the common part, the filter and then two doubles, and the stream constructors
 * read them back in that order, the base class taking everything before the coordinates. Each
 * value has a single-text form, handled by Parse, and a two-field form, where ParseText and
 * FormatParts treat the coordinates as separate texts.
 */
#include "projection/parameters/PointParameterValues.h"

#include "numerics/geometry/SphericalPoint.h"
#include "projection/parameters/ParameterText.h"
#include "runtime/numbertext/NumberText.h"
#include "runtime/parserstring/ParserString.h"
#include "runtime/persist/PersistStream.h"

#include <limits>

// ---- spherical point ----

SphericalPointParameterValue::SphericalPointParameterValue(PersistIStream& stream)
    : FilteredParameterValue(stream), fValue(0, 0, 0) {
    // Latitude comes first in the stream, as in Persist; swapping the two in one place only would
    // exchange the coordinates of stored points.
    stream.ReadDouble(fValue.latitude);
    stream.ReadDouble(fValue.longitude);
}

void SphericalPointParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    PersistFilter(stream);
    stream.WriteDouble(fValue.latitude);
    stream.WriteDouble(fValue.longitude);
}

bool SphericalPointParameterValue::Parse(ParserString& text) { return SphericalDegrees::Parse(fValue, text); }

bool SphericalPointParameterValue::Equals(const ProjectionParameterValue& other) const {
    // The class test has to stay on the left: && then keeps the static_cast from being reached for
    // a value of another class.
    return SameClassAndKind(other) &&
           SphericalPoint::Equals(fValue, static_cast<const SphericalPointParameterValue&>(other).fValue);
}

bool SphericalPointParameterValue::ParseText(const UTF8String& latitude, const UTF8String& longitude) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Starting from NaN means a coordinate that was never filled in cannot pass the plain
    // spherical filter as a genuine 0.
    SphericalDegrees point(kNaN, kNaN, 0);
    ParserString latitudeText(latitude);
    ParserString longitudeText(longitude);
    // Each text must be used up apart from trailing blanks, and both must succeed before SetValue
    // runs, so a bad longitude never leaves a new latitude beside the old longitude.
    if (!Parsing::Latitude(point.latitude, latitudeText) || !ParameterText::EndsAfterBlanks(latitudeText)) return false;
    if (!Parsing::Longitude(point.longitude, longitudeText) || !ParameterText::EndsAfterBlanks(longitudeText)) return false;
    return SetValue(point);
}

std::pair<UTF8String, UTF8String> SphericalPointParameterValue::FormatParts(std::uint8_t decimals) const {
    return {Formatting::Latitude(fValue.latitude, decimals), Formatting::Longitude(fValue.longitude, decimals)};
}

UTF8String SphericalPointParameterValue::FormatWithDecimals(std::uint8_t decimals) const {
    return fValue.ToString(decimals);
}

// ---- cartesian ----

CartesianParameterValue::CartesianParameterValue(PersistIStream& stream) : FilteredParameterValue(stream), fValue(0, 0) {
    stream.ReadDouble(fValue.x);
    stream.ReadDouble(fValue.y);
    // Runs once both coordinates are in, since the filter converts the point as a whole and in
    // place.
    fFilter->AfterRead(fValue);
}

void CartesianParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    PersistFilter(stream);
    stream.WriteDouble(fValue.x);
    stream.WriteDouble(fValue.y);
}

bool CartesianParameterValue::Parse(ParserString& text) {
    ParserString::Mark mark(text);
    Vector2 point;
    text.SkipBlanks();
    // The chain stops at the first piece that fails. The opening bracket must stand right at the
    // cursor, which is why blanks are skipped beforehand.
    const bool read = ParameterText::MatchHere(text, "[") && text.ParseDouble(point.x) && text.Match(",") &&
                      text.ParseDouble(point.y) && text.Match("]");
    if (!read) {
        mark.Restore();
        return false;
    }
    // Assigned only after the closing bracket has matched, so a text such as "[1, 2" leaves both
    // the value and the cursor as they were.
    fValue = point;
    return true;
}

bool CartesianParameterValue::Equals(const ProjectionParameterValue& other) const {
    return SameClassAndKind(other) && fValue == static_cast<const CartesianParameterValue&>(other).fValue;
}

UTF8String CartesianParameterValue::FormatWithPrecision(std::uint8_t decimals) const {
    // The brackets and comma are the ones Parse looks for, so a change to either side needs the
    // same change in the other.
    UTF8String text("[");
    text += Formatting::Fixed(fValue.x, decimals, false);
    text.s += ", ";
    text += Formatting::Fixed(fValue.y, decimals, false);
    text += ']';
    return text;
}

bool CartesianParameterValue::ParseText(const UTF8String& x, const UTF8String& y) {
    // A local point gathers both numbers, so a failure in the y text discards an x that was
    // already read.
    Vector2 point;
    ParserString xText(x);
    ParserString yText(y);
    if (!xText.ParseDouble(point.x) || !ParameterText::EndsAfterBlanks(xText)) return false;
    if (!yText.ParseDouble(point.y) || !ParameterText::EndsAfterBlanks(yText)) return false;
    return SetValue(point);
}

std::pair<UTF8String, UTF8String> CartesianParameterValue::FormatParts(std::uint8_t decimals) const {
    return {Formatting::Fixed(fValue.x, decimals, true), Formatting::Fixed(fValue.y, decimals, true)};
}
