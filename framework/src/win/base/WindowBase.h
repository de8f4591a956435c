#pragma once
// The bases of every native window and dialog of the shell. A WindowBase object is bound to its
// window at the window's first message (the object being created is published around the
// creating call), receives every message through WindowProc, and is deleted by the shared window
// procedure right after WM_NCDESTROY; deleting the object never destroys a window. The bases also
// keep what the whole interface shares: the window-class registrations run at start-up, busy
// sections (windows that must paint meanwhile show plain grey and repaint when the outermost
// section ends), modal sections (which disable the floating palettes) and the activation look
// shared by the frame and the palettes. UI thread only.

#include <windows.h>

#include <map>
#include <set>
#include <vector>

extern HINSTANCE gInstance;
extern HWND gMainWindow;

namespace StartupCallbacks {
// Appends a registration to run at start-up; safe from static initialisers.
void Add(void (*callback)());
// Runs every registration once, in the order added.
void RunAll();
}  // namespace StartupCallbacks

// Reports an unexpected failure of the window system (an assertion of the shell): the text goes to
// the core's error queue, so the frame shows it; the caller goes on.
void ShellAssertFailed(const char* expression);
inline void ShellAssert(bool holds, const char* expression) {
    if (!holds) ShellAssertFailed(expression);
}
// Reports the exception being handled (inside a catch block): cancellations silently.
void ReportCurrentException() noexcept;

class WindowBase {
public:
    WindowBase() = default;
    virtual ~WindowBase() = default;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // Registers a class served by the shared procedure (8 bytes of extra data hold the object);
    // a failed registration is a failed assertion.
    static void RegisterClass(const wchar_t* className, HICON icon, HCURSOR cursor, HBRUSH background,
                              UINT style = CS_HREDRAW | CS_VREDRAW);
    // Creates the object's window; null (the object deleted) when no window results.
    static WindowBase* Create(WindowBase* object, DWORD exStyle, const wchar_t* className, const wchar_t* title,
                              DWORD style, int x, int y, int width, int height, HWND parent, HMENU menuOrId);
    static WindowBase* CreateMDIChild(WindowBase* object, HWND mdiClient, MDICREATESTRUCTW& create);
    // The object bound to a window of the shared procedure, or null.
    static WindowBase* FromHandle(HWND window);

    void AddDependentWindow(HWND window);
    void AddDependentWindow(const WindowBase& window) { AddDependentWindow(window.hwnd); }
    void RemoveDependentWindow(HWND window);
    void RemoveDependentWindow(const WindowBase& window) { RemoveDependentWindow(window.hwnd); }
    void UpdateDependentWindows();
    const std::vector<HWND>& DependentWindows() const { return fDependents; }

    static void SetMDIFrame(HWND frame, HWND client);
    static LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    static void BeginBusy();
    static void EndBusy();
    static int BusyDepth();
    static const std::set<HWND>& GreyWindows();

    static void BeginModal();
    static void EndModal();
    static void EnableFloatingPalettes(bool enable);
    static void AddFloatingWindow(HWND window);
    static void RemoveFloatingWindow(HWND window);
    static const std::vector<HWND>& FloatingWindows();
    static LRESULT SyncNCActivate(HWND window, WPARAM wParam, LPARAM lParam);

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd = nullptr;

private:
    std::vector<HWND> fDependents;
};

// Opens a busy section for the life of the object.
class BusySection {
public:
    BusySection() { WindowBase::BeginBusy(); }
    ~BusySection() { WindowBase::EndBusy(); }
    BusySection(const BusySection&) = delete;
    BusySection& operator=(const BusySection&) = delete;
};

class DialogBase {
public:
    DialogBase() = default;
    virtual ~DialogBase() = default;
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;
    virtual INT_PTR DlgProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    HWND GetItem(int id) const { return GetDlgItem(hwnd, id); }

    HWND hwnd = nullptr;
    // A dialog raises it around its own changes of control contents and ignores the change
    // notifications meanwhile (see UpdatingControls).
    int fUpdatingControls = 0;
};

class UpdatingControls {
public:
    explicit UpdatingControls(DialogBase& dialog) : fDialog(dialog) { ++fDialog.fUpdatingControls; }
    ~UpdatingControls() { --fDialog.fUpdatingControls; }
    UpdatingControls(const UpdatingControls&) = delete;
    UpdatingControls& operator=(const UpdatingControls&) = delete;

private:
    DialogBase& fDialog;
};

// Lives on the caller's stack; DoModal returns the code passed to EndDialog.
class ModalDialogBase : public DialogBase {
public:
    INT_PTR DoModal(const wchar_t* dialogTemplate, HWND owner);
    static INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // The owner of a modal dialog opened now: the innermost modal dialog open (a dialog opened
    // from a dialog belongs to it, so that closing it gives that dialog back, still modal over
    // the frame), else the frame window (gMainWindow).
    static HWND Owner();
};

// A heap object, deleted when its dialog window is destroyed.
class ModelessDialogBase : public DialogBase {
public:
    static ModelessDialogBase* Create(ModelessDialogBase* object, const wchar_t* dialogTemplate, HWND owner);
    // Offers a queued message to every open modeless dialog (IsDialogMessageW); true when one took it.
    static bool TakesDialogMessage(MSG& message);
    static INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static std::size_t OpenCount();
};

class FloatingPaletteDialogBase : public ModelessDialogBase {
public:
    // Creates the palette's window, owned by the main window; its placement is not stored while
    // the window system builds it. Null (the object deleted) when no window results.
    static FloatingPaletteDialogBase* Create(FloatingPaletteDialogBase* object, const wchar_t* dialogTemplate);
    static INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    int fSuppressPlacementSaving = 0;
};

// Raises a palette's fSuppressPlacementSaving for the life of the object: placing a palette by
// program must not be taken for the user's move.
class PlacementSavingSuppressed {
public:
    explicit PlacementSavingSuppressed(FloatingPaletteDialogBase& palette) : fPalette(palette) {
        ++fPalette.fSuppressPlacementSaving;
    }
    ~PlacementSavingSuppressed() { --fPalette.fSuppressPlacementSaving; }
    PlacementSavingSuppressed(const PlacementSavingSuppressed&) = delete;
    PlacementSavingSuppressed& operator=(const PlacementSavingSuppressed&) = delete;

private:
    FloatingPaletteDialogBase& fPalette;
};
