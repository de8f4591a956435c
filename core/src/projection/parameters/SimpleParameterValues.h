#pragma once
// The parameter kinds without numbers: nil (a placeholder), static text (a note shown with the
// parameters), string (a text through a StringFilter) and boolean (a flag through a
// BooleanFilter).

#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ProjectionParameterValue.h"

// Nothing but a kind code and a label; text form empty. Its kind code is the one its creator or
// its stream gives. Kind part: nothing after the version word.
class NilParameterValue : public ProjectionParameterValue {
public:
    static constexpr const char* kClassID = "NilParameterValue";
    NilParameterValue(std::int32_t kind, UTF8String label) : ProjectionParameterValue(kind, std::move(label)) {}
    NilParameterValue(const NilParameterValue&) = default;
    explicit NilParameterValue(PersistIStream& stream) : ProjectionParameterValue(stream) {}

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { PersistCommon(stream); }
    // Succeeds without moving the cursor.
    bool Parse(ParserString&) override { return true; }
    UTF8String XmlTypeName() const override { return UTF8String("nil"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<NilParameterValue>(*this); }
    // Any two nil values of one kind code are equal.
    bool Equals(const ProjectionParameterValue& other) const override { return SameClassAndKind(other); }

protected:
    UTF8String FormatWithDecimals(std::uint8_t) const override { return UTF8String(); }
};

// Kind 16. Text form: the text between double quotes. Kind part: the text.
class StaticTextParameterValue : public ProjectionParameterValue {
public:
    static constexpr const char* kClassID = "StaticTextParameterValue";
    StaticTextParameterValue(UTF8String label, UTF8String text)
        : ProjectionParameterValue(kStaticText, std::move(label)), fText(std::move(text)) {}
    StaticTextParameterValue(const StaticTextParameterValue&) = default;
    explicit StaticTextParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // Reads a quoted text and discards it: the stored text stays.
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("UTF8String"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<StaticTextParameterValue>(*this); }
    // The texts are not compared: any two of one kind code are equal.
    bool Equals(const ProjectionParameterValue& other) const override { return SameClassAndKind(other); }

    UTF8String GetText() const { return fText; }
    // Always stores; true.
    bool SetText(const UTF8String& text) {
        fText = text;
        return true;
    }

protected:
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override;

private:
    UTF8String fText;
};

// Kind 1. Text form: the value between double quotes. Kind part: the filter, then the value.
class StringParameterValue : public FilteredParameterValue<ProjectionParameterValue, StringFilter> {
public:
    static constexpr const char* kClassID = "StringParameterValue";
    StringParameterValue(UTF8String label, UTF8String value, std::shared_ptr<const StringFilter> filter)
        : FilteredParameterValue(kString, std::move(label), std::move(filter)), fValue(std::move(value)) {}
    StringParameterValue(const StringParameterValue&) = default;
    explicit StringParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // The quoted characters go through the filter; the result is its verdict. A missing closing
    // quote fails and changes nothing.
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("UTF8String"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<StringParameterValue>(*this); }
    // Same bytes and same header.
    bool Equals(const ProjectionParameterValue& other) const override;

    UTF8String GetValue() const { return fValue; }
    bool SetValue(const UTF8String& value) { return fFilter->Filter(value, fValue); }

protected:
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override;

private:
    UTF8String fValue;
};

// Kind 2. Text form "True" or "False". Kind part: the flag alone; the filter is not stored, and a
// value read back gets a new BooleanFilter.
class BooleanParameterValue : public FilteredParameterValue<ProjectionParameterValue, BooleanFilter> {
public:
    static constexpr const char* kClassID = "BooleanParameterValue";
    // False, with a new BooleanFilter.
    explicit BooleanParameterValue(UTF8String label)
        : FilteredParameterValue(kBoolean, std::move(label), std::make_shared<BooleanFilter>()) {}
    BooleanParameterValue(const BooleanParameterValue&) = default;
    explicit BooleanParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // One of "true", "True", "TRUE", "false", "False", "FALSE" exactly at the cursor (no blanks
    // skipped); the word is consumed and what follows it is not looked at. Sets the flag
    // directly.
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("boolean"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<BooleanParameterValue>(*this); }
    bool Equals(const ProjectionParameterValue& other) const override;

    bool GetValue() const { return fValue; }
    // Stores the flag only when the filter's IsValid accepts it; returns that verdict.
    bool SetValue(bool value);

protected:
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override;

private:
    bool fValue = false;
};
