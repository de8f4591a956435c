/*
 * Shows one document and lets the user scroll, zoom and edit it. WindowProc passes scrolling and
 * zooming to fViewport and the mouse to the current tool; the viewport answers through LaidOut,
 * Scrolled and ZoomChanged, and the tool acts through methods such as SetCursor, AutoScroll and
 * MoveSelection. The document itself is reached through ShellFacade, which also paints its items.
 * fScrollPosition, refreshed in Scrolled, links client pixels to view pixels for the mouse, the
 * rulers and the hit test. A tool must exist before the window does, since WM_CREATE already uses
 * it.
 */
#include "win/windows/DocumentViewWindow.h"

#include "win/base/WinUIGlobals.h"
#include "win/windows/RulerWindows.h"

#include <vector>

namespace {

constexpr UINT_PTR kMouseTimer = 1;  // the tools' auto-scroll while the button is down
constexpr UINT_PTR kSpinTimer = 2;   // the busy items' spinners
constexpr UINT kMouseTimerMs = 100;
// About twelve spinner frames a second (1000 / 83).
constexpr UINT kSpinTimerMs = 83;

// One follower serves all document views; each view compares itself with FollowedView before
// reporting a change or withdrawing.
DocumentViewFollower* gFollower = nullptr;

RECT ToRECT(const WinViews::RectI& r) { return {r.left, r.top, r.right, r.bottom}; }

// The tools draw into the painting pass's device context, in view pixels.
class DCToolCanvas final : public DocumentViewTools::IToolCanvas {
public:
    explicit DCToolCanvas(HDC dc) : fDC(dc) {}
    void Outline(const WinViews::RectI& r, std::uint32_t color) override {
        const HPEN pen = CreatePen(PS_SOLID, 1, COLORREF(color));
        const HGDIOBJ previous = SelectObject(fDC, pen);
        // The corners lie on right and bottom themselves, not one pixel inside: a rectangle 0, 0,
        // 10, 5 gives a frame covering columns 0 to 10 and rows 0 to 5.
        const POINT corners[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
        Polyline(fDC, corners, 5);
        SetPixel(fDC, r.left, r.top, COLORREF(color));  // the line's end pixel is not drawn
        // A pen still selected into a device context cannot be deleted, so the previous one goes
        // back first.
        SelectObject(fDC, previous);
        DeleteObject(pen);
    }
    void TranslucentRect(const WinViews::RectI& r, std::uint32_t color, double opacity) override {
        WinUIGlobals::DrawTranslucentRect(fDC, ToRECT(r), COLORREF(color), opacity);
    }

private:
    HDC fDC;
};

// The system's stand-ins for the tools' cursors when the program carries none of its own.
const wchar_t* SystemCursor(DocumentViewTools::Cursor cursor) {
    using DocumentViewTools::Cursor;
    switch (cursor) {
    case Cursor::kCross:
    case Cursor::kZoomIn:
    case Cursor::kZoomOut: return IDC_CROSS;
    case Cursor::kOpenHand: return IDC_HAND;
    case Cursor::kClosedHand: return IDC_SIZEALL;
    case Cursor::kZoomNone: return IDC_NO;
    default: return IDC_ARROW;
    }
}

}  // namespace

DocumentViewWindow::DocumentViewWindow(std::function<void()> zoomChanged) : fZoomChanged(std::move(zoomChanged)) {
    // The unit of measure changed.
    ShellFacade::SubscribeRedrawAllRulers(this, [](const void* key) {
        // The subscription's key is the window itself, so the callback needs no captured state and
        // casts the key back.
        const_cast<DocumentViewWindow*>(static_cast<const DocumentViewWindow*>(key))->UpdateRulers();
    });
}

void DocumentViewWindow::SetRulers(RulerWindow* horizontal, RulerWindow* vertical) {
    fHorizontalRuler = horizontal;
    fVerticalRuler = vertical;
    UpdateRulers();
}

void DocumentViewWindow::UpdateRulers() {
    // fScrollPosition is the view pixel at the client's top left corner, so this gives the
    // document point where both rulers begin.
    const WinViews::PointD origin = ViewBaseWindow::ViewPixelToDocument(fScrollPosition);
    const double pointsPerPixel = fViewport.Layout().pointsPerPixel;
    if (fHorizontalRuler) fHorizontalRuler->SetView(origin.x, pointsPerPixel);
    if (fVerticalRuler) fVerticalRuler->SetView(origin.y, pointsPerPixel);
}

DocumentViewWindow* DocumentViewWindow::Create(HWND parent, ShellFacade::DocumentId document,
                                               std::function<void()> zoomChanged) {
    auto* window = new DocumentViewWindow(std::move(zoomChanged));
    // No window exists yet at this point, so a failed opening is undone by deleting the object.
    if (!window->OpenView(document, true)) {
        delete window;
        return nullptr;
    }
    // The tool is made before WindowBase::Create because WM_CREATE calls fCurrentTool->SetCursor()
    // without a null test.
    window->fToolIndex = ToolPaletteModel::CurrentTool();
    window->fCurrentTool = DocumentViewTools::MakeTool(window->fToolIndex, *window);
    return static_cast<DocumentViewWindow*>(WindowBase::Create(window, 0, L"DocumentViewWindow", L"",
                                                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0,
                                                               0, 0, parent, nullptr));
}

void DocumentViewWindow::RegisterWindowClass() {
    // The class gets no cursor here; SetCursor supplies one once a tool asks for it.
    WindowBase::RegisterClass(L"DocumentViewWindow", LoadIconW(nullptr, IDI_APPLICATION), nullptr, nullptr);
}

void DocumentViewWindow::SetFollower(DocumentViewFollower* follower) { gFollower = follower; }

void DocumentViewWindow::TellFollower() {
    if (gFollower && gFollower->FollowedView() == this) gFollower->FollowedViewChanged();
}

void DocumentViewWindow::SetTool(int paletteIndex) {
    fToolIndex = paletteIndex;
    auto tool = DocumentViewTools::MakeTool(paletteIndex, *this);
    // While Space holds the hand tool, a newly chosen tool is only stored. Releasing Space makes
    // fSavedTool current, so the choice takes effect then.
    if (fTemporaryTool) {
        fSavedTool = std::move(tool);
        return;
    }
    fCurrentTool = std::move(tool);
    fCurrentTool->SetCursor();
}

void DocumentViewWindow::CurrentToolChanged() {
    try {
        SetTool(ToolPaletteModel::CurrentTool());
    } catch (...) {
        ReportCurrentException();
    }
}

// ---- commands ----

void DocumentViewWindow::ZoomInCommand() { fViewport.ZoomInAt(DocumentToViewPixel(GetVisibleCenter())); }
void DocumentViewWindow::ZoomOutCommand() { fViewport.ZoomOut(); }
void DocumentViewWindow::FitInWindowCommand() { fViewport.FitInWindow(); }
void DocumentViewWindow::ActualSizeCommand() { fViewport.ActualSize(); }

void DocumentViewWindow::ActualPixelsOfSelectionCommand() {
    double zoom = 1;
    WinViews::PointD centre;
    // Zoom and centre are used only when the call reports that it has filled them in.
    if (ShellFacade::ZoomForActualPixels(View(), zoom, centre)) fViewport.ZoomTo(zoom, centre);
}

void DocumentViewWindow::CenterSelection(bool inWindow) {
    ShellFacade::CenterSelectionIn(View(), inWindow ? GetVisibleDocumentRect() : ShellFacade::PageBounds(View()));
}

void DocumentViewWindow::ScaleSelectedMaps(bool toWindow) {
    ShellFacade::ScaleSelectedMapsTo(View(), toWindow ? GetVisibleDocumentRect() : ShellFacade::PageBounds(View()));
}

void DocumentViewWindow::ToggleRulers() { ShellFacade::SetViewShowsRulers(View(), !ShellFacade::ViewShowsRulers(View())); }

void DocumentViewWindow::TogglePageBoundaries() {
    ShellFacade::SetViewDrawsPageBoundaries(View(), !ShellFacade::ViewDrawsPageBoundaries(View()));
    InvalidateRect(hwnd, nullptr, TRUE);
}

// ---- layout and drawing ----

void DocumentViewWindow::UpdateLayout() {
    // The layout needs a client area, so calls made before the window exists do nothing.
    if (hwnd) fViewport.UpdateLayout();
}

void DocumentViewWindow::OnModelObjectChanged() {}

// Later layers cover earlier ones: white, page boundaries, the items, then the tool's overlay,
// which is thus visible over the document.
void DocumentViewWindow::Draw(const WinViews::RectI& area, const ViewDrawContext& context) {
    const RECT r = ToRECT(area);
    FillRect(context.dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    if (context.hasVisibleRects && ShellFacade::ViewDrawsPageBoundaries(View())) DrawPageBoundaries(GetPrintPageSize(), context);
    ShellFacade::DocumentPaintRequest request;
    request.paint.area = area;
    request.paint.visible = WinPlacement::Round(context.visibleView);
    request.paint.viewSpace = context.viewSpace;
    request.highlight = context.hasVisibleRects && !fSelectionHighlightHidden;
    request.spinFrame = fSpinFrame;
    // One 32-bit value per pixel of the area, so 200 by 100 takes 20000. Widening each factor
    // first keeps the product out of int range limits, and an empty area skips painting.
    std::vector<std::uint32_t> pixels(std::size_t(area.right - area.left) * std::size_t(area.bottom - area.top));
    bool busy = false;
    if (!pixels.empty() && ShellFacade::PaintDocumentView(View(), request, pixels.data(), busy))
        BlendPixels(area, context, pixels.data());
    DCToolCanvas canvas(context.dc);
    if (fCurrentTool) fCurrentTool->DrawOverlay(area, canvas);
    // Starts the spinner timer once. fSpinning records whether SetTimer succeeded, so after a
    // failure the next busy paint tries again; the WM_TIMER case stops it when no busy areas
    // remain.
    if (busy && !fSpinning && context.hasVisibleRects) {
        fSpinning = SetTimer(hwnd, kSpinTimer, kSpinTimerMs, nullptr) != 0;
        fSpinFrame = 0;
    }
}

// ---- the viewport's window ----

WinViews::SizeI DocumentViewWindow::ClientSize() {
    RECT client{};
    GetClientRect(hwnd, &client);
    return {client.right - client.left, client.bottom - client.top};
}

double DocumentViewWindow::PixelsPerPoint() { return ShellFacade::DisplayResolution(); }

WinViews::PointD DocumentViewWindow::PageSize() {
    const WinViews::RectD page = ShellFacade::PageBounds(View());
    return {page.right - page.left, page.bottom - page.top};
}

WinViews::PointI DocumentViewWindow::SetScrollBars(const WinViews::ScrollBar* horizontal, const WinViews::ScrollBar* vertical) {
    const auto set = [this](int bar, const WinViews::ScrollBar* b) {
        // A null bar description leaves that scroll bar as it is.
        if (!b) return;
        // SIF_DISABLENOSCROLL greys out a bar that has nothing to scroll instead of hiding it, so
        // the client area keeps its size.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL | SIF_DISABLENOSCROLL, b->minimum, b->maximum, UINT(b->page), b->position, 0};
        SetScrollInfo(hwnd, bar, &info, TRUE);
    };
    set(SB_HORZ, horizontal);
    set(SB_VERT, vertical);
    // Windows limits a position to what the range allows, so the accepted values are read back.
    // With minimum 0, maximum 999 and page 200 the largest is 800 (999 - 200 + 1).
    return {GetScrollPos(hwnd, SB_HORZ), GetScrollPos(hwnd, SB_VERT)};
}

void DocumentViewWindow::InvalidateClient() { InvalidateRect(hwnd, nullptr, TRUE); }

void DocumentViewWindow::LaidOut(const WinViews::PageLayout& layout) {
    ShellFacade::SetViewMatrix(View(), layout.documentToView);
    fViewSpace = layout.viewSpace;
    fDocumentPixelBounds = layout.documentPixelBounds;
}

void DocumentViewWindow::Scrolled() {
    // Copied first, because UpdateRulers computes the rulers' origin from fScrollPosition.
    fScrollPosition = fViewport.ScrollPosition();
    UpdateRulers();
    TellFollower();
}

void DocumentViewWindow::ZoomChanged() {
    if (fZoomChanged) fZoomChanged();
    TellFollower();
}

// ---- the tools' window ----

void DocumentViewWindow::SetCursor(DocumentViewTools::Cursor cursor) {
    const int id = int(cursor);
    // Values from 100 up are tried as cursor resources of the program; smaller ones, and those
    // that fail to load, take the system cursor.
    HCURSOR handle = id >= 100 ? LoadCursorW(gInstance, MAKEINTRESOURCEW(id)) : nullptr;
    if (!handle) handle = LoadCursorW(nullptr, SystemCursor(cursor));
    // Stored before the window test, so a cursor set while no window exists is still there for
    // WM_SETCURSOR.
    fCursor = handle;
    if (!hwnd) return;
    // The class cursor is shared by all document views; WM_SETCURSOR answers with each view's own
    // fCursor, so one view's tool does not decide the cursor over another.
    SetClassLongPtrW(hwnd, GCLP_HCURSOR, LONG_PTR(handle));
    // Every view takes a tool chosen in the palette: only the one under the mouse (or holding it)
    // shows its cursor at once; the others show theirs when the mouse comes (WM_SETCURSOR).
    POINT at{};
    if (GetCapture() == hwnd || (GetCursorPos(&at) && WindowFromPoint(at) == hwnd)) ::SetCursor(handle);
}

void DocumentViewWindow::SetScrollPositions(WinViews::PointI positions) { fViewport.SetScrollPositions(positions); }

void DocumentViewWindow::InvalidateClient(const WinViews::RectI* client) {
    if (!client) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    const RECT r = ToRECT(*client);
    InvalidateRect(hwnd, &r, TRUE);
}

void DocumentViewWindow::AutoScroll() {
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(hwnd, &cursor);
    fViewport.AutoScroll({cursor.x, cursor.y});
    // The content moved under a mouse that may be resting, so the tool is sent a move with the
    // last known keys. It arrives through WindowProc and is converted with the new scroll
    // position.
    SendMessageW(hwnd, WM_MOUSEMOVE, fLastMouseKeys, MAKELPARAM(cursor.x, cursor.y));
}

DocumentViewTools::SelectionPress DocumentViewWindow::PressSelection(WinViews::PointD document, bool extend) {
    return ShellFacade::PressSelection(View(), document, extend);
}
void DocumentViewWindow::SelectInRect(const WinViews::RectD& document) { ShellFacade::SelectInRect(View(), document); }
void DocumentViewWindow::DropBaseSelection() { ShellFacade::DropBaseSelection(View()); }
void DocumentViewWindow::MoveSelection(WinViews::PointD offset, bool replacePrevious) {
    ShellFacade::MoveSelection(View(), offset, replacePrevious);
}
void DocumentViewWindow::EndMoveSelection() { ShellFacade::EndMoveSelection(View()); }
void DocumentViewWindow::DeferChangeCounts() { ShellFacade::DeferChangeCounts(); }
void DocumentViewWindow::ResumeChangeCounts() { ShellFacade::ResumeChangeCounts(); }

// ---- input ----

WinViews::PointI DocumentViewWindow::ViewPointOf(LPARAM lParam) const {
    // The coordinates are signed 16-bit values, since a captured mouse can lie left of or above
    // the client area: 0xFFFB is -5, and with a scroll position of 300 the view x is 295.
    const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
    return {x + fScrollPosition.x, y + fScrollPosition.y};
}

void DocumentViewWindow::TrackCursor(LPARAM clientPoint) {
    const int x = short(LOWORD(clientPoint)), y = short(HIWORD(clientPoint));
    // The ruler marks take client pixels, without the scroll position that the hit test below
    // adds.
    if (fHorizontalRuler) fHorizontalRuler->SetCursorMark(x);
    if (fVerticalRuler) fVerticalRuler->SetCursorMark(y);
    // The hit test runs on every move; a modifier held skips it.
    if (!fReadOut || GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return;
    fReadOut(ShellFacade::DescribeItemAt(View(), {x + fScrollPosition.x, y + fScrollPosition.y}));
}

void DocumentViewWindow::UpdateSelectionHighlight(bool force) {
    // Without force there is work only when the highlight is hidden, so focus changes normally
    // cost nothing.
    if (!fSelectionHighlightHidden && !force) return;
    // The items repaint with the new state: set it first.
    fSelectionHighlightHidden = force;
    const int count = ShellFacade::RepaintSelectedItems(View());
    // If no selected item was repainted the flag falls back to false. Pressing Shift with nothing
    // selected therefore does not hide the highlight of a later selection.
    fSelectionHighlightHidden = force && count > 0;
}

bool DocumentViewWindow::OnKey(UINT message, WPARAM key) {
    const bool down = message == WM_KEYDOWN;
    switch (key) {
    case VK_SPACE:
        // Key repeats of a held Space stop at the fTemporaryTool test. During a drag the tool is
        // not swapped either, so the one that got MouseDown also gets MouseUp.
        if (down && !fTemporaryTool && fToolIndex != DocumentViewTools::kHandTool && !fMouseButtonDown) {
            fSavedTool = fCurrentTool;
            fTemporaryTool = DocumentViewTools::MakeTool(DocumentViewTools::kHandTool, *this);
            fCurrentTool = fTemporaryTool;
            fCurrentTool->SetCursor();
        } else if (!down && fTemporaryTool) {
            // fSavedTool is the tool from before Space, or the one SetTool stored in the meantime.
            fCurrentTool = fSavedTool;
            fSavedTool.reset();
            fTemporaryTool.reset();
            fCurrentTool->SetCursor();
        }
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (!down) return false;
        // Shift makes the step ten times larger: Shift+Left gives dx = -10 and dy = 0.
        const int step = GetKeyState(VK_SHIFT) < 0 ? 10 : 1;
        const int dx = key == VK_LEFT ? -step : key == VK_RIGHT ? step : 0;
        const int dy = key == VK_UP ? -step : key == VK_DOWN ? step : 0;
        ShellFacade::NudgeSelection(View(), dx, dy);
        return true;
    }
    case VK_SHIFT:
        // Once the highlight is hidden, repeats of a held Shift find the flag equal to `down` and
        // repaint nothing.
        if (down != fSelectionHighlightHidden) UpdateSelectionHighlight(down);
        return true;
    default: return false;
    }
}

void DocumentViewWindow::OnWheel(WPARAM wParam, LPARAM lParam) {
    // The division keeps whole notches: 240 gives 2, -120 gives -1, and a smaller movement gives
    // 0.
    const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
    const WORD keys = GET_KEYSTATE_WPARAM(wParam);
    if (keys & MK_CONTROL) {
        // The wheel's position is in screen coordinates.
        POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
        ScreenToClient(hwnd, &at);
        // Only the direction counts here: one message zooms one step however many notches it
        // carries. Zooming in keeps to the point under the mouse, which needs view pixels, hence
        // the scroll position.
        if (notches > 0) fViewport.ZoomInAt({at.x + fScrollPosition.x, at.y + fScrollPosition.y});
        else if (notches < 0) fViewport.ZoomOut();
        return;
    }
    const bool vertical = !(keys & MK_SHIFT);
    // One line request per notch; with Shift held, the same up and down codes act on the
    // horizontal bar as left and right.
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i)
        fViewport.Request(vertical, notches > 0 ? WinViews::kLineUp : WinViews::kLineDown, 0);
}

LRESULT DocumentViewWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_CREATE:
            fCurrentTool->SetCursor();
            UpdateLayout();
            return 0;
        case WM_SIZE:
            fViewport.UpdateScrollBars();
            TellFollower();
            break;
        case WM_SETFOCUS:
            // The view that gains the focus becomes the followed one, and it stays so after losing
            // the focus until another view takes over or it is destroyed.
            if (gFollower) gFollower->FollowView(this);
            UpdateSelectionHighlight(false);
            break;
        // Shift may be released while another window has the focus, and that key-up would not
        // arrive here, so the highlight is brought back now.
        case WM_KILLFOCUS: UpdateSelectionHighlight(false); break;
        case WM_DESTROY:
            // The follower must not keep a pointer to a view that is going away; if it follows
            // another view it is left alone.
            if (gFollower && gFollower->FollowedView() == this) gFollower->FollowView(nullptr);
            break;
        case WM_PAINT: Paint(); return 0;
        case WM_SETCURSOR:
            // Only the client area shows the tool's cursor; over the scroll bars the default
            // handling chooses. TRUE ends the processing of the message.
            if (LOWORD(lParam) == HTCLIENT && fCursor) {
                ::SetCursor(fCursor);
                return TRUE;
            }
            break;
        case WM_HSCROLL:
        case WM_VSCROLL: {
            const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
            // The message itself carries only 16 bits of the thumb position; SIF_TRACKPOS reads
            // the full value, which a long or enlarged page can need.
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd, bar, &info);
            fViewport.Request(message == WM_VSCROLL, LOWORD(wParam), info.nTrackPos);
            return 0;
        }
        case WM_MOUSEWHEEL: OnWheel(wParam, lParam); return 0;
        case WM_LBUTTONDOWN:
            // Taking the focus first makes this view the followed one before the tool acts on the
            // press.
            SetFocus(hwnd);
            fLastMouseKeys = wParam;
            fMouseButtonDown = true;
            fCurrentTool->MouseDown(wParam, ViewPointOf(lParam));
            // With the capture, moves and the release reach this view even outside its client
            // area; the timer lets the tool scroll while the mouse rests there.
            SetCapture(hwnd);
            SetTimer(hwnd, kMouseTimer, kMouseTimerMs, nullptr);
            TrackCursor(lParam);
            break;
        case WM_MOUSEMOVE:
            fLastMouseKeys = wParam;
            fCurrentTool->MouseMove(wParam, ViewPointOf(lParam));
            TrackCursor(lParam);
            break;
        case WM_LBUTTONUP:
            fMouseButtonDown = false;
            // The auto-scroll timer and the capture end before the tool handles the release.
            KillTimer(hwnd, kMouseTimer);
            ReleaseCapture();
            fCurrentTool->MouseUp(wParam, ViewPointOf(lParam));
            TrackCursor(lParam);
            break;
        case WM_TIMER:
            if (wParam == kSpinTimer) {
                ++fSpinFrame;
                const auto areas = ShellFacade::BusyDecorationAreas(View());
                // Only the busy areas are invalidated; the repaint that follows passes the
                // advanced fSpinFrame to the painter.
                for (const auto& area : areas) InvalidateClient(&area);
                if (areas.empty()) {
                    KillTimer(hwnd, kSpinTimer);
                    fSpinning = false;
                }
            } else {
                fCurrentTool->AutoScrollTick();
            }
            break;
        case WM_KEYDOWN:
        case WM_KEYUP: OnKey(message, wParam); break;
        // The letters change the palette's model instead of calling SetTool, so the choice is not
        // limited to this view.
        case WM_CHAR:
            switch (wParam) {
            case 'H':
            case 'h': ToolPaletteModel::SetCurrentTool(DocumentViewTools::kHandTool); break;
            case 'M':
            case 'm': ToolPaletteModel::SetCurrentTool(DocumentViewTools::kMeasureTool); break;
            case 'S':
            case 's': ToolPaletteModel::SetCurrentTool(DocumentViewTools::kSelectionTool); break;
            case 'Z':
            case 'z': ToolPaletteModel::SetCurrentTool(DocumentViewTools::kZoomTool); break;
            default: break;
            }
            return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // Alt arrives as a system key, not as WM_KEYDOWN. The message still goes on to
            // DefWindowProcW, which keeps the menu's keyboard handling working.
            if (wParam == VK_MENU) fCurrentTool->ModifierChanged(message == WM_SYSKEYDOWN);
            break;
        default: break;
        }
    } catch (...) {
        // Exceptions stop here, since they must not pass through Windows' own calling code; the
        // default handling below still runs for the message.
        ReportCurrentException();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

namespace {
// Queues the class registration before wWinMain, for StartupCallbacks::RunAll to carry out.
struct RegisterDocumentViewWindowClass {
    RegisterDocumentViewWindowClass() { StartupCallbacks::Add(DocumentViewWindow::RegisterWindowClass); }
} gRegisterDocumentViewWindowClass;
}  // namespace
