/*
 * Runs a floating palette that shows the active view's zoom as text and slider, changes it by
 * buttons and slider, and hosts an overview window above them. Commands go to the view set by
 * SetView; changes come back through FollowedViewChanged or the overview's callback and end in
 * UpdateZoomDisplay. OnInitDialog records the controls' first rectangles, from which Layout
 * computes every later arrangement.
 */
#include "win/palettes/NavigatorPanelDialog.h"

#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"
#include "win/portable/NavigatorModel.h"
#include "win/windows/NavigatorViewWindow.h"

#include <commctrl.h>

namespace {
NavigatorPanelDialog* gNavigatorPanel = nullptr;
constexpr const char* kPlacementKey = "navPanel";

// Takes the rectangle by value, so the recorded first rectangles stay unchanged.
RECT Moved(RECT r, int dx, int dy) {
    OffsetRect(&r, dx, dy);
    return r;
}

void Place(HWND control, const RECT& r) { MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE); }

}  // namespace

NavigatorPanelDialog* NavigatorPanelDialog::Get() {
    if (gNavigatorPanel) return gNavigatorPanel;
    auto* palette = new NavigatorPanelDialog;
    if (!FloatingPaletteDialogBase::Create(palette, MAKEINTRESOURCEW(IDD_NAVIGATOR_PALETTE))) return nullptr;
    gNavigatorPanel = palette;
    // From here on the document views report their changes to this palette; the destructor takes
    // the registration back so that they keep no pointer to a destroyed one.
    DocumentViewWindow::SetFollower(palette);
    return palette;
}

NavigatorPanelDialog* NavigatorPanelDialog::Existing() { return gNavigatorPanel; }

NavigatorPanelDialog::~NavigatorPanelDialog() {
    if (gNavigatorPanel == this) {
        gNavigatorPanel = nullptr;
        DocumentViewWindow::SetFollower(nullptr);
    }
}

// Null means no active view: the text is then empty, the slider stands at 0, and the buttons and
// slider do nothing.
void NavigatorPanelDialog::SetView(DocumentViewWindow* window) {
    fActiveView = window;
    if (fOverview) fOverview->SetDocumentViewWindow(window);
    UpdateZoomDisplay();
}

// With an overview, the zoom display is left to the callback that OnInitDialog gave it; without
// one it is updated directly.
void NavigatorPanelDialog::FollowedViewChanged() {
    if (fOverview) fOverview->UpdateVisibleRect();
    else UpdateZoomDisplay();
}

void NavigatorPanelDialog::UpdateZoomDisplay() {
    if (!hwnd) return;
    std::string text;
    int position = 0;
    if (fActiveView) {
        text = WinViews::ZoomPercentText(fActiveView->Zoom());
        position = WinViews::ZoomSliderPosition(fActiveView->Zoom());
    }
    // The trackbar places its thumb anew only when its position changes, not when its range
    // does, and redraws only where it last placed it: a different position first, without
    // drawing, makes it place the thumb for the range it has now, and the whole bar is drawn
    // again, so that no thumb drawn for an earlier range or position stays on the screen.
    const HWND slider = GetItem(IDC_NAVIGATOR_SLIDER);
    // Position 0 is preceded by 1 and any other, such as 250, by 0, so the second message is sure
    // to bring a change.
    SendMessageW(slider, TBM_SETPOS, FALSE, LPARAM(position == 0 ? 1 : 0));
    SendMessageW(slider, TBM_SETPOS, TRUE, LPARAM(position));
    InvalidateRect(slider, nullptr, TRUE);
    SetWindowTextW(GetItem(IDC_NAVIGATOR_ZOOM_TEXT), WinUIGlobals::Wide(WinUIGlobals::FromUTF8(text)));
}

void NavigatorPanelDialog::Show() {
    ShowWindow(hwnd, SW_SHOW);
    SavePlacement();
}

void NavigatorPanelDialog::SavePlacement() {
    if (fSuppressPlacementSaving == 0) WinUIGlobals::SaveWindowPlacement(hwnd, kPlacementKey);
}

void NavigatorPanelDialog::RestorePlacement(const RECT& firstPlace) {
    // The restore itself causes WM_MOVE and WM_SIZE, which would otherwise store half-finished
    // placements through SavePlacement.
    PlacementSavingSuppressed placing(*this);
    WinUIGlobals::RestoreWindowPlacement(hwnd, kPlacementKey, firstPlace, false);
}

void NavigatorPanelDialog::OnInitDialog() {
    // The client size and the control rectangles belong together: Layout moves the controls by the
    // difference from this size, so they must be taken before anything is moved.
    GetClientRect(hwnd, &fInitialClient);
    // The range's ends one at a time: packed into one parameter, -1000 would not stay negative.
    const HWND slider = GetItem(IDC_NAVIGATOR_SLIDER);
    SendMessageW(slider, TBM_SETRANGEMIN, FALSE, LPARAM(WinViews::kZoomSliderMinimum));
    SendMessageW(slider, TBM_SETRANGEMAX, TRUE, LPARAM(WinViews::kZoomSliderMaximum));
    fInitialText = WinUIGlobals::GetWindowRectInParent(GetItem(IDC_NAVIGATOR_ZOOM_TEXT));
    fInitialMinus = WinUIGlobals::GetWindowRectInParent(GetItem(IDC_NAVIGATOR_ZOOM_OUT));
    fInitialSlider = WinUIGlobals::GetWindowRectInParent(GetItem(IDC_NAVIGATOR_SLIDER));
    fInitialPlus = WinUIGlobals::GetWindowRectInParent(GetItem(IDC_NAVIGATOR_ZOOM_IN));
    // Created after the rectangles are recorded, because WM_SIZE takes a non-null overview as the
    // sign that Layout may run.
    fOverview = NavigatorViewWindow::Create(hwnd, [this] { UpdateZoomDisplay(); });
    if (fOverview) {
        ShowWindow(fOverview->hwnd, SW_SHOW);
        PlaceOverview();
        fOverview->SetDocumentViewWindow(fActiveView);
    }
    UpdateZoomDisplay();
}

void NavigatorPanelDialog::PlaceOverview() {
    if (!fOverview) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    const RECT slider = WinUIGlobals::GetWindowRectInParent(GetItem(IDC_NAVIGATOR_SLIDER));
    // The overview ends 2 pixels above the slider: with the slider's top at 120 it is 118 high. A
    // palette too low for it gets height 0.
    const int height = slider.top - client.top - 2;
    MoveWindow(fOverview->hwnd, client.left, client.top, client.right - client.left, height > 0 ? height : 0, TRUE);
}

void NavigatorPanelDialog::Layout() {
    RECT client{};
    GetClientRect(hwnd, &client);
    // Differences from the first size, not from the last one, so repeated sizing adds up no error.
    // If a client of 200 by 150 grows to 260 by 180, dx is 60 and dy 30: text and minus button
    // move down 30, the slider also widens by 60, and the plus button moves right 60 and down 30.
    const int dy = client.bottom - fInitialClient.bottom, dx = client.right - fInitialClient.right;
    Place(GetItem(IDC_NAVIGATOR_ZOOM_TEXT), Moved(fInitialText, 0, dy));
    Place(GetItem(IDC_NAVIGATOR_ZOOM_OUT), Moved(fInitialMinus, 0, dy));
    RECT slider = Moved(fInitialSlider, 0, dy);
    slider.right += dx;
    Place(GetItem(IDC_NAVIGATOR_SLIDER), slider);
    Place(GetItem(IDC_NAVIGATOR_ZOOM_IN), Moved(fInitialPlus, dx, dy));
    // Comes last because it reads the slider's new position from the window.
    PlaceOverview();
}

INT_PTR NavigatorPanelDialog::DlgProc(UINT message, WPARAM wParam, LPARAM) {
    try {
        switch (message) {
        case WM_INITDIALOG: OnInitDialog(); return TRUE;
        case WM_SIZE:
            SavePlacement();
            // Sizes reported while the dialog is being built come before its controls were taken.
            if (fOverview) Layout();
            return TRUE;
        case WM_MOVE: SavePlacement(); return 0;
        case WM_CLOSE:
            // The palette is only hidden, so Get keeps returning it, and saving afterwards stores
            // it as hidden.
            ShowWindow(hwnd, SW_HIDE);
            SavePlacement();
            return TRUE;
        case WM_COMMAND:
            // Without a view there is nothing to zoom, so the click is left unhandled.
            if (HIWORD(wParam) != BN_CLICKED || !fActiveView) return 0;
            if (LOWORD(wParam) == IDC_NAVIGATOR_ZOOM_OUT) fActiveView->ZoomOutCommand();
            else if (LOWORD(wParam) == IDC_NAVIGATOR_ZOOM_IN) fActiveView->ZoomInCommand();
            else return 0;
            if (fOverview) fOverview->Refresh();
            return TRUE;
        case WM_HSCROLL: {
            // Every notification, so the zoom follows the thumb while it is dragged.
            if (!fActiveView) return 0;
            // Asks the trackbar instead of reading wParam, which carries a position only for thumb
            // notifications. Setting the position in UpdateZoomDisplay sends no WM_HSCROLL, so the
            // display update cannot start this again.
            const int position = int(SendMessageW(GetItem(IDC_NAVIGATOR_SLIDER), TBM_GETPOS, 0, 0));
            // Passing the current visible centre keeps the middle of the view as the reference
            // point of the zoom.
            fActiveView->ZoomTo(WinViews::ZoomOfSliderPosition(position), fActiveView->GetVisibleCenter());
            if (fOverview) fOverview->Refresh();
            return TRUE;
        }
        default: return 0;
        }
    } catch (...) {
        ReportCurrentException();
    }
    return 0;
}
