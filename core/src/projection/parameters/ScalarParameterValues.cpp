/*
 * Reads, writes, formats and compares the parameter kinds that hold one double. A number reaches
 * fValue by two routes: Parse works at a cursor inside a longer text and sets it directly, while
 * ParseText demands the whole text and goes on to SetValue, where the filter decides. Persist and
 * the stream constructors keep one order, common part, filter, double, with the base classes
 * reading the first two.
 */
#include "projection/parameters/ScalarParameterValues.h"

#include "projection/parameters/ParameterText.h"
#include "runtime/angles/Angle.h"
#include "runtime/numbertext/AngleText.h"
#include "runtime/numbertext/NumberText.h"
#include "runtime/parserstring/CharacterClasses.h"
#include "runtime/parserstring/ParserString.h"
#include "runtime/persist/PersistStream.h"

namespace {

// Skips the radians mark when it stands at the cursor.
bool SkipMarker(ParserString& text) {
    if (!CharacterClass::IsMarker(text.Current())) return false;
    text.Next();
    return true;
}

// A whole-text parse: `read` must find a number and only blanks may follow it.
template <class Reader>
bool ReadWhole(const UTF8String& source, double& out, Reader read) {
    ParserString text(source);
    double number = 0;
    // The trailing test comes before `out` is written, so a text such as "12 x" fails although its
    // number was read.
    if (!read(text, number) || !ParameterText::EndsAfterBlanks(text)) return false;
    out = number;
    return true;
}

bool ReadDegrees(ParserString& text, double& out) {
    lum::Degrees degrees;
    // `out` is written only after a successful parse; DegreesAngleParameterValue::Parse relies on
    // this when it passes fValue itself.
    if (!ParseDegrees(degrees, text)) return false;
    out = degrees.ToScalar();
    return true;
}

bool ReadReal(ParserString& text, double& out) { return ParseRealValue(out, text); }

}  // namespace

// ---- the kinds in degrees ----

DegreesAngleParameterValue::DegreesAngleParameterValue(PersistIStream& stream) : FilteredParameterValue(stream), fValue(0) {
    stream.ReadDouble(fValue);
}

void DegreesAngleParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    PersistFilter(stream);
    stream.WriteDouble(fValue);
}

bool DegreesAngleParameterValue::Parse(ParserString& text) {
    // Marked before the blanks are skipped, so a failure also gives back the blanks and the
    // radians mark.
    ParserString::Mark mark(text);
    text.SkipBlanks();
    SkipMarker(text);
    if (!ReadDegrees(text, fValue)) {
        mark.Restore();
        return false;
    }
    return true;
}

UTF8String DegreesAngleParameterValue::FormatWithPrecision(std::uint8_t decimals) const {
    return lum::Degrees(fValue).FormatDMS(decimals);
}

bool DegreesAngleParameterValue::ParseText(const UTF8String& source) {
    double degrees = 0;
    if (!ReadWhole(source, degrees, ReadDegrees)) return false;
    return SetValue(degrees);
}

UTF8String DegreesAngleParameterValue::FormatWithPrecisionAndMode(std::uint8_t decimals, bool) const {
    return FormatWithPrecision(decimals);
}

bool DegreesAngleParameterValue::SetValue(double value) {
    // The filter works on a copy that starts as the current number. It is written back whatever
    // the verdict, because a refused value may still leave a substitute.
    lum::Degrees stored(fValue);
    const bool verdict = fFilter->Filter(lum::Degrees(value), stored);
    fValue = stored.ToScalar();
    return verdict;
}

bool DegreesAngleParameterValue::Equals(const ProjectionParameterValue& other) const {
    // The class test keeps a latitude of 45 unequal to a longitude of 45, although both kinds
    // compare through this method.
    return SameClassAndKind(other) && fValue == static_cast<const DegreesAngleParameterValue&>(other).fValue;
}

// ---- radians ----

RadiansParameterValue::RadiansParameterValue(PersistIStream& stream) : FilteredParameterValue(stream), fValue(0) {
    stream.ReadDouble(fValue);
}

void RadiansParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    PersistFilter(stream);
    stream.WriteDouble(fValue);
}

bool RadiansParameterValue::Parse(ParserString& text) {
    ParserString::Mark mark(text);
    text.SkipBlanks();
    // The attempts below read into a local, so a number taken by a failed one never reaches
    // fValue.
    double value = 0;
    if (SkipMarker(text)) {
        // A leading mark settles the unit: when no number follows, the parse fails without trying
        // degrees.
        if (!ReadReal(text, value)) {
            mark.Restore();
            return false;
        }
        fValue = value;
        return true;
    }
    // A plain number followed by the mark is radians too, so that every text Format writes
    // reads back as the same angle.
    ParserString::Mark number(text);
    if (ReadReal(text, value) && SkipMarker(text)) {
        fValue = value;
        return true;
    }
    // The attempt above may have consumed a plain number before finding no mark. Going back lets
    // the degrees reader see it from its first digit: "45" is read again as 45 degrees and stored
    // as about 0.7854.
    number.Restore();
    if (!ReadDegrees(text, value)) {
        mark.Restore();
        return false;
    }
    fValue = Angle::DegreesToRadians(value);
    return true;
}

bool RadiansParameterValue::Equals(const ProjectionParameterValue& other) const {
    return SameClassAndKind(other) && fValue == static_cast<const RadiansParameterValue&>(other).fValue;
}

UTF8String RadiansParameterValue::FormatWithPrecision(std::uint8_t decimals) const {
    UTF8String text = FormatWithPrecisionAndMode(decimals, false);
    // The mark makes the text readable as radians again; without it Parse would take "0.5" for
    // half a degree.
    text.s += "\u00AE";
    return text;
}

bool RadiansParameterValue::ParseText(const UTF8String& source) {
    double radians = 0;
    if (!ReadWhole(source, radians, ReadReal)) return false;
    return SetValue(radians);
}

UTF8String RadiansParameterValue::FormatWithPrecisionAndMode(std::uint8_t decimals, bool) const {
    return Formatting::Fixed(fValue, decimals, false);
}

bool RadiansParameterValue::SetValue(double value) {
    lum::Radians stored(fValue);
    const bool verdict = fFilter->Filter(lum::Radians(value), stored);
    fValue = stored.ToScalar();
    return verdict;
}

// ---- real ----

RealParameterValue::RealParameterValue(PersistIStream& stream) : FilteredParameterValue(stream), fValue(0) {
    stream.ReadDouble(fValue);
    // The filter gets the number only now, since the base constructor has already restored the
    // filter and the double follows it in the stream.
    fFilter->AfterRead(fValue);
}

void RealParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    PersistFilter(stream);
    stream.WriteDouble(fValue);
}

bool RealParameterValue::Parse(ParserString& text) {
    double value = 0;
    if (!text.ParseDouble(value)) return false;
    // Only NaN is unequal to itself, so this test keeps the old number when NaN was read, and the
    // parse still reports success with the cursor moved on.
    if (value == value) fValue = value;
    return true;
}

bool RealParameterValue::Equals(const ProjectionParameterValue& other) const {
    return SameClassAndKind(other) && fValue == static_cast<const RealParameterValue&>(other).fValue;
}

UTF8String RealParameterValue::FormatWithPrecision(std::uint8_t decimals) const {
    return Formatting::Fixed(fValue, decimals, true);
}

bool RealParameterValue::ParseText(const UTF8String& source) {
    double value = 0;
    if (!ReadWhole(source, value, ReadReal)) return false;
    return SetValue(value);
}

UTF8String RealParameterValue::FormatWithPrecisionAndMode(std::uint8_t decimals, bool grouping) const {
    return Formatting::Fixed(fValue, decimals, grouping);
}
