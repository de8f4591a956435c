/*
 * Carries values between projection parameters and the controls of a dialog. For the text kinds,
 * GetText formats the parameter's present value, and SetText compares the entry with that text
 * before Enter parses it and calls the parameter's setter. The enumeration bridge instead
 * translates between pop-up positions and the enumeration's own indexes, through two maps filled
 * in its constructor. Parameter pointers are checked for null during construction, so the later
 * methods dereference them without a test.
 */
#include "uimodel/projectionparametersui/ParameterBridges.h"

#include "document/units/Units.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/errors/Assertion.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/numbertext/AngleText.h"
#include "runtime/parsing/AngleParsing.h"
#include "runtime/parsing/Parsing.h"

#include <limits>
#include <typeinfo>
#include <vector>

namespace PPUI = ProjectionParametersUI;

namespace {

template <class Pointer>
const Pointer& ParameterBridgesRequire(const Pointer& value) {
    // A failed dynamic_pointer_cast yields null, so a value of the wrong class surfaces here,
    // before a derived bridge stores its typed pointer.
    if (!value) throw std::bad_cast();
    return value;
}

}  // namespace

PPUI::TextControlBaseBridge::TextControlBaseBridge(std::shared_ptr<ProjectionParameterValue> parameter, std::uint8_t style)
    : TextControl(style), fParameter(ParameterBridgesRequire(parameter)) {}

bool PPUI::TextControlBaseBridge::SetText(const UTF8String& text) {
    // The parameter's filter is not consulted for an unchanged text. A real of 1/3 shows as
    // "0.333333"; confirming that text leaves 1/3 stored, whereas Enter would store 0.333333.
    if (text.s == GetText().s) return true;
    return Enter(text);
}

UTF8String PPUI::StringBridge::GetText() const { return fValue->GetValue(); }
bool PPUI::StringBridge::Enter(const UTF8String& text) { return fValue->SetValue(text); }

UTF8String PPUI::StaticTextBridge::GetText() const { return fValue->GetText(); }
bool PPUI::StaticTextBridge::Enter(const UTF8String& text) { return fValue->SetText(text); }

UTF8String PPUI::BooleanBridge::GetText() const { return UTF8String(fValue->GetValue() ? "yes" : "no"); }
bool PPUI::BooleanBridge::Enter(const UTF8String& text) {
    if (text.empty()) return false;
    // Only the first byte decides and nothing is trimmed: "Nope" stores false, while " yes" is
    // refused for its leading space.
    switch (text.s[0]) {
    case 'y':
    case 'Y':
        return fValue->SetValue(true);
    case 'n':
    case 'N':
        return fValue->SetValue(false);
    default:
        return false;
    }
}

UTF8String PPUI::CharacterBridge::GetText() const { return fValue->FormatText(); }
bool PPUI::CharacterBridge::Enter(const UTF8String& text) {
    UTF32String characters;
    // The count is taken after decoding, so a two-byte "é" is one character, while a letter
    // followed by a separate combining accent is two and is refused.
    if (ConvertUTF8ToUTF32WithResult(characters, text) != 0 || characters.size() != 1) return false;
    return fValue->SetValue(characters.s[0]);
}

UTF8String PPUI::IntegerBridge::GetText() const { return Formatting::Int(fValue->GetValue()); }
bool PPUI::IntegerBridge::Enter(const UTF8String& text) {
    int value = 0;
    return Parsing::Int(text, value) && fValue->SetValue(value);
}

UTF8String PPUI::WholeBridge::GetText() const { return Formatting::Unsigned(fValue->GetValue()); }
bool PPUI::WholeBridge::Enter(const UTF8String& text) {
    unsigned value = 0;
    return Parsing::Unsigned(text, value) && fValue->SetValue(value);
}

UTF8String PPUI::SphericalPointBridge::GetText() const {
    const SphericalDegrees& point = fValue->GetValue();
    return Formatting::DMSLatitude(point.latitude) + ", " + Formatting::DMSLongitude(point.longitude);
}
bool PPUI::SphericalPointBridge::Enter(const UTF8String& text) {
    std::vector<UTF8String> pieces;
    Parsing::Split(Parsing::RemoveWhitespace(text, true, true), pieces, UTF8String(","));
    double latitude = 0;
    double longitude = 0;
    // The size test must come first, since the pieces are then indexed. Parsing into locals means
    // a bad longitude leaves the stored latitude alone too.
    if (pieces.size() != 2 || !Parsing::DMSLatitude(pieces[0], latitude) || !Parsing::DMSLongitude(pieces[1], longitude))
        return false;
    return fValue->SetValue(SphericalDegrees(latitude, longitude, 0));
}

UTF8String PPUI::CartesianBridge::GetText() const {
    const Vector2 point = fValue->GetValue();
    return Formatting::UnitValue(point.x) + ", " + Formatting::UnitValue(point.y);
}
bool PPUI::CartesianBridge::Enter(const UTF8String& text) {
    double x = 0;
    double y = 0;
    // One text holds both numbers, so editing either rewrites both from their displayed digits:
    // with x at 1/3, changing y alone stores x as 0.333333.
    return ParseRealPair(text, x, y) && fValue->SetValue(Vector2(x, y));
}

bool PPUI::ParseRealPair(const UTF8String& text, double& x, double& y) {
    std::vector<UTF8String> pieces;
    Parsing::Split(text, pieces, UTF8String(","));
    // "3, 4" splits into "3" and " 4", and trimming gives 3 and 4. "1,5,2" makes three pieces and
    // is refused, so a comma cannot serve as a decimal sign. x may already be written when y
    // fails.
    return pieces.size() == 2 && Parsing::Double(Parsing::RemoveWhitespace(pieces[0], true, true), x) &&
           Parsing::Double(Parsing::RemoveWhitespace(pieces[1], true, true), y);
}

template <class PopUp>
PPUI::EnumerationBridge<PopUp>::EnumerationBridge(const std::shared_ptr<EnumerationParameterValue>& value)
    : fParameter(ParameterBridgesRequire(value)) {
    const std::size_t choices = fParameter->ChoiceCount();
    for (std::size_t i = 0; i < choices; ++i) {
        // With choices 0 to 3 and choice 1 hidden, pop-up positions 0, 1 and 2 map to choices 0, 2
        // and 3. Visibility is sampled only here, so a later change of it does not reach the maps.
        if (!fParameter->GetChoiceVisible(static_cast<std::uint16_t>(i))) continue;
        fControlToParamMap[fCount] = i;
        fParamToControlMap[i] = fCount;
        ++fCount;
    }
}

template <class PopUp>
UTF8String PPUI::EnumerationBridge<PopUp>::GetChoice(std::uint64_t choiceIndex) const {
    const auto found = fControlToParamMap.find(choiceIndex);
    if (found == fControlToParamMap.end()) {
        LUM_ASSERT(fControlToParamMap.count (choiceIndex));
        return UTF8String();
    }
    return fParameter->GetChoice(static_cast<std::uint16_t>(found->second));
}

template <class PopUp>
bool PPUI::EnumerationBridge<PopUp>::IsChoiceEnabled(std::uint64_t choiceIndex) const {
    const auto found = fControlToParamMap.find(choiceIndex);
    if (found == fControlToParamMap.end()) {
        LUM_ASSERT(fControlToParamMap.count (choiceIndex));
        return false;
    }
    return fParameter->GetChoiceEnable(static_cast<std::uint16_t>(found->second));
}

template <class PopUp>
void PPUI::EnumerationBridge<PopUp>::SetSelection(std::uint64_t choiceIndex) {
    // An index the pop-up never offered (nothing selected) stands for the first choice.
    const auto found = fControlToParamMap.try_emplace(choiceIndex, 0).first;
    fParameter->SetSelection(static_cast<std::uint16_t>(found->second));
}

template <class PopUp>
std::uint64_t PPUI::EnumerationBridge<PopUp>::GetSelection() const {
    const std::uint64_t paramChoice = fParameter->GetSelection();
    const auto found = fParamToControlMap.find(paramChoice);
    if (found == fParamToControlMap.end()) {
        LUM_ASSERT(fParamToControlMap.count (paramChoice));
        // If this number is handed back to SetSelection, it selects choice 0, because no pop-up
        // position carries it.
        return std::numeric_limits<std::uint64_t>::max();
    }
    return found->second;
}

// The member bodies live in this source file, so the header's extern declaration depends on this
// instantiation; another pop-up class would need its own line here.
template class PPUI::EnumerationBridge<DynamicUI::PopUpControl>;
