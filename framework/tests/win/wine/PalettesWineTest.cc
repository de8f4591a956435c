// The navigator and tool palettes under Wine, over the document window the frame opened for the
// page fixture: the navigator follows the focused document view (and forgets one destroyed),
// lays its overview out as the native model does, frames the visible part in red, recentres the
// view where it is pressed, shows the zoom in its text and slider and zooms with the slider and
// its buttons; the tool palette's buttons and the keys choose one tool for every document view,
// the buttons show which, and Measure shows the information palette.

#include "PalettesWineTest.h"

#include "WineChecks.h"
#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/DocumentViewTools.h"
#include "win/portable/NavigatorModel.h"
#include "win/portable/ShellFacade.h"
#include "win/palettes/InfoPanelDialog.h"
#include "win/palettes/Palettes.h"
#include "win/shell/DocumentWindows.h"
#include "win/windows/DocumentViewWindow.h"
#include "win/windows/NavigatorViewWindow.h"

#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using WineChecks::Check;
using WineChecks::Pump;
using namespace DocumentViewTools;

std::string Text(HWND window) { return WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(window)); }

// Zooms as the palette shows them: its text and its slider's position.
std::string Shown(NavigatorPanelDialog& palette) {
    return Text(palette.GetItem(IDC_NAVIGATOR_ZOOM_TEXT)) + " at " +
           std::to_string(SendMessageW(palette.GetItem(IDC_NAVIGATOR_SLIDER), TBM_GETPOS, 0, 0));
}

COLORREF PixelOf(HWND window, int x, int y) {
    UpdateWindow(window);
    const HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

WinViews::PointI Scroll(const ViewBaseWindow& window) { return window.ScrollPosition(); }

// Where the slider's thumb is drawn, as a fraction of its channel (0 at the left end, 1 at the
// right), and whether it is the only thumb on the screen: along a row through the thumb, off
// the channel, every pixel that differs from the bar's background lies within the thumb.
struct DrawnThumb {
    double at = -1;
    bool alone = false;
};
DrawnThumb ThumbOf(HWND slider) {
    RECT thumb{}, channel{}, client{};
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
    SendMessageW(slider, TBM_GETCHANNELRECT, 0, LPARAM(&channel));
    GetClientRect(slider, &client);
    UpdateWindow(slider);
    DrawnThumb drawn;
    drawn.at = ((thumb.left + thumb.right) / 2.0 - channel.left) / double(channel.right - channel.left);
    int y = thumb.top + 2;
    if (y >= channel.top && y < channel.bottom) y = thumb.bottom - 3;
    const HDC dc = GetDC(slider);
    std::map<COLORREF, int> counts;
    std::vector<COLORREF> row;
    for (int x = client.left; x < client.right; ++x) row.push_back(GetPixel(dc, x, y));
    ReleaseDC(slider, dc);
    for (const COLORREF c : row) ++counts[c];
    COLORREF background = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, background = colour;
    bool inside = false, outside = false;
    for (int x = client.left; x < client.right; ++x) {
        if (row[std::size_t(x - client.left)] == background) continue;
        (x >= thumb.left - 1 && x <= thumb.right + 1 ? inside : outside) = true;
    }
    drawn.alone = inside && !outside;
    return drawn;
}

// Whether the thumb is drawn alone where the slider's position puts it, within two pixels: its
// centre travels from half its width inside the channel's left end to half its width inside the
// right end.
bool ThumbDrawnAt(HWND slider, double fraction) {
    RECT channel{}, thumb{};
    SendMessageW(slider, TBM_GETCHANNELRECT, 0, LPARAM(&channel));
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
    const double width = channel.right - channel.left, thumbWidth = thumb.right - thumb.left;
    const double expected = (thumbWidth / 2 + fraction * (width - thumbWidth)) / width;
    const DrawnThumb drawn = ThumbOf(slider);
    return drawn.alone && std::fabs(drawn.at - expected) * width <= 2;
}

class CountingObserver final : public SetCurrentToolObserver {
public:
    void CurrentToolChanged() override { ++told; }
    int told = 0;
};

void Click(HWND dialog, int control) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), LPARAM(GetDlgItem(dialog, control)));
}

void TestNavigator(DocumentViewWindow& view, HWND documentChild) {
    NavigatorPanelDialog* palette = Palettes::Navigator();
    Check(palette && palette->Overview(), "the navigator palette is made with its overview");
    if (!palette || !palette->Overview()) return;
    NavigatorViewWindow& overview = *palette->Overview();
    const HWND slider = palette->GetItem(IDC_NAVIGATOR_SLIDER);
    Check(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0) == -1000 && SendMessageW(slider, TBM_GETRANGEMAX, 0, 0) == 1000,
          "its slider runs from -1000 to 1000");
    palette->Show();
    SetWindowPos(palette->hwnd, HWND_TOP, 660, 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    // As the program shows it first: the slider's range set at its start, its position 0 ever since.
    Check(SendMessageW(slider, TBM_GETPOS, 0, 0) == 0 && ThumbDrawnAt(slider, 0.5),
          "shown for the first time, the palette draws one thumb, in the middle of the bar (at " +
              std::to_string(ThumbOf(slider).at) + ")");

    // Following no view: no zoom, the grey of the painting pass, and controls that do nothing.
    palette->SetView(nullptr);
    view.ZoomTo(1, {0, 0});
    Click(palette->hwnd, IDC_NAVIGATOR_ZOOM_IN);
    SendMessageW(slider, TBM_SETPOS, TRUE, 500);
    SendMessageW(palette->hwnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 500), LPARAM(slider));
    Check(view.Zoom() == 1 && Text(palette->GetItem(IDC_NAVIGATOR_ZOOM_TEXT)).empty(),
          "without an active view the text is empty and \"+\" and the slider do nothing");
    palette->UpdateZoomDisplay();
    Check(SendMessageW(slider, TBM_GETPOS, 0, 0) == 0 && PixelOf(overview.hwnd, 50, 50) == 0x808080,
          "the slider sits in the middle and the overview is grey");
    SendMessageW(overview.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    SendMessageW(overview.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    Check(view.Zoom() == 1 && overview.Followed() == nullptr, "and a click in the overview does nothing");

    // The focus makes the view the active one.
    SetFocus(view.hwnd);
    Check(palette->ActiveView() == &view && overview.Followed() == &view && overview.View() != 0,
          "the focused document view becomes the palette's active view, the overview following it");
    Check(Shown(*palette) == "100% at 0", "at 100 % the palette shows 100% and the slider in the middle: " + Shown(*palette));
    Check(ThumbDrawnAt(slider, 0.5), "at 100 % one thumb is drawn, in the middle of the bar (at " +
                                         std::to_string(ThumbOf(slider).at) + ")");

    // The overview's layout, as the native model lays out the 1224 x 792 page in 200 x 200.
    MoveWindow(overview.hwnd, 0, 0, 200, 200, TRUE);
    const WinViews::OverviewLayout expected = WinViews::LayOutOverview({200, 200}, {1224, 792});
    Check(overview.ScrollPosition() == expected.scroll && overview.DocumentPixelBounds() == expected.documentPixelBounds &&
              expected.scroll == (WinViews::PointI{-4, -37}),
          "a 200 x 200 overview shows the 1224 x 792 page 192 pixels wide, 4 from the left and 37 from the top");
    const WinViews::PointD pageCentre = overview.ViewPixelToDocument({96, 62});
    Check(std::abs(pageCentre.x - 612) < 4 && std::abs(pageCentre.y - 396) < 4, "its view maps the page into it");

    // The visible part framed in red, two pixels wide.
    const WinViews::RectI framed = overview.ViewToClient(overview.DocumentRectToViewRect(overview.VisibleRect()));
    const int midY = (framed.top + framed.bottom) / 2;
    const COLORREF outer = PixelOf(overview.hwnd, framed.left, midY), inner = PixelOf(overview.hwnd, framed.left + 1, midY),
                   inside = PixelOf(overview.hwnd, framed.left + 2, midY);
    Check(framed.left == 4 && framed.top == 37 && outer == 0x0000FF && inner == 0x0000FF && inside != 0x0000FF,
          "the view's visible part is framed by two red pixels at the page's corner, got " + WineChecks::Hex(outer) + " " +
              WineChecks::Hex(inner) + " " + WineChecks::Hex(inside));

    // A click recentres the view at its zoom; a click at the corner scrolls it back there.
    SendMessageW(overview.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 99));
    SendMessageW(overview.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 99));
    const WinViews::PointD centre = view.GetVisibleCenter();
    Check(view.Zoom() == 1 && std::abs(centre.x - 612) < 8 && std::abs(centre.y - 396) < 8,
          "a click in the overview's middle centres the page's middle at the same zoom, got " +
              std::to_string(centre.x) + ", " + std::to_string(centre.y));
    const WinViews::RectI moved = overview.ViewToClient(overview.DocumentRectToViewRect(overview.VisibleRect()));
    Check(moved.left > framed.left && moved.top > framed.top, "and the red frame follows the view");
    SendMessageW(overview.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 39));
    SendMessageW(overview.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 120));
    const WinViews::PointI dragged = Scroll(view);
    SendMessageW(overview.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 38));
    SendMessageW(overview.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 38));
    Check(dragged.x > 0 && dragged.y > 0 && Scroll(view) == (WinViews::PointI{0, 0}),
          "a drag recentres on every move and ends at the corner with the window scrolled to it");
    SendMessageW(overview.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(150, 120));
    Check(Scroll(view) == (WinViews::PointI{0, 0}), "after the release moving the mouse recentres nothing");

    // The zoom's display and the slider.
    struct Case {
        double zoom;
        const char* shown;
    } cases[] = {{2.0, "200% at 187"}, {0.5, "50% at -231"}, {10.0, "1000% at 624"}};
    for (const Case& c : cases) {
        view.ZoomTo(c.zoom, view.GetVisibleCenter());
        Check(Shown(*palette) == c.shown, std::string("a zoom of ") + c.shown + ": " + Shown(*palette));
        const double position = double(SendMessageW(slider, TBM_GETPOS, 0, 0));
        Check(ThumbDrawnAt(slider, (position + 1000) / 2000),
              std::string("at ") + c.shown + " one thumb is drawn where its position puts it (at " +
                  std::to_string(ThumbOf(slider).at) + ")");
    }
    for (const int end : {1000, -1000}) {
        SendMessageW(slider, TBM_SETPOS, TRUE, end);
        SendMessageW(palette->hwnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, end), LPARAM(slider));
        Check(view.Zoom() == (end > 0 ? 40.0 : 0.05) && Shown(*palette) == (end > 0 ? "4000% at 1000" : "5% at -1000"),
              "the thumb at the " + std::string(end > 0 ? "right" : "left") + " end zooms to exactly " + Shown(*palette));
    }
    view.ZoomTo(1, view.GetVisibleCenter());
    Click(palette->hwnd, IDC_NAVIGATOR_ZOOM_IN);
    const std::string zoomedIn = Shown(*palette);
    Click(palette->hwnd, IDC_NAVIGATOR_ZOOM_OUT);
    Click(palette->hwnd, IDC_NAVIGATOR_ZOOM_OUT);
    Check(zoomedIn == "125% at 60" && Shown(*palette) == "75% at -96", "\"+\" and \"-\" step the zoom levels: " + zoomedIn +
                                                                       ", then " + Shown(*palette));
    view.ZoomTo(1, {0, 0});

    // Widening the palette by 50 pixels: "+" moves and the slider grows by 50, the rest stays.
    const RECT plus = WinUIGlobals::GetWindowRectInParent(palette->GetItem(IDC_NAVIGATOR_ZOOM_IN));
    const RECT minus = WinUIGlobals::GetWindowRectInParent(palette->GetItem(IDC_NAVIGATOR_ZOOM_OUT));
    const RECT bar = WinUIGlobals::GetWindowRectInParent(slider);
    RECT window{};
    GetWindowRect(palette->hwnd, &window);
    SetWindowPos(palette->hwnd, nullptr, 0, 0, window.right - window.left + 50, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT plusNow = WinUIGlobals::GetWindowRectInParent(palette->GetItem(IDC_NAVIGATOR_ZOOM_IN));
    const RECT minusNow = WinUIGlobals::GetWindowRectInParent(palette->GetItem(IDC_NAVIGATOR_ZOOM_OUT));
    const RECT barNow = WinUIGlobals::GetWindowRectInParent(slider);
    RECT overviewNow = WinUIGlobals::GetWindowRectInParent(overview.hwnd);
    Check(plusNow.left == plus.left + 50 && barNow.right == bar.right + 50 && barNow.left == bar.left &&
              minusNow.left == minus.left && overviewNow.bottom == barNow.top - 2,
          "widening the palette by 50 pixels moves \"+\" and stretches the slider by 50; the overview ends 2 above it");

    // Another view of the document gains the focus, then goes: the palette forgets it (the focus
    // passes to the document window, which hands it to its own view).
    DocumentViewWindow* second = DocumentViewWindow::Create(documentChild, view.Document(), {});
    Check(second != nullptr, "a second view window of the document is made");
    if (!second) return;
    SetFocus(second->hwnd);
    const bool followedSecond = palette->ActiveView() == second && overview.Followed() == second;
    DestroyWindow(second->hwnd);
    const DocumentViewWindow* after = palette->ActiveView();
    Check(followedSecond && after != second && overview.Followed() == after && (after == nullptr) == (overview.View() == 0),
          "the palette follows a newly focused view and forgets it when its window is destroyed (then following " +
              std::string(after == &view ? "the first view" : after ? "another window" : "none") + ")");
    palette->SetView(nullptr);
    Check(overview.View() == 0 && Text(palette->GetItem(IDC_NAVIGATOR_ZOOM_TEXT)).empty(),
          "following none again lets the overview's view go and empties the zoom text");
    SetFocus(view.hwnd);
}

void TestTools(DocumentViewWindow& view, HWND documentChild) {
    ToolPanelDialog* palette = Palettes::Tools();
    Check(palette != nullptr, "the tool palette is made");
    if (!palette) return;
    ShowWindow(palette->hwnd, SW_SHOWNOACTIVATE);
    RECT client{};
    GetClientRect(palette->hwnd, &client);
    bool placed = client.right == 34 && client.bottom == 114;
    for (std::size_t i = 0; i < ToolPaletteModel::Tools().size(); ++i) {
        const RECT r = WinUIGlobals::GetWindowRectInParent(palette->GetItem(ToolPaletteModel::Tools()[i].fControlID));
        placed = placed && WinUIGlobals::FromRECT(r) == ToolPaletteModel::ButtonRect(i);
    }
    Check(placed, "the four buttons stand 28 x 28 at x 3 and y 3, 30, 57, 84 in a 34 x 114 client");

    ToolPanelDialog::SetCurrentTool(kSelectionTool);
    DocumentViewWindow* second = DocumentViewWindow::Create(documentChild, view.Document(), {});
    CountingObserver counting;
    Click(palette->hwnd, IDC_TOOL_HAND);
    Check(ToolPanelDialog::GetCurrentTool() == kHandTool && view.ToolIndex() == kHandTool && second &&
              second->ToolIndex() == kHandTool && counting.told == 1,
          "the Hand button makes the hand every view's tool, telling each observer once");
    Click(palette->hwnd, IDC_TOOL_HAND);
    Check(counting.told == 1, "pressing the current tool's button tells no one");
    if (second) DestroyWindow(second->hwnd);

    SendMessageW(view.hwnd, WM_CHAR, 'z', 0);
    // The faces of the buttons: blue for the current tool, light grey for the others.
    const COLORREF zoomFace = PixelOf(palette->GetItem(IDC_TOOL_ZOOM), 2, 2);
    const COLORREF handFace = PixelOf(palette->GetItem(IDC_TOOL_HAND), 2, 2);
    Check(ToolPanelDialog::GetCurrentTool() == kZoomTool && zoomFace == 0xE0CDB9 && handFace == 0xECECEC,
          "the Z key chooses the zoom for the application and its button shows it pressed, got " +
              WineChecks::Hex(zoomFace) + " and " + WineChecks::Hex(handFace));

    // A button held down shows its first picture, also when its tool is not current.
    const HWND handButton = palette->GetItem(IDC_TOOL_HAND);
    SendMessageW(handButton, BM_SETSTATE, TRUE, 0);
    const COLORREF held = PixelOf(handButton, 2, 2);
    SendMessageW(handButton, BM_SETSTATE, FALSE, 0);
    Check(held == 0xE0CDB9 && PixelOf(handButton, 2, 2) == 0xECECEC,
          "the Hand button held down shows its pressed picture, and its normal one once let go");

    // A tool chosen while the space bar holds the hand is the one the release gives back. The
    // window's own cursor is what it sets over its client area (the class's is every view's).
    const auto cursorIs = [&](int id) {
        SendMessageW(view.hwnd, WM_SETCURSOR, WPARAM(view.hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor() == LoadCursorW(gInstance, MAKEINTRESOURCEW(id));
    };
    ToolPanelDialog::SetCurrentTool(kSelectionTool);
    SendMessageW(view.hwnd, WM_KEYDOWN, VK_SPACE, 0);
    Click(palette->hwnd, IDC_TOOL_ZOOM);
    const bool handHeld = cursorIs(125);
    SendMessageW(view.hwnd, WM_KEYUP, VK_SPACE, 0);
    Check(handHeld && cursorIs(126) && view.ToolIndex() == kZoomTool,
          "the zoom chosen while the space bar holds the hand takes over when the bar is released");

    InfoPanelDialog* information = InfoPanelDialog::Get();
    if (information) ShowWindow(information->hwnd, SW_HIDE);
    Click(palette->hwnd, IDC_TOOL_MEASURE);
    Check(view.ToolIndex() == kMeasureTool && information && IsWindowVisible(information->hwnd) &&
              ShellFacade::ReadPlacement("infoPanel", {}).visible,
          "choosing Measure shows the information palette and stores it shown");
    SendMessageW(palette->hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    SendMessageW(palette->hwnd, WM_CLOSE, 0, 0);
    Check(ToolPanelDialog::GetCurrentTool() == kMeasureTool && IsWindowVisible(palette->hwnd),
          "Escape and Alt+F4 neither change the tool nor close the palette");
}

}  // namespace

namespace PalettesWineTest {

void Run(const std::string& title, const std::string& screenshot) {
    MDIChildDocumentWindow* child = nullptr;
    for (auto* window : DocumentWindowManagerWin::AllWindows())
        if (ShellFacade::DocumentTitle(window->GetDocument()) == title) child = window;
    DocumentViewWindow* view = child ? child->ViewWindow() : nullptr;
    Check(view != nullptr, "the document window of " + title + " shows a document view window");
    if (!view) return;
    SendMessageW(GetParent(child->hwnd), WM_MDIACTIVATE, WPARAM(child->hwnd), 0);
    SetWindowPos(child->hwnd, HWND_TOP, 0, 0, 640, 480, SWP_SHOWWINDOW);
    Pump(100);
    TestNavigator(*view, child->hwnd);
    TestTools(*view, child->hwnd);

    // The scene: the document zoomed out beside the navigator and the tools, the hand current.
    ToolPanelDialog::SetCurrentTool(kHandTool);
    SetWindowPos(GetAncestor(child->hwnd, GA_ROOT), nullptr, 0, 0, 650, 560, SWP_NOZORDER);
    SetWindowPos(child->hwnd, HWND_TOP, 0, 0, 600, 460, SWP_SHOWWINDOW);
    if (NavigatorPanelDialog* navigator = Palettes::Navigator()) {
        SetWindowPos(navigator->hwnd, HWND_TOP, 660, 20, 360, 300, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        SetFocus(view->hwnd);
        view->ZoomTo(0.5, {700, 300});
    }
    if (ToolPanelDialog* tools = Palettes::Tools()) SetWindowPos(tools->hwnd, HWND_TOP, 1040, 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    Pump(300);
    if (!screenshot.empty()) WineChecks::SaveBMP(WineChecks::CaptureScreen(), screenshot);
    ToolPanelDialog::SetCurrentTool(kSelectionTool);
    view->ZoomTo(1, {0, 0});
}

}  // namespace PalettesWineTest
