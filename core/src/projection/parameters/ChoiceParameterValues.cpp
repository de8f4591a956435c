/*
 * Stores, reads, compares and formats values made of named choices. The names and their flag lists
 * run in parallel, one flag per name, so AddChoice extends them together and the stream
 * constructors size the flag lists by the names just read. Parsing matches names against the
 * existing choices and adds none: the enumeration keeps the index of the first match, while the
 * union collects the names first and sets checked flags once the whole text has been accepted.
 */
#include "projection/parameters/ChoiceParameterValues.h"

#include "projection/parameters/ParameterText.h"
#include "runtime/parserstring/CharacterClasses.h"
#include "runtime/parserstring/ParserString.h"
#include "runtime/persist/PersistStream.h"

#include <algorithm>
#include <typeinfo>

namespace {

// `count` flags, each a bool of the stream, appended as they are read.
void ReadFlags(PersistIStream& stream, std::size_t count, std::vector<bool>& flags) {
    for (std::size_t i = 0; i < count; ++i) {
        // ReadBool fills a bool by reference, which an element of std::vector<bool> cannot supply,
        // so each flag passes through a local.
        bool flag = false;
        stream.ReadBool(flag);
        flags.push_back(flag);
    }
}

void WriteFlags(PersistOStream& stream, const std::vector<bool>& flags) {
    for (const bool flag : flags) stream.WriteBool(flag);
}

// Whether the name read from a text names `choice`: the same bytes, and the choice's header 0.
bool Names(const UTF8String& choice, const UTF8String& name) { return choice.header == 0 && choice.s == name.s; }

}  // namespace

// ---- enumeration ----

EnumerationParameterValue::EnumerationParameterValue(PersistIStream& stream) : ProjectionParameterValue(stream) {
    stream.ReadUInt16(fSelection);
    // The names must come before the flags: no flag count is stored, so the number of names says
    // how many flags to read. Persist writes in this same order.
    ReadNameList(stream, fChoices);
    ReadFlags(stream, fChoices.size(), fVisible);
    ReadFlags(stream, fChoices.size(), fEnabled);
}

void EnumerationParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    stream.WriteUInt16(fSelection);
    WriteNameList(stream, fChoices);
    WriteFlags(stream, fVisible);
    WriteFlags(stream, fEnabled);
}

bool EnumerationParameterValue::Parse(ParserString& text) {
    ParserString::Mark mark(text);
    UTF8String name;
    if (!text.Match(XmlTypeName()) || !text.Match("{") || !ParameterText::ReadUntil(text, "}", name)) {
        mark.Restore();
        return false;
    }
    // Steps over the closing brace, where ReadUntil stopped. From here on the cursor is not put
    // back, even when no choice matches.
    text.Next();
    // The index must fit the 16-bit selection: choice 65536 would be stored as 0, so the search
    // ends at 65535.
    for (std::size_t i = 0; i < fChoices.size() && i <= 0xFFFF; ++i) {
        if (Names(fChoices[i], name)) {
            fSelection = static_cast<std::uint16_t>(i);
            return true;
        }
    }
    return false;
}

bool EnumerationParameterValue::Equals(const ProjectionParameterValue& other) const {
    if (!SameClassAndKind(other)) return false;
    const auto& o = static_cast<const EnumerationParameterValue&>(other);
    return fSelection == o.fSelection && fChoices == o.fChoices && fVisible == o.fVisible && fEnabled == o.fEnabled;
}

bool EnumerationParameterValue::SameChoices(const ProjectionParameterValue& a, const ProjectionParameterValue& b) {
    const auto* first = dynamic_cast<const EnumerationParameterValue*>(&a);
    const auto* second = dynamic_cast<const EnumerationParameterValue*>(&b);
    // The casts also let derived classes through, so the typeid test demands the same dynamic
    // class on both sides.
    if (!first || !second || typeid(a) != typeid(b)) return false;
    return a.GetKind() == b.GetKind() && a.GetLabel() == b.GetLabel() && first->fChoices == second->fChoices;
}

void EnumerationParameterValue::AddChoice(const UTF8String& name) {
    fChoices.push_back(name);
    fVisible.push_back(true);
    fEnabled.push_back(true);
}

UTF8String EnumerationParameterValue::FormatWithDecimals(std::uint8_t) const {
    UTF8String text = XmlTypeName();
    text += '{';
    if (fSelection < fChoices.size()) text += fChoices[fSelection];
    text += '}';
    return text;
}

// ---- union ----

UnionParameterValue::UnionParameterValue(PersistIStream& stream) : ProjectionParameterValue(stream) {
    ReadNameList(stream, fChoices);
    ReadFlags(stream, fChoices.size(), fChecked);
    ReadFlags(stream, fChoices.size(), fVisible);
    ReadFlags(stream, fChoices.size(), fEnabled);
}

void UnionParameterValue::Persist(PersistOStream& stream) const {
    PersistCommon(stream);
    WriteNameList(stream, fChoices);
    WriteFlags(stream, fChecked);
    WriteFlags(stream, fVisible);
    WriteFlags(stream, fEnabled);
}

bool UnionParameterValue::Parse(ParserString& text) {
    ParserString::Mark mark(text);
    if (!text.Match(XmlTypeName()) || !text.Match("{")) {
        mark.Restore();
        return false;
    }
    NameList names;
    if (!ParameterText::MatchHere(text, "}")) {
        for (;;) {
            UTF8String name;
            if (!ParameterText::ReadUntil(text, ",}", name)) {
                mark.Restore();
                return false;
            }
            names.push_back(std::move(name));
            if (ParameterText::MatchHere(text, "}")) break;
            text.Next();  // the comma
            // With choices A and B, union{A, B} passes, while a comma followed directly by B or by
            // two blanks fails and puts the cursor back where Parse began.
            if (!ParameterText::MatchHere(text, " ") || CharacterClass::IsBlank(text.Current())) {
                mark.Restore();
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < fChoices.size(); ++i) {
        const auto named = [&](const UTF8String& name) { return Names(fChoices[i], name); };
        // Only ever sets the flag, so a name given twice does no harm, and two choices that both
        // match the name are both checked.
        if (std::any_of(names.begin(), names.end(), named)) fChecked[i] = true;
    }
    return true;
}

bool UnionParameterValue::Equals(const ProjectionParameterValue& other) const {
    if (!SameClassAndKind(other)) return false;
    const auto& o = static_cast<const UnionParameterValue&>(other);
    return fChoices == o.fChoices && fVisible == o.fVisible && fEnabled == o.fEnabled && fChecked == o.fChecked;
}

void UnionParameterValue::AddChoice(const UTF8String& name) {
    fChoices.push_back(name);
    fChecked.push_back(false);
    fVisible.push_back(true);
    fEnabled.push_back(true);
}

UTF8String UnionParameterValue::FormatWithDecimals(std::uint8_t) const {
    UTF8String text = XmlTypeName();
    text += '{';
    bool first = true;
    for (std::size_t i = 0; i < fChoices.size(); ++i) {
        if (!fChecked[i]) continue;
        // The comma and single blank are the separator that Parse demands, and the flag keeps it
        // out before the first checked name.
        if (!first) text.s += ", ";
        text += fChoices[i];
        first = false;
    }
    text += '}';
    return text;
}
