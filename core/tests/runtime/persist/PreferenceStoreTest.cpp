/*
 * Drives the preference store from single typed values to whole files on disk, and after that the
 * progress counters. Setters turn a value into a byte record under its key in the installed store;
 * SaveIfChanged writes the records to one file, and Load or ReadFile brings them back. Fixture
 * tests start from an empty installed store, so keys do not carry over. Later tests make saves
 * fail, overlap or die half-way, then check that the preferences file still reads whole and that
 * no temporary file remains. The progress tests feed in fixed numbers, so they depend on no clock.
 */
#include "runtime/persist/PreferenceStore.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/Progress.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class PreferenceStoreTest : public testing::Test {
protected:
    void SetUp() override { PreferenceStore::Install(std::make_shared<PreferenceStore>()); }
    std::string FileBytes() {
        std::string bytes;
        File::ReadAll(PreferenceStore::FilePath(), bytes);
        return bytes;
    }
    TestRoot fRoot;
};

TEST_F(PreferenceStoreTest, SetBoolStoresTheDocumentedRecord) {
    PreferenceStore::SetBool("flag", true);
    PersistMemIOBuffer value;
    ASSERT_TRUE(PreferenceStore::Get()->GetValue("flag", value));
    // Six bytes of version, then tag 0x12 0 with the record's type 0x0F in four bytes, then the
    // value under its own tag 0x0F 0: one byte, 1 for true.
    EXPECT_EQ(value.fBytes, (std::vector<std::uint8_t>{0x11, 0, 0, 0, 0, 3, 0x12, 0, 0x0F, 0, 0, 0, 0x0F, 0, 1}));
    EXPECT_TRUE(PreferenceStore::GetBool("flag", false));
    EXPECT_EQ(PreferenceStore::GetDouble("flag", 2.5), 2.5);  // another type: the default
    EXPECT_FALSE(PreferenceStore::GetBool("Flag", false));    // keys are case-sensitive
    EXPECT_EQ(PreferenceStore::GetString("missing", "dflt").s, "dflt");
    PreferenceStore::SetDouble("d", 36.0);
    EXPECT_EQ(PreferenceStore::GetDouble("d", 0), 36.0);
}

TEST_F(PreferenceStoreTest, AnUnsignedListIsAnUntaggedVectorInARecordOfTypeZero) {
    PreferenceStore::SetUInt32List("keys", {7, 0xFFFFFFFFu});
    PersistMemIOBuffer value;
    ASSERT_TRUE(PreferenceStore::Get()->GetValue("keys", value));
    // The record's version and type 0, then the vector: tag 1, its version, the elements' tag 10,
    // the count, the byte that says the elements carry no tags, and the elements.
    const std::vector<std::uint8_t> expected{0x11, 0, 0, 0, 0, 3, 0x12, 0, 0, 0, 0, 0,            // record
                                             1, 0, 0x11, 0, 0, 0, 0, 3, 0x0A, 0,                   // vector, u32
                                             2, 0, 0, 0, 0, 0, 0, 0, 0,                             // count, untagged
                                             7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(value.fBytes, expected);
    EXPECT_EQ(PreferenceStore::GetUInt32List("keys", {}), (std::vector<std::uint32_t>{7, 0xFFFFFFFFu}));
    // An empty list is a stored value and not a missing one, so the default {9} must not show up.
    PreferenceStore::SetUInt32List("keys", {});
    EXPECT_TRUE(PreferenceStore::GetUInt32List("keys", {9}).empty());
    EXPECT_EQ(PreferenceStore::GetUInt32List("missing", {9}), std::vector<std::uint32_t>{9});
    PreferenceStore::SetBool("flag", true);
    EXPECT_EQ(PreferenceStore::GetUInt32List("flag", {9}), std::vector<std::uint32_t>{9});  // another type
}

TEST_F(PreferenceStoreTest, EmptyStoreFileIsThe33HeaderBytes) {
    PreferenceStore store;
    PreferenceStore::WriteFile(store, PreferenceStore::FilePath());
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The 33 are 12 for two versions, 2 for the map's tag, 6 for its version, 4 for the tags of
    // key and value, 8 for the count and 1 for the last byte.
    const std::string expected("\x11\x00\x00\x00\x00\x03"
                               "\x11\x00\x01\x00\x00\x03"
                               "\x04\x00"
                               "\x11\x00\x00\x00\x00\x03"
                               "\x15\x00\x18\x00"
                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                               "\x01", 33);
    EXPECT_EQ(FileBytes(), expected);
}

TEST_F(PreferenceStoreTest, EntriesAreWrittenInByteOrderAndReadBack) {
    auto store = PreferenceStore::Get();
    for (const char* key : {"b", "a", "ab"}) PreferenceStore::SetBool(key, true);
    PreferenceStore::SaveIfChanged();
    const std::string bytes = FileBytes();
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    in.ReadVersion();
    in.ReadVersion();
    // The two ReadVersion calls took 12 of the 33 header bytes; these 21 are the rest, so the
    // stream then stands at the first key.
    std::uint8_t header[2 + 6 + 4 + 8 + 1];
    in.ReadBytes(header, sizeof header);
    std::vector<std::string> order;
    while (!in.AtEnd()) {
        UTF8String key;
        PersistMemIOBuffer value;
        in.ReadUTF8String(key).ReadMemIOBuffer(value);
        order.push_back(key.s);
    }
    // The keys went in as b, a, ab. In byte order a prefix comes before the longer key, hence a,
    // ab, b.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "ab", "b"}));
    auto read = PreferenceStore::ReadFile(PreferenceStore::FilePath());
    PersistMemIOBuffer value;
    for (const char* key : {"a", "ab", "b"}) EXPECT_TRUE(read->GetValue(key, value)) << key;
    EXPECT_FALSE(read->IsModified());
}

TEST_F(PreferenceStoreTest, SavesOnlyWhenModified) {
    PreferenceStore::SetBool("x", true);
    PreferenceStore::SaveIfChanged();
    ASSERT_TRUE(File::Exist(PreferenceStore::FilePath()));
    // Deleting the file makes a needless second save visible, since it would create the file
    // again.
    File::Delete(PreferenceStore::FilePath());
    PreferenceStore::SaveIfChanged();
    EXPECT_FALSE(File::Exist(PreferenceStore::FilePath()));
}

TEST_F(PreferenceStoreTest, UnreadableFileIsMovedAsideAndDefaultsTakeOver) {
    const UTF8String path = PreferenceStore::FilePath();
    // A file whose first version word is 0x3000001.
    File::WriteAll(path, std::string("\x11\x00\x01\x00\x00\x03", 6));
    try {
        PreferenceStore::Load();
        FAIL();
    } catch (const Formatting::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Error reading default preferences file:  Found unexpected object version 3.0.0.1.  "
                     "You may need a newer version of Lumora to read this data.");
    }
    EXPECT_FALSE(File::Exist(path));
    EXPECT_TRUE(File::Exist(path + ".unreadable"));
    EXPECT_FALSE(PreferenceStore::GetBool("anything", false));
}

TEST_F(PreferenceStoreTest, DuplicateKeyInAFileKeepsTheFirstValue) {
    PersistMemIOBuffer bytes;
    {
        PersistMemOStream s(bytes);
        // Written by hand, as a store holds one value per key and could not produce the duplicate.
        // The calls follow the header order that the 33-byte test pins down.
        s.WriteVersion(0x3000000).WriteVersion(0x3000001);
        s.WriteTypeTag(PersistTag::kMap);
        s.WriteVersion(0x3000000);
        s.WriteTypeTag(PersistTag::kUTF8String);
        s.WriteTypeTag(PersistTag::kMemIOBuffer);
        const std::uint64_t count = 2;
        s.WriteBytes(&count, 8);
        s.WriteBytes("\x01", 1);
        s.WriteUTF8String("k").WriteMemIOBuffer(PersistMemIOBuffer("1", "1" + 1));
        s.WriteUTF8String("k").WriteMemIOBuffer(PersistMemIOBuffer("2", "2" + 1));
    }
    File::WriteAll(PreferenceStore::FilePath(), std::string(bytes.fBytes.begin(), bytes.fBytes.end()));
    auto store = PreferenceStore::ReadFile(PreferenceStore::FilePath());
    PersistMemIOBuffer value;
    ASSERT_TRUE(store->GetValue("k", value));
    EXPECT_EQ(value.fBytes, (std::vector<std::uint8_t>{'1'}));
}

TEST_F(PreferenceStoreTest, FailedSaveKeepsTheOldFile) {
    PreferenceStore::SetBool("x", true);
    PreferenceStore::SaveIfChanged();
    const std::string before = FileBytes();
    const std::string folder = File::GetFolderPath(File::kUserApplicationFolder).s;
    ::chmod(folder.c_str(), 0500);
    PreferenceStore::SetBool("y", true);
    // A folder without write permission takes no new files, so the save has to fail. Root ignores
    // permission bits, so for root the save is not tried and only the unchanged file is checked.
    if (::geteuid() != 0) {
        EXPECT_THROW(PreferenceStore::SaveIfChanged(), Formatting::Exception);
    }
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(PreferenceStoreTest, UseGuardForbidsModificationFromItsThread) {
    auto store = PreferenceStore::Get();
    PreferenceStore::UseGuard guard(*store);
    try {
        store->SetValue("k", PersistMemIOBuffer());
        FAIL();
    } catch (const Formatting::Exception& e) {
        EXPECT_STREQ(e.what(), "Can't modify PreferenceStore while in use.");
    }
    PersistMemIOBuffer value;
    EXPECT_FALSE(store->GetValue("k", value));
}

// ---- temporary files of saves

PersistMemIOBuffer Filled(std::size_t size, std::uint8_t byte) {
    // One repeated byte makes a value easy to check: a piece from another save would stand out as
    // a different byte.
    const std::vector<std::uint8_t> bytes(size, byte);
    return PersistMemIOBuffer(bytes.data(), bytes.data() + bytes.size());
}

std::vector<std::string> Temporaries() {
    const UTF8String folder = File::GetFolderPath(File::kUserApplicationFolder);
    return platform::ListFolder(folder.s, "*.tmp", false);
}

// Empties the shared queue, so a call before the tested step drops older messages and a call after
// it returns only what was posted since.
std::vector<std::string> DrainErrors() {
    std::vector<std::string> texts;
    for (UTF8String text; ErrorMessages::Pop(text);) texts.push_back(text.s);
    return texts;
}

// A process identifier that no process has any more: a child that has ended and been reaped.
std::uint32_t EndedProcess() {
    const pid_t child = ::fork();
    // _exit leaves at once, without running exit handlers or flushing output buffers copied from
    // the parent. Until the parent's waitpid, the ended child still occupies its identifier.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<std::uint32_t>(child);
}

// What earlier saves left behind goes with the next save, and with the next load: files of ended
// processes and this process's own. Files of running processes, files someone holds open, and
// names of other forms stay.
TEST_F(PreferenceStoreTest, SaveAndLoadRemoveLeftoversOfEarlierSavesOnly) {
    const UTF8String folder = File::GetFolderPath(File::kUserApplicationFolder);
    const auto named = [&](const std::string& name) { return File::Concat(folder, UTF8String(name)).s; };
    const std::string self = std::to_string(platform::ProcessId());
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    // A temporary's name is the prefix, a process identifier and two more numbers, joined by
    // hyphens. In -5--7 the last number is -7, so a negative one has to be recognised too.
    const std::vector<std::string> leftovers{
        "Lumora Preferences-" + self + "-123-4.tmp", "Lumora Preferences-" + ended + "-99-1.tmp",
        "Lumora Preferences-" + ended + "-5--7.tmp"};
    const std::vector<std::string> kept{
        "Lumora Preferences-" + running + "-1-1.tmp",      // a running process's
        "Lumora Preferences-" + ended + "-1-2.tmp",        // held open below
        "Lumora Preferences-notes.tmp", "Lumora Preferences-" + ended + "-1.tmp",
        "Lumora Preferences-" + ended + "-1-2.tmp.bak", "Other-" + ended + "-1-1.tmp", "Lumora Preferences"};
    for (bool byLoad : {false, true}) {
        for (const auto& name : leftovers) File::WriteAll(named(name), "partial");
        for (const auto& name : kept) File::WriteAll(named(name), "keep");
        // By name alone kept[1] would be removed, as its process has ended; only the open handle
        // protects it. So it must stay open through the save or load, and the entry must stay at
        // index 1.
        const int held = platform::OpenFile(named(kept[1]), platform::FileAccessMode::kReadShared);
        ASSERT_GE(held, 0);
        if (byLoad) {
            // The file "Lumora Preferences" holds no store: Load moves it aside after the clean-up.
            EXPECT_THROW(PreferenceStore::Load(), Formatting::Exception);
            // Load renamed the file, so it goes back under its old name for the check that the
            // kept names still exist.
            ASSERT_EQ(::rename(named("Lumora Preferences.unreadable").c_str(), named("Lumora Preferences").c_str()), 0);
        } else {
            PreferenceStore store;
            PreferenceStore::WriteFile(store, File::Concat(folder, "Lumora Preferences"));
            File::WriteAll(named("Lumora Preferences"), "keep");
        }
        platform::CloseFile(held);
        for (const auto& name : leftovers) EXPECT_FALSE(File::Exist(named(name))) << name << " byLoad " << byLoad;
        for (const auto& name : kept) EXPECT_TRUE(File::Exist(named(name))) << name << " byLoad " << byLoad;
    }
}

// Saves running side by side in one process never take each other's temporary files away.
TEST_F(PreferenceStoreTest, ConcurrentSavesKeepEachOthersTemporaries) {
    PreferenceStore store;
    store.SetValue("k", Filled(200000, 7));
    const UTF8String path = PreferenceStore::FilePath();
    std::atomic<int> failures{0};
    {
        // jthread joins when destroyed, so leaving the block waits for all 120 saves before the
        // counter and the folder are checked.
        std::vector<std::jthread> savers;
        for (int t = 0; t < 3; ++t) {
            savers.emplace_back([&] {
                for (int i = 0; i < 40; ++i) {
                    try {
                        PreferenceStore::WriteFile(store, path);
                    } catch (const std::exception& e) {
                        ++failures;
                        ADD_FAILURE() << e.what();
                    }
                }
            });
        }
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    PersistMemIOBuffer value;
    EXPECT_TRUE(PreferenceStore::ReadFile(path)->GetValue("k", value));
    EXPECT_EQ(value.fBytes.size(), 200000u);
}

// A save that fails half-way (here: the file-size limit, as a full disk would) reaches its caller
// as one error, posts none, keeps the previous file and leaves no temporary file.
TEST_F(PreferenceStoreTest, FailedSaveReportsOnceAndLeavesNothing) {
    PreferenceStore::SetBool("x", true);
    PreferenceStore::SaveIfChanged();
    const std::string before = FileBytes();
    // Many small values: they pass through the stream's buffer, whose flush is what fails.
    for (int i = 0; i < 2000; ++i) PreferenceStore::Get()->SetValue(UTF8String("key" + std::to_string(i)), Filled(200, 1));
    DrainErrors();

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // The values come to 2000 times 200, or 400000 bytes, so the file hits the limit of 100000
    // about a quarter of the way. Only the soft limit is lowered, since an ordinary process could
    // not raise a lowered hard limit again.
    small.rlim_cur = 100000;
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
    // save can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::vector<std::string> thrown;
    try {
        PreferenceStore::SaveIfChanged();
    } catch (const std::exception& e) {
        thrown.push_back(e.what());
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0].rfind("Error writing default preferences file:  ", 0), 0u) << thrown[0];
    EXPECT_EQ(DrainErrors(), std::vector<std::string>{});
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// The child's side of the test below: saves ever new values until it is killed.
TEST(PreferenceSaveChild, DISABLED_SavesUntilKilled) {
    // Even with disabled tests switched on, a run without the variable skips here; otherwise the
    // endless loop below would hang it.
    if (!std::getenv("LUM_PREFERENCE_SAVE_LOOP")) GTEST_SKIP();
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    // A large value, so that most of the time goes into writing it, and a small one that changes.
    PreferenceStore::Get()->SetValue("big", Filled(2 << 20, static_cast<std::uint8_t>(::getpid())));
    // Each new counter value marks the store modified; without it SaveIfChanged would write
    // nothing after the first pass.
    for (std::int32_t i = 0;; ++i) {
        PreferenceStore::SetInt32("counter", i);
        PreferenceStore::SaveIfChanged();
    }
}

// Gives 0 for a missing file, so the first save also counts as a change. A save puts a new file in
// the old one's place, so a different inode number means that a save has completed.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A process that saves in a loop is killed at random moments within its saves, a few dozen
// times. The preferences file always reads whole, with one value written in full; the next save,
// or the next load, leaves no temporary file behind.
TEST_F(PreferenceStoreTest, SavesKilledAtRandomMomentsLeaveAWholeFileAndNoLeftovers) {
    const std::string path = PreferenceStore::FilePath().s;
    const std::string executable = platform::ExecutablePath();
    ASSERT_FALSE(executable.empty());
    const std::string filter = "--gtest_filter=PreferenceSaveChild.DISABLED_SavesUntilKilled";
    const char* const arguments[] = {executable.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    ::setenv("LUM_PREFERENCE_SAVE_LOOP", "1", 1);
    std::mt19937 random(20261213);
    int killedMidSave = 0;
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        // Taken before the fork, so that a first save by a fast child cannot be missed.
        const ino_t previous = InodeOf(path);
        const pid_t child = ::fork();
        // The child makes only system calls until execv replaces it, and it inherits the variable
        // set above. If execv fails, the exit status 127 makes the WIFSIGNALED check below fail.
        if (child == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            ::execv(arguments[0], const_cast<char* const*>(arguments));
            ::_exit(127);
        }
        ASSERT_GT(child, 0);
        // Once the child has replaced the file, measure its next save (to the next replacement)
        // and kill it at a random moment within one more such save: timed by this machine's
        // saves as they go now, never by a fixed delay. The cap only keeps a broken child from
        // hanging the test.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        const auto replaced = [&](ino_t before) {
            while (InodeOf(path) == before && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            return InodeOf(path);
        };
        // The wait for the first replacement includes the child's start-up, so timing begins only
        // after it.
        const ino_t first = replaced(previous);
        const auto begun = std::chrono::steady_clock::now();
        replaced(first);
        const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun);
        // If the measured save took 40000 microseconds, the delay is drawn from 0 to 40000, so the
        // kill can land at any point within one save's length.
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, std::max<long long>(saveTime.count(), 1))(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended by itself, status " << status;

        std::shared_ptr<PreferenceStore> read;
        ASSERT_NO_THROW(read = PreferenceStore::ReadFile(UTF8String(path))) << "round " << round;
        PersistMemIOBuffer value;
        ASSERT_TRUE(read->GetValue("big", value)) << "round " << round;
        ASSERT_EQ(value.fBytes.size(), std::size_t{2} << 20) << "round " << round;
        // The size alone would not reveal a value pieced together from two children's saves. Each
        // child fills it with the low byte of its process identifier, so all bytes must equal the
        // first.
        EXPECT_EQ(std::count(value.fBytes.begin(), value.fBytes.end(), value.fBytes[0]),
                  static_cast<std::ptrdiff_t>(value.fBytes.size())) << "round " << round;

        // Looked at before the parent saves or loads, since either one removes the leftover that
        // shows the kill fell inside a save.
        if (!Temporaries().empty()) ++killedMidSave;
        // Even rounds clean up through a save, odd ones through a load. SetBool is there to give
        // the save a change to write, without which it would be skipped.
        if (round % 2 == 0) {
            PreferenceStore::SetBool("parent", true);
            PreferenceStore::SaveIfChanged();
        } else {
            PreferenceStore::Load();
        }
        EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << "round " << round;
    }
    ::unsetenv("LUM_PREFERENCE_SAVE_LOOP");
    // Proof that kills did land inside saves (each one does with a good chance).
    EXPECT_GT(killedMidSave, 0);
    std::printf("%d of %d kills left a temporary file\n", killedMidSave, kRounds);
}

// ---- progress ----

TEST(Progress, NestedLevelsFoldIntoOneFraction) {
    Progress::Poll(true);
    Progress::Push(0, 100, "Saving document");
    // The pair marks the step in progress, from 50 to 60 of 100; a level pushed next fills just
    // that stretch.
    Progress::SetCurrent(50, 60);
    EXPECT_DOUBLE_EQ(Progress::Poll(false).fraction, 0.5);
    Progress::Push(0, 10, UTF8String());
    Progress::SetCurrent(5, 6);
    auto poll = Progress::Poll(true);
    // The inner level stands at 5 of 10, half of the stretch from 0.5 to 0.6, which gives 0.55.
    // Its empty message leaves the outer one showing.
    EXPECT_DOUBLE_EQ(poll.fraction, 0.55);
    EXPECT_EQ(poll.message.s, "Saving document");
    Progress::Pop();
    // Popping the inner level completes its step, so the outer level moves to the step's end, 60
    // of 100.
    EXPECT_DOUBLE_EQ(Progress::Poll(false).fraction, 0.6);
    auto quiet = Progress::Poll(false);
    EXPECT_FALSE(quiet.fractionIsNew);
    EXPECT_FALSE(quiet.messageIsNew);
    Progress::Push(3, 3, "degenerate");
    Progress::SetCurrent(7, 9);
    EXPECT_DOUBLE_EQ(Progress::Poll(false).fraction, 0.6);  // the degenerate level contributes 0
    Progress::Pop();
    Progress::Pop();
    // With no level left the fraction drops to 0, and the empty message is reported as new, so a
    // display can clear its text.
    poll = Progress::Poll(false);
    EXPECT_EQ(poll.fraction, 0);
    EXPECT_TRUE(poll.messageIsNew);
    EXPECT_EQ(poll.message.s, "");
}

TEST(Progress, TimerEstimatesAfterEightSecondsAndIgnoresFallingFractions) {
    ProgressTimer timer;
    for (int t = 0; t < 8; ++t) timer.EstimateRemainingAt(0.01 * t, t);
    EXPECT_FALSE(timer.IsValid());
    timer.EstimateRemainingAt(0.08, 8);
    ASSERT_TRUE(timer.IsValid());
    // 0.08 done in 8 seconds is 0.01 a second, so the remaining 0.92 takes 92 seconds.
    EXPECT_EQ(timer.Remaining(), 92u);
    timer.EstimateRemainingAt(0.05, 9);  // falling: no sample
    EXPECT_EQ(timer.Remaining(), 92u);
}

TEST(Progress, DurationTexts) {
    // Zero gives an empty text and not 00:00. Hours appear from 3600 seconds on, and 360000
    // seconds show as 100 hours without rolling over into days.
    EXPECT_EQ(Formatting::Duration(0).s, "");
    EXPECT_EQ(Formatting::Duration(59).s, "00:59");
    EXPECT_EQ(Formatting::Duration(60).s, "01:00");
    EXPECT_EQ(Formatting::Duration(3600).s, "01:00:00");
    EXPECT_EQ(Formatting::Duration(360000).s, "100:00:00");
}

}  // namespace
