/*
 * Runs the tool palette as a view of the tool held in ToolPaletteModel. A click only sets the
 * model's tool; the repainting happens when the model calls back CurrentToolChanged, so a click
 * and a change from elsewhere take the same path. Buttons are owner-drawn from bitmaps that the
 * object loads in its constructor and frees in its destructor. Moves made by the palette itself
 * are wrapped in PlacementSavingSuppressed, which keeps them out of the preferences.
 */
#include "win/palettes/ToolPanelDialog.h"

#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"
#include "win/portable/DocumentViewTools.h"
#include "win/palettes/InfoPanelDialog.h"

namespace {
ToolPanelDialog* gToolPanel = nullptr;
constexpr const char* kPlacementKey = "toolPanel";

HBITMAP LoadToolPicture(int id) { return HBITMAP(LoadImageW(gInstance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0)); }

}  // namespace

ToolPanelDialog::ToolPanelDialog() : fShownTool(ToolPaletteModel::CurrentTool()) {
    for (const ToolInfo& tool : ToolPaletteModel::Tools()) {
        fPressedImages[tool.fToolID] = LoadToolPicture(tool.fPressedBitmap);
        fNormalImages[tool.fToolID] = LoadToolPicture(tool.fNormalBitmap);
    }
}

ToolPanelDialog* ToolPanelDialog::Get() {
    if (gToolPanel) return gToolPanel;
    auto* palette = new ToolPanelDialog;
    // The pointer is published after Create has succeeded, so during WM_INITDIALOG Existing()
    // still returns null.
    if (!FloatingPaletteDialogBase::Create(palette, MAKEINTRESOURCEW(IDD_TOOL_PALETTE))) return nullptr;
    gToolPanel = palette;
    return palette;
}

ToolPanelDialog* ToolPanelDialog::Existing() { return gToolPanel; }

ToolPanelDialog::~ToolPanelDialog() {
    // The test keeps an object that was never published from clearing the pointer to another one.
    if (gToolPanel == this) gToolPanel = nullptr;
    for (const auto& [tool, picture] : fPressedImages) DeleteObject(picture);
    for (const auto& [tool, picture] : fNormalImages) DeleteObject(picture);
}

void ToolPanelDialog::SetCurrentTool(int toolID) { ToolPaletteModel::SetCurrentTool(toolID); }

void ToolPanelDialog::SavePlacement() {
    if (fSuppressPlacementSaving == 0) WinUIGlobals::SaveWindowPlacement(hwnd, kPlacementKey);
}

void ToolPanelDialog::RestorePlacement(const RECT& firstPlace) {
    // Moving the window makes Windows send WM_MOVE and WM_SIZE, which DlgProc answers with
    // SavePlacement; the guard must live until the move is done.
    PlacementSavingSuppressed placing(*this);
    WinUIGlobals::RestoreWindowPosition(hwnd, firstPlace.right - firstPlace.left, firstPlace.bottom - firstPlace.top,
                                        kPlacementKey, firstPlace);
}

void ToolPanelDialog::InvalidateButton(int toolID) {
    if (const ToolInfo* tool = ToolPaletteModel::FindTool(toolID)) InvalidateRect(GetItem(tool->fControlID), nullptr, FALSE);
}

void ToolPanelDialog::CurrentToolChanged() {
    try {
        // fShownTool still names the old tool here, so its button has to be invalidated before the
        // field is overwritten.
        InvalidateButton(fShownTool);
        fShownTool = ToolPaletteModel::CurrentTool();
        InvalidateButton(fShownTool);
        if (fShownTool == DocumentViewTools::kMeasureTool)
            if (InfoPanelDialog* information = InfoPanelDialog::Get()) information->Show();
    } catch (...) {
        ReportCurrentException();
    }
}

void ToolPanelDialog::OnInitDialog() {
    PlacementSavingSuppressed placing(*this);
    const auto& tools = ToolPaletteModel::Tools();
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const WinViews::RectI r = ToolPaletteModel::ButtonRect(i);
        MoveWindow(GetItem(tools[i].fControlID), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    const WinViews::SizeI client = ToolPaletteModel::ClientSize(tools.size());
    RECT frame{0, 0, client.width, client.height};
    // Turns the client size into a window size. The rectangle grows to negative left and top
    // values, hence the subtractions below: a client of 60 x 200 with 3-pixel borders and a
    // 20-pixel caption becomes (-3, -23, 63, 203), a window of 66 x 226.
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE, DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
    SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ToolPanelDialog::DrawButton(const DRAWITEMSTRUCT& item) {
    const ToolInfo* tool = ToolPaletteModel::FindControl(int(item.CtlID));
    ShellAssert(tool != nullptr, "iter != fControlIDToToolIDMap.end ()");
    if (!tool) return;
    const bool pressed = (item.itemState & ODS_SELECTED) || tool->fToolID == ToolPaletteModel::CurrentTool();
    const HBITMAP picture = (pressed ? fPressedImages : fNormalImages)[tool->fToolID];
    const HDC memory = CreateCompatibleDC(item.hDC);
    const HGDIOBJ previous = SelectObject(memory, picture);
    BitBlt(item.hDC, 0, 0, ToolPaletteModel::kButtonSize, ToolPaletteModel::kButtonSize, memory, 0, 0, SRCCOPY);
    // The picture belongs to the map and is drawn again later, so it is taken out of the memory DC
    // before that DC is deleted.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

INT_PTR ToolPanelDialog::DlgProc(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_INITDIALOG: OnInitDialog(); return TRUE;
        case WM_MOVE:
        case WM_SIZE: SavePlacement(); return 0;
        case WM_DRAWITEM: DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
        // No close box: Alt+F4 leaves the palette open.
        case WM_CLOSE: return TRUE;
        case WM_COMMAND: {
            // Escape reaches a dialog as IDCANCEL, which is no tool's button.
            const ToolInfo* tool = ToolPaletteModel::FindControl(LOWORD(wParam));
            // BN_CLICKED is 0, and IDCANCEL from Escape carries 0 in the high word too, so it is
            // the table lookup that turns Escape away.
            if (HIWORD(wParam) != BN_CLICKED || !tool) return 0;
            SetCurrentTool(tool->fToolID);
            return TRUE;
        }
        default: return 0;
        }
    } catch (...) {
        ReportCurrentException();
    }
    return 0;
}
