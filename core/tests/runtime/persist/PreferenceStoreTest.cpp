#include "runtime/persist/PreferenceStore.h"

#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/Progress.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    EXPECT_EQ(value.fBytes, (std::vector<std::uint8_t>{0x11, 0, 0, 0, 0, 3, 0x12, 0, 0x0F, 0, 0, 0, 0x0F, 0, 1}));
    EXPECT_TRUE(PreferenceStore::GetBool("flag", false));
    EXPECT_EQ(PreferenceStore::GetDouble("flag", 2.5), 2.5);  // another type: the default
    EXPECT_FALSE(PreferenceStore::GetBool("Flag", false));    // keys are case-sensitive
    EXPECT_EQ(PreferenceStore::GetString("missing", "dflt").s, "dflt");
    PreferenceStore::SetDouble("d", 36.0);
    EXPECT_EQ(PreferenceStore::GetDouble("d", 0), 36.0);
}

TEST_F(PreferenceStoreTest, EmptyStoreFileIsThe33HeaderBytes) {
    PreferenceStore store;
    PreferenceStore::WriteFile(store, PreferenceStore::FilePath());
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
    std::uint8_t header[2 + 6 + 4 + 8 + 1];
    in.ReadBytes(header, sizeof header);
    std::vector<std::string> order;
    while (!in.AtEnd()) {
        UTF8String key;
        PersistMemIOBuffer value;
        in.ReadUTF8String(key).ReadMemIOBuffer(value);
        order.push_back(key.s);
    }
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

// ---- progress ----

TEST(Progress, NestedLevelsFoldIntoOneFraction) {
    Progress::Poll(true);
    Progress::Push(0, 100, "Saving document");
    Progress::SetCurrent(50, 60);
    EXPECT_DOUBLE_EQ(Progress::Poll(false).fraction, 0.5);
    Progress::Push(0, 10, UTF8String());
    Progress::SetCurrent(5, 6);
    auto poll = Progress::Poll(true);
    EXPECT_DOUBLE_EQ(poll.fraction, 0.55);
    EXPECT_EQ(poll.message.s, "Saving document");
    Progress::Pop();
    EXPECT_DOUBLE_EQ(Progress::Poll(false).fraction, 0.6);
    auto quiet = Progress::Poll(false);
    EXPECT_FALSE(quiet.fractionIsNew);
    EXPECT_FALSE(quiet.messageIsNew);
    Progress::Push(3, 3, "degenerate");
    Progress::SetCurrent(7, 9);
    EXPECT_DOUBLE_EQ(Progress::Poll(false).fraction, 0.6);  // the degenerate level contributes 0
    Progress::Pop();
    Progress::Pop();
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
    EXPECT_EQ(timer.Remaining(), 92u);
    timer.EstimateRemainingAt(0.05, 9);  // falling: no sample
    EXPECT_EQ(timer.Remaining(), 92u);
}

TEST(Progress, DurationTexts) {
    EXPECT_EQ(Formatting::Duration(0).s, "");
    EXPECT_EQ(Formatting::Duration(59).s, "00:59");
    EXPECT_EQ(Formatting::Duration(60).s, "01:00");
    EXPECT_EQ(Formatting::Duration(3600).s, "01:00:00");
    EXPECT_EQ(Formatting::Duration(360000).s, "100:00:00");
}

}  // namespace
