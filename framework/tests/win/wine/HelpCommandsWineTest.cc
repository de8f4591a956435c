// Help > Sample Documents and Help > User's Manual through the frame, in the test's fresh Wine
// prefix: the call handed to ShellExecuteW (recorded instead of starting the desktop's programs)
// with the Windows form of the right path, the shipped folder found when the resolved one is
// empty, a message box wherever nothing can be opened, and the "No PDF Reader" question once the
// association with Wine's browser that every fresh prefix holds is taken away.

#include "HelpCommandsWineTest.h"

#include "FrameCommandsTestSupport.h"
#include "HelpCommandsTestSupport.h"
#include "WineChecks.h"
#include "win/base/WinUIGlobals.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/shell/HelpCommands.h"
#include "win/shell/MDIFrameWindow.h"
#include "win/shell/ShellStartup.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using WineChecks::Check;
using WineChecks::Pump;

const char* const kSampleSubfolder = "/Quillfen/Lumora/Version 3/Sample Documents";

struct ShellCall {
    HWND owner = nullptr;
    bool hasVerb = false;
    std::string verb;
    std::string file;       // as handed over, UTF-8
    std::string posixFile;  // its POSIX form
};

std::vector<ShellCall> gCalls;
INT_PTR gResult = 42;  // above 32: opened

HINSTANCE RecordShellOpen(HWND owner, const wchar_t* verb, const wchar_t* file) {
    ShellCall call;
    call.owner = owner;
    call.hasVerb = verb != nullptr;
    call.verb = verb ? WinUIGlobals::ToUTF8(verb) : std::string();
    call.file = WinUIGlobals::ToUTF8(file);
    call.posixFile = WinUIGlobals::ToPosixPath(file);
    gCalls.push_back(call);
    return reinterpret_cast<HINSTANCE>(gResult);
}

LRESULT Command(HWND frame, int id) { return SendMessageW(frame, WM_COMMAND, WPARAM(id), 0); }

std::string Windows(const std::string& posix) { return WinUIGlobals::ToUTF8(WinUIGlobals::FromPosixPath(posix)); }

bool FileThere(const std::string& posix) {
    return GetFileAttributesW(WinUIGlobals::Wide(WinUIGlobals::FromPosixPath(posix))) != INVALID_FILE_ATTRIBUTES;
}

bool PDFKeyRegistered() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L".pdf", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::string Asked(const ShellPrompts::ScriptedPrompts& prompts) {
    std::string texts;
    for (const auto& box : prompts.messages) texts += " \"" + box.caption + ": " + box.text + "\"";
    return texts.empty() ? std::string(" nothing") : texts;
}

std::string Called() {
    std::string calls;
    for (const ShellCall& call : gCalls)
        calls += " (" + (call.hasVerb ? call.verb : std::string("null")) + ", " + call.file + ")";
    return calls.empty() ? std::string(" nothing") : calls;
}

void TestSampleDocuments(HWND frame) {
    auto prompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    const auto previous = ShellPrompts::Install(prompts);
    const std::string shipped = ShellFacade::SampleDocumentsFolder();
    const std::size_t subfolder = std::string(kSampleSubfolder).size();
    const std::string shippedBase = shipped.size() > subfolder ? shipped.substr(0, shipped.size() - subfolder) : "";
    Check(!shippedBase.empty() && shippedBase + kSampleSubfolder == shipped && FileThere(shipped + "/World Map.lum3"),
          "the build's sample documents are found, the world map among them, in " + shipped);

    gCalls.clear();
    Command(frame, 40223);
    Check(gCalls.size() == 1 && gCalls[0].owner == frame && gCalls[0].hasVerb && gCalls[0].verb == "open" &&
              gCalls[0].posixFile == shipped && gCalls[0].file.size() > 2 && gCalls[0].file[1] == ':' &&
              prompts->messages.empty(),
          "Sample Documents hands the folder's Windows path to ShellExecuteW with \"open\", owned by the frame:" +
              Called() + "; asked" + Asked(*prompts));

    // An empty folder where the program resolves it (the first common data folder): the shipped
    // one, later in XDG_DATA_DIRS, is opened instead.
    const std::string empty = HelpCommandsTestSupport::ScratchFolder("empty-share");
    const std::string dirs = HelpCommandsTestSupport::SetCommonDataFolders(empty + ":" + shippedBase);
    gCalls.clear();
    Command(frame, 40223);
    const std::string resolved = FrameCommandsTestSupport::SampleDocumentsFolder();
    Check(resolved == empty + kSampleSubfolder && gCalls.size() == 1 && gCalls[0].posixFile == shipped,
          "with the resolved folder " + resolved + " empty, Sample Documents opens the shipped one:" + Called());
    HelpCommandsTestSupport::SetCommonDataFolders(dirs);

    // The desktop refuses: a box says what and why.
    gResult = SE_ERR_NOASSOC;
    gCalls.clear();
    Command(frame, 40223);
    gResult = 42;
    Check(prompts->messages.size() == 1 && prompts->messages[0].caption == "Sample Documents" &&
              prompts->messages[0].text == "The sample documents folder " + Windows(shipped) +
                                               " could not be opened: no program is set up to open it." &&
              prompts->messages[0].icon == ShellPrompts::Icon::kError &&
              prompts->messages[0].owner == reinterpret_cast<ShellPrompts::Handle>(frame),
          "a folder the desktop cannot open is reported in a box:" + Asked(*prompts));
    ShellPrompts::Install(previous);
}

// The default value of the machine's ".pdf" class key (Wine's own prefix names its browser's
// PDF class there); empty when the key or the value is missing.
std::string MachinePDFClass() {
    wchar_t value[128] = {};
    DWORD bytes = sizeof value - sizeof value[0];
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.pdf", nullptr, RRF_RT_REG_SZ, nullptr, value, &bytes) !=
        ERROR_SUCCESS)
        return {};
    return WinUIGlobals::ToUTF8(value);
}

void SetMachinePDFClass(const std::string& pdfClass) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.pdf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const WinUIGlobals::WideText value = WinUIGlobals::FromUTF8(pdfClass);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

void TestUsersManual(HWND frame) {
    auto prompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    const auto previous = ShellPrompts::Install(prompts);
    FrameCommandsTestSupport::RecordOpenedTargets();

    // Wine's fresh prefix registers a PDF reader: its browser, which hands the file to the
    // desktop. No manual is shipped: a box says so.
    const std::string wineClass = MachinePDFClass();
    Check(PDFKeyRegistered() && !wineClass.empty(),
          "the test's fresh prefix registers \".pdf\" under HKEY_CLASSES_ROOT (class \"" + wineClass + "\")");
    gCalls.clear();
    const std::string missing = ShellFacade::UsersManualPath();
    Command(frame, 40225);
    Check(!missing.empty() && !FileThere(missing) && gCalls.empty() && prompts->messages.size() == 1 &&
              prompts->messages[0].caption == "User's Manual" &&
              prompts->messages[0].text ==
                  "The User's Manual is not installed: there is no " + Windows(missing) + "." &&
              prompts->messages[0].owner == reinterpret_cast<ShellPrompts::Handle>(frame),
          "without a manual User's Manual says so in a box and opens nothing:" + Asked(*prompts));

    // A manual beside the sample documents: opened with the default verb; refused: a box.
    const std::string share = HelpCommandsTestSupport::ScratchFolder("manual-share");
    const std::string dirs = HelpCommandsTestSupport::SetCommonDataFolders(share);
    const std::string manual = share + "/Quillfen/Lumora/Version 3/Lumora Manual.pdf";
    HelpCommandsTestSupport::WriteFile(manual);
    prompts->messages.clear();
    gCalls.clear();
    Command(frame, 40225);
    Check(ShellFacade::UsersManualPath() == manual && gCalls.size() == 1 && !gCalls[0].hasVerb &&
              gCalls[0].owner == frame && gCalls[0].posixFile == manual && prompts->messages.empty(),
          "with a PDF reader User's Manual hands the manual to ShellExecuteW with the default verb:" + Called());
    gResult = ERROR_FILE_NOT_FOUND;
    Command(frame, 40225);
    gResult = 42;
    Check(prompts->messages.size() == 1 && prompts->messages[0].caption == "User's Manual" &&
              prompts->messages[0].text ==
                  "The User's Manual " + Windows(manual) + " could not be opened: it was not found.",
          "a manual the desktop cannot open is reported in a box:" + Asked(*prompts));

    // No PDF reader registered (Wine's association taken away): the question, answered No, then
    // Yes; the manual, there now, is not opened either way.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.pdf");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\.pdf");
    Check(!PDFKeyRegistered(), "without Wine's association no \".pdf\" key is left under HKEY_CLASSES_ROOT");
    prompts->messages.clear();
    prompts->messageAnswers = {ShellPrompts::Answer::kNo};
    gCalls.clear();
    Command(frame, 40225);
    const bool asked = prompts->messages.size() == 1 && prompts->messages[0].caption == "No PDF Reader" &&
                       prompts->messages[0].text ==
                           "You cannot view the User's Manual until you install a PDF reader on your computer.  "
                           "Would you like to download Adobe Reader?" &&
                       prompts->messages[0].buttons == ShellPrompts::Buttons::kYesNo &&
                       prompts->messages[0].defaultButton == 0 &&
                       prompts->messages[0].icon == ShellPrompts::Icon::kQuestion;
    Check(asked && gCalls.empty() && FrameCommandsTestSupport::OpenedTargets().empty(),
          "without a PDF reader User's Manual asks the \"No PDF Reader\" question, Yes the default; No opens "
          "nothing; asked" + Asked(*prompts) + ", called" + Called());
    prompts->messages.clear();
    prompts->messageAnswers = {ShellPrompts::Answer::kYes};
    Command(frame, 40225);
    Check(prompts->messages.size() == 1 && gCalls.empty() &&
              FrameCommandsTestSupport::OpenedTargets() ==
                  std::vector<std::string>{ShellFacade::kPDFReaderDownloadAddress},
          "Yes opens the PDF reader's download page");

    SetMachinePDFClass(wineClass);
    Check(PDFKeyRegistered() && MachinePDFClass() == wineClass, "Wine's PDF association is back");
    HelpCommandsTestSupport::SetCommonDataFolders(dirs);
    ShellPrompts::Install(previous);
}

}  // namespace

namespace HelpCommandsWineTest {

void Run() {
    ShellStartup::LoadMenus(false, false);
    MDIFrameWindow* frame = MDIFrameWindow::Create();
    Check(frame != nullptr, "a frame for the Help command tests");
    if (!frame) return;
    MDIFrameWindow::RestorePlacement();
    Pump(600);  // the deferred start-up's splash ends by its time limit
    const HelpCommands::ShellOpen previous = HelpCommands::SetShellOpen(RecordShellOpen);
    TestSampleDocuments(frame->hwnd);
    TestUsersManual(frame->hwnd);
    HelpCommands::SetShellOpen(previous);
    DestroyWindow(frame->hwnd);
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

}  // namespace HelpCommandsWineTest
