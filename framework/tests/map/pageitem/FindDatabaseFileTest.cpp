// Finding an old document's database file on this machine: by its last ':' component without
// regard to case, breadth first through the per-user and then the common databases folder, in
// byte order of subfolders, each folder once however symbolic links loop.

#include "map/pageitem/FindDatabaseFile.h"

#include "core/tests/support/TestRoot.h"

#include "runtime/files/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using PreviousGenerationMaps::FindDatabaseFile;

class FindDatabase : public testing::Test {
protected:
    void SetUp() override {
        user = fs::path(File::GetFolderPath(File::kUserDatabasesFolder).s);
        common = fs::path(File::GetFolderPath(File::kSystemDatabasesFolder).s);
        ASSERT_NE(user, common);
    }

    static void Touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }

    // The found path relative to the folder it lies in, prefixed "user:" or "common:".
    std::string Found(const char* oldPath) {
        UTF8String found("untouched");
        if (!FindDatabaseFile(UTF8String(oldPath), found)) return "not found, " + found.s;
        const fs::path path(found.s);
        for (const auto& [name, root] : {std::pair{"user:", user}, std::pair{"common:", common}}) {
            const fs::path relative = path.lexically_relative(root);
            if (!relative.empty() && relative.native()[0] != '.') return name + relative.string();
        }
        return found.s;
    }

    TestRoot root;
    fs::path user;
    fs::path common;
};

TEST_F(FindDatabase, TheLastComponentIsSoughtWithoutRegardToCase) {
    Touch(common / "Earth" / "world.VDB");
    EXPECT_EQ(Found("Disk:Maps:World.vdb"), "common:Earth/world.VDB");
    // Pieces are trimmed; a path without ':' is its own name.
    EXPECT_EQ(Found("Disk: Maps : World.vdb  "), "common:Earth/world.VDB");
    EXPECT_EQ(Found("WORLD.VDB"), "common:Earth/world.VDB");
    EXPECT_EQ(Found("Disk:Maps:World.vd"), "not found, untouched");
}

TEST_F(FindDatabase, AnEmptyLastComponentFindsNothing) {
    Touch(user / "World.vdb");
    EXPECT_EQ(Found("Disk:Maps:World.vdb:"), "not found, untouched");
    EXPECT_EQ(Found(""), "not found, untouched");
    EXPECT_EQ(Found("Disk:Maps:   "), "not found, untouched");
}

TEST_F(FindDatabase, ShallowerFilesWinAndThePerUserFolderWinsAtEqualDepth) {
    Touch(user / "a" / "b" / "World.vdb");
    Touch(common / "c" / "World.vdb");
    EXPECT_EQ(Found("World.vdb"), "common:c/World.vdb");
    Touch(user / "z" / "World.vdb");
    EXPECT_EQ(Found("World.vdb"), "user:z/World.vdb");
    Touch(common / "World.vdb");
    EXPECT_EQ(Found("World.vdb"), "common:World.vdb");
    Touch(user / "World.vdb");
    EXPECT_EQ(Found("World.vdb"), "user:World.vdb");
}

TEST_F(FindDatabase, SubfoldersAreSearchedInByteOrder) {
    for (const char* folder : {"b", "a", "B", "a b"}) Touch(user / folder / "World.vdb");
    EXPECT_EQ(Found("World.vdb"), "user:B/World.vdb");
    fs::remove(user / "B" / "World.vdb");
    EXPECT_EQ(Found("World.vdb"), "user:a/World.vdb");
}

TEST_F(FindDatabase, LinkCyclesAreSearchedOnce) {
    fs::create_directories(user / "a" / "b");
    fs::create_directory_symlink(user / "a", user / "a" / "b" / "up");
    fs::create_directory_symlink(user, user / "a" / "home");
    EXPECT_EQ(Found("World.vdb"), "not found, untouched");
    Touch(common / "deep" / "er" / "World.vdb");
    EXPECT_EQ(Found("World.vdb"), "common:deep/er/World.vdb");
}

}  // namespace
