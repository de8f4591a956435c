// Saving never loses the previous file. A child process saves documents over one path in a loop
// and is killed (SIGKILL) at random moments within its saves, 50 times: after each kill the file
// opens and is either the last document the child reported saved or the one it was saving, and
// the next open leaves no temporary file behind. A save onto a file system that refuses to grow
// the file (the file-size limit) fails with one reported error and leaves the old file as it was.

#include "DocumentFileTestSupport.h"
#include "ReportingChild.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/persist/PreferenceStore.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace DocumentFileTest;
namespace Utils = LumDocumentUtils;

// Large enough that a save takes a few milliseconds, so that kills land inside saves.
constexpr int kItems = 1500;
constexpr int kPoints = 24;

std::shared_ptr<Model> Numbered(std::uint32_t number) { return SampleDocument(number, kItems, kPoints); }

// Every third save uncompressed, then LZJB, then zlib.
void ChooseBodyForm(std::uint32_t number) {
    PreferenceStore::SetBool(UTF8String("saveCompressed2"), number % 3 != 0);
    PreferenceStore::SetBool(UTF8String("saveCompressedFast"), number % 3 == 1);
}

// The child's side of the test below, started in a fresh process of this program: saves
// documents LUM_DOCUMENT_SAVE_FIRST, + 1, ... over LUM_DOCUMENT_SAVE_PATH until it is killed,
// writing each number to descriptor LUM_DOCUMENT_SAVE_REPORT once its save returned true.
TEST(DocumentSaveChild, DISABLED_SavesUntilKilled) {
    const char* path = std::getenv("LUM_DOCUMENT_SAVE_PATH");
    const char* first = std::getenv("LUM_DOCUMENT_SAVE_FIRST");
    const char* report = std::getenv("LUM_DOCUMENT_SAVE_REPORT");
    if (!path || !first || !report) GTEST_SKIP();
    const int reportTo = std::atoi(report);
    for (auto number = static_cast<std::uint32_t>(std::strtoul(first, nullptr, 10));; ++number) {
        ChooseBodyForm(number);
        const auto model = Numbered(number);
        if (!Utils::SaveDocument(model, UTF8String(path))) ::_exit(3);
        if (::write(reportTo, &number, sizeof number) != sizeof number) ::_exit(4);
    }
}

using Clock = std::chrono::steady_clock;

// Waits until a save is under way (its temporary file stands beside the document): false when
// none began before `deadline`.
bool WaitForASave(const Folder& folder, Clock::time_point deadline) {
    while (folder.Names().size() < 2) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The kills are timed by the saves this machine makes now, never by a fixed delay: every other
// round lets one save finish and measures it (from its temporary file to its report), and each
// kill falls at a random moment within one such save's time after a save began. So on a slow or
// loaded machine the kills still land inside saves, and saves still complete between them.
TEST(DocumentSafeSave, KilledSavesLeaveThePreviousOrTheNewDocument) {
    Folder folder;
    const std::string path = folder.Path("killed.lum3");
    ChooseBodyForm(0);
    ASSERT_TRUE(Utils::SaveDocument(Numbered(0), UTF8String(path)));

    std::mt19937 random(20240);
    std::uint32_t last = 0;  // the newest document known to be saved
    int landedInsideASave = 0;
    Clock::duration saveTime{};  // the last save measured
    constexpr int kKills = 50;
    for (int kill = 0; kill < kKills; ++kill) {
        const auto [child, reports] = StartReportingChild(
            "DocumentSaveChild.DISABLED_SavesUntilKilled",
            {{"LUM_DOCUMENT_SAVE_PATH", path}, {"LUM_DOCUMENT_SAVE_FIRST", std::to_string(last + 1)}},
            "LUM_DOCUMENT_SAVE_REPORT");
        ASSERT_GT(child, 0);
        // The caps only keep a broken child from hanging the test; no speed is assumed below them.
        const auto limit = Clock::now() + std::chrono::seconds(120);
        const bool started = WaitForASave(folder, limit);
        if (started && (kill % 2 == 0 || saveTime == Clock::duration{})) {
            const auto begun = Clock::now();
            std::uint32_t number = 0;
            if (NextReport(reports, number, limit)) {
                last = number;
                saveTime = Clock::now() - begun;
                WaitForASave(folder, limit);  // the next save has begun
            }
        }
        const auto delay = std::chrono::nanoseconds(std::uniform_int_distribution<long long>(
            0, std::chrono::duration_cast<std::chrono::nanoseconds>(saveTime).count())(random));
        std::this_thread::sleep_for(delay);
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "kill " << kill << ": no save began within two minutes";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        std::uint32_t number = 0;
        while (::read(reports, &number, sizeof number) == sizeof number) last = number;
        ::close(reports);

        landedInsideASave += folder.Names().size() > 1;
        const auto opened = Utils::OpenDocument(UTF8String(path));
        ASSERT_NE(opened, nullptr) << "kill " << kill << ": " << testing::PrintToString(TakeErrors());
        const std::string found = Fingerprint(opened);
        if (found == Fingerprint(Numbered(last + 1))) {
            last += 1;  // the save finished, its report did not get out
        } else {
            ASSERT_EQ(found, Fingerprint(Numbered(last))) << "kill " << kill << ": neither document " << last
                                                          << " nor " << last + 1;
        }
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"killed.lum3"}) << "kill " << kill;
    }
    // The kills must test something: some landed while a temporary file was being written, and
    // every measuring round let a save complete.
    EXPECT_GT(landedInsideASave, 5);
    EXPECT_GE(last, static_cast<std::uint32_t>(kKills / 2));
    EXPECT_TRUE(TakeErrors().empty());
    std::printf("%d of %d kills landed inside a save; %u saves completed; last save measured %.1f ms\n",
                landedInsideASave, kKills, last, std::chrono::duration<double, std::milli>(saveTime).count());
}

// The child's side of the test below, started with a file-size limit: saves a document larger
// than the limit over LUM_DOCUMENT_FULL_PATH and ends with 0 when the save failed with exactly one
// reported error about the size, 11 when it succeeded, 12 otherwise.
TEST(DocumentSaveChild, DISABLED_SavesOntoAFullFileSystem) {
    const char* path = std::getenv("LUM_DOCUMENT_FULL_PATH");
    const char* form = std::getenv("LUM_DOCUMENT_FULL_FORM");
    if (!path || !form) GTEST_SKIP();
    ChooseBodyForm(static_cast<std::uint32_t>(std::atoi(form)));
    const bool saved = Utils::SaveDocument(Numbered(2), UTF8String(path));
    const auto errors = TakeErrors();
    ::_exit(saved ? 11 : errors.size() == 1 && errors[0].find("too large") != std::string::npos ? 0 : 12);
}

TEST(DocumentSafeSave, SaveOntoAFullFileSystemFailsOnceAndKeepsTheOldFile) {
    Folder folder;
    const std::string path = folder.Path("full.lum3");
    const std::string executable = platform::ExecutablePath();
    const std::string filter = "--gtest_filter=DocumentSaveChild.DISABLED_SavesOntoAFullFileSystem";
    const char* const arguments[] = {executable.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    for (const int form : {0, 1, 2}) {
        SCOPED_TRACE(form);
        ChooseBodyForm(static_cast<std::uint32_t>(form));
        ASSERT_TRUE(Utils::SaveDocument(SampleDocument(1), UTF8String(path)));
        const std::string before = ReadWholeFile(path);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writing past the limit fails with EFBIG instead of ending the process; both the
            // limit and the ignored signal last through exec.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
            ::setenv("LUM_DOCUMENT_FULL_PATH", path.c_str(), 1);
            ::setenv("LUM_DOCUMENT_FULL_FORM", std::to_string(form).c_str(), 1);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            ::execv(arguments[0], const_cast<char* const*>(arguments));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "11: the save succeeded; 12: not exactly one error about the size";
        EXPECT_EQ(ReadWholeFile(path), before);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"full.lum3"});
    }
}

}  // namespace
