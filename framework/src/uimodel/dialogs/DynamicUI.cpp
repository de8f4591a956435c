#include "uimodel/dialogs/DynamicUI.h"

bool DynamicUI::Validated::Validate(UTF8String& message) const {
    const Validator validator = GetValidator();
    return !validator || validator(message);
}

bool DynamicUI::TextControl::SetText(const UTF8String& text) {
    fText = text;
    return true;
}

bool DynamicUI::UnitizedValueControl::SetValue(double value) {
    // NaN is refused with the negatives: no length or resolution is "not a number".
    if (!(value >= 0)) return false;
    fValue = value;
    return true;
}
