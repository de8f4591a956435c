#pragma once
// The parameter kinds that hold a 32-bit number: a character (its code point), a whole number
// (unsigned) and an integer (signed). Kind part of each: the filter, then the number (u32, u32,
// i32). A value read from a stream is handed to its filter's AfterRead.

#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ProjectionParameterValue.h"

// Kind 5. Text form: the character in UTF-8. The number is kept as stored even when it is no
// Unicode scalar value (a surrogate, or above U+10FFFF); such a number shows as U+FFFD.
class CharacterParameterValue : public FilteredParameterValue<ProjectionParameterValue, CharacterFilter> {
public:
    static constexpr const char* kClassID = "CharacterParameterValue";
    CharacterParameterValue(UTF8String label, std::uint32_t codePoint)
        : CharacterParameterValue(std::move(label), codePoint, std::make_shared<CharacterFilter>()) {}
    CharacterParameterValue(UTF8String label, std::uint32_t codePoint, std::shared_ptr<const CharacterFilter> filter)
        : FilteredParameterValue(kCharacter, std::move(label), std::move(filter)), fValue(codePoint) {}
    CharacterParameterValue(const CharacterParameterValue&) = default;
    explicit CharacterParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // The character at the cursor goes through the filter; the cursor does not move and blanks
    // are not skipped. At the end of the text there is no character, and the parse fails.
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("characterParameter"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<CharacterParameterValue>(*this); }
    bool Equals(const ProjectionParameterValue& other) const override;

    // One character, blanks around it allowed, through the filter. A text of blanks alone gives
    // its first blank; an empty text or a second character fails and changes nothing.
    bool ParseText(const UTF8String& text);
    UTF8String FormatText() const { return Format(); }
    std::uint32_t GetValue() const { return fValue; }
    bool SetValue(std::uint32_t codePoint) { return fFilter->Filter(codePoint, fValue); }

protected:
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override;

private:
    std::uint32_t fValue;
};

// Kind 6. Text form: decimal digits.
class WholeParameterValue : public FilteredParameterValue<ProjectionParameterValue, WholeFilter> {
public:
    static constexpr const char* kClassID = "WholeParameterValue";
    WholeParameterValue(UTF8String label, std::uint32_t value)
        : WholeParameterValue(std::move(label), value, std::make_shared<WholeFilter>()) {}
    WholeParameterValue(UTF8String label, std::uint32_t value, std::shared_ptr<const WholeFilter> filter)
        : FilteredParameterValue(kWhole, std::move(label), std::move(filter)), fValue(value) {}
    WholeParameterValue(const WholeParameterValue&) = default;
    explicit WholeParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // Blanks and decimal digits, through the filter; a number beyond 32 bits fails with the cursor
    // and the value as they were.
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("wholeParameter"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<WholeParameterValue>(*this); }
    bool Equals(const ProjectionParameterValue& other) const override;

    // The same over the whole text (blanks may follow), then the filter.
    bool ParseText(const UTF8String& text);
    UTF8String FormatText() const { return Format(); }
    std::uint32_t GetValue() const { return fValue; }
    bool SetValue(std::uint32_t value) { return fFilter->Filter(value, fValue); }

protected:
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override;

private:
    std::uint32_t fValue;
};

// Kind 7. Text form: decimal digits with a leading "-" when negative.
class IntegerParameterValue : public FilteredParameterValue<ProjectionParameterValue, IntegerFilter> {
public:
    static constexpr const char* kClassID = "IntegerParameterValue";
    IntegerParameterValue(UTF8String label, std::int32_t value)
        : IntegerParameterValue(std::move(label), value, std::make_shared<IntegerFilter>()) {}
    IntegerParameterValue(UTF8String label, std::int32_t value, std::shared_ptr<const IntegerFilter> filter)
        : FilteredParameterValue(kInteger, std::move(label), std::move(filter)), fValue(value) {}
    IntegerParameterValue(const IntegerParameterValue&) = default;
    explicit IntegerParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // Blanks, an optional minus ("-" or U+2212) and digits, through the filter; a number outside
    // the signed 32-bit range fails with the cursor and the value as they were.
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("integer"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<IntegerParameterValue>(*this); }
    bool Equals(const ProjectionParameterValue& other) const override;

    bool ParseText(const UTF8String& text);
    UTF8String FormatText() const { return Format(); }
    std::int32_t GetValue() const { return fValue; }
    bool SetValue(std::int32_t value) { return fFilter->Filter(value, fValue); }

protected:
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override;

private:
    std::int32_t fValue;
};
