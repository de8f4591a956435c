#pragma once
// The parameter kinds that offer named choices: an enumeration (one choice out of several) and a
// union (any number at once). Each choice carries a visible flag and an enable flag (both set
// when it is added) that the parameters dialog reads; nothing here decides anything on them.
// Neither kind has a filter. Indexes of the choice operations must be below ChoiceCount.

#include "projection/parameters/ProjectionParameterValue.h"
#include "runtime/persist/NameList.h"

#include <vector>

// Kind 14. Text form: "enumeration{" the selected choice's name "}", or "enumeration{}" when the
// selection names no choice (possible only from a stream, or with no choices). Kind part: the
// selection (u16), the choices (a name list), the visible flags and the enable flags (one bool
// per choice each). A selection read from a stream is kept as it is.
class EnumerationParameterValue : public ProjectionParameterValue {
public:
    static constexpr const char* kClassID = "EnumerationParameterValue";
    // No choices, selection 0.
    explicit EnumerationParameterValue(UTF8String label) : ProjectionParameterValue(kEnumeration, std::move(label)) {}
    EnumerationParameterValue(const EnumerationParameterValue&) = default;
    explicit EnumerationParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // Blanks, "enumeration", blanks, "{", every character up to "}", "}"; the first choice with
    // those bytes and header 0 becomes the selection. A missing brace fails with the cursor where
    // it was; a name that is no choice fails with the cursor after the closing brace.
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("enumeration"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<EnumerationParameterValue>(*this); }
    // The same choices (names with their headers, visible and enable flags) and selection.
    bool Equals(const ProjectionParameterValue& other) const override;

    // Whether both are enumerations of one kind code with equal labels (bytes and header) and the
    // same choice names in the same order; selections and flags are not looked at. Values of any
    // other class give false.
    static bool SameChoices(const ProjectionParameterValue& a, const ProjectionParameterValue& b);

    void AddChoice(const UTF8String& name);
    std::size_t ChoiceCount() const { return fChoices.size(); }
    std::uint16_t GetSelection() const { return fSelection; }
    // Stores i when it is below ChoiceCount; otherwise nothing changes.
    void SetSelection(std::uint16_t i) {
        if (i < fChoices.size()) fSelection = i;
    }
    UTF8String GetChoice(std::uint16_t i) const { return fChoices[i]; }
    void SetChoiceEnable(std::uint16_t i, bool enable) { fEnabled[i] = enable; }
    void SetChoiceVisible(std::uint16_t i, bool visible) { fVisible[i] = visible; }
    bool GetChoiceEnable(std::uint16_t i) const { return fEnabled[i]; }
    bool GetChoiceVisible(std::uint16_t i) const { return fVisible[i]; }

protected:
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override;

private:
    std::uint16_t fSelection = 0;
    NameList fChoices;
    std::vector<bool> fVisible;
    std::vector<bool> fEnabled;
};

// A union of choices; its kind code is the one its creator or its stream gives. Text form:
// "union{" the checked choices' names in choice order, separated by ", ", "}". Kind part: the
// choices (a name list), then the checked, visible and enable flags (one bool per choice each).
class UnionParameterValue : public ProjectionParameterValue {
public:
    static constexpr const char* kClassID = "UnionParameterValue";
    // No choices.
    UnionParameterValue(std::int32_t kind, UTF8String label) : ProjectionParameterValue(kind, std::move(label)) {}
    UnionParameterValue(const UnionParameterValue&) = default;
    explicit UnionParameterValue(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // Blanks, "union", blanks, "{", then names up to "," or "}", each comma followed by exactly
    // one blank, then "}". Every choice whose name (bytes, header 0) was read is checked; names
    // that match no choice are ignored and checked choices stay checked. Running out of text or
    // a comma without its blank fails and changes nothing.
    bool Parse(ParserString& text) override;
    UTF8String XmlTypeName() const override { return UTF8String("union"); }
    std::shared_ptr<ProjectionParameterValue> Clone() const override { return std::make_shared<UnionParameterValue>(*this); }
    // The same choices with the same names, visible, enable and checked flags.
    bool Equals(const ProjectionParameterValue& other) const override;

    // Appends a choice, visible and enabled, not checked.
    void AddChoice(const UTF8String& name);
    std::size_t ChoiceCount() const { return fChoices.size(); }
    UTF8String GetChoice(std::uint16_t i) const { return fChoices[i]; }
    void SetChoiceEnable(std::uint16_t i, bool enable) { fEnabled[i] = enable; }
    void SetChoiceChecked(std::uint16_t i, bool checked) { fChecked[i] = checked; }
    void SetChoiceVisible(std::uint16_t i, bool visible) { fVisible[i] = visible; }
    bool GetChoiceEnable(std::uint16_t i) const { return fEnabled[i]; }
    bool GetChoiceChecked(std::uint16_t i) const { return fChecked[i]; }
    bool GetChoiceVisible(std::uint16_t i) const { return fVisible[i]; }

protected:
    UTF8String FormatWithDecimals(std::uint8_t decimals) const override;

private:
    NameList fChoices;
    std::vector<bool> fChecked;
    std::vector<bool> fVisible;
    std::vector<bool> fEnabled;
};
