/*
 * Shows a form whose rows are known only at run time and passes the user's edits back to it. Run
 * opens a template dialog; on WM_INITDIALOG BuildControls replaces the sample controls with
 * windows for each shown row and records a binding for them. From then on WM_COMMAND offers every
 * text or selection change to all bindings, and the one that owns the window forwards it to the
 * form under its row number. Writes made by the code itself happen while fUpdatingControls is
 * nonzero, so they are not taken for edits.
 */
#include "win/dialogs/DynamicDlgManager.h"

#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"

#include <algorithm>

namespace {

using WinUIGlobals::FromUTF8;
using WinUIGlobals::Wide;

std::string DynamicWindowText(HWND window) { return WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(window)); }

int DynamicSelection(HWND list) {
    const LRESULT selection = SendMessageW(list, CB_GETCURSEL, 0, 0);
    return selection < 0 ? -1 : int(selection);
}

}  // namespace

void DynamicUI::TextBinding::OnTextChanged(HWND window) {
    if (window == fField) fDialog.EnterText(fRow, DynamicWindowText(fField));
}

void DynamicUI::PopUpBinding::OnSelectionChanged(DynamicDlgManager&, HWND window) {
    if (window == fList) fDialog.Choose(fRow, DynamicSelection(fList));
}

void DynamicUI::UnitizedValueBinding::OnTextChanged(HWND window) {
    if (window == fField) fDialog.EnterText(fRow, DynamicWindowText(fField));
}

void DynamicUI::UnitizedValueBinding::OnSelectionChanged(DynamicDlgManager& manager, HWND window) {
    if (window != fUnits) return;
    // The form converts the quantity and returns the text for the new unit. Writing that text
    // raises EN_CHANGE, which must not come back through EnterText as if the user had typed it;
    // hence the guard below.
    const std::string text = fDialog.ChooseUnit(fRow, DynamicSelection(fUnits));
    UpdatingControls updating(manager);
    SetWindowTextW(fField, Wide(FromUTF8(text)));
}

bool DynamicUI::DynamicDlgManager::Run(ShownDialog& dialog) {
    DynamicDlgManager manager(dialog);
    const INT_PTR code = manager.DoModal(MAKEINTRESOURCEW(IDD_DYNAMIC), ModalDialogBase::Owner());
    // A template that cannot be shown gives -1, which is not IDOK, so the caller sees the same
    // false as for Cancel.
    ShellAssert(code != -1, "the run-time dialogs' template could be shown");
    return code == IDOK;
}

void DynamicUI::DynamicDlgManager::Install() { InstallPresenter(&DynamicDlgManager::Run); }

void DynamicUI::DynamicDlgManager::Uninstall() { InstallPresenter({}); }

HWND DynamicUI::DynamicDlgManager::CreateRowWindow(const wchar_t* className, const TemplateStyle& style,
                                                   const LayoutBox& box, const char* text) {
    // For a child window the menu argument is its control id. Ids count up from 2000, clear of
    // IDOK (1) and IDCANCEL (2), which DlgProc tests for.
    const HWND window = CreateWindowExW(style.exStyle, className, Wide(FromUTF8(text)), style.style | WS_CHILD, box.x,
                                        box.y, box.width, box.height, hwnd, HMENU(INT_PTR(fNextId++)), gInstance, nullptr);
    ShellAssert(window != nullptr, "a row of a run-time dialog could be made");
    if (!window) return nullptr;
    SendMessageW(window, WM_SETFONT, WPARAM(fFont), FALSE);
    // Rows come before OK and Cancel in the tab order, in their own order.
    SetWindowPos(window, fLastCreated ? fLastCreated : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    fLastCreated = window;
    ShowWindow(window, SW_SHOW);
    return window;
}

void DynamicUI::DynamicDlgManager::BuildControls() {
    SetWindowTextW(hwnd, Wide(FromUTF8(fDialog.Title())));
    RECT client;
    GetClientRect(hwnd, &client);
    // Reads a sample control's styles and returns its height, then destroys it, so each id can be
    // measured only once. A missing control counts as height 0 and leaves the default styles.
    const auto measure = [this](int id, TemplateStyle& style) {
        const HWND control = GetItem(id);
        if (!control) return 0;
        style.style = DWORD(GetWindowLongPtrW(control, GWL_STYLE));
        style.exStyle = DWORD(GetWindowLongPtrW(control, GWL_EXSTYLE));
        const RECT r = WinUIGlobals::GetWindowRectInParent(control);
        DestroyWindow(control);
        return int(r.bottom - r.top);
    };
    const int labelHeight = measure(IDC_DYNAMIC_LABEL, fLabelStyle);
    const int popUpHeight = measure(IDC_DYNAMIC_POPUP, fPopUpStyle);
    const int editHeight = measure(IDC_DYNAMIC_EDIT, fEditStyle);
    LayoutCursor cursor = StartLayout(int(client.right - client.left), labelHeight, editHeight, popUpHeight);
    // The font belongs to the dialog; it is only borrowed for the rows and must not be deleted
    // here.
    fFont = HFONT(SendMessageW(hwnd, WM_GETFONT, 0, 0));

    for (std::size_t i = 0; i < fDialog.RowCount(); ++i) {
        const ShownDialog::Row row = fDialog.RowAt(i);
        RowBoxes boxes;
        switch (row.kind) {
        case ShownDialog::RowKind::kText: boxes = LayOutTextRow(cursor); break;
        case ShownDialog::RowKind::kPopUp: boxes = LayOutPopUpRow(cursor); break;
        case ShownDialog::RowKind::kUnitized: boxes = LayOutUnitizedRow(cursor); break;
        // A skipped row gets no binding, so positions in fBindings can differ from row numbers.
        // With row 1 of three not shown, the two bindings carry rows 0 and 2; that is why each
        // stores its own index.
        case ShownDialog::RowKind::kNotShown: continue;  // reported by the core when it read the control
        }
        const HWND label = CreateRowWindow(L"STATIC", fLabelStyle, boxes.label, LabelText(row.label).c_str());
        HWND field = nullptr, list = nullptr;
        if (row.kind != ShownDialog::RowKind::kPopUp)
            field = CreateRowWindow(L"EDIT", fEditStyle, boxes.field, row.text.c_str());
        if (row.kind != ShownDialog::RowKind::kText) {
            list = CreateRowWindow(L"COMBOBOX", fPopUpStyle, boxes.popUp, "");
            for (const std::string& choice : row.choices)
                SendMessageW(list, CB_ADDSTRING, 0, LPARAM(Wide(FromUTF8(choice))));
            SendMessageW(list, CB_SETCURSEL, WPARAM(row.selection), 0);
        }
        switch (row.kind) {
        case ShownDialog::RowKind::kText: fBindings.push_back(std::make_unique<TextBinding>(fDialog, i, label, field)); break;
        case ShownDialog::RowKind::kPopUp: fBindings.push_back(std::make_unique<PopUpBinding>(fDialog, i, label, list)); break;
        default: fBindings.push_back(std::make_unique<UnitizedValueBinding>(fDialog, i, label, field, list)); break;
        }
        // Only the first shown row takes the focus, with its text selected for overtyping.
        // WM_INITDIALOG must return FALSE afterwards, or the dialog manager would choose the focus
        // itself.
        if (cursor.focusPending) {
            cursor.focusPending = false;
            SetFocus(field ? field : list);
            if (field) SendMessageW(field, EM_SETSEL, 0, -1);
        }
    }

    // The buttons under the last row, keeping their left edges and sizes.
    const int buttonsTop = ButtonsTop(cursor);
    int buttonHeight = 0;
    for (int id : {IDOK, IDCANCEL}) {
        const HWND button = GetItem(id);
        const RECT r = WinUIGlobals::GetWindowRectInParent(button);
        buttonHeight = int(r.bottom - r.top);
        SetWindowPos(button, nullptr, r.left, buttonsTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The dialog's height fitted to them, at its place and width, then centred over its owner.
    RECT window;
    GetWindowRect(hwnd, &window);
    // Height of the caption and borders, which the client height lacks. A window 300 high with a
    // client area of 261 has a frame of 39, so a fitted client height of 200 gives a window of
    // 239.
    const int frame = int(window.bottom - window.top) - int(client.bottom - client.top);
    SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, FittedClientHeight(buttonsTop, buttonHeight) + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    WinUIGlobals::CenterWindowOverOwner(hwnd);
}

// Confirm decides whether the dialog may close. A failure ends it with 0, so Run returns false
// just as after Cancel.
void DynamicUI::DynamicDlgManager::OnOK() {
    switch (fDialog.Confirm()) {
    case ShownDialog::Outcome::kCloses: EndDialog(hwnd, IDOK); return;
    case ShownDialog::Outcome::kStaysOpen: return;
    case ShownDialog::Outcome::kFails: EndDialog(hwnd, 0); return;
    }
}

INT_PTR DynamicUI::DynamicDlgManager::DlgProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        UpdatingControls updating(*this);
        BuildControls();
        // The first row's field has the focus already.
        return FALSE;
    }
    case WM_COMMAND: {
        const WORD notification = HIWORD(wParam);
        const HWND window = reinterpret_cast<HWND>(lParam);
        if (notification == EN_CHANGE || notification == CBN_SELCHANGE) {
            // Creating or rewriting controls sends these notifications synchronously, inside the
            // call that causes them. Dropping them here keeps them from reaching the form and
            // stops a binding's write from re-entering the loop below.
            if (fUpdatingControls != 0) return 0;
            UpdatingControls updating(*this);
            for (const auto& binding : fBindings) {
                if (notification == EN_CHANGE) binding->OnTextChanged(window);
                else binding->OnSelectionChanged(*this, window);
            }
            return 0;
        }
        if (LOWORD(wParam) == IDOK) OnOK();
        else if (LOWORD(wParam) == IDCANCEL) EndDialog(hwnd, 0);
        return 0;
    }
    case WM_CLOSE: EndDialog(hwnd, 0); return 0;
    default: return 0;
    }
}
