#pragma once
// Dialog controls bound to projection parameter values: the presenter reads a parameter's present
// value as text (or as a list of choices) and writes the user's entry straight into it, through
// the parameter's own filter. A bridge keeps no copy of the value. One bridge class per kind of
// value; each constructor throws std::bad_cast for a null value (the value was of another class).
//
// Texts (what GetText shows, what SetText reads): strings and static texts as they are; booleans
// "yes"/"no" (any text whose first byte is y, Y, n or N is read); one character; signed and
// unsigned decimal numbers; reals and radians in six significant digits
// (Formatting::UnitValue); degrees and arc distances signed D°M'S" (Formatting::DMS, to 1e-4
// arc-second); latitudes and longitudes with hemisphere letters; a spherical point as
// "latitude, longitude"; a cartesian pair as "x, y".
//
// A text equal to the one the bridge shows for the present value is accepted without writing:
// confirming a dialog whose field was left alone keeps the stored value exact even where the text
// rounds it. Enter always reads and writes.

#include "uimodel/dialogs/DynamicUI.h"

#include "document/units/Units.h"
#include "projection/parameters/ParameterValues.h"
#include "runtime/numbertext/AngleText.h"
#include "runtime/parsing/AngleParsing.h"
#include "runtime/parsing/Parsing.h"

#include <map>
#include <memory>

namespace ProjectionParametersUI {

class TextControlBaseBridge : public DynamicUI::TextControl {
public:
    // Bridges are always enabled.
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    // True without writing when `text` is what GetText shows now; otherwise Enter.
    bool SetText(const UTF8String& text) final;
    // Reads the text and hands the value to the parameter: false when the text cannot be read or
    // the parameter's filter refuses it (the parameter then as its SetValue leaves it).
    virtual bool Enter(const UTF8String& text) = 0;
    const std::shared_ptr<ProjectionParameterValue>& Parameter() const { return fParameter; }

protected:
    TextControlBaseBridge(std::shared_ptr<ProjectionParameterValue> parameter, std::uint8_t style);

private:
    std::shared_ptr<ProjectionParameterValue> fParameter;
};

// The base of each text bridge, holding its value at its own class.
template <class Value>
class TypedTextBridge : public TextControlBaseBridge {
protected:
    TypedTextBridge(const std::shared_ptr<Value>& value, std::uint8_t style)
        : TextControlBaseBridge(value, style), fValue(value) {}
    std::shared_ptr<Value> fValue;
};

class StringBridge final : public TypedTextBridge<StringParameterValue> {
public:
    explicit StringBridge(const std::shared_ptr<StringParameterValue>& value) : TypedTextBridge(value, kEditField) {}
    UTF8String GetText() const override;
    bool Enter(const UTF8String& text) override;
};

// Style 0: a static text. Any text is stored; always true.
class StaticTextBridge final : public TypedTextBridge<StaticTextParameterValue> {
public:
    explicit StaticTextBridge(const std::shared_ptr<StaticTextParameterValue>& value)
        : TypedTextBridge(value, kStaticText) {}
    UTF8String GetText() const override;
    bool Enter(const UTF8String& text) override;
};

class BooleanBridge final : public TypedTextBridge<BooleanParameterValue> {
public:
    explicit BooleanBridge(const std::shared_ptr<BooleanParameterValue>& value) : TypedTextBridge(value, kEditField) {}
    UTF8String GetText() const override;
    bool Enter(const UTF8String& text) override;
};

// Exactly one Unicode character (ill-formed UTF-8 is refused).
class CharacterBridge final : public TypedTextBridge<CharacterParameterValue> {
public:
    explicit CharacterBridge(const std::shared_ptr<CharacterParameterValue>& value) : TypedTextBridge(value, kEditField) {}
    UTF8String GetText() const override;
    bool Enter(const UTF8String& text) override;
};

class IntegerBridge final : public TypedTextBridge<IntegerParameterValue> {
public:
    explicit IntegerBridge(const std::shared_ptr<IntegerParameterValue>& value) : TypedTextBridge(value, kEditField) {}
    UTF8String GetText() const override;
    bool Enter(const UTF8String& text) override;
};

class WholeBridge final : public TypedTextBridge<WholeParameterValue> {
public:
    explicit WholeBridge(const std::shared_ptr<WholeParameterValue>& value) : TypedTextBridge(value, kEditField) {}
    UTF8String GetText() const override;
    bool Enter(const UTF8String& text) override;
};

// The kinds that hold one double (reals, radians and the degree kinds): shown by Format, read by
// Parse, then handed to the parameter's SetValue.
template <class Value, UTF8String (*Format)(double), bool (*Parse)(const UTF8String&, double&)>
class ScalarBridge final : public TypedTextBridge<Value> {
public:
    explicit ScalarBridge(const std::shared_ptr<Value>& value)
        : TypedTextBridge<Value>(value, DynamicUI::TextControl::kEditField) {}
    UTF8String GetText() const override { return Format(this->fValue->GetValue()); }
    bool Enter(const UTF8String& text) override {
        double number = 0;
        return Parse(text, number) && this->fValue->SetValue(number);
    }
};

using RealBridge = ScalarBridge<RealParameterValue, Formatting::UnitValue, Parsing::Double>;
using RadiansBridge = ScalarBridge<RadiansParameterValue, Formatting::UnitValue, Parsing::Double>;
using DegreesBridge = ScalarBridge<DegreesParameterValue, Formatting::DMS, Parsing::DMS>;
using ArcDistanceBridge = ScalarBridge<ArcDistanceParameterValue, Formatting::DMS, Parsing::DMS>;
using LatitudeBridge = ScalarBridge<LatitudeParameterValue, Formatting::DMSLatitude, Parsing::DMSLatitude>;
using LongitudeBridge = ScalarBridge<LongitudeParameterValue, Formatting::DMSLongitude, Parsing::DMSLongitude>;

// "latitude, longitude": the whole text trimmed, split at commas (empty pieces dropped), exactly
// two pieces read as latitude and longitude; height 0.
class SphericalPointBridge final : public TypedTextBridge<SphericalPointParameterValue> {
public:
    explicit SphericalPointBridge(const std::shared_ptr<SphericalPointParameterValue>& value)
        : TypedTextBridge(value, kEditField) {}
    UTF8String GetText() const override;
    bool Enter(const UTF8String& text) override;
};

// "x, y": see ParseRealPair.
class CartesianBridge final : public TypedTextBridge<CartesianParameterValue> {
public:
    explicit CartesianBridge(const std::shared_ptr<CartesianParameterValue>& value) : TypedTextBridge(value, kEditField) {}
    UTF8String GetText() const override;
    bool Enter(const UTF8String& text) override;
};

// Splits at commas (pieces trimmed, empty ones dropped); exactly two pieces, each a real number
// (Parsing::Double), give x and y. False otherwise, with x and y then unspecified.
bool ParseRealPair(const UTF8String& text, double& x, double& y);

// An enumeration shown as a pop-up of its offered (visible) choices, in the enumeration's order
// and numbered from 0 without gaps. Choice labels and enabled flags are read from the
// enumeration; AddChoice and SetChoiceEnabled do nothing. A pop-up index the bridge does not
// know (the presenter commits all bits set when nothing is selected) stands for choice 0 from
// then on. GetChoice and IsChoiceEnabled with an unknown index, and GetSelection when the
// selected choice is not offered, report a failed check and return an empty label, false, or all
// bits set (no entry).
template <class PopUp>
class EnumerationBridge final : public PopUp {
public:
    explicit EnumerationBridge(const std::shared_ptr<EnumerationParameterValue>& value);

    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    std::uint64_t Count() const override { return fCount; }
    void AddChoice(const UTF8String&) override {}
    UTF8String GetChoice(std::uint64_t choiceIndex) const override;
    void SetChoiceEnabled(std::uint64_t, bool) override {}
    bool IsChoiceEnabled(std::uint64_t choiceIndex) const override;
    void SetSelection(std::uint64_t choiceIndex) override;
    std::uint64_t GetSelection() const override;
    const std::shared_ptr<EnumerationParameterValue>& Parameter() const { return fParameter; }

private:
    std::uint64_t fCount = 0;
    std::map<std::uint64_t, std::uint64_t> fControlToParamMap;
    std::map<std::uint64_t, std::uint64_t> fParamToControlMap;
    std::shared_ptr<EnumerationParameterValue> fParameter;
};

extern template class EnumerationBridge<DynamicUI::PopUpControl>;
using EnumerationPopUpBridge = EnumerationBridge<DynamicUI::PopUpControl>;

}  // namespace ProjectionParametersUI
