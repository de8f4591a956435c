/*
 * Shows the page that an animation export is composing, scaled into a child window. Create opens
 * the run's current document as the view before the window itself is made, and FollowDocument
 * opens the next one when the run has moved on. UpdateLayout turns the client size and the page
 * bounds into the matrix, scroll position and pixel bounds, and Draw puts the page items on white.
 */
#include "win/windows/AnimationPreviewWindow.h"

#include "win/base/WinUIGlobals.h"

namespace {
const wchar_t kPreviewClass[] = L"AnimationPreviewWindow";
}  // namespace

AnimationPreviewWindow* AnimationPreviewWindow::Create(HWND parent, WinAnimation::AnimationProgressRun& run,
                                                       const RECT& place, int id) {
    auto* window = new AnimationPreviewWindow(run);
    // Without a view the window paints grey, which is what a failed export's preview shows.
    window->OpenPreview();
    // For a child window the menu argument carries the control id, hence the cast of `id` to
    // HMENU.
    return static_cast<AnimationPreviewWindow*>(
        WindowBase::Create(window, 0, kPreviewClass, L"", WS_CHILD | WS_VISIBLE, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))));
}

void AnimationPreviewWindow::RegisterWindowClass() {
    WindowBase::RegisterClass(kPreviewClass, LoadIconW(nullptr, IDI_APPLICATION), LoadCursorW(nullptr, IDC_ARROW), nullptr);
}

bool AnimationPreviewWindow::OpenPreview() {
    return OpenViewWith(
        [](const ShellFacade::ViewHost& host, void* run) {
            // The lambda captures nothing; the run travels through the untyped pointer and is cast
            // back to its own type here.
            return static_cast<WinAnimation::AnimationProgressRun*>(run)->OpenPreview(host);
        },
        &fRun);
}

void AnimationPreviewWindow::FollowDocument() {
    if (!fRun.PreviewOutdated()) return;
    OpenPreview();
    // The next document's page may have another size, so the fit is computed afresh and the whole
    // window repainted.
    UpdateLayout();
}

LRESULT AnimationPreviewWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_CREATE: return 0;
        case WM_SIZE: UpdateLayout(); return 0;
        case WM_PAINT: Paint(); return 0;
        default: break;
        }
    } catch (...) {
        // An exception must not leave a window procedure. After the report DefWindowProcW still
        // handles the message, and for WM_PAINT that validates the window, so the same paint is
        // not requested endlessly.
        ReportCurrentException();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void AnimationPreviewWindow::UpdateLayout() {
    if (!hwnd) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    const WinViews::RectD page = ShellFacade::PageBounds(View());
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    const WinAnimation::PreviewLayout layout =
        WinAnimation::LayOutPreview(client.right, client.bottom, page.right - page.left, page.bottom - page.top);
    ShellFacade::SetViewMatrix(View(), layout.documentToView);
    fScrollPosition = layout.scroll;
    fDocumentPixelBounds = layout.pixelBounds;
    fViewSpace = layout.viewSpace;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void AnimationPreviewWindow::Draw(const WinViews::RectI& area, const ViewDrawContext& context) {
    const RECT r = WinUIGlobals::ToRECT(area);
    FillRect(context.dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    DrawPageItems(area, context);
}

namespace {
// The constructor runs before wWinMain and only queues the registration; StartupCallbacks::RunAll
// carries it out.
struct RegisterAnimationPreviewWindowClass {
    RegisterAnimationPreviewWindowClass() { StartupCallbacks::Add(AnimationPreviewWindow::RegisterWindowClass); }
} gRegisterAnimationPreviewWindowClass;
}  // namespace
