/*
 * Ties C++ objects to the windows and dialogs that Win32 creates for them. The object is published
 * in a slot during creation; the first message picks it up and records the link, in the window's
 * extra bytes for WindowBase and in a map by handle for dialogs. Later messages go to its
 * WindowProc or DlgProc, until WM_NCDESTROY ends the link and deletes the object, unless it is a
 * modal dialog's. Counters and lists shared by the whole file track busy stretches, modal depth
 * and floating palettes, so Begin and End calls must balance.
 */
#include "win/base/WindowBase.h"

#include "win/portable/ShellFacade.h"

#include <algorithm>

HINSTANCE gInstance = nullptr;
HWND gMainWindow = nullptr;

namespace {

// The list is made on first use, so Add works from static initializers of other sources whatever
// order they run in.
std::vector<void (*)()>& StartupList() {
    static std::vector<void (*)()> callbacks;
    return callbacks;
}

// The object whose window is now being created, waiting for the first message to claim it; the
// next two slots do the same for modal and modeless dialogs.
WindowBase* gWindowBeingCreated = nullptr;
DialogBase* gDialogBeingCreated = nullptr;
DialogBase* gModelessDialogBeingCreated = nullptr;
std::map<HWND, DialogBase*> gModalDialogs;
// The modal dialogs now open, in the order they opened: the last is the innermost.
std::vector<HWND> gModalOrder;
std::map<HWND, DialogBase*> gModelessDialogs;
// The frame needs DefFrameProcW along with its MDI client, so DefaultProc compares handles with
// this one.
HWND gFrameWindow = nullptr;
HWND gMDIClientWindow = nullptr;
// Depth of nested BeginBusy calls. While it is not 0, WindowProcedure paints grey and keeps timers
// from the objects.
int gBusyCount = 0;
HWND gFocusBeforeBusy = nullptr;
// Windows painted grey during the busy stretch, which the outermost EndBusy invalidates.
std::set<HWND> gGreyWindows;
int gModalCount = 0;
std::vector<HWND> gFloatingWindows;
// Not 0 while SyncNCActivate is passing WM_NCACTIVATE round the group.
int gSyncingActivation = 0;

}  // namespace

void StartupCallbacks::Add(void (*callback)()) { StartupList().push_back(callback); }

// Runs the callbacks in the order they were added. A callback must not call Add, because the loop
// is walking the same vector.
void StartupCallbacks::RunAll() {
    for (auto callback : StartupList()) callback();
}

void ShellAssertFailed(const char* expression) { ShellFacade::ReportAssertion(expression); }

void ReportCurrentException() noexcept { ShellFacade::ReportCurrentException(); }

void WindowBase::RegisterClass(const wchar_t* className, HICON icon, HCURSOR cursor, HBRUSH background, UINT style) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = WindowProcedure;
    // Room for the object pointer at offset 0. The system zeroes these bytes, which is how
    // WindowProcedure recognizes a window not yet linked.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = gInstance;
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    ShellAssert(RegisterClassExW(&wc) != 0, "RegisterClassExW");
}

namespace {
// Publishes the object in `slot` around `make`, which creates its window or dialog. The
// procedures clear the publication when they delete the object (a window refused at its creation
// still gets WM_NCDESTROY): then it must not be deleted twice.
template <class Published, class Object, class MakeWindow>
Object* CreatePublished(Published*& slot, Object* object, MakeWindow make) {
    // The creation handler of one window may create another, so the outer publication is kept and
    // put back afterwards.
    Published* const outer = slot;
    slot = object;
    const HWND window = make();
    // False when WM_NCDESTROY arrived during creation: the procedure has then deleted the object
    // and cleared the slot. If no message ever reached the object, it is still published and is
    // deleted here.
    const bool stillOurs = slot == object;
    slot = outer;
    if (!window) {
        if (stillOurs) delete object;
        return nullptr;
    }
    return object;
}
}  // namespace

// Takes over `object`: afterwards it belongs to its window, and on failure it is gone and null is
// returned.
WindowBase* WindowBase::Create(WindowBase* object, DWORD exStyle, const wchar_t* className, const wchar_t* title,
                               DWORD style, int x, int y, int width, int height, HWND parent, HMENU menuOrId) {
    return CreatePublished(gWindowBeingCreated, object, [&] {
        return CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId, gInstance, nullptr);
    });
}

WindowBase* WindowBase::CreateMDIChild(WindowBase* object, HWND mdiClient, MDICREATESTRUCTW& create) {
    // The MDI client creates the child while handling this message, so the object is published
    // around the SendMessageW call.
    return CreatePublished(gWindowBeingCreated, object, [&] { return HWND(SendMessageW(mdiClient, WM_MDICREATE, 0, LPARAM(&create))); });
}

WindowBase* WindowBase::FromHandle(HWND window) {
    if (!window || !IsWindow(window)) return nullptr;
    WNDPROC procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    // Only windows with this procedure keep an object pointer at offset 0; in another class those
    // bytes mean something else or do not exist. The result is also null before the first message
    // and after WM_NCDESTROY.
    if (procedure != WindowProcedure) return nullptr;
    return reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, 0));
}

void WindowBase::AddDependentWindow(HWND window) {
    // A window is listed once however often it is added, so a single removal is enough.
    if (std::find(fDependents.begin(), fDependents.end(), window) == fDependents.end()) fDependents.push_back(window);
}

void WindowBase::RemoveDependentWindow(HWND window) {
    const auto found = std::find(fDependents.begin(), fDependents.end(), window);
    if (found != fDependents.end()) fDependents.erase(found);
}

void WindowBase::UpdateDependentWindows() {
    // A dependent may change the list while it paints.
    const std::vector<HWND> copy = fDependents;
    for (HWND window : copy) UpdateWindow(window);
}

void WindowBase::SetMDIFrame(HWND frame, HWND client) {
    gFrameWindow = frame;
    gMDIClientWindow = client;
}

LRESULT WindowBase::DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && window == gFrameWindow) return DefFrameProcW(window, gMDIClientWindow, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

void WindowBase::BeginBusy() {
    // Only the outermost call notes the focus; nested ones just deepen the count.
    if (++gBusyCount == 1) gFocusBeforeBusy = GetFocus();
}

void WindowBase::EndBusy() {
    // With two BeginBusy calls, the first EndBusy brings the count from 2 to 1 and returns; the
    // second reaches 0, has the grey windows repainted and gives the focus back.
    if (--gBusyCount != 0) return;
    for (HWND window : gGreyWindows) InvalidateRect(window, nullptr, TRUE);
    gGreyWindows.clear();
    SetFocus(gFocusBeforeBusy);
}

int WindowBase::BusyDepth() { return gBusyCount; }
const std::set<HWND>& WindowBase::GreyWindows() { return gGreyWindows; }

void WindowBase::BeginModal() {
    // Palettes are disabled by the first modal dialog and enabled again when the last one ends, so
    // closing an inner dialog leaves them disabled.
    if (++gModalCount == 1) EnableFloatingPalettes(false);
}

void WindowBase::EndModal() {
    if (--gModalCount == 0) EnableFloatingPalettes(true);
}

void WindowBase::EnableFloatingPalettes(bool enable) {
    for (HWND window : gFloatingWindows) EnableWindow(window, enable);
}

void WindowBase::AddFloatingWindow(HWND window) {
    const auto found = std::find(gFloatingWindows.begin(), gFloatingWindows.end(), window);
    ShellAssert(found == gFloatingWindows.end(), "iter == gFloatingWindows.end()");
    if (found == gFloatingWindows.end()) gFloatingWindows.push_back(window);
}

void WindowBase::RemoveFloatingWindow(HWND window) {
    const auto found = std::find(gFloatingWindows.begin(), gFloatingWindows.end(), window);
    ShellAssert(found != gFloatingWindows.end(), "iter != gFloatingWindows.end()");
    if (found != gFloatingWindows.end()) gFloatingWindows.erase(found);
}

const std::vector<HWND>& WindowBase::FloatingWindows() { return gFloatingWindows; }

// Keeps the title bars of the frame and the floating palettes looking active or inactive together.
// `lParam` is read as the handle of the other window in the change of activation.
LRESULT WindowBase::SyncNCActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    // Messages sent by the loop below arrive here again; without this exit each member would start
    // another round.
    if (gSyncingActivation) return DefaultProc(window, WM_NCACTIVATE, wParam, lParam);
    std::vector<HWND> group = gFloatingWindows;
    group.push_back(gFrameWindow);
    const HWND other = reinterpret_cast<HWND>(lParam);
    // Activation moving inside the group: every member keeps its active look.
    if (std::find(group.begin(), group.end(), other) != group.end())
        return DefaultProc(window, WM_NCACTIVATE, TRUE, lParam);
    ++gSyncingActivation;
    // Activation is crossing the group's border, so the other members are told to change too. The
    // frame may not be set yet, hence the null check.
    for (HWND member : group)
        if (member && member != window) SendMessageW(member, WM_NCACTIVATE, wParam, lParam);
    --gSyncingActivation;
    return DefaultProc(window, WM_NCACTIVATE, wParam, lParam);
}

LRESULT CALLBACK WindowBase::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (gBusyCount != 0) {
            // EndBusy will still use the handles in gGreyWindows and the saved focus, so windows
            // are expected to outlive the busy stretch.
            ShellAssert(message != WM_DESTROY && message != WM_NCDESTROY, "msg != WM_DESTROY && msg != WM_NCDESTROY");
            if (message == WM_PAINT) {
                PAINTSTRUCT paint;
                // BeginPaint validates the update region. The object still gets this WM_PAINT
                // below, but with nothing left marked for repainting.
                const HDC dc = BeginPaint(window, &paint);
                FillRect(dc, &paint.rcPaint, HBRUSH(GetStockObject(GRAY_BRUSH)));
                EndPaint(window, &paint);
                gGreyWindows.insert(window);
            } else if (message == WM_TIMER) {
                // The object does not see the timer, so its periodic work stays out of the busy
                // stretch.
                return DefaultProc(window, message, wParam, lParam);
            }
        }
        auto* object = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, 0));
        if (!object) {
            // Zero in the extra bytes means this is the window's first message, which comes before
            // WM_CREATE, so the handle is already set when the object handles its creation.
            object = gWindowBeingCreated;
            // A window of a shared-procedure class made outside Create has no object to serve it.
            if (!object) return DefWindowProcW(window, message, wParam, lParam);
            object->hwnd = window;
            SetWindowLongPtrW(window, 0, LONG_PTR(object));
        }
        ShellAssert(object->hwnd == window, "window->hwnd == hwnd");
        // Except for WM_PAINT and WM_NCDESTROY, the object is not touched after this call, so a
        // handler may destroy its own window as long as it then uses no member.
        const LRESULT result = object->WindowProc(message, wParam, lParam);
        if (message == WM_PAINT && !object->fDependents.empty()) object->UpdateDependentWindows();
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, 0, 0);
            // Tells CreatePublished that the object is already deleted, should the window be
            // refused while it is being created.
            if (gWindowBeingCreated == object) gWindowBeingCreated = nullptr;
            delete object;
        }
        return result;
    } catch (...) {
        ReportCurrentException();
    }
    // Reached after an exception was reported: the message gets the system's default handling, and
    // nothing unwinds into the window system.
    return DefWindowProcW(window, message, wParam, lParam);
}

INT_PTR ModalDialogBase::DoModal(const wchar_t* dialogTemplate, HWND owner) {
    WindowBase::BeginModal();
    // A dialog may open another from its own handlers; the slot then holds the inner one and
    // returns to the outer when the inner ends.
    DialogBase* const outer = gDialogBeingCreated;
    gDialogBeingCreated = this;
    // Returns only when the dialog has ended, so the floating palettes stay disabled for its whole
    // life.
    const INT_PTR code = DialogBoxParamW(gInstance, dialogTemplate, owner, DialogProcedure, 0);
    gDialogBeingCreated = outer;
    WindowBase::EndModal();
    return code;
}

INT_PTR CALLBACK ModalDialogBase::DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto found = gModalDialogs.find(dialog);
    // Messages such as WM_SETFONT come before WM_INITDIALOG, so the link is made on whichever
    // arrives first.
    if (found == gModalDialogs.end()) {
        if (!gDialogBeingCreated) return FALSE;
        found = gModalDialogs.emplace(dialog, gDialogBeingCreated).first;
        found->second->hwnd = dialog;
        gModalOrder.push_back(dialog);
    }
    DialogBase* const object = found->second;
    INT_PTR result = 0;
    // A dialog reports its own errors; one that escapes still must not unwind through the
    // window system's frames.
    try {
        result = object->DlgProc(message, wParam, lParam);
    } catch (...) {
        ReportCurrentException();
    }
    // Stands outside the try block, so the entries go even when the handler threw. The object
    // itself is not deleted; it stays with the caller of DoModal.
    if (message == WM_NCDESTROY) {
        gModalDialogs.erase(dialog);
        gModalOrder.erase(std::remove(gModalOrder.begin(), gModalOrder.end(), dialog), gModalOrder.end());
    }
    return result;
}

// Gives a new dialog or prompt the innermost open modal dialog as its owner, so that it appears
// above it; with none open, the main window.
HWND ModalDialogBase::Owner() { return gModalOrder.empty() ? gMainWindow : gModalOrder.back(); }

ModelessDialogBase* ModelessDialogBase::Create(ModelessDialogBase* object, const wchar_t* dialogTemplate, HWND owner) {
    return CreatePublished(gModelessDialogBeingCreated, object,
                           [&] { return CreateDialogParamW(gInstance, dialogTemplate, owner, DialogProcedure, 0); });
}

// For the message loop to call before translating and dispatching. It returns as soon as one
// dialog has taken the message, so the loop does not go on over a map that the handling may have
// changed.
bool ModelessDialogBase::TakesDialogMessage(MSG& message) {
    for (const auto& [dialog, object] : gModelessDialogs)
        if (IsDialogMessageW(dialog, &message)) return true;
    return false;
}

std::size_t ModelessDialogBase::OpenCount() { return gModelessDialogs.size(); }

INT_PTR CALLBACK ModelessDialogBase::DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        auto found = gModelessDialogs.find(dialog);
        if (found == gModelessDialogs.end()) {
            if (!gModelessDialogBeingCreated) return FALSE;
            found = gModelessDialogs.emplace(dialog, gModelessDialogBeingCreated).first;
            found->second->hwnd = dialog;
        }
        DialogBase* const object = found->second;
        const INT_PTR result = object->DlgProc(message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            // As in WindowProcedure, clearing the slot keeps CreatePublished from deleting the
            // object a second time.
            if (gModelessDialogBeingCreated == object) gModelessDialogBeingCreated = nullptr;
            delete object;
            // Erased by handle, since the object is already gone. From here on TakesDialogMessage
            // and OpenCount no longer include the dialog.
            gModelessDialogs.erase(dialog);
        }
        return result;
    } catch (...) {
        ReportCurrentException();
    }
    return 0;
}

FloatingPaletteDialogBase* FloatingPaletteDialogBase::Create(FloatingPaletteDialogBase* object,
                                                             const wchar_t* dialogTemplate) {
    // The window system moves and sizes the dialog while it builds it: not the user's placement.
    ++object->fSuppressPlacementSaving;
    auto* created = static_cast<FloatingPaletteDialogBase*>(CreatePublished(
        gModelessDialogBeingCreated, object,
        [&] { return CreateDialogParamW(gInstance, dialogTemplate, gMainWindow, DialogProcedure, 0); }));
    // Without a window the object is gone.
    if (created) --created->fSuppressPlacementSaving;
    return created;
}

INT_PTR CALLBACK FloatingPaletteDialogBase::DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (message == WM_INITDIALOG) {
            // Joins the group here, so BeginModal can disable the palette and SyncNCActivate can
            // reach it.
            WindowBase::AddFloatingWindow(dialog);
        } else if (message == WM_NCACTIVATE) {
            // A dialog procedure's return value only says whether the message was handled; the
            // real result goes through DWLP_MSGRESULT. The object's DlgProc never sees this
            // message.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, WindowBase::SyncNCActivate(dialog, wParam, lParam));
            return TRUE;
        } else if (message == WM_NCDESTROY) {
            // Leaves the list before the base procedure deletes the object, so no later loop over
            // the palettes meets a dead handle.
            WindowBase::RemoveFloatingWindow(dialog);
        }
    } catch (...) {
        ReportCurrentException();
    }
    return ModelessDialogBase::DialogProcedure(dialog, message, wParam, lParam);
}
