// The document view window under Wine, in the document window the frame opened for the page
// fixture: the client's pixels, read back through GDI, equal the core's own painting of the
// visible part of the page at the window's zoom and scroll; the zoom commands, the wheel, the
// keys and mouse sequences sent as messages zoom, scroll, select and move, and the title follows.

#include "DocumentViewWindowWineTest.h"

#include "WineChecks.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/DocumentViewTools.h"
#include "win/portable/ShellFacade.h"
#include "win/palettes/InfoPanelDialog.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/MDIFrameWindow.h"
#include "win/windows/DocumentViewWindow.h"
#include "win/windows/RulerWindows.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using WineChecks::Check;
using WineChecks::Pump;

// Converts the window's UTF-16 text to UTF-8, so it can be compared directly with titles built
// from std::string.
std::string Title(HWND window) { return WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(window)); }

using WineChecks::Hex;
using WineChecks::Near;
using WineChecks::OverWhite;

// GetClientRect puts the left and top at 0, so right and bottom are the width and height; if the
// call fails, the zeroed rectangle gives an empty size.
SIZE ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

// Packs the point as mouse messages carry it, x in the low word and y in the high word, so each
// coordinate must fit in 16 bits.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The window base's own scroll position and page pixels.
const ViewBaseWindow& Base(const DocumentViewWindow& view) { return view; }

// The client's pixels against the core's painting of the same view rectangle over white (the
// grey beyond the page aside); how many differ, with the first.
int CompareWithCore(DocumentViewWindow& view, bool highlight, std::string& first, int& opaque) {
    // Delivers a pending WM_PAINT at once; without it the read-back could still hold the picture
    // from before the last zoom, scroll or selection.
    UpdateWindow(view.hwnd);
    const SIZE size = ClientSize(view.hwnd);
    const HDC dc = GetDC(view.hwnd);
    const std::vector<DWORD> shown = WineChecks::ReadPixels(dc, size.cx, size.cy);
    ReleaseDC(view.hwnd, dc);
    const WinViews::PointI scroll = Base(view).ScrollPosition();
    const WinViews::RectI page = Base(view).DocumentPixelBounds();
    // The page's far edges less the scroll are its edges in client pixels, cut to the client. With
    // a client 600 wide, a page 1632 wide and a scroll of 100, this is min(600, 1532) = 600. If
    // nothing of the page is visible the result is -1, which callers testing for 0 count as a
    // failure.
    const int right = std::min<int>(size.cx, page.right - scroll.x), bottom = std::min<int>(size.cy, page.bottom - scroll.y);
    if (right <= 0 || bottom <= 0) return -1;
    ShellFacade::DocumentPaintRequest request;
    // The painted area is exactly right x bottom pixels, the size of the buffer below, while the
    // visible rectangle covers the whole client and may reach past the page.
    request.paint.area = {scroll.x, scroll.y, scroll.x + right, scroll.y + bottom};
    request.paint.visible = {scroll.x, scroll.y, scroll.x + size.cx, scroll.y + size.cy};
    request.paint.viewSpace = {0, 0, double(page.right), double(page.bottom)};
    request.highlight = highlight;
    std::vector<std::uint32_t> core(std::size_t(right) * std::size_t(bottom));
    bool busy = false;
    if (!ShellFacade::PaintDocumentView(view.View(), request, core.data(), busy)) return -1;
    int differ = 0;
    // Set only once the core has painted; a return of -1 leaves the caller's value as it was.
    opaque = 0;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < right; ++x) {
            // The two buffers have different row lengths: the core's rows are as wide as the
            // visible page part, the window's as wide as the client. Each index must use its own
            // width, or the rows shear as soon as the client is wider than the page.
            const std::uint32_t drawn = core[std::size_t(y) * std::size_t(right) + std::size_t(x)];
            if ((drawn >> 24) == 255) ++opaque;
            const DWORD expected = OverWhite(drawn), got = shown[std::size_t(y) * std::size_t(size.cx) + std::size_t(x)];
            if (Near(got, expected)) continue;
            // Only the first mismatch in row order is described, and a text already in the string
            // is kept, so a caller that reuses the string must clear it first.
            if (first.empty())
                first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(got) + " for " + Hex(expected);
            ++differ;
        }
    return differ;
}

void TestPixels(DocumentViewWindow& view, const std::string& when) {
    std::string first;
    int opaque = 0;
    const int differ = CompareWithCore(view, true, first, opaque);
    // The floor on opaque pixels keeps an empty painting from passing: two blank pictures would
    // also differ nowhere.
    Check(differ == 0 && opaque > 5000, "the view window shows the core's painting of the page " + when + " (" +
                                            std::to_string(opaque) + " opaque, " + std::to_string(differ) + " differ)" + first);
}

RECT RectInParent(HWND window) { return WinUIGlobals::GetWindowRectInParent(window); }

// The rulers along the view, their zero set from the corner box with the colour-keyed cross, and
// the Rulers command.
void TestRulers(MDIChildDocumentWindow& child, DocumentViewWindow& view) {
    RulerWindow* horizontal = child.HorizontalRuler();
    RulerWindow* vertical = child.VerticalRuler();
    RulerCentererWindow* box = child.CornerBox();
    Check(horizontal && vertical && box, "the document window has its two rulers and the corner box");
    if (!horizontal || !vertical || !box) return;
    // The millimetre checks and the cross's expected pixels below hold only for an unscrolled
    // view, so both bars go to their start first.
    SendMessageW(view.hwnd, WM_HSCROLL, SB_LEFT, 0);
    SendMessageW(view.hwnd, WM_VSCROLL, SB_TOP, 0);
    const RECT h = RectInParent(horizontal->hwnd), v = RectInParent(vertical->hwnd), b = RectInParent(box->hwnd),
               w = RectInParent(view.hwnd);
    Check(b.left == 0 && b.top == 0 && b.right == 22 && b.bottom == 22 && h.left == 22 && h.top == 0 && h.bottom == 22 &&
              v.left == 0 && v.top == 22 && v.right == 22 && w.left == 22 && w.top == 22 && h.right == w.right && v.bottom == w.bottom,
          "the rulers lie 22 pixels deep along the view, the corner box between them");
    const double ppp = ShellFacade::DisplayResolution();
    // An inch is 72 points or 25.4 mm, so a millimetre is about 2.835 points and a pixel is 1 /
    // ppp / 2.835 mm. At 4/3 pixels a point that is about 0.265 mm, and 10 mm lie about 37.8
    // pixels along.
    Check(std::abs(horizontal->Scale().PixelToValue(0)) < 1e-9 &&
              std::abs(horizontal->Scale().UnitsPerPixel() - 1 / ppp / (72 / 25.4)) < 1e-12 &&
              std::abs(vertical->Scale().PixelToValue(ppp * 72 / 25.4 * 10) - 10) < 1e-9,
          "at 100 % unscrolled the rulers measure millimetres from the page's corner");

    // A drag from the corner box shows a cross over the document window, white keyed out.
    SendMessageW(box->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    // The corner box sits at the child's origin, so its client coordinates are also the child's.
    // The view and rulers start 22 pixels in, which makes (122, 72) their pixels 122 - 22 = 100
    // across and 72 - 22 = 50 down.
    SendMessageW(box->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(122, 72));
    const HWND overlay = box->Overlay();
    Pump(100);
    // The first point lies on the cross's upright at x = 122, clear of the level line at y = 72;
    // the second lies on neither line, where the overlay should show what is under it.
    POINT onCross{122, 100}, offCross{200, 160};
    ClientToScreen(child.hwnd, &onCross);
    ClientToScreen(child.hwnd, &offCross);
    const WineChecks::Screen screen = WineChecks::CaptureScreen();
    const HDC dc = GetDC(view.hwnd);
    // Reads the view from its corner up to child point (200, 160), which is (178, 138) in the
    // view; the last pixel of that 179 x 139 block is the one wanted.
    const DWORD beneath = WineChecks::ReadPixels(dc, 200 - 22 + 1, 160 - 22 + 1).back();
    ReleaseDC(view.hwnd, dc);
    Check(overlay && IsWindowVisible(overlay) && screen.At(onCross.x, onCross.y) == 0 &&
              screen.At(offCross.x, offCross.y) == beneath,
          "the cross is drawn over the document window and its white is keyed out (" + Hex(screen.At(offCross.x, offCross.y)) +
              " over " + Hex(beneath) + ")");
    SendMessageW(box->hwnd, WM_LBUTTONUP, 0, At(122, 72));
    Check(!box->Overlay() && std::abs(horizontal->Scale().PixelToValue(100)) < 1e-9 &&
              std::abs(vertical->Scale().PixelToValue(50)) < 1e-9,
          "the release puts both rulers' zero under the cross (pixels 100 and 50) and takes the cross away");
    // The zero is still at pixel 100 from the drag above, so the check shows that a plain click
    // neither moves nor resets it.
    SendMessageW(box->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    SendMessageW(box->hwnd, WM_LBUTTONUP, 0, At(5, 5));
    Check(std::abs(horizontal->Scale().PixelToValue(100)) < 1e-9, "a press and release without a move changes nothing");
    SendMessageW(box->hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 5));
    Check(horizontal->Scale().Zero() == 0 && vertical->Scale().Zero() == 0, "a double-click puts the zero back at the page's origin");

    // Scrolling moves the rulers' origin with the view.
    SendMessageW(view.hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
    // The scroll is in page pixels; dividing by pixels per point and then by points per millimetre
    // gives the value expected at the ruler's first pixel. This relies on the double-click having
    // put the zero back at the page's origin.
    const int scrolled = Base(view).ScrollPosition().y;
    Check(scrolled > 0 && std::abs(vertical->Scale().PixelToValue(0) - scrolled / ppp / (72 / 25.4)) < 1e-9,
          "scrolled down, the vertical ruler starts at the scrolled distance");
    SendMessageW(view.hwnd, WM_VSCROLL, SB_TOP, 0);

    // View > Rulers hides them and gives the view the whole client area; again shows them.
    SendMessageW(child.hwnd, WM_COMMAND, 40135, 0);
    // The hidden state has to be read before the second toggle, since the check itself runs after
    // the rulers are back.
    const RECT hidden = RectInParent(view.hwnd);
    const bool gone = !IsWindowVisible(horizontal->hwnd) && !IsWindowVisible(box->hwnd) && hidden.left == 0 && hidden.top == 0;
    SendMessageW(child.hwnd, WM_COMMAND, 40135, 0);
    Check(gone && IsWindowVisible(horizontal->hwnd) && RectInParent(view.hwnd).left == 22,
          "View > Rulers hides the rulers and the view takes their place; toggled again they come back");
}

}  // namespace

namespace DocumentViewWindowWineTest {

// The steps share one window and build on each other: zoom, scroll, tool, selection and undo
// history pass from one to the next. A step that is added or moved must leave the view at 100 %
// and unscrolled wherever later ones turn page points into client pixels.
void Run(const std::string& title, const std::string& screenshot) {
    MDIChildDocumentWindow* child = nullptr;
    // With several windows of the same title the last one listed is used; with none the child
    // stays null and the run ends after the first failed check.
    for (auto* window : DocumentWindowManagerWin::AllWindows())
        if (ShellFacade::DocumentTitle(window->GetDocument()) == title) child = window;
    DocumentViewWindow* view = child ? child->ViewWindow() : nullptr;
    Check(view != nullptr && view->View() != 0, "the document window shows its page in a document view window");
    if (!view) return;
    // WM_MDIACTIVATE goes to the MDI client, the child's parent, with the child to activate in
    // wParam.
    SendMessageW(GetParent(child->hwnd), WM_MDIACTIVATE, WPARAM(child->hwnd), 0);
    SetWindowPos(child->hwnd, HWND_TOP, 0, 0, 640, 480, SWP_SHOWWINDOW);
    Pump(100);
    const SIZE client = ClientSize(view->hwnd);
    Check(client.cx > 500 && client.cy > 300, "the view window fills the child's client area");
    // Sent, not posted, so the command has been handled when the call returns and its effect can
    // be checked on the next line.
    const auto command = [&](int id) { SendMessageW(child->hwnd, WM_COMMAND, WPARAM(id), 0); };

    // 100 %: 1224 x 792 points at the display resolution, wider and taller than the client.
    const double ppp = ShellFacade::DisplayResolution();
    const WinViews::RectI page = Base(*view).DocumentPixelBounds();
    Check(Title(child->hwnd) == title + " @ 100%" && std::abs(page.right - 1224 * ppp) < 1 && std::abs(page.bottom - 792 * ppp) < 1,
          "at 100 % the page is 1224 x 792 points at " + std::to_string(ppp) + " pixels a point");
    TestPixels(*view, "at 100 %");

    // The scroll bars' requests, the wheel and its Ctrl.
    SendMessageW(view->hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
    // A client 400 pixels high gives a line of 400 / 10 + 1 = 41 pixels, by integer division.
    const int line = client.cy / 10 + 1;
    Check(Base(*view).ScrollPosition().y == line, "a line down scrolls a tenth of the client and a pixel (" +
                                                std::to_string(Base(*view).ScrollPosition().y) + ")");
    // The wheel's turn is a signed value in the high word, negative towards the user, which
    // scrolls down. Two notches add two lines to the one already scrolled: 41 + 82 = 123, or three
    // lines.
    SendMessageW(view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
    Check(Base(*view).ScrollPosition().y == 3 * line, "two notches of the wheel scroll two lines down");
    SendMessageW(view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)), 0);
    Check(Base(*view).ScrollPosition().x == client.cx / 10 + 1, "with Shift the wheel scrolls across");
    SendMessageW(view->hwnd, WM_HSCROLL, SB_RIGHT, 0);
    Check(Base(*view).ScrollPosition().x == page.right - client.cx, "to the end: the page's right edge at the client's");
    TestPixels(*view, "scrolled");
    SendMessageW(view->hwnd, WM_HSCROLL, SB_LEFT, 0);
    SendMessageW(view->hwnd, WM_VSCROLL, SB_TOP, 0);

    POINT centre{client.cx / 2, client.cy / 2};
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages, so the
    // client's centre is converted first.
    ClientToScreen(view->hwnd, &centre);
    SendMessageW(view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
    Check(Title(child->hwnd) == title + " @ 125%", "Ctrl and the wheel zoom in: " + Title(child->hwnd));
    command(40132);
    Check(Title(child->hwnd) == title + " @ 100%", "Zoom Out goes back a level: " + Title(child->hwnd));
    command(40133);
    const WinViews::RectI fitted = Base(*view).DocumentPixelBounds();
    // Neither side may exceed the client and at least one must come within a pixel of it. In a
    // client of 600 x 400 the width decides: 600 / 1224 = 0.490 is less than 400 / 792 = 0.505, so
    // the page becomes about 600 x 388.
    Check(fitted.right <= client.cx && fitted.bottom <= client.cy &&
              (fitted.right >= client.cx - 1 || fitted.bottom >= client.cy - 1) && Base(*view).ScrollPosition().x == 0,
          "Fit in Window shows the whole page across the client: " + Title(child->hwnd));
    TestPixels(*view, "fitted");
    command(40131);
    command(40134);
    Check(Title(child->hwnd) == title + " @ 100%", "Actual Size gives 100 % again");
    // The tools below work in client pixels from the page's top-left corner.
    SendMessageW(view->hwnd, WM_HSCROLL, SB_LEFT, 0);
    SendMessageW(view->hwnd, WM_VSCROLL, SB_TOP, 0);

    // The tools' cursors are the program's own.
    bool cursorsLoad = true;
    for (int id = 125; id <= 129; ++id) cursorsLoad = cursorsLoad && LoadCursorW(gInstance, MAKEINTRESOURCEW(id)) != nullptr;
    SendMessageW(view->hwnd, WM_CHAR, 'h', 0);
    // LoadCursorW returns the same shared handle for a resource that is already loaded, so
    // comparing handles is enough to tell which cursor the class has.
    const bool handShown = HCURSOR(GetClassLongPtrW(view->hwnd, GCLP_HCURSOR)) == LoadCursorW(gInstance, MAKEINTRESOURCEW(125));
    Check(cursorsLoad && handShown, "the cursors 125 to 129 load, and the hand tool shows the open hand");

    // The tools by their keys; a band from the paper over the red rectangle selects it.
    SendMessageW(view->hwnd, WM_CHAR, 'z', 0);
    const int zoomTool = view->ToolIndex();
    SendMessageW(view->hwnd, WM_CHAR, 'x', 0);
    const int stillZoom = view->ToolIndex();
    // The capital letter shows that case does not matter, as the other keys are sent in lower
    // case; it also leaves the selection tool active for the band drag below.
    SendMessageW(view->hwnd, WM_CHAR, 'S', 0);
    Check(zoomTool == DocumentViewTools::kZoomTool && stillZoom == zoomTool && view->ToolIndex() == DocumentViewTools::kSelectionTool,
          "Z chooses the zoom tool, X nothing, S the selection tool");
    // At 100 % and unscrolled, a page point times ppp is a client pixel. At 4/3 pixels a point
    // this is 160, while the rectangle starts near 134.
    const int red = int(120 * ppp);  // inside the red rectangle, (101, 101) to (401.5, 303.25)
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    // The band ends just inside the rectangle's top-left corner, so overlapping an item is enough
    // to select it; it need not be enclosed.
    SendMessageW(view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(red, red));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, At(red, red));
    Check(ShellFacade::HasSelection(view->View()) && ShellFacade::RepaintSelectedItems(view->View()) == 1,
          "a band dragged from the paper over the red rectangle selects it alone");
    std::string first;
    int opaque = 0;
    Check(CompareWithCore(*view, true, first, opaque) == 0, "the selection's wash and outlines show as the core paints them" + first);

    // The information palette reads out the item under the cursor, nothing over paper.
    if (InfoPanelDialog* palette = InfoPanelDialog::Get()) {
        SendMessageW(view->hwnd, WM_MOUSEMOVE, 0, At(red, red));
        // Copied now, because the next move over paper replaces the palette's text.
        const std::string overRed = palette->Text();
        SendMessageW(view->hwnd, WM_MOUSEMOVE, 0, At(10, 10));
        Check(overRed == ShellFacade::DescribeItemAt(view->View(), {red, red}) && !overRed.empty() && palette->Text().empty(),
              "moving over the red rectangle reads it out in the information palette (" + overRed + "), over paper nothing");
    }

    // Arrows nudge by a pixel, with Shift by ten: one undo step each.
    const std::string before = ShellFacade::DescribeItemAt(view->View(), {int(102 * ppp), red});
    SendMessageW(view->hwnd, WM_KEYDOWN, VK_RIGHT, 0);
    // The move is seen through Undo, command 57643, having become available. Undoing it next puts
    // the rectangle back at 101 points, which the drag's arithmetic starts from.
    Check(SendMessageW(child->hwnd, MDIFrameWindow::kMsgIsCommandEnabled, 57643, 0) == 1, "the arrow key moved the selection");
    command(57643);
    // A drag of the selected item moves it by the whole drag.
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(red, red));
    SendMessageW(view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(red - 60, red));
    // Both moves are measured from the press, 60 and then 100 pixels. The item must end 100 pixels
    // away; adding up the two offsets would carry it 160.
    SendMessageW(view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(red - 100, red));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, At(red - 100, red));
    // At 4/3 pixels a point the left edge goes from 134 to 34, so the probes 3 pixels either side
    // fall at 37, inside the moved rectangle, and at 31, outside it.
    const int leftEdge = int(101 * ppp) - 100;
    Check(ShellFacade::DescribeItemAt(view->View(), {leftEdge + 3, red}) == before &&
              ShellFacade::DescribeItemAt(view->View(), {leftEdge - 3, red}) != before,
          "dragging the selected rectangle 100 pixels left moves it by the whole drag");
    command(57643);
    Check(ShellFacade::DescribeItemAt(view->View(), {leftEdge + 3, red}) != before, "one Undo takes the whole drag back");

    // The zoom tool: a click zooms in about the point, Alt-click out; the space bar holds the hand.
    SendMessageW(view->hwnd, WM_CHAR, 'z', 0);
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, At(100, 100));
    // Kept for the check after the Alt-click, which zooms out again. The check uses rfind from
    // position 0, which can match only at the start, so a mark after the percentage does no harm.
    const std::string zoomedIn = Title(child->hwnd);
    // A click's wParam has no flag for Alt, so the key is announced by its own message; the
    // matching key-up keeps later clicks from counting as Alt-clicks.
    SendMessageW(view->hwnd, WM_SYSKEYDOWN, VK_MENU, 0);
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, At(100, 100));
    SendMessageW(view->hwnd, WM_SYSKEYUP, VK_MENU, 0);
    // The document changed: its title ends in " *".
    Check(zoomedIn.rfind(title + " @ 125%", 0) == 0 && Title(child->hwnd).rfind(title + " @ 100%", 0) == 0,
          "the zoom tool's click zooms in (" + zoomedIn + ") and its Alt-click out (" + Title(child->hwnd) + ")");
    // Zooming about a point can leave the view scrolled, and the hand's drag is checked against
    // exact positions from zero.
    SendMessageW(view->hwnd, WM_HSCROLL, SB_LEFT, 0);
    SendMessageW(view->hwnd, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(view->hwnd, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(300, 300));
    // Dragging the page 50 pixels left and 40 up raises the scroll by the same amounts, from (0,
    // 0) to (50, 40).
    SendMessageW(view->hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(250, 260));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, At(250, 260));
    SendMessageW(view->hwnd, WM_KEYUP, VK_SPACE, 0);
    Check(Base(*view).ScrollPosition().x == 50 && Base(*view).ScrollPosition().y == 40 && view->ToolIndex() == DocumentViewTools::kZoomTool,
          "with the space bar down a drag moves the page as the hand does, and the zoom tool comes back");
    SendMessageW(view->hwnd, WM_CHAR, 's', 0);
    TestPixels(*view, "after the tools");
    // Must come before the map step: it leaves the view scrolled to the origin, which the click on
    // the red rectangle below counts on.
    TestRulers(*child, *view);

    // A new map, drawn on the core's threads while its spinner turns, selected with the red
    // rectangle: the screenshot.
    command(40156);
    const int belowTheMap = int(290 * ppp);  // the red rectangle's lower part, clear of the map
    // Shift adds the rectangle to the selection, which the new map is already in, making the two
    // items counted below.
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(red, belowTheMap));
    SendMessageW(view->hwnd, WM_LBUTTONUP, MK_SHIFT, At(red, belowTheMap));
    // Each pass paints the window before asking whether busy areas remain, so finished parts get
    // drawn. If the map is not done within 20000 ms the result is false and the check below fails.
    const bool drawn = WineChecks::PumpUntil(20000, [&] {
        UpdateWindow(view->hwnd);
        return ShellFacade::BusyDecorationAreas(view->View()).empty();
    });
    Pump(200);
    Check(drawn && ShellFacade::RepaintSelectedItems(view->View()) == 2, "a new map draws and is selected with the red rectangle");
    // The comparison keeps a text it finds here, so an earlier mismatch would otherwise be
    // reported as this one's.
    first.clear();
    Check(CompareWithCore(*view, true, first, opaque) == 0, "the drawn map shows as the core paints it" + first);
    // Taken before the Undo that follows, while the map and the selection are still on the screen.
    if (!screenshot.empty()) WineChecks::SaveBMP(WineChecks::CaptureScreen(), screenshot);
    command(57643);
}

}  // namespace DocumentViewWindowWineTest
