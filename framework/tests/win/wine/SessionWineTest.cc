// A cartographer's whole session through the program's own commands (see SessionWineTest.h).
// Every step is a WM_COMMAND as the menu sends it; the dialogs are filled through their controls;
// the prompts are scripted at the seam except the Save dialog of the first export, which is the
// system's own, driven as a user types into it.

#include "SessionWineTest.h"

#include "DialogSteering.h"
#include "DialogsTestSupport.h"
#include "PrintingWineTest.h"
#include "SessionTestSupport.h"
#include "ShellTestSupport.h"
#include "WineChecks.h"
#include "win/base/SystemPrompts.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/dialogs/DynamicDlgManager.h"
#include "win/dialogs/FormDialog.h"
#include "win/dialogs/ProgressDialogBox.h"
#include "win/portable/PrintLayout.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/printing/WinPrinting.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/FrameMenus.h"
#include "win/shell/MDIFrameWindow.h"
#include "win/shell/ShellStartup.h"
#include "win/windows/SplashWindow.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace SessionWineTest {

using DialogSteering::Click;
using DialogSteering::Press;
using DialogSteering::Text;
using DialogSteering::Type;
using WineChecks::Check;
using WineChecks::Pump;
using WineChecks::PumpUntil;

namespace {

// The commands as the menus send them.
constexpr int kNew = 57600, kOpen = 57601, kClose = 57602, kSave = 57603, kPrint = 57607;
constexpr int kExportDocument = 40112, kExportSelectedItems = 40113;
constexpr int kNewMap = 40156, kDatabases = 40147, kBoundaries = 40155, kChangeProjection = 40154;
// The common Save dialog's controls: the file name (an edit, or the combo box that holds one) and
// the type list.
constexpr int kSaveName = 0x480, kSaveNameCombo = 0x47c, kSaveTypes = 0x470;

const std::string kEarth = "/usr/share/xplanet/images/earth.jpg";

struct Session {
    std::shared_ptr<ShellPrompts::ScriptedPrompts> prompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    MDIFrameWindow* frame = nullptr;
    std::string folder;
    std::string expectations;  // session.txt

    HWND Frame() const { return frame ? frame->hwnd : nullptr; }
    void Command(int id) const { SendMessageW(Frame(), WM_COMMAND, WPARAM(id), 0); }
    ShellFacade::DocumentId Document() const { return PrintingWineTest::DocumentOfWindow(Frame()); }
    std::string Title() const { return ShellFacade::DocumentTitle(Document()); }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // The frame's error boxes shown so far (the queue is shown on the frame's timer).
    std::vector<std::string> ErrorBoxes() const {
        std::vector<std::string> texts;
        for (const auto& message : prompts->messages)
            if (message.caption == "Error") texts.push_back(message.text);
        return texts;
    }
    void WaitUntilDrawn(DWORD milliseconds = 60000) const {
        const std::string title = Title();
        PumpUntil(milliseconds, [&] { return !SessionTestSupport::Drawing(title); });
        Pump(200);
    }
};

// The program's start-up as ShellStartup::Run makes it, with the Script menu shown (as the special
// setting "menu/show_script_menu" asks) and the prompts scripted.
MDIFrameWindow* StartProgram(HINSTANCE instance, const std::shared_ptr<ShellPrompts::ScriptedPrompts>& prompts) {
    ShellStartup::NameProgramLocation();
    ShellPrompts::Install(prompts);
    ShellFacade::Start(DocumentWindowManagerWin::Callbacks());
    ShellFacade::InstallProgressDialog(ProgressDialogBox::Show);
    FormDialog::Install();
    DynamicUI::DynamicDlgManager::Install();
    gInstance = instance;
    StartupCallbacks::RunAll();
    ShellStartup::LoadMenus(true, false);
    FrameMenus::BuildProjectionMenus();
    FrameMenus::BuildScriptMenu();
    InitCommonControls();
    LoadLibraryW(L"Riched20.dll");
    OleInitialize(nullptr);
    SplashWindow::SetTimeLimitMilliseconds(200);
    MDIFrameWindow* frame = MDIFrameWindow::Create();
    Check(frame != nullptr, "the frame is created");
    if (!frame) return nullptr;
    SetWindowPos(frame->hwnd, nullptr, 0, 0, 1000, 760, SWP_NOZORDER);
    Pump(600);
    return frame;
}

void StopProgram(MDIFrameWindow* frame) {
    DynamicUI::DynamicDlgManager::Uninstall();
    FormDialog::Uninstall();
    if (frame) {
        for (auto* child : DocumentWindowManagerWin::AllWindows())
            SendMessageW(frame->Client(), WM_MDIDESTROY, WPARAM(child->hwnd), 0);
        DestroyWindow(frame->hwnd);
    }
    Pump(100);
    ShellFacade::Stop();
    OleUninitialize();
}

// Runs `open`, which shows a modal dialog, and hands the first dialog that stands to `act` once;
// then leaves alone what follows it (the progress dialog of a long export ends by itself). A
// dialog that has not stood a minute after the start is waited for no longer. True when `act` ran.
struct SteerOnce {
    const std::function<void(HWND)>* act = nullptr;
    DWORD started = 0;
    bool acted = false;
};
SteerOnce* gSteerOnce = nullptr;

// A visible dialog of this thread that is not the progress dialog (which may stand while the
// command prepares, before its own dialog shows).
BOOL CALLBACK FindUserDialog(HWND window, LPARAM found) {
    wchar_t name[16] = {}, title[32] = {};
    GetClassNameW(window, name, 16);
    GetWindowTextW(window, title, 32);
    if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window) && lstrcmpW(title, L"Progress") != 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK SteerOnceTick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!gSteerOnce || gSteerOnce->acted) return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindUserDialog, LPARAM(&dialog));
    if (dialog) {
        gSteerOnce->acted = true;
        KillTimer(nullptr, timer);
        (*gSteerOnce->act)(dialog);
    } else if (GetTickCount() - gSteerOnce->started > 60000) {
        KillTimer(nullptr, timer);
    }
}

bool SteerFirstDialog(const std::function<void(HWND)>& act, const std::function<void()>& open) {
    SteerOnce steering{&act, GetTickCount(), false};
    SteerOnce* const outer = gSteerOnce;
    gSteerOnce = &steering;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, SteerOnceTick);
    open();
    if (!steering.acted) KillTimer(nullptr, timer);
    gSteerOnce = outer;
    return steering.acted;
}

// Runs a command whose dialog `act` fills and closes; false (a failed check) when no dialog stood.
bool InDialog(const Session& session, const std::string& what, int command, const std::function<void(HWND)>& act) {
    const bool steered = SteerFirstDialog(act, [&] { session.Command(command); });
    Check(steered, what + ": the dialog stood and was closed as the user closes it");
    return steered;
}

// ---- the map ---------------------------------------------------------------------------------------

void MakeMap(Session& session) {
    session.Command(kNew);
    Pump(300);
    Check(DocumentWindowManagerWin::AllWindows().size() == 1 && session.Document() != 0, "File > New opens a document window");
    const std::string title = session.Title();
    session.Command(kNewMap);
    Pump(200);
    Check(ShellTestSupport::PageItemCount(title) == 1 && !SessionTestSupport::MapProjection(title).empty(),
          "Map > New places a map (" + SessionTestSupport::MapProjection(title) + ")");

    // Map > Databases...: Add any database... chooses the Earth image (the Open prompt), which
    // becomes the map's only database once the old ones are removed.
    session.prompts->openAnswers = {{kEarth}};
    InDialog(session, "Databases", kDatabases, [&](HWND d) {
        const HWND list = GetDlgItem(d, 1105);
        SendMessageW(list, LB_SETSEL, TRUE, -1);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(1105, LBN_SELCHANGE), LPARAM(list));
        Click(d, 1109);  // Remove
        Click(d, 1039);  // Add any database...
        Press(d, IDOK);
    });
    const std::vector<std::string> databases = SessionTestSupport::MapDatabases(title);
    Check(databases.size() == 1 && databases[0] == kEarth, "the map draws the Earth image alone (" +
                                                               std::to_string(databases.size()) + " databases)");

    // Map > Change Projection...: Robinson, clicked in the tree.
    InDialog(session, "Change Projection", kChangeProjection, [&](HWND d) {
        const HWND tree = GetDlgItem(d, 1124);
        const HTREEITEM robinson = DialogSteering::FindLeaf(tree, DialogSteering::NextItem(tree, nullptr, TVGN_ROOT), "Robinson");
        Check(robinson != nullptr, "the projection tree offers Robinson");
        if (robinson) {
            SendMessageW(tree, TVM_ENSUREVISIBLE, 0, LPARAM(robinson));
            const RECT r = DialogSteering::ItemLabel(tree, robinson);
            DialogSteering::ClickTreeAt(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        }
        Press(d, IDOK);
    });
    Check(SessionTestSupport::MapProjection(title) == "Robinson",
          "Change Projection gives the map Robinson (" + SessionTestSupport::MapProjection(title) + ")");

    // Map > Boundaries...: the corners typed in, 70N to 50S, 150W to 170E.
    InDialog(session, "Boundaries", kBoundaries, [&](HWND d) {
        Type(d, 1117, "70N");
        Type(d, 1118, "50S");
        Type(d, 1061, "150W");
        Type(d, 1062, "170E");
        Check(IsDlgButtonChecked(d, 1132) == BST_CHECKED, "typing the corners checks Corners:");
        Press(d, IDOK);
    });
    Check(SessionTestSupport::MapHasBoundary(title), "Boundaries gives the map its boundary");
    session.WaitUntilDrawn();
}

// ---- exports ---------------------------------------------------------------------------------------

// The option dialog of a raster export: the resolution set to a pixel a point through its unit
// list and field, then OK.
void AtAPixelAPoint(HWND d) {
    HWND field = nullptr;
    for (HWND child = GetWindow(d, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        if (lstrcmpiW(name, L"Edit") == 0) field = child;
    }
    const HWND units = field ? GetWindow(field, GW_HWNDNEXT) : nullptr;
    wchar_t unit[64] = {};
    if (units) SendMessageW(units, CB_GETLBTEXT, 3, LPARAM(unit));
    Check(units && WinUIGlobals::ToUTF8(unit) == "pixels/point", "the options offer the resolution in pixels/point");
    if (units) {
        SendMessageW(units, CB_SETCURSEL, 3, 0);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(units), CBN_SELCHANGE), LPARAM(units));
        SetWindowTextW(field, L"1");
    }
    Press(d, IDOK);
}

// Export Document... to PDF through the system's own Save dialog: the name typed into its field,
// "PDF" chosen in its type list, Save pressed.
void ExportPDFThroughTheRealDialog(Session& session, const std::string& path) {
    const auto previous = ShellPrompts::Install(std::make_shared<SystemPrompts>());
    std::string title, types;
    const DWORD start = GetTickCount();
    const bool steered = SteerFirstDialog(
        [&](HWND d) {
            title = WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(d));
            const HWND typeList = GetDlgItem(d, kSaveTypes);
            types = std::to_string(SendMessageW(typeList, CB_GETCOUNT, 0, 0));
            // As a choice in the list tells its dialog: the selection changes, then is confirmed.
            SendMessageW(typeList, CB_SETCURSEL, 3, 0);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(kSaveTypes, CBN_SELCHANGE), LPARAM(typeList));
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(kSaveTypes, CBN_SELENDOK), LPARAM(typeList));
            const WinUIGlobals::WideText dosPath = WinUIGlobals::FromPosixPath(path);
            const HWND name = GetDlgItem(d, kSaveNameCombo) ? GetDlgItem(d, kSaveNameCombo) : GetDlgItem(d, kSaveName);
            SetWindowTextW(name, WinUIGlobals::Wide(dosPath));
            Press(d, IDOK);
        },
        [&] { session.Command(kExportDocument); });
    ShellPrompts::Install(previous);
    std::printf("the PDF export took %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
    Check(steered && title == "Choose a file name and type to export to" && types == "4",
          "Export Document... shows the system's Save dialog, \"" + title + "\", with " + types + " types" +
              (steered ? "" : " (not steered)"));
}

void Exports(Session& session) {
    const std::string title = session.Title();
    double width = 0, height = 0;
    SessionTestSupport::PageSize(title, width, height);
    // The core's own render of the page, a pixel a point, which every export must show.
    const SessionTestSupport::Picture reference = SessionTestSupport::RenderPage(session.Document(), 1.0);
    Check(reference.width == std::uint32_t(std::ceil(width)) && SessionTestSupport::WritePPM(reference, session.Path("reference.ppm")),
          "the core renders the " + std::to_string(reference.width) + " x " + std::to_string(reference.height) + " page");
    session.expectations += "page " + std::to_string(width) + " " + std::to_string(height) + "\nreference reference.ppm\n";

    ExportPDFThroughTheRealDialog(session, session.Path("World.pdf"));
    PumpUntil(3000, [&] { return GetFileAttributesW(WinUIGlobals::Wide(WinUIGlobals::FromPosixPath(session.Path("World.pdf")))) != INVALID_FILE_ATTRIBUTES; });
    session.expectations += "pdf World.pdf\n";

    // TIFF through the scripted Save prompt, the options dialog filled in.
    session.prompts->saveAnswers = {ShellPrompts::SaveAnswer{session.Path("World"), 1}};
    std::string optionsTitle;
    InDialog(session, "TIFF Export Options", kExportDocument, [&](HWND d) {
        optionsTitle = WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(d));
        AtAPixelAPoint(d);
    });
    Check(optionsTitle == "TIFF Export Options", "a TIFF export asks its options (\"" + optionsTitle + "\")");
    session.expectations += "tiff World.tif\n";

    // Export Selected Items... of the selected map to JPEG.
    double area[4] = {};
    session.prompts->saveAnswers = {ShellPrompts::SaveAnswer{session.Path("Map"), 2}};
    InDialog(session, "JPEG Export Options", kExportSelectedItems, AtAPixelAPoint);
    Check(SessionTestSupport::MapExportArea(title, area), "the selected map's export area is known");
    char line[160];
    std::snprintf(line, sizeof line, "jpeg Map.jpg %.6f %.6f %.6f %.6f\n", area[0], area[1], area[2], area[3]);
    session.expectations += line;
    Pump(300);
    Check(session.ErrorBoxes().empty(), "the three exports report nothing");
    const std::vector<std::string> written = SessionTestSupport::FilesIn(session.folder);
    Check(written == std::vector<std::string>{"Map.jpg", "World.pdf", "World.tif", "reference.ppm"},
          "the three files are written, and nothing beside them (" + std::to_string(written.size()) + " files)");

    // Cancel in the Save dialog writes nothing; a folder nobody may write in and a file system
    // that fills up are each told in one error box and leave no file.
    session.Command(kExportDocument);
    Check(SessionTestSupport::FilesIn(session.folder).size() == written.size(), "Cancel in the Save dialog writes nothing");
    session.prompts->saveAnswers = {ShellPrompts::SaveAnswer{"/proc/World.pdf", 4}};
    session.Command(kExportDocument);
    PumpUntil(3000, [&] { return !session.ErrorBoxes().empty(); });
    std::vector<std::string> errors = session.ErrorBoxes();
    Check(errors.size() == 1 && errors[0].find("/proc/World.pdf could not be written") != std::string::npos,
          "an unwritable folder is told in one error box: " + (errors.empty() ? std::string("none") : errors[0]));
    session.prompts->messages.clear();
    session.prompts->saveAnswers = {ShellPrompts::SaveAnswer{session.Path("Full"), 1}};
    SessionTestSupport::LimitFileSize(100 * 1024);
    InDialog(session, "TIFF Export Options (full file system)", kExportDocument, AtAPixelAPoint);
    SessionTestSupport::LimitFileSize(0);
    PumpUntil(3000, [&] { return !session.ErrorBoxes().empty(); });
    errors = session.ErrorBoxes();
    Check(errors.size() == 1 && errors[0].find("File too large") != std::string::npos,
          "a file system that fills up is told in one error box: " + (errors.empty() ? std::string("none") : errors[0]));
    Check(SessionTestSupport::FilesIn(session.folder).size() == written.size(), "and leaves no file behind");
    session.prompts->messages.clear();
}

// ---- printing --------------------------------------------------------------------------------------

// File > Print on the test printer at 150 dpi; what each sheet must show, from the core's own
// render of the page, goes to print.txt and printed-reference.ppm for the checker.
void Print(Session& session) {
    Check(PrintingWineTest::AddTestPrinter(session.Path("printed.ps")), "the test printer prints into printed.ps");
    const HDC printer = PrintingWineTest::TestPrinterAt(150);
    Check(printer != nullptr, "a device context of the test printer");
    if (!printer) return;
    const WinPrint::PrintableArea area{GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES),
                                       double(GetDeviceCaps(printer, HORZSIZE)), double(GetDeviceCaps(printer, VERTSIZE))};
    const double paperW = GetDeviceCaps(printer, PHYSICALWIDTH), paperH = GetDeviceCaps(printer, PHYSICALHEIGHT);
    const double offsetX = GetDeviceCaps(printer, PHYSICALOFFSETX), offsetY = GetDeviceCaps(printer, PHYSICALOFFSETY);
    const WinPrint::Tiling tiling = WinPrint::TilingFor(area);
    ShellPrompts::PrintAnswer answer;
    answer.result = ShellPrompts::PrintResult::kPrint;
    answer.dc = ShellPrompts::Handle(printer);
    session.prompts->printAnswers = {answer};
    session.prompts->prints.clear();
    Check(SendMessageW(session.Frame(), MDIFrameWindow::kMsgIsCommandEnabled, kPrint, 0) == 1, "File > Print is offered");
    session.Command(kPrint);
    Check(session.prompts->prints.size() == 1, "File > Print asks the print dialog once");

    // What the sheets must show: the core's own render of the page at the printer's resolution,
    // reduced by kReduce (each pixel the mean of kReduce x kReduce), and per sheet the part of it
    // the sheet shows with the place on the paper it is stretched over.
    const auto image = ShellFacade::RenderForPrinting(session.Document(), tiling.pixelsPerPoint);
    if (!image) return Check(false, "the core renders the page for the printer");
    constexpr std::uint32_t kReduce = 8;
    SessionTestSupport::Picture reduced;
    reduced.width = image->Width() / kReduce;
    reduced.height = image->Height() / kReduce;
    std::vector<std::uint8_t> band(std::size_t(image->Width()) * kReduce * 4);
    for (std::uint32_t ry = 0; ry < reduced.height; ++ry) {
        image->CopyRect(0, ry * kReduce, image->Width(), kReduce, band.data(), std::int32_t(image->Width() * 4));
        for (std::uint32_t rx = 0; rx < reduced.width; ++rx) {
            unsigned sum[3] = {0, 0, 0};
            for (std::uint32_t y = 0; y < kReduce; ++y)
                for (std::uint32_t x = 0; x < kReduce; ++x)
                    for (int c = 0; c < 3; ++c) sum[c] += band[(std::size_t(y) * image->Width() + rx * kReduce + x) * 4 + std::size_t(c)];
            // Blue, green, red in memory; the picture is red, green, blue.
            for (int c = 2; c >= 0; --c) reduced.rgb.push_back(std::uint8_t((sum[c] + kReduce * kReduce / 2) / (kReduce * kReduce)));
        }
    }
    const std::vector<WinPrint::Tile> tiles = WinPrint::Tiles(image->Width(), image->Height(), tiling.tileWidth, tiling.tileHeight);
    std::string text = "reduce " + std::to_string(kReduce) + "\n";
    for (std::size_t page = 0; page < tiles.size(); ++page) {
        const WinPrint::Tile& tile = tiles[page];
        const double x0 = offsetX / paperW, y0 = offsetY / paperH;
        const double x1 = (offsetX + tile.width * area.horzRes / double(tiling.tileWidth)) / paperW;
        const double y1 = (offsetY + tile.height * area.vertRes / double(tiling.tileHeight)) / paperH;
        char line[160];
        std::snprintf(line, sizeof line, "sheet %zu %u %u %u %u %.6f %.6f %.6f %.6f\n", page + 1, tile.x, tile.y, tile.width,
                      tile.height, x0, y0, x1, y1);
        text += line;
    }
    Check(!tiles.empty() && SessionTestSupport::WritePPM(reduced, session.Path("printed-reference.ppm")),
          "what the " + std::to_string(tiles.size()) + " sheets must show is written for the checker");
    SessionTestSupport::WriteText(session.Path("print.txt"), text);
    session.expectations += "print printed.ps print.txt printed-reference.ppm\n";
}

// ---- scripts ---------------------------------------------------------------------------------------

// The Script menu's item of that text after the menu bar opened (WM_INITMENU rebuilds it); 0 when
// none. `enabled` tells whether it can be chosen.
UINT ScriptItem(const Session& session, const std::string& text, bool& enabled) {
    const HMENU bar = GetMenu(session.Frame());
    SendMessageW(session.Frame(), WM_INITMENU, WPARAM(bar), 0);
    std::vector<HMENU> menus{bar};
    for (std::size_t m = 0; m < menus.size(); ++m)
        for (int i = 0, n = GetMenuItemCount(menus[m]); i < n; ++i) {
            if (const HMENU sub = GetSubMenu(menus[m], i)) {
                menus.push_back(sub);
                continue;
            }
            wchar_t label[128] = {};
            GetMenuStringW(menus[m], UINT(i), label, 128, MF_BYPOSITION);
            if (WinUIGlobals::ToUTF8(label) != text) continue;
            enabled = !(GetMenuState(menus[m], UINT(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
            return GetMenuItemID(menus[m], i);
        }
    enabled = false;
    return 0;
}

void Scripts(Session& session, const std::string& exampleScript) {
    const std::string title = session.Title();
    const std::string scripts = SessionTestSupport::UserScriptsFolder();
    const auto dos = [](const std::string& posix) { return WinUIGlobals::FromPosixPath(posix); };
    CreateDirectoryW(WinUIGlobals::Wide(dos(scripts)), nullptr);
    const bool copied = CopyFileW(WinUIGlobals::Wide(dos(exampleScript)),
                                  WinUIGlobals::Wide(dos(scripts + "/World in three projections.lua")), FALSE);
    const bool spin = SessionTestSupport::WriteText(scripts + "/Spin.lua", "while true do end\n");
    Check(copied && spin, "the example script and a script that never ends are in the user's scripts folder");

    // The example script from the Script menu: its maps and labels are placed, and the menu is
    // enabled again once it has ended.
    const std::size_t before = ShellTestSupport::PageItemCount(title);
    bool enabled = false;
    const UINT world = ScriptItem(session, "World in three projections", enabled);
    Check(world != 0 && enabled, "the Script menu lists the example script, enabled");
    session.Command(int(world));
    const bool ended = PumpUntil(120000, [] { return SessionTestSupport::ScriptEnded(); });
    const std::size_t after = ShellTestSupport::PageItemCount(title);
    Check(ended && after == before + 6, "the script runs to its end and places three maps with their labels (" +
                                            std::to_string(before) + " page items before, " + std::to_string(after) + " after)");
    Check(session.ErrorBoxes().empty(), "and reports nothing");
    ScriptItem(session, "World in three projections", enabled);
    Check(enabled, "its menu item is enabled again");

    // A script that never ends: Cancel script ends it within a second.
    const UINT spinItem = ScriptItem(session, "Spin", enabled);
    session.Command(int(spinItem));
    PumpUntil(5000, [] { return SessionTestSupport::ScriptRunning(); });
    bool cancelEnabled = false, worldEnabled = true;
    ScriptItem(session, "World in three projections", worldEnabled);
    // The menu is rebuilt each time the menu bar opens: Cancel script is chosen from the last.
    const UINT cancel = ScriptItem(session, "Cancel script", cancelEnabled);
    Check(SessionTestSupport::ScriptRunning() && cancelEnabled && !worldEnabled,
          "while it runs, Cancel script is enabled and the scripts are grey");
    const DWORD start = GetTickCount();
    session.Command(int(cancel));
    const bool stopped = PumpUntil(5000, [] { return SessionTestSupport::ScriptEnded(); });
    const DWORD took = GetTickCount() - start;
    Check(stopped && took < 1000, "Cancel script ends it in " + std::to_string(took) + " ms");
    ScriptItem(session, "Spin", enabled);
    ScriptItem(session, "Cancel script", cancelEnabled);
    Check(enabled && !cancelEnabled, "then the script is enabled again and Cancel script grey");
    Check(session.ErrorBoxes().empty(), "a cancelled script reports nothing");
    DeleteFileW(WinUIGlobals::Wide(dos(scripts + "/Spin.lua")));
    DeleteFileW(WinUIGlobals::Wide(dos(scripts + "/World in three projections.lua")));
}

// ---- save, close, open -----------------------------------------------------------------------------

void SaveCloseOpen(Session& session) {
    session.WaitUntilDrawn();
    const std::string path = session.Path("World.lum3");
    session.prompts->saveAnswers = {ShellPrompts::SaveAnswer{path, 1}};
    session.Command(kSave);
    Pump(300);
    Check(session.Title() == "World.lum3" && !ShellFacade::DocumentModified(session.Document()),
          "File > Save asks the file and saves the document as it (" + session.Title() + ")");
    const std::size_t items = ShellTestSupport::PageItemCount("World.lum3");
    const SessionTestSupport::Picture saved = SessionTestSupport::RenderPage(session.Document(), 0.5);

    session.Command(kClose);
    Pump(300);
    Check(DocumentWindowManagerWin::AllWindows().empty(), "File > Close closes it without a question");

    session.prompts->openAnswers = {{path}};
    session.Command(kOpen);
    Pump(300);
    Check(DocumentWindowManagerWin::AllWindows().size() == 1 && session.Title() == "World.lum3",
          "File > Open opens it again");
    session.WaitUntilDrawn();
    const SessionTestSupport::Picture reopened = SessionTestSupport::RenderPage(session.Document(), 0.5);
    std::size_t differing = 0;
    if (reopened.rgb.size() == saved.rgb.size())
        for (std::size_t i = 0; i < saved.rgb.size(); ++i) differing += std::abs(int(saved.rgb[i]) - int(reopened.rgb[i])) > 2;
    Check(ShellTestSupport::PageItemCount("World.lum3") == items && SessionTestSupport::MapProjection("World.lum3") == "Robinson" &&
              SessionTestSupport::MapHasBoundary("World.lum3") && SessionTestSupport::MapDatabases("World.lum3").size() == 1,
          "the reopened document holds its " + std::to_string(items) + " page items, the Robinson map with its boundary "
          "and the Earth image");
    Check(!saved.rgb.empty() && reopened.rgb.size() == saved.rgb.size() && differing == 0,
          "and its page renders as it did before it was closed (" + std::to_string(differing) + " channel values differ)");
}

}  // namespace

int Run(HINSTANCE instance, const std::string& folder) {
    // Each check's line as it happens, also when the runner's output is a file.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Session session;
    session.folder = folder;
    const std::string exampleScript =
        DialogsTestSupport::CheckoutFile("framework/src/controller/scripting/examples/World in three projections.lua");
    session.frame = StartProgram(instance, session.prompts);
    if (session.frame) {
        MakeMap(session);
        Exports(session);
        Print(session);
        Scripts(session, exampleScript);
        SaveCloseOpen(session);
        SessionTestSupport::WriteText(session.Path("session.txt"), session.expectations);
    }
    StopProgram(session.frame);
    std::printf("%d checks, %d failed\n", WineChecks::ChecksRun(), WineChecks::ChecksFailed());
    return WineChecks::ChecksFailed();
}

}  // namespace SessionWineTest
