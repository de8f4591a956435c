#pragma once
// What the forms share on the core's side (never included by the Winelib shell): a control of an
// open dialog as the value texts' field or pop-up, so that every form shows and reads numbers,
// angles and units in the program's one text form; and the check marks of a radio group.

#include "win/portable/dialogs/FormDialogs.h"

#include "uimodel/valuetexts/Controls.h"

#include <initializer_list>

namespace WinForms {

// The edit field or static text `id` as a value-text field.
class FormField final : public CoreUI::ITextField {
public:
    FormField(IControls& controls, int id) : fControls(controls), fId(id) {}
    UTF8String GetText() const override { return UTF8String(fControls.Text(fId)); }
    void SetText(const UTF8String& text) override { fControls.SetText(fId, text.s); }

private:
    IControls& fControls;
    int fId;
};

// The drop-down list `id` as a value-text pop-up.
class FormPopUp final : public CoreUI::IPopUp {
public:
    FormPopUp(IControls& controls, int id) : fControls(controls), fId(id) {}
    void AddString(const UTF8String& text) override { fControls.AddItem(fId, text.s); }
    int Count() const override { return fControls.ItemCount(fId); }
    int Selection() const override { return fControls.Selection(fId); }
    void SetSelection(int position) override { fControls.SetSelection(fId, position); }

private:
    IControls& fControls;
    int fId;
};

// Checks `chosen` and unchecks the other members of the group.
inline void CheckRadio(IControls& controls, std::initializer_list<int> group, int chosen) {
    for (int id : group) controls.SetChecked(id, id == chosen);
}

}  // namespace WinForms
