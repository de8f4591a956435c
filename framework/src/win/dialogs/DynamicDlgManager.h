#pragma once
// The run-time dialogs of the core (win/portable/dialogs/DynamicDialogs.h) shown in dialog 129: the
// manager measures the template's label, drop-down list and edit field, removes them, and builds
// one row per control from top to bottom (a right-aligned label, then an edit field, a list, or a
// number with its unit list), moves OK and Cancel under the last row and fits the dialog's height
// to the rows. The rows' bindings hand every edit to the core's form; OK asks the form to commit
// and check. UI thread only.

#include "win/base/WindowBase.h"
#include "win/portable/dialogs/DynamicDialogs.h"

#include <memory>
#include <vector>

namespace DynamicUI {

class DynamicDlgManager;

// One row's windows and what they hand to the form.
class BindingBase {
public:
    BindingBase(ShownDialog& dialog, std::size_t row, HWND label) : fDialog(dialog), fRow(row), fLabel(label) {}
    virtual ~BindingBase() = default;
    BindingBase(const BindingBase&) = delete;
    BindingBase& operator=(const BindingBase&) = delete;
    // An edit field of the dialog reported a change; a list a new selection.
    virtual void OnTextChanged(HWND /*window*/) {}
    virtual void OnSelectionChanged(DynamicDlgManager& /*manager*/, HWND /*window*/) {}
    HWND Label() const { return fLabel; }

protected:
    ShownDialog& fDialog;
    std::size_t fRow;
    HWND fLabel;
};

class TextBinding final : public BindingBase {
public:
    TextBinding(ShownDialog& dialog, std::size_t row, HWND label, HWND field)
        : BindingBase(dialog, row, label), fField(field) {}
    void OnTextChanged(HWND window) override;
    HWND Field() const { return fField; }

private:
    HWND fField;
};

class PopUpBinding final : public BindingBase {
public:
    PopUpBinding(ShownDialog& dialog, std::size_t row, HWND label, HWND list)
        : BindingBase(dialog, row, label), fList(list) {}
    void OnSelectionChanged(DynamicDlgManager& manager, HWND window) override;

private:
    HWND fList;
};

class UnitizedValueBinding final : public BindingBase {
public:
    UnitizedValueBinding(ShownDialog& dialog, std::size_t row, HWND label, HWND field, HWND units)
        : BindingBase(dialog, row, label), fField(field), fUnits(units) {}
    void OnTextChanged(HWND window) override;
    // The field is rewritten in the newly chosen unit; the quantity stays.
    void OnSelectionChanged(DynamicDlgManager& manager, HWND window) override;

private:
    HWND fField;
    HWND fUnits;
};

class DynamicDlgManager final : public ModalDialogBase {
public:
    explicit DynamicDlgManager(ShownDialog& dialog) : fDialog(dialog) {}

    // Shows the dialog modally over its owner (ModalDialogBase::Owner); true when it ended with OK.
    static bool Run(ShownDialog& dialog);
    // Makes Run the way every run-time dialog of the core is shown; Uninstall puts the headless
    // presenter back.
    static void Install();
    static void Uninstall();

    INT_PTR DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The template controls' looks, read before they go.
    struct TemplateStyle {
        DWORD style = 0, exStyle = 0;
    };
    void BuildControls();
    HWND CreateRowWindow(const wchar_t* className, const TemplateStyle& style, const LayoutBox& box, const char* text);
    void OnOK();

    ShownDialog& fDialog;
    std::vector<std::unique_ptr<BindingBase>> fBindings;
    TemplateStyle fLabelStyle, fPopUpStyle, fEditStyle;
    HFONT fFont = nullptr;
    // The last window made, after which the next takes its place in the tab order.
    HWND fLastCreated = nullptr;
    int fNextId = 2000;
};

}  // namespace DynamicUI
