// The main job's command line refuses what it does not know at once, with the usage and a
// non-zero exit, instead of running minutes of work; --help shows the usage; an export path that
// cannot take the export is refused before the script runs; and a failed export says so, exits
// with 1 and keeps the file it was to replace.

#include "../CommandLine.h"
#include "../PageExport.h"

#include "TestRoot.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using TestMenu::Invocation;
using Job = Invocation::Job;

TEST(TestMenuCommandLine, ArgumentsAreReadOrRefused) {
    const struct {
        std::vector<std::string> arguments;
        Job job;
        std::string script;
        std::vector<std::string> exports;
        std::string error;
    } cases[] = {
        {{}, Job::kEverything, "", {}, ""},
        {{"--tests-only"}, Job::kTestsOnly, "", {}, ""},
        {{"--maps-only"}, Job::kMapsOnly, "", {}, ""},
        {{"--help"}, Job::kHelp, "", {}, ""},
        {{"--script", "World"}, Job::kScript, "World", {}, ""},
        {{"--export", "a.pdf", "--script", "W", "--export", "b.tif"}, Job::kScript, "W", {"a.pdf", "b.tif"}, ""},
        {{"--script"}, Job::kEverything, "", {}, "--script needs the name of a script"},
        {{"--script", "--export", "a.tif"}, Job::kEverything, "", {}, "--script needs the name of a script"},
        {{"--script", ""}, Job::kEverything, "", {}, "--script needs the name of a script"},
        {{"--script", "W", "--export"}, Job::kEverything, "", {}, "--export needs the name of a file"},
        {{"--script", "W", "--export", "--maps-only"}, Job::kEverything, "", {}, "--export needs the name of a file"},
        {{"--export", "a.tif"}, Job::kEverything, "", {}, "--export goes with --script"},
        {{"--maps-only", "--export", "a.tif"}, Job::kEverything, "", {}, "--export goes with --script"},
        {{"--script-x"}, Job::kEverything, "", {}, "unknown option --script-x"},
        {{"--script=W"}, Job::kEverything, "", {}, "unknown option --script=W"},
        {{"-h"}, Job::kEverything, "", {}, "unexpected argument -h"},
        {{"World"}, Job::kEverything, "", {}, "unexpected argument World"},
        {{"--maps-only", "--maps-only"}, Job::kEverything, "", {}, "--maps-only is given twice"},
        {{"--script", "A", "--script", "B"}, Job::kEverything, "", {}, "--script is given twice"},
        {{"--tests-only", "--maps-only"}, Job::kEverything, "", {}, "--tests-only, --maps-only and --script exclude each other"},
        {{"--maps-only", "--script", "W"}, Job::kEverything, "", {}, "--tests-only, --maps-only and --script exclude each other"},
        {{"--help", "--maps-only"}, Job::kEverything, "", {}, "--help takes no other options"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Invocation read = TestMenu::ReadCommandLine(c.arguments);
        EXPECT_EQ(read.error, c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(read.job, c.job);
        EXPECT_EQ(read.script, c.script);
        EXPECT_EQ(read.exports, c.exports);
    }
}

TEST(TestMenuCommandLine, ExportPathsThatCannotTakeTheExportAreNamedWithTheReason) {
    TestRoot root;
    const std::string temp = root.Temp();
    std::filesystem::create_directories(temp + "/folder.pdf");
    std::filesystem::create_directories(temp + "/locked");
    std::filesystem::permissions(temp + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string known = "its ending names no export format (known: .tif, .tiff, .jpg, .jpeg, .psb, .pdf)";
    const struct {
        std::string path;
        std::string reason;  // empty: accepted
    } cases[] = {
        {temp + "/a.pdf", ""},
        {temp + "/a.TIFF", ""},
        {"relative.jpeg", ""},
        {temp + "/", "that is a folder"},
        {temp, "that is a folder"},
        {temp + "/folder.pdf", "that is a folder"},
        {temp + "/out.xyz", known},
        {temp + "/out", known},
        {temp + "/out.psd", known},
        {temp + "/missing/a.tif", "the folder " + temp + "/missing does not exist"},
        {temp + "/a.pdf/b.pdf", "the folder " + temp + "/a.pdf does not exist"},
        {temp + "/locked/a.tif", "the folder " + temp + "/locked cannot be written"},
        {"", "no file is named"},
    };
    for (const auto& c : cases) {
        // The superuser writes into any folder.
        if (c.path.find("/locked/") != std::string::npos && ::geteuid() == 0) continue;
        const auto problem = TestMenu::ExportPathProblem(c.path);
        if (c.reason.empty())
            EXPECT_FALSE(problem) << c.path << ": " << *problem;
        else
            EXPECT_EQ(problem.value_or("accepted"), "Cannot export to " + c.path + ": " + c.reason);
    }
}

// ---- the program ----

const char* const kExampleScript = "framework/src/controller/scripting/examples/World in three projections.lua";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The program run with `arguments` (quoted by the caller) in a home of the test root's; a program
// that does not end within five minutes is stopped and reads as status 124.
ToolResult RunProgram(const std::string& arguments, const std::string& prefix = "") {
    return RunTool(prefix + "timeout 300 " + Quoted(LUM_TESTMENU_PROGRAM) + " " + arguments);
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TestMenuProgram, RefusedArgumentsShowTheUsageAndEndAtOnce) {
    TestRoot root;
    const std::string out = root.Temp() + "/out";
    std::filesystem::create_directories(out);
    const std::string script = Quoted(kExampleScript);
    const struct {
        std::string arguments;
        int status;
        std::string output;  // a regular expression the output must contain
    } cases[] = {
        {"--help", 0, "^Usage: lumora-testmenu"},
        {"--script-x", 2, "^lumora-testmenu: unknown option --script-x\n\nUsage:"},
        {"--script", 2, "--script needs the name of a script\n\nUsage:"},
        {"--script " + script + " --export", 2, "--export needs the name of a file\n\nUsage:"},
        {"--export " + out + "/a.tif", 2, "--export goes with --script\n\nUsage:"},
        {"--maps-only extra", 2, "unexpected argument extra"},
        // Export paths are refused before the script runs.
        {"--script " + script + " --export " + out + "/", 1, "^Cannot export to " + out + "/: that is a folder\n$"},
        {"--script " + script + " --export " + out + "/out.xyz", 1,
         "^Cannot export to " + out + "/out.xyz: its ending names no export format \\(known: .tif, .tiff, .jpg, "
         ".jpeg, .psb, .pdf\\)\n$"},
        {"--script " + script + " --export " + out + "/missing/a.tif", 1, "the folder " + out + "/missing does not exist"},
        {"--script 'no such script'", 2, "No script named \"no such script\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolResult run = RunProgram(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_TRUE(std::regex_search(run.output, std::regex(c.output))) << run.output;
    }
    // Nothing was written, not even under another name.
    EXPECT_TRUE(Names(out).empty()) << testing::PrintToString(Names(out));
}

// A script is a script entry of the menu or a regular file, a bare file name one in the current
// folder; "Cancel script" is a command of the menu, and a pipe would block the run for ever.
TEST(TestMenuProgram, ScriptsAreMenuEntriesOrRegularFiles) {
    TestRoot root;
    const std::string here = root.Temp() + "/here";
    std::filesystem::create_directories(here);
    {
        std::ofstream script(here + "/s.lua");
        script << "document.get():place_label('here')\n";
    }
    ASSERT_EQ(RunTool("mkfifo " + Quoted(here + "/pipe.lua")).status, 0);
    std::filesystem::create_directories(here + "/folder.lua");
    const std::string cd = "cd " + Quoted(here) + " && ";
    const struct {
        std::string arguments;
        int status;
        std::string output;  // a regular expression the output must contain
    } cases[] = {
        {"--script 'Cancel script'", 2, "No script named \"Cancel script\" in the Script menu:\n"},
        {"--script s.lua", 0, "Ran s.lua: 1 page items"},
        {"--script ./s.lua", 0, "Ran ./s.lua: 1 page items"},
        {"--script pipe.lua", 2, "The script \"" + here + "/pipe.lua\" is not a regular file\n"},
        {"--script folder.lua", 2, "The script \"" + here + "/folder.lua\" is not a regular file\n"},
        {"--script t.lua", 2, "No script named \"t.lua\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // A run that blocks reads as status 124.
        const ToolResult run = RunTool(cd + "timeout 60 " + Quoted(LUM_TESTMENU_PROGRAM) + " " + c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_TRUE(std::regex_search(run.output, std::regex(c.output))) << run.output;
    }
}

TEST(TestMenuProgram, EachExportIsWrittenAndAFailedOneKeepsTheOldFile) {
    TestRoot root;
    const std::string out = root.Temp() + "/out";
    std::filesystem::create_directories(out);
    const std::string pdf = out + "/world.pdf", tiff = out + "/world.TIFF";
    const ToolResult run =
        RunProgram("--script " + Quoted(kExampleScript) + " --export " + Quoted(pdf) + " --export " + Quoted(tiff));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("Exported to " + pdf + "\nExported to " + tiff + "\n"))) << run.output;
    EXPECT_EQ(RunTool("qpdf --check " + Quoted(pdf)).status, 0);
    EXPECT_NE(RunTool("tiffinfo " + Quoted(tiff)).output.find("Image Width: 1396 Image Length: 340"), std::string::npos);

    // A file system with room for the drawing's own temporary files but not for the page's TIFF
    // (1396 x 340 RGB and alpha, 1.9 MB): the export fails, says so, and the TIFF there stays.
    const std::string before = Bytes(tiff);
    const ToolResult full = RunProgram("--script " + Quoted(kExampleScript) + " --export " + Quoted(tiff),
                                       "trap '' XFSZ; prlimit --fsize=1000000 ");
    EXPECT_EQ(full.status, 1) << full.output;
    EXPECT_NE(full.output.find("The file " + tiff + " could not be written: File too large (27)"), std::string::npos)
        << full.output;
    EXPECT_EQ(full.output.find("Exported to"), std::string::npos) << full.output;
    EXPECT_EQ(Bytes(tiff), before);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"world.TIFF", "world.pdf"}));
}

}  // namespace
