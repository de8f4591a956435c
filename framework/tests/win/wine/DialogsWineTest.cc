// The form dialogs and the run-time dialogs under Wine. Each dialog is opened once from its
// command of a document view on a real map, its controls filled as a user types, and closed with
// OK, then opened again and closed with Cancel: OK changes the map as one undo step, Cancel
// nothing. A thread timer steers each dialog from inside its modal loop (the recipe of the shell's
// prompt tests); a dialog opened from a dialog (Assign Coverage, the colour chooser of a colour
// well, the real one) is steered the same way from inside its own loop. The colour-scheme buttons,
// the Blend previews and the colour well are checked pixel by pixel, the run-time dialog's rows
// against the layout's arithmetic, and every projection's parameters dialog is opened once. A few
// dialogs are captured while they stand.

#include "DialogsWineTest.h"

#include "DialogSteering.h"
#include "DialogsTestSupport.h"
#include "WineChecks.h"
#include "win/base/ShellResources.h"
#include "win/base/SystemPrompts.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/portable/dialogs/DynamicDialogs.h"
#include "win/dialogs/DynamicDlgManager.h"
#include "win/dialogs/FormDialog.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/MDIFrameWindow.h"
#include "win/shell/ShellStartup.h"
#include "win/windows/EarthGLWindow.h"
#include "win/windows/SplashWindow.h"
#include "win/windows/WebFormWindow.h"

#include <colordlg.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DialogsWineTest {

using WineChecks::Check;

namespace {

// ---- steering a modal dialog --------------------------------------------------------------------

// Whether the window lies wholly on the work area of the monitor it is on.
bool OnWorkArea(HWND window, RECT& rect, RECT& area) {
    GetWindowRect(window, &rect);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    area = info.rcWork;
    return rect.left >= area.left && rect.top >= area.top && rect.right <= area.right && rect.bottom <= area.bottom;
}
std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," + std::to_string(r.bottom);
}
// A dialog opened over the test's 900 x 700 frame stands wholly on the screen's work area.
void CheckOnWorkArea(HWND dialog, const std::string& what) {
    RECT rect{}, area{};
    const bool on = OnWorkArea(dialog, rect, area);
    Check(on, what + ": the dialog lies on the work area (" + Describe(rect) + " in " + Describe(area) + ")");
}

// Runs `open` (which shows a dialog modally) with `act` steering the dialog once it stands and
// is painted, as the user sees it.
template <class Open>
auto Steered(const std::string& what, const std::function<void(HWND)>& act, Open open) {
    decltype(open()) result{};
    const bool steered = WineChecks::SteerDialog(
        [&](HWND dialog) {
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
            CheckOnWorkArea(dialog, what);
            act(dialog);
        },
        [&] { result = open(); });
    Check(steered, what + ": the dialog stood and was closed as the test asked");
    return result;
}

using DialogSteering::Choose;
using DialogSteering::Click;
using DialogSteering::ClickTreeAt;
using DialogSteering::FindLeaf;
using DialogSteering::ItemLabel;
using DialogSteering::ItemState;
using DialogSteering::NextItem;
using DialogSteering::Press;
using DialogSteering::Text;
using DialogSteering::TreeItemText;
using DialogSteering::Type;

std::string gScreenshots;
// The screen with the dialog as it stands now, every change painted.
void Capture(HWND dialog, const std::string& name) {
    if (gScreenshots.empty()) return;
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WineChecks::SaveBMP(WineChecks::CaptureScreen(), gScreenshots + "-" + name + ".bmp");
}

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Runs a map command twice: with `fill` then OK (one undo step, checked by `changed`), and with
// `fill` then Cancel (nothing).
void OkAndCancel(const std::string& what, int command, const std::function<void(HWND)>& fill,
                 const std::function<bool()>& changed) {
    const int undoBefore = DialogsTestSupport::UndoCount();
    Steered(what + " (OK)", [&](HWND dialog) {
        fill(dialog);
        Press(dialog, IDOK);
    }, [&] { return DialogsTestSupport::Command(command); });
    Check(DialogsTestSupport::UndoCount() == undoBefore + 1 && changed(), what + ": OK changes the map as one undo step");
    DialogsTestSupport::Undo();
    Steered(what + " (Cancel)", [&](HWND dialog) {
        fill(dialog);
        Press(dialog, IDCANCEL);
    }, [&] { return DialogsTestSupport::Command(command); });
    Check(DialogsTestSupport::UndoCount() == undoBefore && !changed(), what + ": Cancel changes nothing");
}

// ---- the form dialogs ------------------------------------------------------------------------------

void NominalScale() {
    OkAndCancel("Nominal Scale", 40157, [](HWND d) {
        Check(Text(d, 1009).find_first_not_of("0123456789.") == std::string::npos && !Text(d, 1009).empty(),
              "Nominal Scale opens with the map's scale as 1:N (" + Text(d, 1009) + ")");
        Type(d, 1009, "50000000");
        Check(Text(d, 1010) == "500" && Text(d, 1011) == "50000" && Text(d, 1012) == "789.141414",
              "typing 1:50,000,000 rewrites km/cm, m/mm and mi/in: " + Text(d, 1010) + ", " + Text(d, 1011) + ", " + Text(d, 1012));
        Check(Text(d, 1016).find("The current map resolution is ") == 0 && Text(d, 1016).find("^1") == std::string::npos,
              "the current resolution is stated: " + Text(d, 1016));
        Capture(d, "nominal-scale");
    }, [] { return Near(DialogsTestSupport::NominalScale(0), 2e-8, 1e-20); });
}

void Graticule() {
    OkAndCancel("Graticule", 40159, [](HWND d) {
        Click(d, 1061);
        Check(IsDlgButtonChecked(d, 1061) == BST_UNCHECKED && !IsWindowEnabled(GetDlgItem(d, 1063)) &&
                  !IsWindowEnabled(GetDlgItem(d, 1068)) && IsWindowEnabled(GetDlgItem(d, 1062)),
              "unchecking Draw meridians disables their group and the pruning, not the parallels");
        Type(d, 1062, "5");
        Capture(d, "graticule");
    }, [] { return DialogsTestSupport::ParallelSpacing(0) == 5 && !DialogsTestSupport::DrawsMeridians(0); });
}

// File > Preferences > New Map Graticule... on the frame: the same dialog edits the graticule of
// new maps.
void NewMapGraticule(HWND frame) {
    Steered("New Map Graticule", [](HWND d) {
        Type(d, 1062, "7.5");
        Press(d, IDOK);
    }, [&] { return SendMessageW(frame, WM_COMMAND, 40198, 0); });
    Check(ShellFacade::NewMapHasChoice(ShellFacade::kNewMapGraticule) && DialogsTestSupport::NewMapParallelSpacing() == 7.5,
          "New Map Graticule stores the graticule typed into the Graticule dialog");
    ShellFacade::ResetNewMapChoice(ShellFacade::kNewMapGraticule);
}

// The colour of a pixel against an expected one, each channel within `tolerance`.
bool Looks(DWORD pixel, int r, int g, int b, int tolerance) {
    const int pr = int((pixel >> 16) & 0xFF), pg = int((pixel >> 8) & 0xFF), pb = int(pixel & 0xFF);
    return std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance && std::abs(pb - b) <= tolerance;
}

// One scheme button as drawn: its frames, and its ramps stretched into the rest (angular above,
// areal below, from white or near white on the left to the darkest colour on the right).
void CheckSchemeButton(HWND button, bool current, const int angular[3], const int light[3], const int areal[3],
                       const std::string& what) {
    RECT client;
    GetClientRect(button, &client);
    const int w = int(client.right), h = int(client.bottom);
    const HDC dc = GetDC(button);
    const std::vector<DWORD> pixels = WineChecks::ReadPixels(dc, w, h);
    ReleaseDC(button, dc);
    const auto at = [&](int x, int y) { return pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] & 0xFFFFFF; };
    const WinForms::PictureButtonParts parts = WinForms::LayOutPictureButton({0, 0, w, h});
    const DWORD markColour = current ? 0x000000 : 0xFFFFFF;
    const WinForms::Rect& p = parts.picture;
    const int midY = (p.top + p.bottom) / 2;
    Check(at(parts.frame.left, parts.frame.top) == 0 && at(parts.frame.right - 1, parts.frame.bottom - 1) == 0 &&
              at(w / 2, parts.frame.top) == 0,
          what + ": a one-pixel black frame");
    Check(at(parts.inner.left, parts.inner.top) == markColour && at(parts.inner.left + 1, parts.inner.top + 1) == markColour &&
              at(parts.inner.right - 2, parts.inner.bottom - 2) == markColour,
          what + (current ? ": the current scheme's inner frame is black" : ": the other scheme's inner frame is white"));
    Check(Looks(at(p.left, p.top), 255, 255, 255, 6) && Looks(at(p.right - 1, p.top), angular[0], angular[1], angular[2], 8),
          what + ": the angular ramp runs from white to its darkest colour");
    Check(Looks(at(p.left, p.bottom - 1), light[0], light[1], light[2], 6) &&
              Looks(at(p.right - 1, p.bottom - 1), areal[0], areal[1], areal[2], 8) &&
              Looks(at(p.right - 1, midY + 1), areal[0], areal[1], areal[2], 8),
          what + ": the areal ramp runs below it");
}

void DistortionVisualization() {
    const int magenta[3] = {94, 15, 29}, greenLight[3] = {240, 248, 245}, green[3] = {0, 28, 21};
    const int ochre[3] = {42, 27, 1}, blueLight[3] = {240, 244, 252}, blue[3] = {0, 29, 114};
    OkAndCancel("Distortion Visualization", 40186, [&](HWND d) {
        const HWND a = GetDlgItem(d, 1035), b = GetDlgItem(d, 1039);
        const RECT ra = WinUIGlobals::GetWindowRectInParent(a), rb = WinUIGlobals::GetWindowRectInParent(b);
        Check(rb.left == ra.right - 1, "scheme B overlaps scheme A by one pixel");
        Check(Text(d, 1149) == "\xE2\x88\x9E" && Text(d, 1150) == "\xE2\x88\x9E", "the finitized limits show as infinity");
        Check(IsDlgButtonChecked(d, 1141) == BST_CHECKED && !IsWindowEnabled(GetDlgItem(d, 1026)),
              "a map drawing its databases opens on the databases with the gradations disabled");
        CheckSchemeButton(a, true, magenta, greenLight, green, "scheme A");
        CheckSchemeButton(b, false, ochre, blueLight, blue, "scheme B");
        Click(d, 1039);
        UpdateWindow(a);
        UpdateWindow(b);
        CheckSchemeButton(a, false, magenta, greenLight, green, "scheme A after B is chosen");
        CheckSchemeButton(b, true, ochre, blueLight, blue, "scheme B chosen");
        Check(Text(d, 1151).find("ochre") != std::string::npos && Text(d, 1151).find("blue") != std::string::npos,
              "the explanation names scheme B's colours");
        Click(d, 1104);
        Check(IsDlgButtonChecked(d, 1104) == BST_CHECKED && IsDlgButtonChecked(d, 1141) == BST_UNCHECKED &&
                  IsWindowEnabled(GetDlgItem(d, 1144)) && !IsWindowEnabled(GetDlgItem(d, 1023)) &&
                  IsWindowEnabled(GetDlgItem(d, 1026)),
              "choosing Angular checks it alone and enables its limits and the gradations");
        Type(d, 1144, "60");
        Capture(d, "distortion");
    }, [] { return DialogsTestSupport::DistortionMeasure(0) == 0; });
}

void PasteAttributes(ShellPrompts::ScriptedPrompts& prompts) {
    DialogsTestSupport::SelectMap(0);
    DialogsTestSupport::Command(40170);  // Copy Attributes of the Mollweide map
    DialogsTestSupport::SelectMap(1);
    prompts.messages.clear();
    OkAndCancel("Paste Attributes", 40172, [](HWND d) {
        const HWND list = GetDlgItem(d, 1140);
        Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == 17, "Paste Attributes lists the seventeen groups");
        Click(d, 1035);
        Check(SendMessageW(list, LB_GETSELCOUNT, 0, 0) == 17, "All selects every group");
        Click(d, 1036);
        Check(SendMessageW(list, LB_GETSELCOUNT, 0, 0) == 0, "None selects none");
        const LRESULT projection = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"Projection"));
        SendMessageW(list, LB_SETSEL, TRUE, projection);
    }, [] { return DialogsTestSupport::ProjectionName(1) == "Mollweide"; });
    DialogsTestSupport::SelectMap(0);
}

void MapSize() {
    const double resolution = DialogsTestSupport::Resolution(0);
    OkAndCancel("Map Size and Resolution", 40158, [](HWND d) {
        Check(SendMessageW(GetDlgItem(d, 1020), CB_GETCOUNT, 0, 0) == 4 && SendMessageW(GetDlgItem(d, 1023), CB_GETCURSEL, 0, 0) == 0,
              "the unit lists hold the four units, the user's unit chosen");
        Choose(d, 1023, 3);  // pixels/point
        const std::string width = Text(d, 1022);
        Type(d, 1025, "3");
        Check(Text(d, 1022) == width, "with the value I don't change preserved, a resolution keeps the size");
        Capture(d, "map-size");
    }, [] { return DialogsTestSupport::Resolution(0) == 3; });
    Check(DialogsTestSupport::Resolution(0) == resolution, "undo gives the map its resolution back");
}

void StretchAndRotation() {
    OkAndCancel("Stretch and Rotation", 40128, [](HWND d) {
        Type(d, 1062, "90");
        Check(Text(d, 1063) == "0" && Text(d, 1064) == "1" && Text(d, 1065) == "-1" && Text(d, 1066) == "0",
              "a rotation of 90 degrees rewrites the four elements: " + Text(d, 1063) + " " + Text(d, 1064) + " " +
                  Text(d, 1065) + " " + Text(d, 1066));
        Click(d, 1060);
        Check(IsDlgButtonChecked(d, 1060) == BST_CHECKED && IsDlgButtonChecked(d, 1059) == BST_UNCHECKED,
              "Equal Area is the one constraint checked");
    }, [] {
        const auto m = DialogsTestSupport::Affine(0);
        return m.size() == 4 && Near(m[0], 0, 1e-12) && Near(m[1], 1, 1e-12) && Near(m[2], -1, 1e-12) && Near(m[3], 0, 1e-12);
    });
}

void UndistortedLocation() {
    OkAndCancel("Undistorted Location", 40189, [](HWND d) {
        Check(Text(d, 1186).empty() && Text(d, 1187).empty(), "a map without a location opens with empty fields");
        Type(d, 1186, "10N");
        Type(d, 1187, "20\xC2\xB0" "30'W");
    }, [] { return DialogsTestSupport::UndistortedLocation(0) == std::vector<double>{1, 10, -20.5}; });
}

void ProjectPoint() {
    bool stayedOpen = false;
    std::string x, y;
    const int undoBefore = DialogsTestSupport::UndoCount();
    Steered("Project Point", [&](HWND d) {
        Type(d, 1189, "45N");
        Type(d, 1190, "100W");
        Click(d, IDOK);  // "Project"
        stayedOpen = IsWindow(d) && IsWindowVisible(d);
        x = Text(d, 1191);
        y = Text(d, 1192);
        // Enter presses the default button, Cancel.
        PostMessageW(GetDlgItem(d, 1190), WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(GetDlgItem(d, 1190), WM_KEYUP, VK_RETURN, 0);
    }, [] { return DialogsTestSupport::Command(40102); });
    // Where PROJ puts 45N, 100W on the unit sphere's Mollweide map (data/project-point-reference.csv).
    Check(stayedOpen && Near(std::atof(x.c_str()), -1.2663611390350549, 1e-12) && Near(std::atof(y.c_str()), 0.8372734721038817, 1e-12),
          "Project writes the projected point and keeps the dialog open: " + x + ", " + y);
    Check(DialogsTestSupport::UndoCount() == undoBefore, "projecting a point changes nothing");
}

// ---- the data and style dialogs --------------------------------------------------------------------

// The tree's item reached from the top through these texts; null when there is none.
HTREEITEM FindTreeItem(HWND tree, const std::vector<std::string>& texts) {
    HTREEITEM item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (std::size_t level = 0; level < texts.size() && item; ++level) {
        while (item && TreeItemText(tree, item) != texts[level])
            item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)));
        if (item && level + 1 < texts.size()) item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(item)));
    }
    return item;
}

// A click on a tree item as the tree tells its dialog: the item becomes the selection.
void ClickTreeItem(HWND dialog, int id, const std::vector<std::string>& texts) {
    const HWND tree = GetDlgItem(dialog, id);
    const HTREEITEM item = FindTreeItem(tree, texts);
    Check(item != nullptr, "the tree offers " + texts.back());
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
}

int FindListText(HWND dialog, int id, const char* text) {
    return int(SendMessageW(GetDlgItem(dialog, id), CB_FINDSTRINGEXACT, WPARAM(-1),
                            LPARAM(WinUIGlobals::Wide(WinUIGlobals::FromUTF8(text)))));
}

// A dialog opened from a dialog that a test steers (a colour chooser, Assign Coverage), steered
// from a thread timer inside its own loop: the first visible "#32770" other than the dialog that
// opened it goes to the act.
HWND gOuterDialog = nullptr;
int gNestedTicks = 0;
std::function<void(HWND)> gNestedAct;
BOOL CALLBACK FindNestedDialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (window == gOuterDialog || !IsWindowVisible(window) || lstrcmpW(name, L"#32770") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}
void CALLBACK SteerNestedDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND nested = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindNestedDialog, LPARAM(&nested));
    if (!nested && ++gNestedTicks < 100) return;
    KillTimer(nullptr, timer);
    if (!nested) return;
    wchar_t title[64] = {};
    GetWindowTextW(nested, title, 64);
    CheckOnWorkArea(nested, WinUIGlobals::ToUTF8(title) + " (opened from a dialog)");
    gNestedAct(nested);
}
// Runs `open` (which shows a dialog over `outer` modally) with `act` steering that dialog.
void SteerNested(HWND outer, const std::function<void(HWND)>& act, const std::function<void()>& open) {
    gOuterDialog = outer;
    gNestedTicks = 0;
    gNestedAct = act;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, SteerNestedDialog);
    open();
    KillTimer(nullptr, timer);
    gNestedAct = nullptr;
}

// A modal dialog as the user must see it: visible, active, its owner disabled, the top window at
// its centre, and the screen showing it (a good part of its pixels in its face colour, about half
// for Databases, where a dialog hidden behind its frame showed none).
void CheckStandsOnTop(HWND dialog, const std::string& what) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r{};
    GetWindowRect(dialog, &r);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const HWND atCentre = WindowFromPoint(centre);
    const HWND owner = GetWindow(dialog, GW_OWNER);
    Check(IsWindowVisible(dialog) && GetActiveWindow() == dialog && owner && !IsWindowEnabled(owner) && atCentre &&
              GetAncestor(atCentre, GA_ROOT) == dialog,
          what + ": the dialog stands active on top of its disabled owner");
    const WineChecks::Screen screen = WineChecks::CaptureScreen();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const DWORD faceRGB = (DWORD(GetRValue(face)) << 16) | (DWORD(GetGValue(face)) << 8) | GetBValue(face);
    std::size_t total = 0, shown = 0;
    for (LONG y = std::max(r.top, LONG(0)); y < std::min(r.bottom, LONG(screen.height)); ++y)
        for (LONG x = std::max(r.left, LONG(0)); x < std::min(r.right, LONG(screen.width)); ++x) {
            ++total;
            shown += (screen.At(int(x), int(y)) & 0xFFFFFF) == faceRGB;
        }
    Check(total > 0 && shown * 4 > total, what + ": the screen shows the dialog (" + std::to_string(shown) + " of " +
                                              std::to_string(total) + " pixels in its face colour)");
}

void Datum() {
    OkAndCancel("Datum", 40148, [](HWND d) {
        Check(Text(d, 1114) == Text(d, 1115) && !IsWindowEnabled(GetDlgItem(d, 1031)),
              "a map on the sphere: equal axes, no auxiliary latitude to choose (" + Text(d, 1114) + ", " + Text(d, 1115) + ")");
        Click(d, 1106);
        Type(d, 1114, "6400000");
        Check(Text(d, 1115) == "6400000", "with the flattening held, a new semimajor axis carries the semiminor one: " + Text(d, 1115));
        const int nad27 = FindListText(d, 1111, "North American Datum 1927");
        Check(nad27 >= 0, "the datum list offers North American Datum 1927");
        Choose(d, 1111, nad27);
        Check(Text(d, 1114).rfind("6378206.4", 0) == 0 && !Text(d, 1013).empty(),
              "choosing it shows Clarke 1866 and its shift to WGS 84: a = " + Text(d, 1114) + ", dx = " + Text(d, 1013));
        Check(IsWindowEnabled(GetDlgItem(d, 1031)) && !IsWindowEnabled(GetDlgItem(d, 1030)),
              "Mollweide on an ellipsoid needs an auxiliary latitude: Conformal offered, None not");
        Click(d, 1031);
        Capture(d, "datum");
    }, [] { return DialogsTestSupport::DatumName(0) == "North American Datum 1927" && !DialogsTestSupport::DatumIsSphere(0); });
}

// A rich edit holding more text than it shows stands at the start of its text: its first line
// in view and wholly so (the control scrolls by pixels), its text taller than the pane.
void CheckShowsStart(HWND dialog, int id, const std::string& what) {
    const HWND edit = GetDlgItem(dialog, id);
    RECT client{};
    GetClientRect(edit, &client);
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_ALL;
    GetScrollInfo(edit, SB_VERT, &scroll);
    POINTL start{};
    SendMessageW(edit, EM_POSFROMCHAR, WPARAM(&start), 0);
    const LRESULT first = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    Check(scroll.nMax - scroll.nMin + 1 > int(scroll.nPage) && first == 0 && start.y >= 0 && scroll.nPos == 0,
          what + ": the pane shows the start of its text (first visible line " + std::to_string(first) + ", its top at y " +
              std::to_string(start.y) + ", scrolled " + std::to_string(scroll.nPos) + " of " +
              std::to_string(scroll.nMax - scroll.nMin + 1) + " pixels in a page of " + std::to_string(scroll.nPage) + ")");
}

// Two files added at once through the Open prompt (scripted: the real one is driven in the
// prompt tests), the first moved down and deactivated; the details pane describes the selection.
void Databases(ShellPrompts::ScriptedPrompts& prompts) {
    const std::string earth = "/usr/share/xplanet/images/earth.jpg";
    const std::string coast = DialogsTestSupport::CheckoutFile("framework/tests/map/vector/data/coast.shp");
    const std::vector<std::string> before = DialogsTestSupport::Databases(0);
    std::vector<std::string> expected{coast, "-" + earth};
    expected.insert(expected.end(), before.begin(), before.end());
    prompts.openAnswers = {{earth, coast}, {earth, coast}};
    OkAndCancel("Databases", 40147, [&](HWND d) {
        const HWND list = GetDlgItem(d, 1105);
        Click(d, 1039);
        Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == LRESULT(before.size() + 2), "Add any database adds both files chosen");
        SendMessageW(list, LB_SETSEL, FALSE, -1);
        SendMessageW(list, LB_SETSEL, TRUE, 0);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(1105, LBN_SELCHANGE), LPARAM(list));
        Check(Text(d, 1110).find("earth.jpg") != std::string::npos, "the details pane describes the selected image");
        CheckShowsStart(d, 1110, "the image's details");
        Click(d, 1113);
        Click(d, 1115);
        Check(IsWindowEnabled(GetDlgItem(d, 1114)) && !IsWindowEnabled(GetDlgItem(d, 1115)),
              "a deactivated database can be activated, not deactivated again");
        // The shapefile, now on top, given the coverage "Coverage" through Assign Coverage.
        SendMessageW(list, LB_SETSEL, FALSE, -1);
        SendMessageW(list, LB_SETSEL, TRUE, 0);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(1105, LBN_SELCHANGE), LPARAM(list));
        Check(IsWindowEnabled(GetDlgItem(d, 1044)) && !IsWindowEnabled(GetDlgItem(d, 1045)),
              "a shapefile keeping its mapped coverage can be given another, not reverted");
        std::string offered;
        HWND nestedOwner = nullptr;
        SteerNested(d, [&](HWND assign) {
            nestedOwner = GetWindow(assign, GW_OWNER);
            const HWND tree = GetDlgItem(assign, 1153);
            offered = TreeItemText(tree, HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)));
            ClickTreeItem(assign, 1153, {"Coverage"});
            Capture(assign, "assign-coverage");
            Press(assign, IDOK);
        }, [&] { Click(d, 1044); });
        Check(!offered.empty() && IsWindowEnabled(GetDlgItem(d, 1045)),
              "Assign Coverage opens on the shapefile's coverage (" + offered + ") and OK assigns the one chosen, which can be reverted");
        Check(nestedOwner == d, "Assign Coverage is owned by the Databases dialog that opened it");
        CheckStandsOnTop(d, "Databases, after Assign Coverage closed");
        CheckShowsStart(d, 1110, "the shapefile's details");
        Capture(d, "databases");
    }, [&] { return DialogsTestSupport::Databases(0) == expected; });
    prompts.openAnswers.clear();
}

// A click on the definition's colour well opens the system's colour chooser (driven), whose
// colour the fields and the final style's well take.
void PickColorInWell(HWND dialog) {
    const auto scripted = ShellPrompts::Install(std::make_shared<SystemPrompts>());
    SteerNested(dialog, [](HWND chooser) {
        const int ids[] = {0x2c2, 0x2c3, 0x2c4};
        const char* values[] = {"12", "34", "56"};
        for (int i = 0; i < 3; ++i) {
            Type(chooser, ids[i], values[i]);
            SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(ids[i], EN_CHANGE), LPARAM(GetDlgItem(chooser, ids[i])));
        }
        Press(chooser, IDOK);
    }, [&] { SendMessageW(GetDlgItem(dialog, 1139), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); });
    ShellPrompts::Install(scripted);
    CheckStandsOnTop(dialog, "Line Styles, after the colour chooser closed");
    Check(Text(dialog, 1137) == "12" && Text(dialog, 1138) == "34" && Text(dialog, 1108) == "56" && Text(dialog, 1140) == "12",
          "the colour picked in the colour chooser fills the definition and the final style: " + Text(dialog, 1137) + ", " +
              Text(dialog, 1138) + ", " + Text(dialog, 1108));
    // The well as the screen shows it: the colour inside its frame (over white and black halves
    // for the alpha below 1 the path has, each within 40 of the colour).
    const HWND well = GetDlgItem(dialog, 1139);
    UpdateWindow(well);
    RECT client{};
    GetClientRect(well, &client);
    const HDC dc = GetDC(well);
    const std::vector<DWORD> pixels = WineChecks::ReadPixels(dc, int(client.right), int(client.bottom));
    ReleaseDC(well, dc);
    const DWORD centre = pixels.empty() ? 0 : pixels[std::size_t(client.bottom / 2) * std::size_t(client.right) + std::size_t(client.right / 4)];
    Check(Looks(centre, 12, 34, 56, 40), "the well shows the colour (" + std::to_string((centre >> 16) & 0xFF) + ", " +
                                             std::to_string((centre >> 8) & 0xFF) + ", " + std::to_string(centre & 0xFF) + ")");
}

// The chooser opened again, a colour added to the custom colours, then Cancel: the well keeps its
// colour, and the custom colours are stored as the user left them.
void AddCustomColorAndCancel(HWND dialog) {
    DialogsTestSupport::SetPreferenceList("winCustomColors", std::vector<std::uint32_t>(16, RGB(1, 2, 3)));
    const auto scripted = ShellPrompts::Install(std::make_shared<SystemPrompts>());
    SteerNested(dialog, [](HWND chooser) {
        const int ids[] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
        const char* values[] = {"101", "102", "103"};
        for (int i = 0; i < 3; ++i) {
            Type(chooser, ids[i], values[i]);
            SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(ids[i], EN_CHANGE), LPARAM(GetDlgItem(chooser, ids[i])));
        }
        Click(chooser, COLOR_ADD);
        Press(chooser, IDCANCEL);
    }, [&] { SendMessageW(GetDlgItem(dialog, 1139), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); });
    ShellPrompts::Install(scripted);
    const std::vector<std::uint32_t> stored = DialogsTestSupport::PreferenceList("winCustomColors");
    const std::uint32_t added = RGB(101, 102, 103);
    Check(stored.size() == 16 && std::count(stored.begin(), stored.end(), added) == 1 &&
              std::count(stored.begin(), stored.end(), RGB(1, 2, 3)) == 15,
          "a custom colour added in the colour chooser is stored after its Cancel (" + std::to_string(stored.size()) +
              " stored, " + std::to_string(std::count(stored.begin(), stored.end(), added)) + " of it)");
    Check(Text(dialog, 1137) == "12" && Text(dialog, 1138) == "34" && Text(dialog, 1108) == "56",
          "Cancel in the colour chooser leaves the definition's colour: " + Text(dialog, 1137) + ", " + Text(dialog, 1138) +
              ", " + Text(dialog, 1108));
}

void LineStyles() {
    OkAndCancel("Line Styles", 40160, [](HWND d) {
        const HWND tree = GetDlgItem(d, 1153);
        const HTREEITEM first = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        const HTREEITEM second = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(first)));
        Check(TreeItemText(tree, first) == "Map" && TreeItemText(tree, second) == "Graticule",
              "the style tree begins with Map and Graticule: " + TreeItemText(tree, first) + ", " + TreeItemText(tree, second));
        ClickTreeItem(d, 1153, {"Graticule", "Parallel", "Tropic"});
        Choose(d, 1152, 1);  // "Define new attributes:"
        PickColorInWell(d);
        AddCustomColorAndCancel(d);
        Type(d, 1154, "2");
        Check(Text(d, 1023) == "2", "the final width follows the definition: " + Text(d, 1023));
        Type(d, 1063, "4, 2;1");
        Check(Text(d, 1064) == "4 2 1", "the final dash pattern is written with single blanks: " + Text(d, 1064));
        Capture(d, "line-styles");
    }, [] {
        return DialogsTestSupport::LineWidth(0, "Graticule/Parallel/Tropic") == 2 &&
               DialogsTestSupport::LineWidth(0, "Graticule/Parallel/Equator") == 1;
    });
}

// OK on a dialog holding `text` in field `id`: the error box says `message` (or, with `prefix`,
// begins with it) and the dialog stays open.
void RefusedOnOK(HWND d, ShellPrompts::ScriptedPrompts& prompts, const std::string& what, int id, const std::string& text,
                 const std::string& message, bool prefix = false) {
    const std::size_t before = prompts.messages.size();
    Type(d, id, text);
    SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    WineChecks::Pump(20);
    const std::string shown = prompts.messages.size() == before + 1 ? prompts.messages.back().text : "<no message>";
    const bool said = prefix ? shown.rfind(message, 0) == 0 : shown == message;
    Check(IsWindowVisible(d) && said && Text(d, id) == text,
          what + ": \"" + (text.size() > 20 ? text.substr(0, 20) + "..." : text) + "\" is refused with its message (" + shown +
              "), the dialog open, the text kept");
}

// What a user may type that the Nominal Scale dialog cannot take: each is refused with the
// field's range, or the scales the map takes, and the dialog stays open; OK after them, with the
// map's own scale typed back, leaves the document as it was (no undo step). The least scale the
// refusal names is then taken, and the map drawn at it.
void NominalScaleRefusals(ShellPrompts::ScriptedPrompts& prompts) {
    prompts.messages.clear();
    const int undoBefore = DialogsTestSupport::UndoCount();
    const double scaleBefore = DialogsTestSupport::NominalScale(0);
    std::string least;
    Steered("Nominal Scale refusals", [&](HWND d) {
        const std::string own = Text(d, 1009);
        const std::pair<int, const char*> fields[] = {{1009, "The scale denominator"}, {1010, "Kilometers per centimeter"},
                                                      {1011, "Meters per millimeter"}, {1012, "Miles per inch"},
                                                      {1013, "The globe radius"}};
        for (const auto& [id, name] : fields)
            for (const std::string& text : {std::string("abc"), std::string("NaN"), std::string("-0"), std::string(),
                                            std::string(400, '9')})
                RefusedOnOK(d, prompts, "Nominal Scale", id, text,
                            "Invalid scale.  " + std::string(name) + " must be a number greater than 0.");
        const std::string tooLarge = "The map would be too large to draw at this scale.  At this resolution it can be drawn at scales from 1:";
        const std::string tooSmall = "The map would be too small to draw at this scale.  At this resolution it can be drawn at scales from 1:";
        RefusedOnOK(d, prompts, "Nominal Scale", 1009, "1", tooLarge, true);
        RefusedOnOK(d, prompts, "Nominal Scale", 1013, "1e308", tooLarge, true);
        RefusedOnOK(d, prompts, "Nominal Scale", 1009, "1e308", tooSmall, true);
        const std::string& said = prompts.messages.empty() ? std::string() : prompts.messages.back().text;
        if (const std::size_t to = said.rfind(" to 1:"); to != std::string::npos)
            least = said.substr(to + 6, said.size() - to - 7);
        Type(d, 1009, own);
        Press(d, IDOK);
    }, [] { return DialogsTestSupport::Command(40157); });
    Check(DialogsTestSupport::UndoCount() == undoBefore && DialogsTestSupport::NominalScale(0) == scaleBefore,
          "Nominal Scale: OK after the refusals with the map's own scale leaves the document unchanged (" +
              std::to_string(DialogsTestSupport::UndoCount() - undoBefore) + " undo steps, 1:" +
              Number(1 / DialogsTestSupport::NominalScale(0)) + ")");
    // The least scale the map takes (its image 2 pixels high) is taken and the map drawn at it.
    const std::size_t messages = prompts.messages.size();
    Steered("Nominal Scale at the least scale", [&](HWND d) {
        Type(d, 1009, least);
        Press(d, IDOK);
    }, [] { return DialogsTestSupport::Command(40157); });
    Check(!least.empty() && DialogsTestSupport::UndoCount() == undoBefore + 1 && prompts.messages.size() == messages &&
              Near(DialogsTestSupport::NominalScale(0), 1 / std::atof(least.c_str()), 1e-9 / std::atof(least.c_str())),
          "Nominal Scale: the least scale the refusal names (1:" + least + ") is drawn without an error (" +
              std::to_string(prompts.messages.size() - messages) + " messages, " +
              std::to_string(DialogsTestSupport::UndoCount() - undoBefore) + " undo steps, 1:" +
              Number(1 / DialogsTestSupport::NominalScale(0)) + ")");
    DialogsTestSupport::Undo();
}

// What a user may type that a Line Styles field cannot take: each is refused with the field's
// range and the dialog stays open; Cancel then leaves the document as it was.
void LineStylesRefusals(ShellPrompts::ScriptedPrompts& prompts) {
    prompts.messages.clear();
    const int undoBefore = DialogsTestSupport::UndoCount();
    const double widthBefore = DialogsTestSupport::LineWidth(0, "Graticule/Parallel/Tropic");
    Steered("Line Styles refusals", [&](HWND d) {
        ClickTreeItem(d, 1153, {"Graticule", "Parallel", "Tropic"});
        Choose(d, 1152, 1);  // "Define new attributes:"
        const std::string byte = " must be a whole number between 0 and 255 inclusive";
        const std::pair<int, std::string> fields[] = {
            {1137, "Red" + byte}, {1138, "Green" + byte}, {1108, "Blue" + byte}, {1061, "Alpha" + byte},
            {1154, "Width must be a number of points, 0 or more"},
            {1063, "Dash pattern must be \"none\" or lengths in points, 0 or more, separated by blanks, commas or semicolons"}};
        for (const auto& [id, message] : fields) {
            for (const std::string& text : {std::string("abc"), std::string("NaN"), std::string("1e308"), std::string(400, '9'),
                                            std::string("0.51.5")})
                RefusedOnOK(d, prompts, "Line Styles", id, text, message);
            // A colour channel takes no sign and no 225255; a width and a dash pattern take -0 as 0.
            if (id != 1154 && id != 1063) {
                RefusedOnOK(d, prompts, "Line Styles", id, "-0", message);
                RefusedOnOK(d, prompts, "Line Styles", id, "225255", message);
            }
            Type(d, id, "");
        }
        Press(d, IDCANCEL);
    }, [] { return DialogsTestSupport::Command(40160); });
    Check(DialogsTestSupport::UndoCount() == undoBefore &&
              DialogsTestSupport::LineWidth(0, "Graticule/Parallel/Tropic") == widthBefore,
          "Line Styles: Cancel after the refusals leaves the document unchanged");
}

// Both maps selected: the two previews stand in the placeholders' places, the panes are filled,
// and OK places the blend as a new map.
void Blend() {
    DialogsTestSupport::SelectBothMaps();
    const int maps = DialogsTestSupport::MapCount();
    OkAndCancel("Blend", 40232, [](HWND d) {
        Check(Text(d, 1185) == "0.5", "P starts at 0.5");
        // Each preview, as the screen shows it, holds its map's drawing over the face colour.
        WineChecks::Pump(300);
        for (const int id : {1184, 1035}) {
            const HWND preview = GetDlgItem(d, id);
            wchar_t name[64] = {};
            GetClassNameW(preview, name, 64);
            RECT client{};
            GetClientRect(preview, &client);
            const HDC dc = GetDC(preview);
            const std::vector<DWORD> pixels = WineChecks::ReadPixels(dc, int(client.right), int(client.bottom));
            ReleaseDC(preview, dc);
            const COLORREF face = GetSysColor(COLOR_BTNFACE);
            const DWORD faceRGB = (DWORD(GetRValue(face)) << 16) | (DWORD(GetGValue(face)) << 8) | GetBValue(face);
            std::size_t drawn = 0;
            for (const DWORD pixel : pixels) drawn += (pixel & 0xFFFFFF) != faceRGB;
            Check(WinUIGlobals::ToUTF8(name) != "Static" && drawn > pixels.size() / 50,
                  "preview " + std::to_string(id) + " stands in its placeholder's place and shows its map (" +
                      std::to_string(drawn) + " of " + std::to_string(pixels.size()) + " pixels drawn)");
            RECT onScreen{};
            GetWindowRect(preview, &onScreen);
            const WineChecks::Screen screen = WineChecks::CaptureScreen();
            std::size_t shown = 0;
            for (LONG y = std::max(onScreen.top, LONG(0)); y < std::min(onScreen.bottom, LONG(screen.height)); ++y)
                for (LONG x = std::max(onScreen.left, LONG(0)); x < std::min(onScreen.right, LONG(screen.width)); ++x)
                    shown += (screen.At(int(x), int(y)) & 0xFFFFFF) != faceRGB;
            Check(shown == drawn, "the screen shows preview " + std::to_string(id) + " as drawn (" + std::to_string(shown) + " pixels)");
        }
        Check(Text(d, 1052).find("Mollweide") != std::string::npos || Text(d, 1053).find("Mollweide") != std::string::npos,
              "the panes name the maps' projections");
        Type(d, 1185, "0.25");
        // Captured as the screen stands after the paint: under Wine the second preview was not yet
        // back on the screen when the capture forced a redraw of every child just before it.
        WineChecks::Pump(500);
        if (!gScreenshots.empty()) WineChecks::SaveBMP(WineChecks::CaptureScreen(), gScreenshots + "-blend.bmp");
    }, [&] { return DialogsTestSupport::MapCount() == maps + 1; });
    DialogsTestSupport::SelectMap(0);
}

// Boundaries on the Mollweide map: the globe stands in its placeholder's place and draws the
// Earth; typing a corner checks Corners:; a drag on the globe with the mouse sets the corners;
// Custom... shows the boundary XML with CR LF line ends and takes a
// boundary typed with non-Latin characters; the diagram stands in its placeholder's place, shows
// the sampled map, and a drag on it with the mouse crops the map.
void Boundaries() {
    const std::string comment = "<!-- \xE2\x88\x82 \xE5\xA2\x83\xE7\x95\x8C -->";
    OkAndCancel("Boundaries", 40155, [&](HWND d) {
        Check(IsDlgButtonChecked(d, 1131) == BST_CHECKED && Text(d, 1117).empty(),
              "a map without boundary opens with Unconstrained checked and empty corners");
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const DWORD faceRGB = (DWORD(GetRValue(face)) << 16) | (DWORD(GetGValue(face)) << 8) | GetBValue(face);
        const HWND globeWindow = GetDlgItem(d, 1034);
        auto* globe = dynamic_cast<EarthGLWindow*>(WindowBase::FromHandle(globeWindow));
        Check(globe != nullptr, "the globe stands where the placeholder was");
        RECT area{};
        GetClientRect(globeWindow, &area);
        const int gw = int(area.right), gh = int(area.bottom);
        if (globe) {
            RedrawWindow(globeWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            // The flat map (the default view) fills the window with the Earth: no pixel of the
            // read-back frame is the dialog's face or black.
            const std::vector<DWORD>& frame = globe->Frame();
            const auto blank = std::count_if(frame.begin(), frame.end(), [&](DWORD p) { return p == faceRGB || p == 0; });
            Check(gw == 2 * gh && gh > 200 && frame.size() == std::size_t(gw) * std::size_t(gh) && blank < long(frame.size() / 100),
                  "the globe, " + std::to_string(gw) + " x " + std::to_string(gh) + ", draws the flat map (" +
                      std::to_string(blank) + " blank pixels)");
            // 3D shows the two globes on their background; 2D (kept for the next opening) the map again.
            Click(d, 1113);
            RedrawWindow(globeWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            const auto background = std::count_if(globe->Frame().begin(), globe->Frame().end(), [&](DWORD p) { return p == 0; });
            Check(globe->Logic().ViewModeValue() == EarthGLWindowLogic::kTwoGlobes && background > long(frame.size() / 5),
                  "3D turns the globe into two globes (" + std::to_string(background) + " background pixels)");
            Click(d, 1112);
            Check(globe->Logic().ViewModeValue() == EarthGLWindowLogic::kFlatMap, "2D turns it back into the flat map");
        }
        Type(d, 1117, "60N");
        Check(IsDlgButtonChecked(d, 1132) == BST_CHECKED && IsDlgButtonChecked(d, 1131) == BST_UNCHECKED,
              "typing a latitude into North: checks Corners: alone");
        if (globe) {
            // A drag with the mouse from 0N 0E to a quarter of the map east and a sixth south.
            PostMessageW(globeWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gw / 2, gh / 2));
            PostMessageW(globeWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(gw / 2 + gw / 16, gh / 2 + gh / 12));
            PostMessageW(globeWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(gw / 2 + gw / 8, gh / 2 + gh / 6));
            PostMessageW(globeWindow, WM_LBUTTONUP, 0, MAKELPARAM(gw / 2 + gw / 8, gh / 2 + gh / 6));
            WineChecks::PumpUntil(2000, [&] { return !Text(d, 1118).empty(); });
            Check(IsDlgButtonChecked(d, 1132) == BST_CHECKED && Text(d, 1117) == "0\xC2\xB0N" &&
                      Text(d, 1118) == "30\xC2\xB0S" && Text(d, 1061) == "0\xC2\xB0" "E" && Text(d, 1062) == "45\xC2\xB0" "E",
                  "a drag on the globe checks Corners: and writes them: " + Text(d, 1117) + ", " + Text(d, 1118) + ", " +
                      Text(d, 1061) + ", " + Text(d, 1062));
        }
        // No boundary again ("Out of bounds"), so the diagram below waits for the custom one's sampling.
        Type(d, 1118, "");
        std::string shown;
        SteerNested(d, [&](HWND custom) {
            shown = Text(custom, 1135);
            Type(custom, 1135, comment + "\r\n<boundary inside='0,0'><path>\r\n"
                               "<segment start='50,0' middle='50,90' end='50,180' />\r\n"
                               "<segment start='50,180' middle='50,-90' end='50,0' /></path></boundary>");
            Check(!IsWindowEnabled(d), "Custom Boundaries keeps the Boundaries dialog disabled while it stands");
            Capture(custom, "custom-boundaries");
            Press(custom, IDOK);
        }, [&] { Click(d, 1134); });
        Check(shown.find("\r\n<boundary inside='90,0'>\r\n") != std::string::npos,
              "Custom... shows the example boundary with CR LF line ends");
        Check(IsDlgButtonChecked(d, 1134) == BST_CHECKED && IsDlgButtonChecked(d, 1132) == BST_UNCHECKED,
              "Custom... is checked alone");

        const HWND diagram = GetDlgItem(d, 1036);
        RECT client{};
        GetClientRect(diagram, &client);
        const auto drawn = [&] {
            const HDC dc = GetDC(diagram);
            const std::vector<DWORD> pixels = WineChecks::ReadPixels(dc, int(client.right), int(client.bottom));
            ReleaseDC(diagram, dc);
            return std::size_t(std::count_if(pixels.begin(), pixels.end(), [&](DWORD p) { return p != faceRGB; }));
        };
        const std::size_t cells = std::size_t(client.right) * std::size_t(client.bottom);
        const bool sampled = WineChecks::PumpUntil(10000, [&] { return drawn() > cells / 2; });
        Check(sampled && client.right == client.bottom && client.right > 100,
              "the diagram, " + std::to_string(client.right) + " pixels square, shows the sampled map (" +
                  std::to_string(drawn()) + " of " + std::to_string(cells) + " pixels drawn)");
        const int w = int(client.right), h = int(client.bottom);
        SendMessageW(diagram, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w / 2 - w / 8, h / 2 - h / 10));
        SendMessageW(diagram, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(w / 2, h / 2));
        SendMessageW(diagram, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(w / 2 + w / 8, h / 2 + h / 10));
        SendMessageW(diagram, WM_LBUTTONUP, 0, MAKELPARAM(w / 2 + w / 8, h / 2 + h / 10));
        Check(IsDlgButtonChecked(d, 1115) == BST_CHECKED && IsDlgButtonChecked(d, 1114) == BST_UNCHECKED,
              "pressing on the map in the diagram checks Arbitrary Rectangle");
        RECT placed{};
        GetWindowRect(d, &placed);
        Check(placed.left >= 0 && placed.top >= 0 && placed.right <= GetSystemMetrics(SM_CXSCREEN),
              "the dialog, wider than the frame it is centred over, stays on the screen");
        // Captured as the screen stands after the paint (see Blend).
        WineChecks::Pump(500);
        if (!gScreenshots.empty()) WineChecks::SaveBMP(WineChecks::CaptureScreen(), gScreenshots + "-boundaries.bmp");
    }, [&] {
        const std::string xml = DialogsTestSupport::BoundaryXML(0);
        return xml.rfind(comment + "\n<boundary inside='0,0'><path>\n", 0) == 0 && xml.find('\r') == std::string::npos &&
               DialogsTestSupport::HasCropping(0);
    });
}

// File > Preferences > General... on the frame: the three panes on their tabs, the measuring bar
// drawn, the folder chosen through the folder prompt (scripted: the real browser cannot be
// steered), and OK storing what was typed on each pane.
void ChooseTab(HWND dialog, int tab) {
    const HWND tabs = GetDlgItem(dialog, 1027);
    SendMessageW(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
    NMHDR header{tabs, 1027, UINT(TCN_SELCHANGE)};
    SendMessageW(dialog, WM_NOTIFY, 1027, LPARAM(&header));
}
// A pane's control: the pane is a child dialog of the tab control.
HWND PaneItem(HWND dialog, int id) {
    const HWND pane = GetWindow(GetDlgItem(dialog, 1027), GW_CHILD);
    for (HWND child = pane; child; child = GetWindow(child, GW_HWNDNEXT))
        if (const HWND item = GetDlgItem(child, id)) return item;
    return nullptr;
}
std::string PaneText(HWND dialog, int id) {
    const HWND item = PaneItem(dialog, id);
    return item ? WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(item)) : std::string("<no control>");
}
void PaneType(HWND dialog, int id, const std::string& text) {
    if (const HWND item = PaneItem(dialog, id)) SetWindowTextW(item, WinUIGlobals::Wide(WinUIGlobals::FromUTF8(text)));
}

void Preferences(HWND frame, ShellPrompts::ScriptedPrompts& prompts) {
    prompts.folderAnswers = {std::string("/tmp")};
    prompts.folders.clear();
    Steered("Preferences", [&](HWND d) {
        Check(SendMessageW(GetDlgItem(d, 1027), TCM_GETITEMCOUNT, 0, 0) == 3 && PaneText(d, 1036) == "20",
              "Preferences opens on General with the undo steps: " + PaneText(d, 1036));
        PaneType(d, 1036, "35");
        ChooseTab(d, 1);
        Check(PaneItem(d, 1036) == nullptr && PaneText(d, 1042) != "<no control>" &&
                  PaneText(d, 1032).find("^1") == std::string::npos,
              "Display replaces General, the system's resolution stated: " + PaneText(d, 1032));
        const HWND bar = PaneItem(d, 1034);
        RECT client{};
        GetClientRect(bar, &client);
        UpdateWindow(bar);
        const HDC dc = GetDC(bar);
        const std::vector<DWORD> pixels = WineChecks::ReadPixels(dc, int(client.right), int(client.bottom));
        ReleaseDC(bar, dc);
        const int mid = int(client.bottom) / 2;
        const auto at = [&](int x, int y) { return pixels[std::size_t(y) * std::size_t(client.right) + std::size_t(x)] & 0xFFFFFF; };
        Check(client.right > 100 && at(0, mid) == 0 && at(int(client.right) - 1, mid + 1) == 0 && at(client.right / 2, mid - 1) == 0 &&
                  at(client.right / 2, mid - 2) != 0 && at(client.right / 2, mid + 2) != 0,
              "the measuring bar is black, three pixels high, across its width");
        Capture(d, "preferences-display");
        ChooseTab(d, 2);
        SendMessageW(PaneItem(d, 1031), BM_CLICK, 0, 0);
        // Shown as Wine's programs name it (a drive letter, backslashes), never the POSIX path.
        const std::string shown = WinUIGlobals::ToUTF8(WinUIGlobals::FromPosixPath("/tmp"));
        Check(prompts.folders.size() == 1 && shown.size() > 3 && shown.compare(1, 2, ":\\") == 0 &&
                  PaneText(d, 1049) == shown && IsWindowEnabled(PaneItem(d, 1035)),
              "a custom folder asks for one at once and shows it as a Windows path: " + PaneText(d, 1049));
        Capture(d, "preferences");
        Press(d, IDOK);
    }, [&] { return SendMessageW(frame, WM_COMMAND, 40196, 0); });
    Check(DialogsTestSupport::PreferenceInt("undoHistorySteps", -1) == 35 &&
              DialogsTestSupport::PreferenceText("customTempFolderPath") == "/tmp",
          "OK stores the undo steps typed on General and the folder chosen on Advanced");
}

// ---- the run-time dialogs --------------------------------------------------------------------------

struct Child {
    HWND window;
    std::string className;
    std::string text;
    RECT rect;
};

// The dialog's own children, in their order.
std::vector<Child> Children(HWND dialog) {
    std::vector<Child> children;
    for (HWND window = GetWindow(dialog, GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        children.push_back({window, WinUIGlobals::ToUTF8(name), WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(window)),
                            WinUIGlobals::GetWindowRectInParent(window)});
    }
    return children;
}

bool SameBox(const RECT& r, const DynamicUI::LayoutBox& box, bool heightToo = true) {
    return r.left == box.x && r.top == box.y && r.right - r.left == box.width && (!heightToo || r.bottom - r.top == box.height);
}

void DocumentLayout(ShellPrompts::ScriptedPrompts& prompts) {
    double width = 612, height = 792;
    prompts.messages.clear();
    const bool confirmed = Steered("Document Layout", [&](HWND d) {
        const std::vector<Child> c = Children(d);
        Check(c.size() == 8 && c[0].className == "Static" && c[1].className == "Edit" && c[2].className == "ComboBox" &&
                  c[6].text == "OK" && c[7].text == "Cancel",
              "two unit rows, label, field and units each, come before OK and Cancel");
        Check(!GetDlgItem(d, IDC_DYNAMIC_LABEL) && !GetDlgItem(d, IDC_DYNAMIC_POPUP) && !GetDlgItem(d, IDC_DYNAMIC_EDIT),
              "the template's three controls are gone");
        if (c.size() != 8) return;
        Check(WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(d)) == "Document Layout" &&
                  c[0].text == "Document Width:" && c[3].text == "Document Height:" && c[1].text == "215.9",
              "the title, the labels and the width in the user's unit (" + c[1].text + " mm)");
        Check(SendMessageW(c[2].window, CB_GETCOUNT, 0, 0) == 5 && SendMessageW(c[2].window, CB_GETCURSEL, 0, 0) == 0,
              "the units: mm, cm, inches, points and pages, mm chosen");
        DWORD start = 1, end = 0;
        SendMessageW(c[1].window, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        Check(GetFocus() == c[1].window && start == 0 && end == 5, "the first field has the focus with its text selected");
        // Every row where the layout puts it, from the heights of the windows made.
        RECT client;
        GetClientRect(d, &client);
        DynamicUI::LayoutCursor cursor = DynamicUI::StartLayout(
            int(client.right), int(c[0].rect.bottom - c[0].rect.top), int(c[1].rect.bottom - c[1].rect.top),
            int(c[2].rect.bottom - c[2].rect.top));
        const DynamicUI::RowBoxes first = DynamicUI::LayOutUnitizedRow(cursor);
        const DynamicUI::RowBoxes second = DynamicUI::LayOutUnitizedRow(cursor);
        Check(SameBox(c[0].rect, first.label) && SameBox(c[1].rect, first.field) && SameBox(c[2].rect, first.popUp, false) &&
                  SameBox(c[3].rect, second.label) && SameBox(c[4].rect, second.field) && SameBox(c[5].rect, second.popUp, false),
              "the rows lie where the layout cursor puts them");
        const int buttonsTop = DynamicUI::ButtonsTop(cursor);
        Check(c[6].rect.top == buttonsTop && c[7].rect.top == buttonsTop &&
                  client.bottom == DynamicUI::FittedClientHeight(buttonsTop, int(c[6].rect.bottom - c[6].rect.top)),
              "OK and Cancel lie under the rows and the dialog ends 8 pixels below them");
        Choose(d, GetDlgCtrlID(c[2].window), 4);
        Check(WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(c[1].window)) == "1", "the width is one page");
        SetWindowTextW(c[1].window, L"2");
        SetWindowTextW(c[4].window, L"abc");
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        Check(IsWindowVisible(d) && prompts.messages.size() == 1 && prompts.messages[0].text == "Bad value for Document Height." &&
                  prompts.messages[0].caption == "Error",
              "a height that is no number keeps the dialog open with \"Bad value for Document Height.\"");
        SetWindowTextW(c[4].window, L"300");
        Capture(d, "document-layout");
        Press(d, IDOK);
    }, [&] { return DialogsTestSupport::DocumentLayout(width, height, 612, 792); });
    Check(confirmed && width == 1224 && Near(height, 300 / 25.4 * 72, 1e-9),
          "OK gives two pages' width and 300 mm of height: " + Number(width) + " x " + Number(height));
}

// Map > Generalization > Level... on the selected map: a run-time dialog of one field, whose
// check refuses a level out of range in a box and keeps the dialog open.
void GeneralizationLevel(ShellPrompts::ScriptedPrompts& prompts) {
    prompts.messages.clear();
    OkAndCancel("Generalization Level", 40230, [&](HWND d) {
        const std::vector<Child> c = Children(d);
        Check(c.size() == 4 && c[0].text == "Vector line work detail (normally 1.0):" && c[1].className == "Edit",
              "the level's label and field come before OK and Cancel");
        if (c.size() != 4) return;
        SetWindowTextW(c[1].window, L"500");
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        Check(IsWindowVisible(d) && !prompts.messages.empty() &&
                  prompts.messages.back().text == "The generalization level must be greater than 0.01 and less than 100.0.",
              "a level of 500 is refused and the dialog stays open");
        SetWindowTextW(c[1].window, L"2.5");
    }, [] { return DialogsTestSupport::GeneralizationLevel(0) == 2.5; });
}

// Map > Interruptions > Gores...: the gore count, 12 for a map without gores.
void Gores() {
    OkAndCancel("Gores", 40205, [](HWND d) {
        const std::vector<Child> c = Children(d);
        Check(c.size() == 4 && c[0].text == "Gore Count:" && c[1].text == "12", "Gores asks for the count, 12 to start with");
        if (c.size() == 4) SetWindowTextW(c[1].window, L"8");
    }, [] {
        unsigned count = 0;
        return DialogsTestSupport::InterruptionKind(0, count) == 4 && count == 8;
    });
}

// File > Size Document to Content...: one margin row in the user's unit, its number checked.
void SizeToContent(ShellPrompts::ScriptedPrompts& prompts) {
    prompts.messages.clear();
    const double before = DialogsTestSupport::PageWidth();
    OkAndCancel("Size Document to Content", 40191, [&](HWND d) {
        const std::vector<Child> c = Children(d);
        Check(c.size() == 5 && c[0].text == "Margin:" && c[1].className == "Edit" && c[2].className == "ComboBox",
              "the margin's label, field and units come before OK and Cancel");
        if (c.size() != 5) return;
        SetWindowTextW(c[1].window, L"ten");
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        Check(IsWindowVisible(d) && !prompts.messages.empty() && prompts.messages.back().text == "Bad value for Margin.",
              "a margin that is no number is refused with \"Bad value for Margin.\"");
        SetWindowTextW(c[1].window, L"10");
    }, [&] { return DialogsTestSupport::PageWidth() != before; });
}

// Test > Add all maps to current document: the AutoTest dialog's ten fields and quality list;
// the last test index typed as 1, the gallery places its maps (a reprojection and a distortion map
// of each projection) on the frame's timer.
void AutoTestGallery() {
    const int before = DialogsTestSupport::PageItemCount();
    const bool confirmed = Steered("AutoTest", [&](HWND d) {
        const std::vector<Child> c = Children(d);
        // Ten labelled fields, the quality list after the seventh, then OK and Cancel.
        Check(c.size() == 24 && WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(d)) == "AutoTest" &&
                  c[0].text == "Scale Multiplier:" && c[1].text == "1.0" && c[13].text == "0\xC2\xB0, 0\xC2\xB0, 0\xC2\xB0" &&
                  c[14].text == "Quality:" && c[15].className == "ComboBox" && c[15].text == "Draft" &&
                  c[20].text == "Last test index:" && c[21].text == "99999",
              "AutoTest shows its ten fields with their defaults and the quality list (" + std::to_string(c.size()) +
                  " controls)");
        if (c.size() != 24) return;
        SetWindowTextW(c[21].window, L"1");
        Press(d, IDOK);
    }, [] { return DialogsTestSupport::Command(40116); });
    const bool placed = WineChecks::PumpUntil(30000, [&] { return DialogsTestSupport::PageItemCount() >= before + 2; });
    Check(confirmed && placed,
          "the gallery places maps of the catalogue's first projection on the frame's timer, one a step (" +
              std::to_string(DialogsTestSupport::PageItemCount() - before) + " so far)");
}

// The catalogue's parameters dialogs, one of each layout (the native tests lay out every one): each
// stands with its rows inside it, one under the other, and is confirmed.
struct ParameterSweep {
    int dialogs = 0;
    int rows = 0;
    std::string failures;
};
ParameterSweep* gSweep = nullptr;

void CALLBACK ConfirmEachDialog(HWND, UINT, UINT_PTR, DWORD) {
    const HWND dialog = WineChecks::StandingDialog();
    if (!gSweep || !dialog || GetPropW(dialog, L"LumoraChecked")) return;
    SetPropW(dialog, L"LumoraChecked", HANDLE(1));
    ++gSweep->dialogs;
    const std::vector<Child> children = Children(dialog);
    RECT client;
    GetClientRect(dialog, &client);
    const std::string title = WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(dialog));
    LONG rowsBottom = 0;
    LONG okTop = -1, okBottom = -1;
    for (const Child& c : children) {
        if (c.text == "OK") {
            okTop = c.rect.top;
            okBottom = c.rect.bottom;
            continue;
        }
        if (c.className == "Static") {
            ++gSweep->rows;
            if (c.rect.top < rowsBottom - 3) gSweep->failures += title + ": rows overlap\n";
            if (c.rect.left < 0 || c.rect.right > client.right / 2) gSweep->failures += title + ": a label leaves its column\n";
        }
        if (c.className == "Edit" || c.className == "ComboBox") {
            if (c.rect.right > client.right) gSweep->failures += title + ": a field leaves the dialog\n";
            const LONG bottom = c.className == "Edit" ? c.rect.bottom : c.rect.top + 20;
            rowsBottom = std::max(rowsBottom, bottom);
        }
    }
    if (okTop < rowsBottom + 8 || client.bottom != okBottom + 8) gSweep->failures += title + ": the buttons are not under the rows\n";
    RECT rect{}, area{};
    if (!OnWorkArea(dialog, rect, area)) gSweep->failures += title + ": off the work area (" + Describe(rect) + ")\n";
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void ParametersDialogs() {
    ParameterSweep sweep;
    gSweep = &sweep;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, ConfirmEachDialog);
    const DWORD started = GetTickCount();
    std::string failures;
    int aspects = 0;
    const int run = DialogsTestSupport::ParametersDialogOfEachLayout(aspects, failures);
    KillTimer(nullptr, timer);
    gSweep = nullptr;
    Check(aspects > 100 && run > 3 && sweep.dialogs == run && failures.empty() && sweep.failures.empty(),
          "a parameters dialog of each of the " + std::to_string(run) + " layouts the catalogue's " +
              std::to_string(aspects) + " aspects have (" + std::to_string(sweep.rows) +
              " rows) stands laid out and is confirmed unchanged, in " + std::to_string(GetTickCount() - started) +
              " ms" + (failures.empty() && sweep.failures.empty() ? "" : ":\n" + failures + sweep.failures));
}

// ---- Change Projection and the HTML page dialog ---------------------------------------------------

// A click at a point of a tree: the tree runs its own tracking loop on the button-down, so the
// button-up is posted first.
// Opened on the two selected maps: the classes with their icons on 22-pixel rows, the first
// map's projection chosen; a click on its class's icon leaves the mark on it; a click on another
// projection moves the mark there, and OK gives both maps that projection in one undo step.
void ChangeProjection() {
    DialogsTestSupport::SelectBothMaps();
    const std::string before0 = DialogsTestSupport::ProjectionName(0), before1 = DialogsTestSupport::ProjectionName(1);
    const int undoBefore = DialogsTestSupport::UndoCount();
    Steered("Change Projection (OK)", [&](HWND d) {
        const HWND tree = GetDlgItem(d, 1124);
        Check(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0) == 22, "the projection tree's rows are 22 pixels high");
        const auto images = HIMAGELIST(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_STATE, 0));
        Check(images && ImageList_GetImageCount(images) == 7, "the tree's state images are the six class icons after an unused one");
        int k = 0;
        bool icons = true;
        for (HTREEITEM item = NextItem(tree, nullptr, TVGN_ROOT); item; item = NextItem(tree, item, TVGN_NEXT))
            icons = icons && (ItemState(tree, item, TVIS_STATEIMAGEMASK) >> 12) == UINT(++k);
        Check(icons && k == 6, "class k shows state image k, for the six classes");

        const HTREEITEM chosen = NextItem(tree, nullptr, TVGN_CARET);
        Check(chosen && (ItemState(tree, chosen, TVIS_SELECTED) & TVIS_SELECTED),
              "the first map's projection is selected on opening (" + (chosen ? TreeItemText(tree, chosen) : "none") + ")");
        HTREEITEM projectionClass = chosen;
        while (projectionClass && NextItem(tree, projectionClass, TVGN_PARENT))
            projectionClass = NextItem(tree, projectionClass, TVGN_PARENT);
        SendMessageW(tree, TVM_ENSUREVISIBLE, 0, LPARAM(projectionClass));
        const RECT label = ItemLabel(tree, projectionClass);
        const POINT icon{label.left - 16, (label.top + label.bottom) / 2};
        TVHITTESTINFO hit{};
        hit.pt = icon;
        SendMessageW(tree, TVM_HITTEST, 0, LPARAM(&hit));
        Check(hit.hItem == projectionClass && (hit.flags & TVHT_ONITEMSTATEICON),
              "the class icon lies left of the class's label (hit flags " + std::to_string(hit.flags) + ")");
        // Wine's tree takes a click on a state icon (without check boxes) as a click on the tree,
        // not on the item: the class stays unselected.
        ClickTreeAt(tree, icon);
        Check(chosen && (ItemState(tree, chosen, TVIS_SELECTED) & TVIS_SELECTED) &&
                  !(ItemState(tree, projectionClass, TVIS_SELECTED) & TVIS_SELECTED),
              "a click on the class's icon leaves the mark on the chosen projection");
        // A click on the class's label selects it; the chosen projection keeps the mark, and the
        // class is left without it and without the caret.
        ClickTreeAt(tree, {(label.left + label.right) / 2, (label.top + label.bottom) / 2});
        Check(chosen && (ItemState(tree, chosen, TVIS_SELECTED) & TVIS_SELECTED) && !NextItem(tree, nullptr, TVGN_CARET) &&
                  !(ItemState(tree, projectionClass, TVIS_SELECTED) & TVIS_SELECTED),
              "a click on the class leaves the mark on the chosen projection and none on the class (chosen " +
                  std::to_string(ItemState(tree, chosen, TVIS_SELECTED)) + ", caret " +
                  (NextItem(tree, nullptr, TVGN_CARET) ? TreeItemText(tree, NextItem(tree, nullptr, TVGN_CARET)) : "none") +
                  ", class " + std::to_string(ItemState(tree, projectionClass, TVIS_SELECTED)) + ")");

        // Captured with the class's icon and the marked projection in view.
        SetWindowPos(d, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Capture(d, "change-projection");

        const HTREEITEM mercator = FindLeaf(tree, NextItem(tree, nullptr, TVGN_ROOT), "Mercator");
        Check(mercator != nullptr, "the tree offers the Mercator projection");
        if (mercator) {
            SendMessageW(tree, TVM_ENSUREVISIBLE, 0, LPARAM(mercator));
            const RECT r = ItemLabel(tree, mercator);
            ClickTreeAt(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            Check((ItemState(tree, mercator, TVIS_SELECTED) & TVIS_SELECTED) &&
                      !(ItemState(tree, chosen, TVIS_SELECTED) & TVIS_SELECTED),
                  "a click on another projection moves the mark there");
        }
        Press(d, IDOK);
    }, [] { return DialogsTestSupport::Command(40154); });
    const std::string after0 = DialogsTestSupport::ProjectionName(0);
    Check(after0.find("Mercator") != std::string::npos && DialogsTestSupport::ProjectionName(1) == after0 &&
              DialogsTestSupport::UndoCount() == undoBefore + 1,
          "OK gives both selected maps the chosen projection (" + after0 + ") in one undo step");
    DialogsTestSupport::Undo();
    Check(DialogsTestSupport::ProjectionName(0) == before0 && DialogsTestSupport::ProjectionName(1) == before1,
          "undo gives both maps their projections back");
    DialogsTestSupport::SelectMap(0);
}

// The description pane shows the chosen projection's page, written from the catalogue by the
// build; without an HTML engine its text shows after a second. Three projections of three
// classes, each named with its class on its page.
void ChangeProjectionDescriptions() {
    Steered("Change Projection (descriptions)", [&](HWND d) {
        const HWND tree = GetDlgItem(d, 1124);
        const HWND page = FindWindowExW(d, nullptr, WebFormWindow::kClassName, nullptr);
        Check(page != nullptr, "a web form stands in the description's place");
        const struct {
            const char* name;
            const char* projectionClass;
        } chosen[] = {{"Mercator", "Cylindric"}, {"Bonne", "Conic"}, {"Robinson", "Pseudocylindric"}};
        for (const auto& c : chosen) {
            const HTREEITEM item = FindLeaf(tree, NextItem(tree, nullptr, TVGN_ROOT), c.name);
            Check(item != nullptr, std::string("the tree offers ") + c.name);
            if (!item || !page) continue;
            SendMessageW(tree, TVM_ENSUREVISIBLE, 0, LPARAM(item));
            const RECT r = ItemLabel(tree, item);
            ClickTreeAt(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            WineChecks::Pump(1300);
            const HWND text = WebFormWindow::TextView(page);
            const std::string shown = text ? WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(text)) : "";
            Check(shown.find(c.name) != std::string::npos &&
                      shown.find(std::string("Class: ") + c.projectionClass) != std::string::npos &&
                      shown.find("Parameters") != std::string::npos && shown.find("<") == std::string::npos,
                  std::string("the description pane shows the page of ") + c.name + " (" +
                      shown.substr(0, std::min<std::size_t>(shown.size(), 60)) + ")");
        }
        SetWindowPos(d, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Capture(d, "change-projection-description");
        Press(d, IDCANCEL);
    }, [] { return DialogsTestSupport::Command(40154); });
}

// Credits shows the page beside the program; without an HTML engine its text shows after a
// second. Escape leaves the dialog open; the close box closes it.
void Credits() {
    Steered("Credits", [&](HWND d) {
        Check(WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(d)) == "Credits", "the dialog is captioned Credits");
        const HWND page = FindWindowExW(d, nullptr, WebFormWindow::kClassName, nullptr);
        Check(page != nullptr, "a web form stands in the placeholder's place");
        WineChecks::Pump(1300);
        const HWND text = page ? WebFormWindow::TextView(page) : nullptr;
        const std::string shown = text ? WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(text)) : "";
        Check(shown.find("Built on free software") != std::string::npos && shown.find("<") == std::string::npos,
              "the page's text shows where no HTML engine answers");
        // Ctrl+C as a dialog's modal loop offers it to the message filters: the web form that
        // holds the focus copies its selection.
        if (text) {
            SetFocus(text);
            SendMessageW(text, EM_SETSEL, 0, -1);
            MSG control{text, WM_CHAR, 3, 0, GetTickCount(), {}};
            CallMsgFilterW(&control, MSGF_DIALOGBOX);
        }
        Check(WineChecks::ClipboardText().find("Built on free software") != std::string::npos,
              "Ctrl+C in the dialog copies the page's selected text");
        Press(d, IDCANCEL);
        WineChecks::Pump(100);
        Check(IsWindowVisible(d), "Escape leaves the dialog open");
        SetWindowPos(d, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Capture(d, "credits");
        PostMessageW(d, WM_CLOSE, 0, 0);
    }, [] {
        ShellFacade::ShowCredits();
        return 0;
    });
}

int Summary() {
    std::printf("%d checks, %d failed\n", WineChecks::ChecksRun(), WineChecks::ChecksFailed());
    return WineChecks::ChecksFailed();
}

}  // namespace

int Run(HINSTANCE instance, const std::string& screenshots) {
    gScreenshots = screenshots;
    auto prompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    MDIFrameWindow* frame = DialogSteering::StartFrame(instance, prompts);
    if (!frame) return Summary();
    DynamicUI::DynamicDlgManager::Install();

    Check(DialogsTestSupport::OpenMapDocument(), "a document with two maps is open in a document view");
    NominalScale();
    NominalScaleRefusals(*prompts);
    Graticule();
    NewMapGraticule(frame->hwnd);
    DistortionVisualization();
    PasteAttributes(*prompts);
    MapSize();
    StretchAndRotation();
    UndistortedLocation();
    ProjectPoint();
    Datum();
    Databases(*prompts);
    LineStyles();
    LineStylesRefusals(*prompts);
    Blend();
    Boundaries();
    Preferences(frame->hwnd, *prompts);
    DocumentLayout(*prompts);
    GeneralizationLevel(*prompts);
    SizeToContent(*prompts);
    Gores();
    ChangeProjection();
    ChangeProjectionDescriptions();
    Credits();
    ParametersDialogs();
    AutoTestGallery();
    DialogsTestSupport::CloseMapDocument();

    DynamicUI::DynamicDlgManager::Uninstall();
    DialogSteering::StopFrame(frame);
    return Summary();
}

}  // namespace DialogsWineTest
