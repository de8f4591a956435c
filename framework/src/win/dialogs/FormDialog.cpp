#include "win/dialogs/FormDialog.h"

#include "win/base/WinUIGlobals.h"

namespace {

using WinUIGlobals::FromUTF8;
using WinUIGlobals::Wide;

}  // namespace

FormDialog::~FormDialog() {
    for (auto& [resource, picture] : fPictures)
        if (picture.bitmap) DeleteObject(picture.bitmap);
}

int FormDialog::Run(WinForms::IForm& form) {
    FormDialog dialog(form);
    const INT_PTR code = dialog.DoModal(MAKEINTRESOURCEW(form.Template()), gMainWindow);
    if (code == -1) {
        ShellAssertFailed("a form's dialog template could not be shown");
        return 0;
    }
    return int(code);
}

void FormDialog::Install() { WinForms::InstallRunner(&FormDialog::Run); }

void FormDialog::Uninstall() { WinForms::InstallRunner({}); }

INT_PTR FormDialog::DlgProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (const HWND owner = GetWindow(hwnd, GW_OWNER)) {
            RECT over;
            GetWindowRect(owner, &over);
            WinUIGlobals::CenterWindowOver(hwnd, over);
        }
        fForm.Open(*this);
        return TRUE;
    case WM_COMMAND:
        // A notification the form's own writes caused is not the user's.
        if (fUpdatingControls == 0) fForm.Command(*this, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        WinForms::PictureButton button;
        if (!fForm.Picture(int(item.CtlID), button)) return FALSE;
        DrawPictureButton(item, button);
        return TRUE;
    }
    default: return 0;
    }
}

void FormDialog::DrawPictureButton(const DRAWITEMSTRUCT& item, const WinForms::PictureButton& button) {
    const WinForms::PictureButtonParts parts = WinForms::LayOutPictureButton(
        {int(item.rcItem.left), int(item.rcItem.top), int(item.rcItem.right), int(item.rcItem.bottom)});
    const auto rect = [](const WinForms::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; };
    const HDC dc = item.hDC;
    const HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    const HBRUSH mark = button.current ? black : HBRUSH(GetStockObject(WHITE_BRUSH));
    RECT frame = rect(parts.frame), inner = rect(parts.inner);
    FrameRect(dc, &frame, black);
    FrameRect(dc, &inner, mark);
    InflateRect(&inner, -1, -1);
    FrameRect(dc, &inner, mark);

    Picture& picture = fPictures[button.picture];
    if (!picture.bitmap) {
        WinUIGlobals::PictureInfo info;
        picture.bitmap = WinUIGlobals::LoadPNGResource(MAKEINTRESOURCEW(button.picture), &info);
        picture.width = info.width;
        picture.height = info.height;
    }
    if (!picture.bitmap) return;
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(memory, picture.bitmap);
    const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    const WinForms::Rect& to = parts.picture;
    StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, memory, 0, 0, picture.width, picture.height,
               SRCCOPY);
    SetStretchBltMode(dc, oldMode);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

bool FormDialog::IsComboBox(HWND control) const {
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    return lstrcmpiW(name, L"ComboBox") == 0;
}

std::string FormDialog::Text(int id) const {
    const HWND control = GetItem(id);
    return control ? WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(control)) : std::string();
}

void FormDialog::SetText(int id, const std::string& text) {
    UpdatingControls updating(*this);
    SetDlgItemTextW(hwnd, id, Wide(FromUTF8(text)));
}

bool FormDialog::IsChecked(int id) const { return IsDlgButtonChecked(hwnd, id) == BST_CHECKED; }

void FormDialog::SetChecked(int id, bool checked) {
    UpdatingControls updating(*this);
    CheckDlgButton(hwnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool FormDialog::IsEnabled(int id) const {
    const HWND control = GetItem(id);
    return control && IsWindowEnabled(control);
}

void FormDialog::SetEnabled(int id, bool enabled) {
    if (const HWND control = GetItem(id)) EnableWindow(control, enabled);
}

void FormDialog::AddItem(int id, const std::string& text) {
    const HWND control = GetItem(id);
    if (!control) return;
    UpdatingControls updating(*this);
    SendMessageW(control, IsComboBox(control) ? CB_ADDSTRING : LB_ADDSTRING, 0, LPARAM(Wide(FromUTF8(text))));
}

int FormDialog::ItemCount(int id) const {
    const HWND control = GetItem(id);
    if (!control) return 0;
    const LRESULT count = SendMessageW(control, IsComboBox(control) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    return count < 0 ? 0 : int(count);
}

int FormDialog::Selection(int id) const {
    const HWND control = GetItem(id);
    if (!control) return -1;
    const LRESULT selection = SendMessageW(control, IsComboBox(control) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    return selection < 0 ? -1 : int(selection);
}

void FormDialog::SetSelection(int id, int position) {
    const HWND control = GetItem(id);
    if (!control) return;
    UpdatingControls updating(*this);
    const int count = ItemCount(id);
    SendMessageW(control, IsComboBox(control) ? CB_SETCURSEL : LB_SETCURSEL,
                 WPARAM(position >= 0 && position < count ? position : -1), 0);
}

std::vector<int> FormDialog::SelectedItems(int id) const {
    const HWND control = GetItem(id);
    if (!control) return {};
    const LRESULT count = SendMessageW(control, LB_GETSELCOUNT, 0, 0);
    if (count <= 0) return {};
    std::vector<int> positions(static_cast<std::size_t>(count));
    const LRESULT got = SendMessageW(control, LB_GETSELITEMS, WPARAM(count), LPARAM(positions.data()));
    positions.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return positions;
}

void FormDialog::SetSelectedItems(int id, const std::vector<int>& positions) {
    const HWND control = GetItem(id);
    if (!control) return;
    UpdatingControls updating(*this);
    SendMessageW(control, LB_SETSEL, FALSE, -1);
    const int count = ItemCount(id);
    for (int position : positions)
        if (position >= 0 && position < count) SendMessageW(control, LB_SETSEL, TRUE, position);
}

WinForms::Rect FormDialog::Bounds(int id) const {
    const HWND control = GetItem(id);
    if (!control) return {};
    const RECT r = WinUIGlobals::GetWindowRectInParent(control);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

void FormDialog::SetBounds(int id, const WinForms::Rect& bounds) {
    if (const HWND control = GetItem(id))
        MoveWindow(control, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
}

void FormDialog::Redraw(int id) {
    if (const HWND control = GetItem(id)) InvalidateRect(control, nullptr, TRUE);
}

void FormDialog::End(int code) { EndDialog(hwnd, code); }
