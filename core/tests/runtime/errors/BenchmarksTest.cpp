/*
 * Registers three benchmarks with fixed results and checks the report that a run writes: one line
 * each, with whole microseconds, a tab and the name. Runs go to a given path, to a folder that
 * does not exist and to the default place. Since the functions return constants instead of
 * measuring, the expected numbers are known beforehand.
 */
#include "runtime/selftest/Benchmarks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Results are in seconds: 0.4 microseconds prints as 0, the 1.5 seconds below as 1500000.
double Tiny() { return 0.0000004; }
double Long() { return 1.5; }
double Rounded() { return 0.0000025; }

// Objects at namespace scope in one source file are constructed in order of definition, which
// gives the registration order that the first test expects.
Benchmarks::Register gTiny("zz tiny", Tiny);
Benchmarks::Register gLong("zz long", Long);
Benchmarks::Register gRounded("zz rounded", Rounded);

// A file that cannot be opened gives an empty string, so the searches that follow would fail.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(Benchmarks, RunAllWritesOneLinePerBenchmarkInRegistrationOrder) {
    // The process id keeps test runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("lum-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "benchmarks.txt").string();
    {
        // The inner block closes the file, so the stale text is on disk before the run.
        std::ofstream stale(path);
        stale << "stale content that a run must replace\n";
    }
    ASSERT_TRUE(Benchmarks::RunAll(UTF8String(path)));
    const std::string text = Read(path);

    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // Compared with the full list and not with 3, as other benchmarks may be registered in the
    // same program.
    EXPECT_EQ(lines, Benchmarks::List().size());
    EXPECT_EQ(text.find("stale"), std::string::npos);
    const auto tiny = text.find("0\tzz tiny\n");
    const auto longLine = text.find("1500000\tzz long\n");
    const auto rounded = text.find("\tzz rounded\n");
    // A missing line would give npos, the largest value, and could pass one of the order checks
    // below.
    ASSERT_NE(tiny, std::string::npos);
    ASSERT_NE(longLine, std::string::npos);
    ASSERT_NE(rounded, std::string::npos);
    EXPECT_LT(tiny, longLine);
    EXPECT_LT(longLine, rounded);
    // Whole microseconds: 2.5 prints as the C library rounds it, with no decimals.
    EXPECT_TRUE(text.find("\n2\tzz rounded\n") != std::string::npos || text.find("\n3\tzz rounded\n") != std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(Benchmarks, RunAllIntoAFolderThatCannotHoldTheFileFails) {
    EXPECT_FALSE(Benchmarks::RunAll(UTF8String("/nonexistent-folder/for/sure/benchmarks.txt")));
}

TEST(Benchmarks, DefaultFileLivesInTheUserApplicationFolder) {
    // The folder is not created here, so the run has to make it. The variable must be set before
    // RunAll, or the report would go to the user's real configuration folder.
    const auto root = std::filesystem::temp_directory_path() / ("lum-home-" + std::to_string(::getpid()));
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    const UTF8String path = Benchmarks::RunAll();
    EXPECT_EQ(path.s, (root / "Quillfen/Lumora/Version 3/benchmarks.txt").string());
    EXPECT_TRUE(std::filesystem::exists(path.s));
    std::filesystem::remove_all(root);
}

}  // namespace
