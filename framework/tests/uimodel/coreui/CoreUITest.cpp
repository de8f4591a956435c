/*
 * Exercises the CoreUI helpers: message boxes and their answers, modifier keys and screen
 * resolution, integer preferences, and launching programs. Where fakes are needed, a test builds a
 * ScriptedServices, acts through the free functions and reads back what the fake recorded. The
 * editor test launches this same executable: an environment variable makes the child dump its
 * arguments during static initialisation and exit, while the parent polls for the dump file.
 */
#include "../UIModelTestSupport.h"

#include "uimodel/coreui/CoreUI.h"
#include "uimodel/coreui/Headless.h"

#include "BoxRecorder.h"
#include "TestRoot.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using CoreUI::BoxAnswer;
using CoreUI::BoxButtons;
using CoreUI::BoxIcon;

// When this program is started with the variable set, it writes the arguments it was given
// (NUL-separated, as the kernel keeps them) to the file the variable names, and ends at once:
// the child side of the launch tests.
const char* const kArgumentDumpVariable = "LUM_UIMODEL_ARGUMENT_DUMP";
// Being a namespace-scope constant, it is set up before main, so a child started with the variable
// never gets as far as running tests.
[[maybe_unused]] const bool kArgumentDumpChild = [] {
    const char* target = std::getenv(kArgumentDumpVariable);
    if (!target) return false;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    // Written under another name and renamed once complete, because the parent waits only for the
    // file to exist and could otherwise read half of it. The temporary stream closes at the end of
    // its statement, before the rename.
    const std::string partial = std::string(target) + ".partial";
    std::ofstream(partial, std::ios::binary) << all.str();
    std::filesystem::rename(partial, target);
    // _exit skips static destructors and exit handlers, which have no business running while the
    // program is still being initialised.
    _exit(0);
}();

// Polls up to 2000 times at 10 ms, about 20 seconds, then reads whatever is there. A dump that
// never appears gives an empty list, which the caller's size check reports.
std::vector<std::string> WaitForArguments(const std::string& dump) {
    for (int i = 0; i < 2000 && !std::filesystem::exists(dump); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dump, std::ios::binary);
    std::vector<std::string> arguments;
    // A NUL ends each argument, so an empty one still counts: "prog\0\0" gives "prog" and an empty
    // string.
    std::string argument;
    while (std::getline(in, argument, '\0')) arguments.push_back(argument);
    return arguments;
}

// One table row: the call to make and the request it has to put to the message box service.
struct BoxCase {
    const char* what;
    std::function<void()> call;
    BoxButtons buttons;
    BoxIcon icon;
    bool secondIsDefault;
    const char* caption;
};

TEST(CoreUIBoxes, EachOperationAsksForItsButtonsIconAndDefault) {
    const UTF8String caption("Cap"), text("Text");
    const std::vector<BoxCase> cases = {
        {"ShowError", [&] { CoreUI::ShowError(caption, text); }, BoxButtons::kOk, BoxIcon::kError, false, "Cap"},
        {"ShowWarning", [&] { CoreUI::ShowWarning(caption, text); }, BoxButtons::kOk, BoxIcon::kWarning, false, "Cap"},
        {"ShowInformation", [&] { CoreUI::ShowInformation(caption, text); }, BoxButtons::kOk, BoxIcon::kInformation,
         false, "Cap"},
        {"ShowErrorMessage", [&] { CoreUI::ShowErrorMessage(text); }, BoxButtons::kOk, BoxIcon::kError, false, "Error"},
        {"AskOKCancel", [&] { CoreUI::AskOKCancel(caption, text); }, BoxButtons::kOkCancel, BoxIcon::kQuestion, false,
         "Cap"},
        {"AskYesNo yes default", [&] { CoreUI::AskYesNo(caption, text, true); }, BoxButtons::kYesNo,
         BoxIcon::kQuestion, false, "Cap"},
        {"AskYesNo no default", [&] { CoreUI::AskYesNo(caption, text, false); }, BoxButtons::kYesNo,
         BoxIcon::kQuestion, true, "Cap"},
    };
    for (const BoxCase& c : cases) {
        // Fresh services for each case, so that Shown() holds the box of this call alone.
        UIModelTest::ScriptedServices services;
        c.call();
        const auto shown = services.boxes->Shown();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].caption.s, c.caption) << c.what;
        EXPECT_EQ(shown[0].text.s, "Text") << c.what;
        EXPECT_EQ(shown[0].buttons, c.buttons) << c.what;
        EXPECT_EQ(shown[0].icon, c.icon) << c.what;
        EXPECT_EQ(shown[0].secondIsDefault, c.secondIsDefault) << c.what;
    }
}

TEST(CoreUIBoxes, QuestionsAnswerWithTheButtonPressedOrTheDefault) {
    UIModelTest::ScriptedServices services;
    const UTF8String caption("Cap"), text("Text");
    // Enter presses the default button: No when yes is not the default.
    EXPECT_FALSE(CoreUI::AskYesNo(caption, text, false));
    EXPECT_TRUE(CoreUI::AskYesNo(caption, text, true));
    EXPECT_TRUE(CoreUI::AskOKCancel(caption, text));
    // A queued answer takes precedence over the default: each question from here on is answered
    // with the button that is not its default.
    services.boxes->QueueAnswer(BoxAnswer::kYes);
    EXPECT_TRUE(CoreUI::AskYesNo(caption, text, false));
    services.boxes->QueueAnswer(BoxAnswer::kNo);
    EXPECT_FALSE(CoreUI::AskYesNo(caption, text, true));
    services.boxes->QueueAnswer(BoxAnswer::kCancel);
    EXPECT_FALSE(CoreUI::AskOKCancel(caption, text));
}

TEST(CoreUIBoxes, PlatformBoxesCarryTheWindowStylesAndReadTheAnswerBack) {
    struct Case {
        BoxButtons buttons;
        BoxIcon icon;
        bool secondIsDefault;
        unsigned style;
        int platformAnswer;
        BoxAnswer answer;
    };
    // The style adds up button set, icon and default button: yes/no 0x4, question 0x20 and second
    // button as default 0x100 make 0x124. With a single OK button secondIsDefault has no effect,
    // hence plain 0x30 in the second row. The platform answers are the Windows button codes 1 OK,
    // 2 Cancel, 6 Yes and 7 No; the 0 is none of these and still reads as OK.
    const std::vector<Case> cases = {
        {BoxButtons::kOk, BoxIcon::kError, false, 0x10, 1, BoxAnswer::kOk},
        {BoxButtons::kOk, BoxIcon::kWarning, true, 0x30, 0, BoxAnswer::kOk},
        {BoxButtons::kOk, BoxIcon::kInformation, false, 0x40, 1, BoxAnswer::kOk},
        {BoxButtons::kOkCancel, BoxIcon::kQuestion, false, 0x21, 2, BoxAnswer::kCancel},
        {BoxButtons::kOkCancel, BoxIcon::kQuestion, false, 0x21, 1, BoxAnswer::kOk},
        {BoxButtons::kYesNo, BoxIcon::kQuestion, false, 0x24, 6, BoxAnswer::kYes},
        {BoxButtons::kYesNo, BoxIcon::kQuestion, true, 0x124, 7, BoxAnswer::kNo},
        // A console box answers OK whatever its buttons: that counts as the default.
        {BoxButtons::kYesNo, BoxIcon::kQuestion, true, 0x124, 1, BoxAnswer::kNo},
        {BoxButtons::kYesNo, BoxIcon::kQuestion, false, 0x24, 1, BoxAnswer::kYes},
    };
    CoreUI::PlatformMessageBoxes boxes;
    for (const Case& c : cases) {
        // A new recorder for each case carries that case's canned answer and counts only its box.
        BoxRecorder recorder(c.platformAnswer);
        const BoxAnswer answer = boxes.Show({UTF8String("Cäption"), UTF8String("Tëxt"), c.buttons, c.icon, c.secondIsDefault});
        const auto recorded = recorder.Boxes();
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].style, c.style);
        EXPECT_EQ(recorded[0].caption, "Cäption");
        EXPECT_EQ(recorded[0].text, "Tëxt");
        EXPECT_EQ(answer, c.answer) << c.style << " answered " << c.platformAnswer;
    }
}

TEST(CoreUIInput, ModifierKeysAndScreenResolutionComeFromTheInstalledState) {
    UIModelTest::ScriptedServices services;
    EXPECT_EQ(CoreUI::GetModifierKeys(), 0u);
    EXPECT_DOUBLE_EQ(CoreUI::ScreenPixelsPerPoint(), 1.0);
    services.input->SetModifierKeys(CoreUI::kShiftKey | CoreUI::kAltKey | 0x80);
    // A point is 1/72 inch, so 96 pixels per inch make 96 / 72 = 1.333 pixels per point; the 1.0
    // before corresponds to 72 per inch.
    services.input->SetScreenPixelsPerInch(96);
    EXPECT_EQ(CoreUI::GetModifierKeys(), 5u);  // bits other than shift, control and alt are no modifier
    EXPECT_DOUBLE_EQ(CoreUI::ScreenPixelsPerPoint(), 96.0 / 72.0);
}

TEST(CoreUIPreferences, ReadIntPreferenceReadsOnlyStoredIntegers) {
    PreferenceStore store;
    const UTF8String key("someInteger");
    EXPECT_EQ(CoreUI::ReadIntPreference(store, key, 17), 17);
    // Stored unsigned, read back signed with the same bits: 0xFFFFFFFE becomes -2.
    PreferenceStore::SetRecord(store, key, PersistTag::kUInt32, [](PersistOStream& s) { s.WriteUInt32(0xFFFFFFFEu); });
    EXPECT_EQ(CoreUI::ReadIntPreference(store, key, 17), -2);
    // A record with another type tag is not converted, not even a double holding the whole number
    // 3: the caller's default 17 comes back.
    PreferenceStore::SetRecord(store, key, PersistTag::kBool, [](PersistOStream& s) { s.WriteBool(true); });
    EXPECT_EQ(CoreUI::ReadIntPreference(store, key, 17), 17);
    PreferenceStore::SetRecord(store, key, PersistTag::kDouble, [](PersistOStream& s) { s.WriteDouble(3); });
    EXPECT_EQ(CoreUI::ReadIntPreference(store, key, 17), 17);
}

TEST(CoreUIPreferences, ReadIntPreferenceRefusesAnotherVersionAndATruncatedValue) {
    PreferenceStore store;
    const UTF8String key("someInteger");
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream stream(buffer);
        // Tag and value are well formed here, so it is the version word alone that makes the read
        // throw.
        stream.WriteVersion(0x3000001);
        stream.WriteTypeID(PersistTag::kUInt32);
        stream.WriteUInt32(4);
    }
    store.SetValue(key, buffer);
    EXPECT_THROW(CoreUI::ReadIntPreference(store, key, 0), std::exception);
    // The second record has the right version and tag but ends before its value. It claims to be
    // an integer, so the read throws instead of falling back to the default.
    PersistMemIOBuffer shortBuffer;
    {
        PersistMemOStream stream(shortBuffer);
        stream.WriteVersion(kPersistVersion);
        stream.WriteTypeID(PersistTag::kUInt32);
    }
    store.SetValue(key, shortBuffer);
    EXPECT_THROW(CoreUI::ReadIntPreference(store, key, 0), std::exception);
}

TEST(CoreUIPreferences, TheDefaultUnitIsMillimetresUntilSet) {
    // The installed store is shared by the whole program: the test starts from an empty one and
    // leaves an empty one behind.
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    EXPECT_EQ(CoreUI::ReadIntPreference(*PreferenceStore::Get(), UTF8String("defaultUnitOfMeasure"), 0), 0);
    PreferenceStore::SetInt32(UTF8String("defaultUnitOfMeasure"), 2);
    EXPECT_EQ(CoreUI::ReadIntPreference(*PreferenceStore::Get(), UTF8String("defaultUnitOfMeasure"), 0), 2);
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
}

TEST(CoreUIShell, OpeningGoesToTheInstalledShell) {
    UIModelTest::ScriptedServices services;
    CoreUI::OpenWithShell(UTF8String("https://example.org/a b"));
    CoreUI::OpenInNotepad(UTF8String("/tmp/script one.lua"));
    // Opening and editing are recorded in separate lists, and the blanks arrive unescaped.
    EXPECT_EQ(services.shell->Opened(), std::vector<std::string>{"https://example.org/a b"});
    EXPECT_EQ(services.shell->Edited(), std::vector<std::string>{"/tmp/script one.lua"});
}

// No command shell reads the path: blanks, quotes, shell syntax and a leading "-" all reach the
// program as one argument each, the last made a relative path so that it cannot pass as an option.
TEST(CoreUIShell, TheEditorGetsThePathAsOneArgument) {
    TestRoot root;
    // This executable plays the editor; the dump variable makes the child record its arguments.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/tmp/a folder/with spaces.lua", "/tmp/a folder/with spaces.lua"},
        {"C:\\quotes \"double\" and 'single'.lua", "C:\\quotes \"double\" and 'single'.lua"},
        {"-rf --help.lua", "./-rf --help.lua"},
        {"$(touch x); `id` | cat > y & z*", "$(touch x); `id` | cat > y & z*"},
        {"", ""},
    };
    int n = 0;
    for (const auto& [path, expected] : cases) {
        // A new file name for each case, since a dump left by the previous case would end the wait
        // too early.
        const std::string dump = root.Path() + "/arguments" + std::to_string(n++);
        ::setenv(kArgumentDumpVariable, dump.c_str(), 1);
        // The child has to take over the variable when it is launched, because it is unset again
        // right after the editor call.
        CoreUI::ProgramShell shell(self, self);
        shell.OpenInTextEditor(UTF8String(path));
        ::unsetenv(kArgumentDumpVariable);
        const std::vector<std::string> arguments = WaitForArguments(dump);
        // Entry 0 is the program and entry 1 the path. The count is two even for the empty path,
        // which has to be passed as an empty argument and not dropped.
        ASSERT_EQ(arguments.size(), 2u) << path;
        EXPECT_EQ(arguments[1], expected);
    }
}

TEST(CoreUIShell, AProgramThatCannotStartIsNoError) {
    // A failed start is reported as -1 by LaunchProgram. The two shell calls below return nothing,
    // so the test only asks that they do not throw.
    EXPECT_EQ(CoreUI::LaunchProgram("/nonexistent/lumora-editor", {"file.lua"}), -1);
    CoreUI::ProgramShell shell("/nonexistent/opener", "/nonexistent/editor");
    shell.OpenWithShell(UTF8String("file.lua"));
    shell.OpenInTextEditor(UTF8String("file.lua"));
}

}  // namespace
