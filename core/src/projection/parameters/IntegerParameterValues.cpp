/*
 * Holds the character, whole and integer values, each a 32-bit number behind a filter. Text is
 * turned into a number of the right range first and then handed to SetValue, whose answer becomes
 * the result of the parse. Parse reads at the cursor of a longer text, while ParseText takes a
 * whole string and lets only blanks follow the value. On a stream the common part and the filter
 * come before the value, and the filter's AfterRead is called once the value is in.
 */
#include "projection/parameters/IntegerParameterValues.h"

#include "projection/parameters/ParameterText.h"
#include "runtime/parserstring/DecimalText.h"
#include "runtime/parserstring/ParserString.h"
#include "runtime/persist/PersistStream.h"

#include <limits>

namespace {

// The readers of the whole and integer texts: a number of the kind's 32-bit range, else false
// with the cursor where it was.
bool ReadWhole(ParserString& text, std::uint32_t& out) {
    ParserString::Mark mark(text);
    std::uint64_t number = 0;
    if (!text.ParseUnsigned(number)) return false;
    // Parsing in 64 bits makes the overflow visible: 4294967295 passes, while 4294967296 is
    // refused with the cursor put back instead of wrapping to 0.
    if (number > std::numeric_limits<std::uint32_t>::max()) {
        mark.Restore();
        return false;
    }
    out = static_cast<std::uint32_t>(number);
    return true;
}

bool ReadInteger(ParserString& text, std::int32_t& out) {
    ParserString::Mark mark(text);
    std::int64_t number = 0;
    if (!text.ParseInt(number)) return false;
    // The lower bound reaches one further than the upper: -2147483648 passes and 2147483648 is
    // refused.
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        mark.Restore();
        return false;
    }
    out = static_cast<std::int32_t>(number);
    return true;
}

// Reads the whole text with `read`; only blanks may follow the number.
template <class T, class Reader>
bool ReadAll(const UTF8String& source, T& out, Reader read) {
    ParserString text(source);
    T number{};
    // The result is written only after both tests, so a text such as 12x leaves the caller's
    // number alone, while 12 with trailing blanks is accepted.
    if (!read(text, number) || !ParameterText::EndsAfterBlanks(text)) return false;
    out = number;
    return true;
}

}  // namespace

// ---- character ----

CharacterParameterValue::CharacterParameterValue(PersistIStream& stream) : FilteredParameterValue(stream), fValue(0) {
    stream.ReadUInt32(fValue);
    // Needs both the filter, read by the base constructor, and the value, so it must stay last.
    fFilter->AfterRead(fValue);
}

void CharacterParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    PersistFilter(stream);
    stream.WriteUInt32(fValue);
}

bool CharacterParameterValue::Parse(ParserString& text) {
    // Blanks are not skipped here, so a blank under the cursor is itself the character.
    if (text.AtEnd()) return false;
    return SetValue(static_cast<std::uint32_t>(text.Current()));
}

bool CharacterParameterValue::Equals(const ProjectionParameterValue& other) const {
    return SameClassAndKind(other) && fValue == static_cast<const CharacterParameterValue&>(other).fValue;
}

bool CharacterParameterValue::ParseText(const UTF8String& source) {
    ParserString text(source);
    if (text.AtEnd()) return false;
    text.SkipBlanks();
    if (text.AtEnd()) {
        // Blanks alone: the first of them is the character.
        text.Reset();
        return SetValue(static_cast<std::uint32_t>(text.Current()));
    }
    const auto character = static_cast<std::uint32_t>(text.Current());
    text.Next();
    // One character may stand between blanks: A with blanks around it gives 65, while AB fails
    // here.
    if (!ParameterText::EndsAfterBlanks(text)) return false;
    return SetValue(character);
}

UTF8String CharacterParameterValue::FormatWithDecimals(std::uint8_t) const { return ParameterText::CodePointText(fValue); }

// ---- whole ----

WholeParameterValue::WholeParameterValue(PersistIStream& stream) : FilteredParameterValue(stream), fValue(0) {
    stream.ReadUInt32(fValue);
    fFilter->AfterRead(fValue);
}

void WholeParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    PersistFilter(stream);
    stream.WriteUInt32(fValue);
}

bool WholeParameterValue::Parse(ParserString& text) {
    std::uint32_t number = 0;
    // A number that SetValue refuses returns false with the cursor already past it, since only the
    // range test in ReadWhole puts it back.
    return ReadWhole(text, number) && SetValue(number);
}

bool WholeParameterValue::Equals(const ProjectionParameterValue& other) const {
    return SameClassAndKind(other) && fValue == static_cast<const WholeParameterValue&>(other).fValue;
}

bool WholeParameterValue::ParseText(const UTF8String& source) {
    std::uint32_t number = 0;
    return ReadAll(source, number, ReadWhole) && SetValue(number);
}

UTF8String WholeParameterValue::FormatWithDecimals(std::uint8_t) const { return Formatting::UInt64(fValue); }

// ---- integer ----

IntegerParameterValue::IntegerParameterValue(PersistIStream& stream) : FilteredParameterValue(stream), fValue(0) {
    stream.ReadInt32(fValue);
    fFilter->AfterRead(fValue);
}

void IntegerParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    PersistFilter(stream);
    stream.WriteInt32(fValue);
}

bool IntegerParameterValue::Parse(ParserString& text) {
    std::int32_t number = 0;
    return ReadInteger(text, number) && SetValue(number);
}

bool IntegerParameterValue::Equals(const ProjectionParameterValue& other) const {
    return SameClassAndKind(other) && fValue == static_cast<const IntegerParameterValue&>(other).fValue;
}

bool IntegerParameterValue::ParseText(const UTF8String& source) {
    std::int32_t number = 0;
    return ReadAll(source, number, ReadInteger) && SetValue(number);
}

// The value has no fraction, so the decimals argument is left unnamed and unused.
UTF8String IntegerParameterValue::FormatWithDecimals(std::uint8_t) const { return Formatting::Int64(fValue); }
