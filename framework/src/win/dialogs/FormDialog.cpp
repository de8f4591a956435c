/*
 * Presents any IForm as a modal Windows dialog and gives the form access to its controls by id.
 * Run creates the dialog from the form's template; DlgProc then calls Open, and passes timer
 * ticks, mouse messages and control notifications on to the form, which answers through the
 * accessors here. Item resolves ids for nearly all of them, looking in the dialog and then in the
 * current tab pane, so a form need not know where a control sits. Writes that could raise
 * notifications hold an UpdatingControls, and Notify drops whatever arrives meanwhile.
 */
#include "win/dialogs/FormDialog.h"

#include "win/base/WinUIGlobals.h"
#include "win/dialogs/FormWindows.h"
#include "win/windows/WebFormWindow.h"
#include "win/windows/EarthGLWindow.h"

#include <commctrl.h>
#include <richedit.h>
#include <windowsx.h>

#include <vector>

namespace {

using WinUIGlobals::FromUTF8;
using WinUIGlobals::Wide;

// The timer that ticks a form that asks for one.
constexpr UINT_PTR kFormTimer = 1;

// A pane of a form's dialog: a child dialog on a tab control whose controls' commands go to the
// form through the dialog that shows it.
class FormPane final : public ModelessDialogBase {
public:
    explicit FormPane(FormDialog& dialog) : fDialog(dialog) {}
    INT_PTR DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_INITDIALOG: return TRUE;
        // Going through the dialog's Notify gives pane controls the same guard against the form's
        // own writes as the dialog's controls have.
        case WM_COMMAND: fDialog.Notify(LOWORD(wParam), HIWORD(wParam)); return 0;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            fDialog.Notify(int(header.idFrom), int(header.code));
            return 0;
        }
        default: return 0;
        }
    }

private:
    FormDialog& fDialog;
};

// Line feeds as the edit controls show line ends.
WinUIGlobals::WideText FormLineEnds(const std::string& text) {
    std::string crlf;
    for (char c : text) {
        // "a\nb" becomes "a\r\nb". The input must use bare line feeds, since a carriage return
        // already there is kept and another one added.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return FromUTF8(crlf);
}

}  // namespace

FormDialog::~FormDialog() {
    // Run's dialog window is gone by the time its object is destroyed, so nothing draws with these
    // any more. The image lists need freeing here because a tree view does not destroy the lists
    // it is given.
    for (auto& [resource, picture] : fPictures)
        if (picture.bitmap) DeleteObject(picture.bitmap);
    for (HIMAGELIST images : fStateImages) ImageList_Destroy(images);
}

int FormDialog::Run(WinForms::IForm& form) {
    FormDialog dialog(form);
    const INT_PTR code = dialog.DoModal(MAKEINTRESOURCEW(form.Template()), ModalDialogBase::Owner());
    if (code == -1) {
        ShellAssertFailed("a form's dialog template could not be shown");
        // The same value the location form ends with on Cancel, so a form that could not be shown
        // reads as not confirmed.
        return 0;
    }
    return int(code);
}

void FormDialog::Install() { WinForms::InstallRunner(&FormDialog::Run); }

void FormDialog::Uninstall() { WinForms::InstallRunner({}); }

INT_PTR FormDialog::DlgProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        WinUIGlobals::CenterWindowOverOwner(hwnd);
        // Focus looks at this flag: only a focus given during Open replaces the dialog's default
        // one.
        fOpening = true;
        fForm.Open(*this);
        fOpening = false;
        // Started only after Open has returned, so the timer does not run before the form has
        // filled its controls. A period of zero or less means no ticks.
        if (fForm.TimerPeriod() > 0) SetTimer(hwnd, kFormTimer, UINT(fForm.TimerPeriod()), nullptr);
        // The focus a form gave stays (the default focus would select an edit's whole text).
        return fFocusGiven ? FALSE : TRUE;
    case WM_TIMER:
        if (wParam == kFormTimer) fForm.Tick(*this);
        return 0;
    case kFormMouseMessage:
        // The coordinates are signed 16-bit values: a low word of 0xFFFB must arrive as -5, where
        // LOWORD would give 65531.
        fForm.Mouse(*this, LOWORD(wParam), WinForms::MouseAction(HIWORD(wParam)), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_COMMAND: Notify(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        // Common controls number their notifications downwards from zero as unsigned values, so
        // the cast yields negative codes. Those from WM_COMMAND are 0 to 65535, and the two kinds
        // cannot be confused.
        Notify(int(header.idFrom), int(header.code));
        return 0;
    }
    case WM_CLOSE:
        // The close box stands for Cancel (the dialog's default processing) unless the form names
        // another button.
        if (fForm.CloseBoxCommand() == WinForms::kCancel) return 0;
        Notify(fForm.CloseBoxCommand(), WinForms::kClicked);
        return TRUE;
    case WM_DESTROY:
        KillTimer(hwnd, kFormTimer);
        // The pane goes with the dialog; its object is deleted with its window.
        fPane = nullptr;
        return 0;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        WinForms::PictureButton button;
        // FALSE tells the dialog manager that the item was not drawn here.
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
    // The ring is painted in both states: white has to cover the black ring left from when the
    // button was the current one.
    const HBRUSH mark = button.current ? black : HBRUSH(GetStockObject(WHITE_BRUSH));
    RECT frame = rect(parts.frame), inner = rect(parts.inner);
    FrameRect(dc, &frame, black);
    FrameRect(dc, &inner, mark);
    // FrameRect draws a line one pixel wide, so a second frame one pixel further in makes the ring
    // two thick: {2, 2, 30, 30} is followed by {3, 3, 29, 29}.
    InflateRect(&inner, -1, -1);
    FrameRect(dc, &inner, mark);

    Picture& picture = fPictures[button.picture];
    // Loaded at the first drawing and kept until the destructor. A failed load stores null, so the
    // next drawing tries again and meanwhile shows only the frames.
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
    // The device context was lent for this drawing, so its mode is put back. The bitmap must also
    // be deselected, because one still selected into a context cannot be deleted later.
    SetStretchBltMode(dc, oldMode);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void FormDialog::Notify(int id, int code) {
    // A notification the form's own writes caused is not the user's.
    if (fUpdatingControls == 0) fForm.Command(*this, id, code);
}

// Id 0 means the dialog itself. GetDlgItem searches direct children only, and the pane is a child
// of the tab control, so its controls need the second lookup. If an id occurs in both, the
// dialog's control wins.
HWND FormDialog::Item(int id) const {
    if (id == 0) return hwnd;
    if (const HWND control = GetDlgItem(hwnd, id)) return control;
    return fPane ? GetDlgItem(fPane, id) : nullptr;
}

bool FormDialog::IsComboBox(HWND control) const {
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    // The whole name is compared, so a "ComboBoxEx32" does not count. Callers treat every control
    // that is not a combo box as a list box.
    return lstrcmpiW(name, L"ComboBox") == 0;
}

std::string FormDialog::Text(int id) const {
    const HWND control = Item(id);
    return control ? WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(control)) : std::string();
}

void FormDialog::SetText(int id, const std::string& text) {
    UpdatingControls updating(*this);
    const HWND control = Item(id);
    if (!control) return;
    // A web form is given the core's POSIX paths in the window system's form.
    wchar_t name[16] = {};
    // The buffer holds 15 characters and the terminator; a longer class name comes back cut and
    // would not match.
    GetClassNameW(control, name, 16);
    // Only a web form's text that starts with a slash is converted. Other controls show such text
    // unchanged; SetPathText is the call for a path in an edit field.
    const bool page = lstrcmpW(name, WebFormWindow::kClassName) == 0 && !text.empty() && text[0] == '/';
    SetWindowTextW(control, Wide(page ? WinUIGlobals::FromPosixPath(text) : FromUTF8(text)));
}

std::string FormDialog::PathText(int id) const {
    const HWND control = Item(id);
    if (!control) return std::string();
    const WinUIGlobals::WideText shown = WinUIGlobals::GetWindowTextUTF16(control);
    // Already POSIX (or nothing): as it is.
    if (shown.empty() || shown[0] == u'/') return WinUIGlobals::ToUTF8(shown);
    // If the conversion yields nothing, the text is returned as the user typed it rather than
    // lost.
    const std::string posix = WinUIGlobals::ToPosixPath(Wide(shown));
    return posix.empty() ? WinUIGlobals::ToUTF8(shown) : posix;
}

void FormDialog::SetPathText(int id, const std::string& path) {
    UpdatingControls updating(*this);
    const HWND control = Item(id);
    if (!control) return;
    // Only absolute paths are converted. A relative one such as "maps/a.png", or one whose
    // conversion comes out empty, is shown as given.
    const WinUIGlobals::WideText shown = path.empty() || path[0] != '/' ? WinUIGlobals::WideText() : WinUIGlobals::FromPosixPath(path);
    SetWindowTextW(control, Wide(shown.empty() ? FromUTF8(path) : shown));
}

bool FormDialog::IsChecked(int id) const {
    const HWND control = Item(id);
    // The third state of a three-state box counts as not checked.
    return control && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void FormDialog::SetChecked(int id, bool checked) {
    UpdatingControls updating(*this);
    if (const HWND control = Item(id)) SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool FormDialog::IsEnabled(int id) const {
    const HWND control = Item(id);
    return control && IsWindowEnabled(control);
}

void FormDialog::SetEnabled(int id, bool enabled) {
    if (const HWND control = Item(id)) EnableWindow(control, enabled);
}

void FormDialog::AddItem(int id, const std::string& text) {
    const HWND control = Item(id);
    if (!control) return;
    UpdatingControls updating(*this);
    // A list with the sort style puts the item at its sorted place, so its position need not be
    // the order of the calls.
    SendMessageW(control, IsComboBox(control) ? CB_ADDSTRING : LB_ADDSTRING, 0, LPARAM(Wide(FromUTF8(text))));
}

int FormDialog::ItemCount(int id) const {
    const HWND control = Item(id);
    if (!control) return 0;
    const LRESULT count = SendMessageW(control, IsComboBox(control) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    // Both kinds of list report an error as -1, which would otherwise pass for a count.
    return count < 0 ? 0 : int(count);
}

int FormDialog::Selection(int id) const {
    const HWND control = Item(id);
    if (!control) return -1;
    // In a multiple-selection list box LB_GETCURSEL gives the item with the focus, selected or
    // not; use SelectedItems there.
    const LRESULT selection = SendMessageW(control, IsComboBox(control) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    return selection < 0 ? -1 : int(selection);
}

void FormDialog::SetSelection(int id, int position) {
    const HWND control = Item(id);
    if (!control) return;
    UpdatingControls updating(*this);
    // Anything out of range clears the selection: with three items, position 3 is sent as -1.
    const int count = ItemCount(id);
    SendMessageW(control, IsComboBox(control) ? CB_SETCURSEL : LB_SETCURSEL,
                 WPARAM(position >= 0 && position < count ? position : -1), 0);
}

std::vector<int> FormDialog::SelectedItems(int id) const {
    const HWND control = Item(id);
    if (!control) return {};
    const LRESULT count = SendMessageW(control, LB_GETSELCOUNT, 0, 0);
    // A single-selection list box answers LB_GETSELCOUNT with an error, so it also ends up here
    // with an empty result.
    if (count <= 0) return {};
    std::vector<int> positions(static_cast<std::size_t>(count));
    const LRESULT got = SendMessageW(control, LB_GETSELITEMS, WPARAM(count), LPARAM(positions.data()));
    positions.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return positions;
}

void FormDialog::SetSelectedItems(int id, const std::vector<int>& positions) {
    const HWND control = Item(id);
    if (!control) return;
    UpdatingControls updating(*this);
    // Position -1 addresses all items, so the old selection is dropped first and the given
    // positions replace it instead of adding to it.
    SendMessageW(control, LB_SETSEL, FALSE, -1);
    const int count = ItemCount(id);
    for (int position : positions)
        if (position >= 0 && position < count) SendMessageW(control, LB_SETSEL, TRUE, position);
}

WinForms::Rect FormDialog::Bounds(int id) const {
    const HWND control = Item(id);
    if (!control) return {};
    const RECT r = WinUIGlobals::GetWindowRectInParent(control);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

void FormDialog::SetBounds(int id, const WinForms::Rect& bounds) {
    // MoveWindow counts from the parent's client area, so a control on a pane is placed relative
    // to the pane, not to the dialog.
    if (const HWND control = Item(id))
        MoveWindow(control, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
}

void FormDialog::Redraw(int id) {
    if (const HWND control = Item(id)) InvalidateRect(control, nullptr, TRUE);
}

void FormDialog::End(int code) { EndDialog(hwnd, code); }

void FormDialog::ClearItems(int id) {
    const HWND control = Item(id);
    if (!control) return;
    UpdatingControls updating(*this);
    SendMessageW(control, IsComboBox(control) ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
}

bool FormDialog::IsVisible(int id) const {
    const HWND control = Item(id);
    // The control's own style bit is read because IsWindowVisible also requires every parent to be
    // visible, and would say false for all controls while the dialog is still hidden during Open.
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

void FormDialog::SetVisible(int id, bool visible) {
    if (const HWND control = Item(id)) ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

void FormDialog::Focus(int id) {
    if (const HWND control = Item(id)) {
        SetFocus(control);
        // Sticky once set; a focus given after opening leaves it as it is.
        fFocusGiven = fFocusGiven || fOpening;
    }
}

std::uintptr_t FormDialog::Handle(int id) const { return std::uintptr_t(id == 0 ? hwnd : Item(id)); }

WinForms::TreeItem FormDialog::InsertTreeItem(int id, WinForms::TreeItem parent, const std::string& text) {
    const HWND tree = Item(id);
    if (!tree) return 0;
    UpdatingControls updating(*this);
    // Held in a variable because the structure keeps only a pointer to the text, which must stay
    // valid until the message has been sent.
    WinUIGlobals::WideText wide = FromUTF8(text);
    TVINSERTSTRUCTW insert{};
    // Parent 0 puts the item at the top level. TVI_LAST then keeps siblings in the order of the
    // calls.
    insert.hParent = parent ? reinterpret_cast<HTREEITEM>(parent) : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(Wide(wide));
    return WinForms::TreeItem(SendMessageW(tree, TVM_INSERTITEMW, 0, LPARAM(&insert)));
}

void FormDialog::ExpandTreeItem(int id, WinForms::TreeItem item) {
    const HWND tree = Item(id);
    if (!tree || !item) return;
    UpdatingControls updating(*this);
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(item));
}

void FormDialog::SelectTreeItem(int id, WinForms::TreeItem item) {
    const HWND tree = Item(id);
    if (!tree) return;
    UpdatingControls updating(*this);
    // Item 0 is let through on purpose of the message: it clears the selection. The selection
    // change is notified before SendMessageW returns, so the guard above catches it.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
}

WinForms::TreeItem FormDialog::SelectedTreeItem(int id) const {
    const HWND tree = Item(id);
    return tree ? WinForms::TreeItem(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) : 0;
}

void FormDialog::SetTreeStateImages(int id, const std::vector<int>& pictures, int rowHeight) {
    const HWND tree = Item(id);
    if (!tree || pictures.empty()) return;
    UpdatingControls updating(*this);
    WinUIGlobals::PictureInfo info;
    std::vector<HBITMAP> bitmaps;
    for (int picture : pictures) bitmaps.push_back(WinUIGlobals::LoadPNGResource(MAKEINTRESOURCEW(picture), &info));
    // The list has one image size, taken from info as the last load left it, so all pictures
    // should be equally large.
    const HIMAGELIST images = ImageList_Create(info.width, info.height, ILC_COLOR32, int(pictures.size()), 7);
    for (HBITMAP bitmap : bitmaps) {
        // The image list copies the bitmap, which can therefore be deleted straight away.
        if (images) ImageList_Add(images, bitmap, nullptr);
        if (bitmap) DeleteObject(bitmap);
    }
    if (!images) return;
    // Kept for the destructor, since the tree goes on drawing from the list as long as it exists.
    fStateImages.push_back(images);
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_STATE, LPARAM(images));
    SendMessageW(tree, TVM_SETITEMHEIGHT, WPARAM(rowHeight), 0);
}

void FormDialog::SetTreeItemState(int id, WinForms::TreeItem item, UINT state, UINT mask) {
    const HWND tree = Item(id);
    if (!tree || !item) return;
    UpdatingControls updating(*this);
    TVITEMW data{};
    data.mask = TVIF_STATE;
    data.hItem = reinterpret_cast<HTREEITEM>(item);
    data.state = state;
    // Only the bits in the mask change, so setting a state image leaves highlight and expansion
    // alone, and the other way round.
    data.stateMask = mask;
    SendMessageW(tree, TVM_SETITEMW, 0, LPARAM(&data));
}

void FormDialog::SetTreeItemStateImage(int id, WinForms::TreeItem item, int image) {
    // The image number occupies bits 12 to 15 of the state: 2 becomes 0x2000, 15 is the highest,
    // and 0 shows no state image.
    SetTreeItemState(id, item, INDEXTOSTATEIMAGEMASK(image), TVIS_STATEIMAGEMASK);
}

bool FormDialog::IsTreeItemExpanded(int id, WinForms::TreeItem item) const {
    const HWND tree = Item(id);
    // The answer may carry bits beyond those asked for, so it is masked again.
    return tree && item && (SendMessageW(tree, TVM_GETITEMSTATE, WPARAM(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

void FormDialog::HighlightTreeItem(int id, WinForms::TreeItem item, bool highlighted) {
    // Sets the selected look only. The caret item stays where it is, so SelectedTreeItem is
    // unaffected and several items can be highlighted at once.
    SetTreeItemState(id, item, highlighted ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

void FormDialog::SetRichText(int id, const std::string& colored, const std::string& plain, std::uint32_t color) {
    const HWND edit = Item(id);
    if (!edit) return;
    UpdatingControls updating(*this);
    // Wrapped to the window's width.
    SendMessageW(edit, EM_SETTARGETDEVICE, 0, 0);
    // The coloured part's length as the control counts it (a line end is one character there).
    SetWindowTextW(edit, Wide(FormLineEnds(colored)));
    // The coloured text is put in alone first, just to be measured: selecting everything and
    // reading the selection's end gives its length in the control's own counting.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    SetWindowTextW(edit, Wide(FormLineEnds(colored + plain)));
    if (!colored.empty() && end > 0) {
        // The measured end includes the closing paragraph mark the control adds. For "abc" it is
        // 4, so 0 to 3 covers exactly the coloured part of the full text.
        SendMessageW(edit, EM_SETSEL, 0, LPARAM(end - 1));
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        // With only this mask bit the font and other attributes stay. The zeroed effects also
        // switch off the automatic colour, which would override crTextColor. Its byte order is
        // 0x00BBGGRR, so 0x0000FF is red.
        format.dwMask = CFM_COLOR;
        format.crTextColor = COLORREF(color);
        SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
    }
    // No selection, the caret at the start and the first line in view: under Wine, collapsing
    // the selection with (-1, -1) put the caret at the end and scrolled the pane there.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void FormDialog::ReplacePlaceholder(int id, WinForms::CustomWindow kind) {
    const HWND placeholder = Item(id);
    if (!placeholder) return;
    // Parent and place are read before the placeholder goes, as its handle is useless afterwards.
    // The parent may be a pane. The new window takes over the id, so Item finds it from then on.
    const HWND parent = GetParent(placeholder);
    const RECT r = WinUIGlobals::GetWindowRectInParent(placeholder);
    DestroyWindow(placeholder);
    if (kind == WinForms::CustomWindow::kWebForm) {
        if (const HWND page = WebFormWindow::Create(parent, id))
            MoveWindow(page, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        return;
    }
    WindowBase* window = kind == WinForms::CustomWindow::kColorWell ? static_cast<WindowBase*>(ColorWellWindow::Create(parent, id))
                         : kind == WinForms::CustomWindow::kGlobe ? static_cast<WindowBase*>(EarthGLWindow::Create(parent, id))
                                                                  : static_cast<WindowBase*>(PageItemPreviewWindow::Create(parent, id));
    if (!window) {
        ShellAssertFailed("a dialog's custom window could not be created");
        return;
    }
    ShowWindow(window->hwnd, SW_SHOWNA);
    MoveWindow(window->hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void FormDialog::SetColorWell(int id, const WinForms::ColorWell& well) {
    // Works only once ReplacePlaceholder has put a colour well at this id; for a window of another
    // class the cast gives null and nothing happens.
    if (auto* window = dynamic_cast<ColorWellWindow*>(WindowBase::FromHandle(Item(id)))) window->SetWell(well);
}

void FormDialog::SetPicture(int id, const WinForms::Picture& picture) {
    if (auto* window = dynamic_cast<PageItemPreviewWindow*>(WindowBase::FromHandle(Item(id)))) window->SetPicture(picture);
}

EarthGLWindowLogic* FormDialog::Globe(int id) {
    auto* window = dynamic_cast<EarthGLWindow*>(WindowBase::FromHandle(Item(id)));
    // The pointer is borrowed from the globe's window and must not be used after that window is
    // destroyed.
    return window ? &window->Logic() : nullptr;
}

void FormDialog::AddTab(int id, const std::string& text) {
    const HWND tabs = Item(id);
    if (!tabs) return;
    UpdatingControls updating(*this);
    WinUIGlobals::WideText wide = FromUTF8(text);
    TCITEMW tab{};
    tab.mask = TCIF_TEXT | TCIF_IMAGE;
    tab.pszText = const_cast<wchar_t*>(Wide(wide));
    tab.iImage = -1;
    // Inserting at the current count appends the tab: with two tabs the new one gets index 2.
    SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)), LPARAM(&tab));
}

int FormDialog::SelectedTab(int id) const {
    const HWND tabs = Item(id);
    return tabs ? int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) : -1;
}

void FormDialog::ShowPane(int tabId, int pane) {
    const HWND tabs = GetDlgItem(hwnd, tabId);
    if (fPane) {
        // The old pane's controls and their contents go with it, so a form must read what it needs
        // before switching. Pane 0 just removes the current one.
        DestroyWindow(fPane);
        fPane = nullptr;
    }
    if (!tabs || pane == 0) return;
    UpdatingControls updating(*this);
    // The pane is a child of the tab control, so the area computed below in the tab control's
    // client coordinates can be used for it directly.
    ModelessDialogBase* created = ModelessDialogBase::Create(new FormPane(*this), MAKEINTRESOURCEW(pane), tabs);
    if (!created) {
        ShellAssertFailed("a dialog's pane could not be created");
        return;
    }
    fPane = created->hwnd;
    RECT area;
    GetClientRect(tabs, &area);
    // FALSE asks for the display area inside the given rectangle, leaving out the row of tabs and
    // the borders.
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, LPARAM(&area));
    SetWindowPos(fPane, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top, SWP_NOZORDER);
    ShowWindow(fPane, SW_SHOW);
}
