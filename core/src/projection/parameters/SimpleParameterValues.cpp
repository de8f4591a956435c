/*
 * Restores, writes, parses, compares and formats the static text, string and boolean parameter
 * values. Each stream constructor mirrors its Persist: the base class handles the common part
 * first, then the fields follow in the order written, so the two must change together. String and
 * boolean values also hold a filter, which is given a value read from a stream through AfterRead.
 */
#include "projection/parameters/SimpleParameterValues.h"

#include "projection/parameters/ParameterText.h"
#include "runtime/parserstring/ParserString.h"
#include "runtime/persist/PersistStream.h"

// ---- static text ----

StaticTextParameterValue::StaticTextParameterValue(PersistIStream& stream) : ProjectionParameterValue(stream) {
    stream.ReadUTF8String(fText);
}

void StaticTextParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    stream.WriteUTF8String(fText);
}

bool StaticTextParameterValue::Parse(ParserString& text) {
    UTF8String discarded;
    // The quoted text is still read so that the cursor moves past it and a malformed one is
    // reported.
    return ParameterText::ReadQuoted(text, discarded);
}

UTF8String StaticTextParameterValue::FormatWithDecimals(std::uint8_t) const { return ParameterText::Quoted(fText); }

// ---- string ----

StringParameterValue::StringParameterValue(PersistIStream& stream) : FilteredParameterValue(stream) {
    stream.ReadUTF8String(fValue);
    fFilter->AfterRead(fValue);
}

void StringParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    PersistFilter(stream);
    stream.WriteUTF8String(fValue);
}

bool StringParameterValue::Parse(ParserString& text) {
    // Reading into a local keeps fValue untouched when the quotes are malformed; only the filter
    // writes to it.
    UTF8String read;
    if (!ParameterText::ReadQuoted(text, read)) return false;
    return fFilter->Filter(read, fValue);
}

bool StringParameterValue::Equals(const ProjectionParameterValue& other) const {
    // The class test comes first, so the cast runs only on an object of this class.
    return SameClassAndKind(other) && fValue == static_cast<const StringParameterValue&>(other).fValue;
}

UTF8String StringParameterValue::FormatWithDecimals(std::uint8_t) const { return ParameterText::Quoted(fValue); }

// ---- boolean ----

BooleanParameterValue::BooleanParameterValue(PersistIStream& stream)
    : FilteredParameterValue(stream, std::make_shared<BooleanFilter>()) {
    stream.ReadBool(fValue);
    fFilter->AfterRead(fValue);
}

void BooleanParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    stream.WriteBool(fValue);
}

bool BooleanParameterValue::Parse(ParserString& text) {
    // A word matches even as a prefix: at "Trueish" the flag becomes true and "ish" is left at the
    // cursor.
    for (const char* word : {"true", "True", "TRUE"}) {
        if (ParameterText::MatchHere(text, word)) {
            fValue = true;
            return true;
        }
    }
    for (const char* word : {"false", "False", "FALSE"}) {
        if (ParameterText::MatchHere(text, word)) {
            fValue = false;
            return true;
        }
    }
    return false;
}

bool BooleanParameterValue::Equals(const ProjectionParameterValue& other) const {
    return SameClassAndKind(other) && fValue == static_cast<const BooleanParameterValue&>(other).fValue;
}

bool BooleanParameterValue::SetValue(bool value) {
    const bool valid = fFilter->IsValid(value);
    // A refused flag leaves the old one in place.
    if (valid) fValue = value;
    return valid;
}

UTF8String BooleanParameterValue::FormatWithDecimals(std::uint8_t) const {
    return UTF8String(fValue ? "True" : "False");
}
