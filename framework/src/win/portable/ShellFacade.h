#pragma once
// The core as the window shell sees it. The shell is compiled with the Windows headers (a 2-byte
// wchar_t, _WIN32 defined), under which the core's and the libraries' headers do not compile or
// change meaning; so this header speaks only plain types: UTF-8 std::string, POSIX paths, ints,
// doubles and function pointers. No wchar_t crosses here. Every function is noexcept: a core
// error is reported through the core's error queue (the frame shows it) or returned as text, never
// thrown through a window procedure.
//
// UI thread only, except PostError. Threads of the core never call the shell: the shell calls
// Tick from its frame timer and shows what Tick collected.

#include "win/portable/DocumentViewTools.h"
#include "win/portable/ViewCoordinates.h"

// The command numbers, by name: a plain enumeration, safe under the Windows headers.
#include "views/document/CommandId.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace WinProgress {
class ProgressRun;
}

namespace ShellFacade {

// An open document as the shell names it: a small positive number, stable while any window of
// the shell holds it (RetainDocument .. ReleaseDocument).
using DocumentId = int;

// What the core asks of the shell's document window manager.
struct WindowCallbacks {
    void (*openWindow)(DocumentId document) = nullptr;
    void (*showWindows)(DocumentId document) = nullptr;
    void (*closeWindows)(DocumentId document) = nullptr;
    void (*updateWindows)(DocumentId document) = nullptr;
};

// Installs the shell's window manager in the core, routes the core's message boxes, its document
// Open and Save dialogs and the map size check's questions to the installed prompts
// (ShellPrompts.h), lets the map gallery walk the catalogue in the menus' order, and loads the
// preferences.
void Start(const WindowCallbacks& windows) noexcept;
// Names the running program's POSIX path for the core (its folder finds the self-tests' files):
// under Wine the process's own image is Wine's loader, not the program.
void SetProgramPath(const std::string& path) noexcept;
// Saves changed preferences and puts the core's headless services back.
void Stop() noexcept;

// ---- the command table --------------------------------------------------------------------------
// One command of the program's menus and keys as the shell needs it.
struct CommandRow {
    int id = 0;
    std::string name;  // UTF-8, the menu item's text without its mnemonic and key
    // The frame asks whether the command is enabled before it runs it (keys included) and each
    // time the menu bar opens.
    bool frameAsks = false;
    bool operator==(const CommandRow&) const = default;
};
// Every command, in the table's order (views/document/LumDocumentView.h).
const std::vector<CommandRow>& Commands() noexcept;

// ---- documents ----------------------------------------------------------------------------------
// Opens a document file (POSIX path) as File > Open does, through the core's document handler:
// the core calls openWindow for a newly opened one. False when it failed: with the reason in
// `error` when the caller is to report it, with `error` empty when the core has queued the
// reason itself or the user cancelled.
bool OpenDocumentFile(const std::string& path, std::string& error) noexcept;
// Whether a dropped file is placed into the active document rather than opened: its name ends
// in jpeg, jpg, tiff, tif, psb or psd, letters compared without case.
bool IsPlaceableImageName(const std::string& name) noexcept;
// The frame's deferred start-up check: a warning box ("Missing Default Lumora Databases") when
// the default map-database folder holds no usable database; nothing otherwise.
void WarnIfDatabasesMissing() noexcept;
// File > New.
void NewDocument() noexcept;
// File > Open with the core's Open dialog.
void OpenWithDialog() noexcept;
// A window holds the document: the first hold of a document puts it on the core's list of open
// documents; releasing the last takes it off (the document closes when nobody else holds it).
void RetainDocument(DocumentId document) noexcept;
void ReleaseDocument(DocumentId document) noexcept;
std::string DocumentTitle(DocumentId document) noexcept;  // file name or "Untitled"
bool DocumentModified(DocumentId document) noexcept;
bool DocumentHasPath(DocumentId document) noexcept;
// Save (Save As without a file), Save As, Save a Copy, Revert (asks), Export Database: false when
// an error was reported (queued) or the user cancelled a save that was needed.
bool SaveDocument(DocumentId document) noexcept;
bool RunDocumentCommand(DocumentId document, CommandId command) noexcept;
// Calls `changed` on "manageChangeCounts" until unsubscribed with the same key.
void SubscribeChangeCounts(const void* key, void (*changed)(const void* key)) noexcept;
// Calls `redraw` on "redrawAllModelViews" (the printer's page changed, ...) until unsubscribed.
void SubscribeRedrawAllViews(const void* key, void (*redraw)(const void* key)) noexcept;
// Calls `redraw` on "redrawAllRulers" (the unit of measure changed) until unsubscribed.
void SubscribeRedrawAllRulers(const void* key, void (*redraw)(const void* key)) noexcept;
// Calls `changed` on "screenResolutionChanged" until unsubscribed.
void SubscribeScreenResolution(const void* key, void (*changed)(const void* key)) noexcept;
// Sends "redrawAllRulers" / "screenResolutionChanged" (as the preferences do when they change).
void RedrawAllRulers() noexcept;
void ScreenResolutionChanged() noexcept;
// Asks every view to redraw ("redrawAllModelViews").
void RedrawAllViews() noexcept;
// Ends every subscription made with `key`.
void UnsubscribeNotifications(const void* key) noexcept;

// ---- views: a window that shows a document's page ------------------------------------------------
using ViewId = int;
// What the core's view asks of the window that hosts it: repaint a client rectangle (erased);
// the window's scroll position; a new layout (the page's size changed); one page item changed.
// `window` is handed back to each.
struct ViewHost {
    void* window = nullptr;
    void (*invalidate)(void* window, const WinViews::RectI& client) = nullptr;
    WinViews::PointI (*scrollPosition)(void* window) = nullptr;
    void (*updateLayout)(void* window) = nullptr;
    void (*objectChanged)(void* window) = nullptr;
};
// A plain view of the document (the kind the navigator and the previews show), keeping the
// document alive until it is closed; 0 for a document the shell does not hold.
ViewId OpenView(DocumentId document, const ViewHost& host) noexcept;
void CloseView(ViewId view) noexcept;
// Sets the view's document-to-view matrix (the window's layout); its inverse comes with it.
void SetViewMatrix(ViewId view, const WinViews::Matrix& documentToView) noexcept;
// The view's two matrices; false (identities) for an unknown view.
bool ViewMatrices(ViewId view, WinViews::Matrix& documentToView, WinViews::Matrix& viewToDocument) noexcept;
// The page in points, (0, 0) to the document's width and height; all zero for an unknown view.
WinViews::RectD PageBounds(ViewId view) noexcept;
// One painting pass over the page items: `area` is the view rectangle to paint (right and bottom
// exclusive), `visible` the client's view rectangle, `viewSpace` the page's extent in view pixels.
struct PaintRequest {
    WinViews::RectI area;
    WinViews::RectI visible;
    WinViews::RectD viewSpace;
};
// Draws, in the order they lie on the page (the last drawn on top), the view's page items whose
// extent meets the area into `pixels`: area width x height 32-bit pixels, top-down rows, blue,
// green, red and alpha premultiplied, pixel (0, 0) at the area's top-left corner; what no item
// covers stays transparent (0). Thread-rendered items draw from the view's caches of their
// pictures. False when nothing could be drawn (unknown view, empty area; failures are reported).
bool PaintPageItems(ViewId view, const PaintRequest& request, std::uint32_t* pixels) noexcept;

// ---- the document view: the view through which a document window edits its document ------------
// A view of the document whose commands change it through a controller of its own, one undo step
// each, and ask the user through the shell's dialogs (ShellViewUI.h); it keeps the window's busy
// decorations. 0 for a document the shell does not hold. Every other view function serves it too.
ViewId OpenDocumentView(DocumentId document, const ViewHost& host) noexcept;
// Pixels per point of the screen as the program draws for it (the custom resolution while the
// preferences use it), read afresh on every call.
double DisplayResolution() noexcept;
// The view's own settings, kept in the document (defaults for a new document's views).
bool ViewShowsRulers(ViewId view) noexcept;
void SetViewShowsRulers(ViewId view, bool show) noexcept;
bool ViewDrawsPageBoundaries(ViewId view) noexcept;
void SetViewDrawsPageBoundaries(ViewId view, bool draw) noexcept;

// Whether the view's command is enabled: 1 or 0; -1 for a command the view does not know.
int ViewCommandEnabled(ViewId view, int command) noexcept;
// Runs the view's command (its dialog modally); false when the view does not know it. Errors
// are reported.
bool RunViewCommand(ViewId view, int command) noexcept;
// The selection centred in a document rectangle, the selected maps scaled into one.
void CenterSelectionIn(ViewId view, const WinViews::RectD& document) noexcept;
void ScaleSelectedMapsTo(ViewId view, const WinViews::RectD& document) noexcept;
// The Document Layout dialog, its "pages" unit the printer's page (kNoPrinterPageSize without one).
void RunDocumentLayout(ViewId view, WinViews::PointD pageSize) noexcept;
// The zoom that shows the selected images' pixels one to one and the point to centre; false when
// the selected items that have a resolution do not agree on one (or none has).
bool ZoomForActualPixels(ViewId view, double& zoom, WinViews::PointD& centre) noexcept;
// Moves the selection by window pixels, with the document-area check (the arrow keys).
void NudgeSelection(ViewId view, int dx, int dy) noexcept;
// The commands that place a file the user chose (POSIX path): an image, PostScript art, and a
// layer added to the one selected placed image (nothing unless exactly one item is selected);
// and the test items of the Test menu.
void PlaceImage(ViewId view, const std::string& path) noexcept;
void PlaceVectorTestItem(ViewId view, const std::string& path) noexcept;
void AddLayerToPlacedImage(ViewId view, const std::string& path) noexcept;
void AddTestPageItems(ViewId view) noexcept;

// The map menus' states for the selected maps: quality bits (1 draft, 2 proof, 4 final, 8 the
// maps differ), Tissot (0 no map, 1 all off, 2 all on, 3 mixed), and the generalization methods'
// and interruption kinds' check marks (empty without a selected map).
struct MapMenuStates {
    std::int32_t quality = 0;
    std::int32_t tissot = 0;
    std::map<std::int32_t, std::int32_t> generalization;
    std::map<std::int32_t, std::int32_t> interruptions;
};
MapMenuStates MapMenus(ViewId view) noexcept;
// Enables and checks the projection items for the selected maps' projections (after
// ResetProjectionChecks); remembers whether a modifier key is down.
void CheckProjectionItems(ViewId view) noexcept;
// A projection item chosen: with a modifier key down at the last check a new map of it is placed
// and selected; otherwise the selected maps of another projection change to it.
void ChooseProjection(ViewId view, int command) noexcept;

// ---- the selection tool's view operations (DocumentViewTools.h) ----
DocumentViewTools::SelectionPress PressSelection(ViewId view, WinViews::PointD document, bool extend) noexcept;
void SelectInRect(ViewId view, const WinViews::RectD& document) noexcept;
void DropBaseSelection(ViewId view) noexcept;
void MoveSelection(ViewId view, WinViews::PointD offset, bool replacePrevious) noexcept;
void EndMoveSelection(ViewId view) noexcept;
void DeferChangeCounts() noexcept;
void ResumeChangeCounts() noexcept;
bool HasSelection(ViewId view) noexcept;
// Repaints every page item that is selected or lies in a selected group; how many there are.
int RepaintSelectedItems(ViewId view) noexcept;
// The information palette's read-out for the page item under a view pixel; empty over paper.
std::string DescribeItemAt(ViewId view, WinViews::PointI viewPixel) noexcept;

// One painting pass of the document view: the page items as PaintPageItems paints them, each item
// still rendering outlined in light grey with its spinner (frame `spinFrame`) and remaining time
// at its corner, each selected item (or member of a selected group) outlined black and washed
// pink at 15 % unless `highlight` is off, and the selected top-level items' drawing rectangles
// outlined blue, over what the items leave transparent. `busy` tells whether some item is still
// rendering (the window then animates the spinners).
struct DocumentPaintRequest {
    PaintRequest paint;
    bool highlight = true;
    std::uint32_t spinFrame = 0;
};
bool PaintDocumentView(ViewId view, const DocumentPaintRequest& request, std::uint32_t* pixels, bool& busy) noexcept;
// The client rectangles of the busy decorations the last pass drew (to animate them).
std::vector<WinViews::RectI> BusyDecorationAreas(ViewId view) noexcept;

// ---- printing ------------------------------------------------------------------------------------
// The document's page rendered for a printer, held by the core (in tiles that swap to a temporary
// file) until the object goes.
class PrintImage {
public:
    ~PrintImage();
    PrintImage(const PrintImage&) = delete;
    PrintImage& operator=(const PrintImage&) = delete;
    std::uint32_t Width() const noexcept;
    std::uint32_t Height() const noexcept;
    // Copies the image rectangle at (x, y) into 32-bit blue, green, red, alpha pixels, `stride`
    // bytes from one row to the next; false (reported) when it lies outside the image or fails.
    bool CopyRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, std::uint8_t* pixels,
                  std::int32_t stride) const noexcept;

    struct Parts;
    explicit PrintImage(std::unique_ptr<Parts> parts);

private:
    std::unique_ptr<Parts> fParts;
};
// Renders the whole page of the document at `pixelsPerPoint`, 8 bits a channel, red, green, blue
// and alpha over opaque white, with the raster export's thread under the progress dialog (with its
// bar). Null when the document is unknown or the thread did not finish: its error (or nothing,
// after Cancel) is reported by the thread machinery.
std::unique_ptr<PrintImage> RenderForPrinting(DocumentId document, double pixelsPerPoint) noexcept;
// Whether the shell still holds the document (its windows have not all closed).
bool DocumentIsOpen(DocumentId document) noexcept;

// ---- errors -------------------------------------------------------------------------------------
// Queues a text for the frame to show (any thread).
void PostError(const std::string& text) noexcept;
// The oldest queued text; false when none.
bool PopError(std::string& text) noexcept;
// Removes every queued text equal to `text`.
void RemoveMatchingErrors(const std::string& text) noexcept;
// Inside a catch block: reports the exception being handled (a cancellation silently).
void ReportCurrentException() noexcept;
// An unexpected failure of the window system: reported as the core's assertions are.
void ReportAssertion(const char* expression) noexcept;

// ---- the frame timer ------------------------------------------------------------------------------
// The frame's heartbeat: first writes the preferences file when the store changed since the last
// write (so that a crash keeps the session's settings; a failed write is queued as an error, once
// per change), then runs what threads of the core queued for the UI thread: the core's posted
// notifications and the thread-rendered object manager's message window (its messages and its
// timer), one step of the Test menu's map gallery and one pending cross-thread call (a running
// script waits on it). Returns true when errors were notified since the last Tick.
bool Tick() noexcept;
// Cancels a running script and waits (running the calls it hands over meanwhile) up to
// kScriptEndSeconds for its thread to end; nothing when none runs. Stop does this first.
constexpr int kScriptEndSeconds = 5;
void EndRunningScript() noexcept;

// ---- the progress dialog ------------------------------------------------------------------------
// Every long operation of the core (saving, opening, export, printing, ...) runs its worker thread
// through here: the worker is started and given a second (ProgressRun.h); only when it still runs
// is `show` called, on the UI thread, to run the dialog modally over the run. The worker is
// joined whatever `show` does. Null: the worker is only started and waited for.
void InstallProgressDialog(void (*show)(WinProgress::ProgressRun& run)) noexcept;

// ---- preferences ----------------------------------------------------------------------------------
struct Placement {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool maximized = false;
    bool visible = true;
};
// Reads <key>.windowRect, .isMaximized, .visible; missing values take the given defaults.
Placement ReadPlacement(const std::string& key, const Placement& defaults) noexcept;
void WritePlacement(const std::string& key, const Placement& placement) noexcept;
bool SpecialSettingBool(const std::string& path, bool defaultValue) noexcept;
bool PreferenceBool(const std::string& key, bool defaultValue) noexcept;

// ---- resources ----------------------------------------------------------------------------------
// Decodes a PNG held in memory into top-down 32-bit pixels (blue, green, red, alpha) with
// premultiplied alpha. Only 8-bit RGB and RGBA are accepted; false for anything else, for a
// truncated or damaged picture and for one larger than 16384 pixels a side.
bool DecodePNG(const void* data, std::size_t size, int& width, int& height, std::vector<std::uint8_t>& pixels) noexcept;

// "Version <version> <platform>" for the splash.
std::string VersionLine() noexcept;

// ---- the frame's menus (projection classes, Script, Open Recent) --------------------------------
// The shell's menus as the core's menu model drives them: a menu is its handle as an integer;
// texts are UTF-8. Check marks: 0 none, 1 the program's own, 2 the system's. modifierKeys gives
// the keys down now (1 Shift, 2 Control, 4 Alt).
struct MenuBackend {
    std::uintptr_t (*createMenu)() = nullptr;
    void (*destroyMenu)(std::uintptr_t menu) = nullptr;
    void (*appendString)(std::uintptr_t menu, std::uint32_t command, const std::string& text) = nullptr;
    void (*appendSubMenu)(std::uintptr_t menu, std::uint32_t command, const std::string& text,
                          std::uintptr_t subMenu) = nullptr;
    void (*appendSeparator)(std::uintptr_t menu) = nullptr;
    int (*itemCount)(std::uintptr_t menu) = nullptr;
    void (*deleteAt)(std::uintptr_t menu, int position) = nullptr;
    void (*enableCommand)(std::uintptr_t menu, std::uint32_t command, bool enabled) = nullptr;
    void (*setCheckMark)(std::uintptr_t menu, std::uint32_t command, int mark) = nullptr;
    unsigned (*modifierKeys)() = nullptr;
};
// Puts the shell's menus and modifier keys under the core's menu model (until Stop, which puts
// the previous ones back). Every member must be set.
void InstallMenus(const MenuBackend& backend) noexcept;
// Drops the projection and script menus, then puts the previous menu services back (Stop does
// this too).
void UninstallMenus() noexcept;

// Builds the projection menus over the six class pop-ups, in class order (the previous set goes);
// false when the build failed (reported).
bool BuildProjectionMenus(const std::vector<std::uintptr_t>& popUps) noexcept;
// Greys and unchecks every projection item (before the menu bar opens).
void ResetProjectionChecks() noexcept;
bool IsProjectionCommand(int command) noexcept;
// The registered name of the projection behind an item; empty for any other command.
std::string ProjectionNameOf(int command) noexcept;

// Builds the Script menu on the Script pop-up (the previous one goes), over the scripts folders.
bool BuildScriptMenu(std::uintptr_t popUp) noexcept;
// Refills it from the folders (when the menu bar opens).
void RebuildScriptMenu() noexcept;
bool IsScriptCommand(int command) noexcept;
// Cancel, edit or run (against the document's model, none for 0) as the item says.
void RunScriptCommand(DocumentId document, int command) noexcept;

struct RecentFile {
    std::string displayName;
    std::string path;  // POSIX
    bool operator==(const RecentFile&) const = default;
};
std::vector<RecentFile> RecentFiles() noexcept;
void ClearRecentFiles() noexcept;
// Opens a recent file; a file that no longer exists is first taken off the list, and its failure
// to open is queued as an error.
void OpenRecentFile(const std::string& path) noexcept;

// ---- the frame's application commands (FrameCommands) ---------------------------------
// The user's new-map choices: 0 the map databases, 1 the graticule, 2 the line styles.
constexpr int kNewMapDatabases = 0, kNewMapGraticule = 1, kNewMapLineStyles = 2;
// Whether the user has made that choice (else new maps take its default).
bool NewMapHasChoice(int choice) noexcept;
// Edits the choice in its dialog; stored (and saved) only when the user confirms.
void EditNewMapChoice(int choice) noexcept;
// Drops the choice, so that new maps take its default again, and saves the new-map settings.
void ResetNewMapChoice(int choice) noexcept;
// Runs every registered self-test; each failure is queued as an error text.
void RunSelfTests() noexcept;
// Runs every registered benchmark into "benchmarks.txt" in the per-user application folder;
// that file's POSIX path, empty when it could not be written.
std::string RunBenchmarks() noexcept;
// The product's web pages (the web links, with the query naming this version and system), opened
// with the desktop's browser through the argument-vector launcher: 0 release notes, 1 updates,
// 2 forums, 3 bug reports.
constexpr int kWebReleaseNotes = 0, kWebUpdates = 1, kWebForums = 2, kWebReportBug = 3;
std::string WebPageAddress(int page) noexcept;  // empty for any other number
void OpenWebPage(int page) noexcept;
// The POSIX path of the sample-documents folder the program ships (File::FindShippedFolder: the
// resolved folder, or where XDG_DATA_DIRS names one that holds documents); empty, the error
// queued, when no folder can be named.
std::string SampleDocumentsFolder() noexcept;
// The POSIX path the user's manual has beside the sample-documents folder (AppInfo::ManualPath),
// whether or not the file is there; empty when the program cannot name it.
std::string UsersManualPath() noexcept;
// The question asked when no PDF reader is registered ("No PDF Reader", Yes the default); on Yes
// the reader's download page goes to the desktop's opener (CoreUI::OpenWithShell).
void OfferPDFReader() noexcept;
// That download page.
extern const char* const kPDFReaderDownloadAddress;
// The HTML reports, each shown through the core's page viewer (CoreUI::ShowHTML), which the
// facade makes the HTML page dialog: the fonts a typeset database may name, and the persist
// history of a document.
void ShowFontList() noexcept;
void ShowPersistHistory(DocumentId document) noexcept;
// The Credits page ("credits.html" beside the program) in the HTML page dialog.
void ShowCredits() noexcept;
// The Preferences dialog (File > Preferences > General...); the preferences file is written as it
// closes when anything in the store changed.
void ShowPreferences() noexcept;

}  // namespace ShellFacade
