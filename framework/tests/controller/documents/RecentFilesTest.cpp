// The recent-files list and its stored form.

#include "DocumentsTestSupport.h"

#include "controller/documents/RecentFiles.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

namespace {

using namespace DocumentsTest;

// Drives the recent-files list through its public calls and compares the exact bytes it keeps as
// one preference value. Each test starts with a new PreferenceStore and a reset list. Stored and
// Store read and write the raw preference, while List goes through RecentFiles; a test that plants
// bytes calls ResetForTesting before List, so that they are read from the store. Count and
// PathBytes build the parts of the layout that follow kHead.
class RecentFilesTest : public testing::Test {
protected:
    void SetUp() override {
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        RecentFiles::ResetForTesting();
        // Drops errors left by earlier tests, so that the counts taken later are exact.
        TakeErrors();
    }
    void TearDown() override { RecentFiles::ResetForTesting(); }

    // Returns "absent" when the key was never written, which keeps that case apart from a stored
    // empty list.
    static std::string Stored() {
        PersistMemIOBuffer value;
        if (!PreferenceStore::Get()->GetValue(UTF8String(RecentFiles::kPreferenceKey), value)) return "absent";
        return std::string(reinterpret_cast<const char*>(value.fData), value.fSize);
    }
    static void Store(const std::string& bytes) {
        PersistMemIOBuffer value;
        {
            // The inner scope ends the stream before its buffer is handed to the store.
            PersistMemOStream stream(value);
            stream.WriteBytes(bytes.data(), bytes.size());
        }
        PreferenceStore::Get()->SetValue(UTF8String(RecentFiles::kPreferenceKey), value);
    }
    static std::vector<std::string> List() {
        std::vector<std::string> paths;
        for (const UTF8String& path : RecentFiles::GetList()) paths.push_back(path.s);
        return paths;
    }
};

// Rows 1 to 10 of the layout, then the paths.
const std::string kHead("\x11\x00" "\x00\x00\x00\x03" "\x12\x00" "\x00\x00\x00\x00"
                        "\x02\x00" "\x11\x00" "\x00\x00\x00\x03" "\x15\x00",
                        22);

// Eight bytes, lowest first, then a byte 1: Count(2) is 02, seven zero bytes, 01.
std::string Count(std::uint64_t count) {
    std::string bytes;
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((count >> (8 * i)) & 0xFF);
    return bytes + "\x01";
}

// A 14-byte prefix, the length in eight bytes, lowest first, then the path without a terminator.
// "/x/b" takes 14 + 8 + 4 = 26 bytes. The prefix length is passed explicitly because the literal
// contains zero bytes, at the first of which a plain C string would end.
std::string PathBytes(const std::string& path) {
    std::string bytes("\x15\x00" "\x11\x00" "\x00\x00\x00\x03" "\x0a\x00" "\x00\x00\x00\x00", 14);
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((path.size() >> (8 * i)) & 0xFF);
    return bytes + path;
}

TEST_F(RecentFilesTest, TheStoredValueHasTheFixedLayout) {
    RecentFiles::Add(UTF8String("/maps/a.lum3"));
    RecentFiles::Add(UTF8String("/maps/b.lum3db"));
    EXPECT_EQ(Stored(), kHead + Count(2) + PathBytes("/maps/b.lum3db") + PathBytes("/maps/a.lum3"));
    RecentFiles::Clear();
    // Clearing stores a list of length 0 instead of removing the preference.
    EXPECT_EQ(Stored(), kHead + Count(0));
    // What was stored reads back, as stored.
    Store(kHead + Count(2) + PathBytes("/x/b") + PathBytes("/x/b"));
    RecentFiles::ResetForTesting();
    // Loading keeps duplicates; it is Add that removes an earlier copy of a path.
    EXPECT_EQ(List(), (std::vector<std::string>{"/x/b", "/x/b"}));
}

TEST_F(RecentFilesTest, AddKeepsTheNineMostRecentNewestFirst) {
    for (int i = 0; i < 10; ++i) RecentFiles::Add(UTF8String("/f" + std::to_string(i)));
    EXPECT_EQ(List(), (std::vector<std::string>{"/f9", "/f8", "/f7", "/f6", "/f5", "/f4", "/f3", "/f2", "/f1"}));
    // "/f4" moves from index 5 to 0 and the five paths ahead of it, "/f9" to "/f5", each slip back
    // by one, so "/f5" lands at 5 and the size stays 9.
    RecentFiles::Add(UTF8String("/f4"));
    EXPECT_EQ(List().size(), 9u);
    EXPECT_EQ(List()[0], "/f4");
    EXPECT_EQ(List()[5], "/f5");
    // Bytes decide equality: another case is another file.
    RecentFiles::Add(UTF8String("/F4"));
    EXPECT_EQ(List()[1], "/f4");
}

TEST_F(RecentFilesTest, RemoveWritesThePreferenceEvenWhenNothingWasThere) {
    // Reading an empty store does not write to it, unlike the Remove below.
    RecentFiles::GetList();
    EXPECT_EQ(Stored(), "absent");
    RecentFiles::Remove(UTF8String("/not/there"));
    EXPECT_EQ(Stored(), kHead + Count(0));
}

TEST_F(RecentFilesTest, UnreadableValuesGiveAnEmptyList) {
    struct Case {
        std::string bytes;
        std::size_t errors;
    };
    // Differs from the start of kHead only in the byte at index 8, and otherVersion only in the
    // one at index 4. The explicit length keeps the zero bytes.
    const std::string otherType = std::string("\x11\x00\x00\x00\x00\x03\x12\x00\x07\x00\x00\x00", 12);
    const std::string otherVersion = std::string("\x11\x00\x00\x00\x01\x03\x12\x00\x00\x00\x00\x00", 12);
    const Case cases[] = {
        {otherType, 0},                                      // another type: the default, quietly
        {otherVersion, 1},                                   // another version: one error
        {kHead.substr(0, 20) + "\x10\x00", 1},               // wrong element tag
        {kHead + Count(3) + PathBytes("/a"), 1},             // cut short
        {kHead + Count(1) + PathBytes("/a").substr(0, 10), 1},
    };
    for (const Case& c : cases) {
        Store(c.bytes);
        // Without the reset the list of the previous case could be returned and the planted bytes
        // never read.
        RecentFiles::ResetForTesting();
        EXPECT_TRUE(List().empty());
        EXPECT_EQ(TakeErrors().size(), c.errors) << testing::PrintToString(c.bytes);
        // The stored value stays until the next save replaces it.
        EXPECT_EQ(Stored(), c.bytes);
    }
}

// A display name drops the folder and the last extension only, so "atlas.v2.lum3db" gives
// "atlas.v2". Two paths share "world" and both show in full; "World" differs in case and stays
// short. Entries run from the newest to the oldest.
TEST_F(RecentFilesTest, SharedDisplayNamesShowTheFullPath) {
    for (const char* path : {"/a/world.lum3", "/b/world.lum3", "/a/World.lum3", "/c/atlas.v2.lum3db"})
        RecentFiles::Add(UTF8String(path));
    std::vector<RecentFiles::Entry> entries;
    RecentFiles::GetEntries(entries);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].displayName.s, "atlas.v2");
    EXPECT_EQ(entries[1].displayName.s, "World");
    EXPECT_EQ(entries[2].displayName.s, "/b/world.lum3");
    EXPECT_EQ(entries[3].displayName.s, "/a/world.lum3");
    EXPECT_EQ(entries[3].path.s, "/a/world.lum3");
}

}  // namespace
