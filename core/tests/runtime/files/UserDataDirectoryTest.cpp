/*
 * Checks that the user data directory is placed below the desktop folder, is made when first asked
 * for and comes back with a trailing slash. Each case builds its own TestRoot first, so the
 * default desktop lies under that root's home folder.
 */
#include "runtime/files/UserDataDirectory.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(UserDataDirectory, CreatesTheFoldersOnTheDesktop) {
    TestRoot root;
    const std::string expected = root.Path() + "/home/Desktop/LumFiles/lumoraUserDataDirectory/";
    EXPECT_FALSE(std::filesystem::exists(root.Path() + "/home/Desktop/LumFiles"));
    EXPECT_EQ(File::UserDataDirectory().s, expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // Once made, the same path again.
    EXPECT_EQ(File::UserDataDirectory().s, expected);
}

TEST(UserDataDirectory, FollowsTheDesktopSetting) {
    TestRoot root;
    const std::string desktop = root.Path() + "/elsewhere";
    ::setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
    EXPECT_EQ(File::UserDataDirectory().s, desktop + "/LumFiles/lumoraUserDataDirectory/");
    ::unsetenv("XDG_DESKTOP_DIR");
}

TEST(UserDataDirectory, FolderThatCannotBeMadeRaises) {
    TestRoot root;
    // The parent folder must exist, or fopen would return null and fclose would be handed it.
    std::filesystem::create_directories(root.Path() + "/home/Desktop");
    // A file where the folder belongs.
    { std::FILE* f = std::fopen((root.Path() + "/home/Desktop/LumFiles").c_str(), "w"); std::fclose(f); }
    EXPECT_ANY_THROW(File::UserDataDirectory());
}

}  // namespace
