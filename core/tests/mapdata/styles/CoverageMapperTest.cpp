// Coverage lists read from files (a pattern matches the whole path, so ".../" stands before a
// file name in any folder): a bad file or two files that contradict each other are reported
// and skipped whole, the others merged; the folders read at start-up.

#include "mapdata/styles/CoverageMapper.h"
#include "runtime/files/Folders.h"

#include "DrainedErrorQueue.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes small coverage lists into the test's temporary folder or the program's database folders,
// feeds them to CoverageMapper through ReadFiles, Parse or Load, and compares three results: the
// coverage found for a file name, the paths a mapper lists and the messages waiting in
// ErrorMessages. That queue is not owned by a mapper and Errors empties it, so a test that looks
// at its messages more than once keeps the returned vector.
class CoverageMapperTest : public DrainedErrorQueue {
protected:
    // Binary mode keeps CR LF and UTF-16 bytes exactly as given. The temporary stream closes at
    // the end of its statement, so the text is on disk before the path is returned.
    UTF8String Write(const std::string& folder, const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return UTF8String(path);
    }
    std::string Folder() const { return fRoot.Temp() + "/Coverages"; }

    // The preset "none" makes a miss visible: the mapper leaves the coverage alone when no pattern
    // matches.
    static std::string Lookup(const CoverageMapper& mapper, const char* file) {
        Path coverage = Path::Intern("none");
        mapper.MapFilenameToCoverage(file, coverage);
        return coverage.GetString().s;
    }
    // Pops until the queue is empty, so a second call returns just what was reported in between.
    static std::vector<std::string> Errors() {
        std::vector<std::string> errors;
        for (UTF8String text; ErrorMessages::Pop(text);) errors.push_back(text.s);
        return errors;
    }

    TestRoot fRoot;
};

TEST_F(CoverageMapperTest, ContradictingFilesAreBothSkipped) {
    // The second line declares a path without a pattern; it must vanish with the rest of the file.
    const UTF8String a = Write(Folder(), "a.coverages.txt", "\"Coverage/Water\", \".../water/...\"\n\"Coverage/Declared/A\"\n");
    const UTF8String b = Write(Folder(), "b.coverages.txt", "\"Coverage/Drowning\", \".../WATER/...\"\n");
    const UTF8String c = Write(Folder(), "c.coverages.txt", "\"coverage/drowning\", \".../Water/...\"\n\"Coverage/C\", \".../*.mcam\"\n");
    CoverageMapper mapper;
    mapper.ReadFiles({c, b, a});  // visited in the order of their paths whatever the order given
    // The file visited later is named first. c also maps this pattern to something other than a
    // does, yet adds no message, because a has already been dropped.
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "Cannot read both b.coverages.txt and a.coverages.txt: \".../WATER/...\" defined to be "
                            "\"Coverage/Drowning\" in the first file, and \".../water/...\" is defined to be \"Coverage/Water\" "
                            "in the second"});
    // a and b contribute nothing, declared paths included; c agrees with b but a stands rejected.
    std::vector<std::string> paths;
    for (const Path& p : mapper.GetPaths()) paths.push_back(p.GetString().s);
    // Sorted without regard to case, so "Coverage/C" leads although c lists it second. The
    // lower-case spelling is c's own; b's went with b.
    EXPECT_EQ(paths, (std::vector<std::string>{"Coverage/C", "coverage/drowning"}));
    EXPECT_EQ(Lookup(mapper, "/data/Water/x.smsb"), "coverage/drowning");
    EXPECT_EQ(Lookup(mapper, "/data/coast.MCAM"), "Coverage/C");
}

TEST_F(CoverageMapperTest, ABadFileIsReportedAndSkippedWhole) {
    const UTF8String good = Write(Folder(), "good.coverages.txt", "\"Coverage/Good\", \"*.smsb\"\n");
    // The first line is valid and only the second, with its semicolon, is not. The "a.mcam" lookup
    // below proves that the valid line is dropped too.
    const UTF8String syntax = Write(Folder(), "syntax.coverages.txt", "\"Coverage/Lost\", \"*.mcam\"\n\"a\" ; \"b\"\n");
    const UTF8String conflict = Write(Folder(), "conflict.coverages.txt", "\"C/A\", \"x*\"\n\"C/B\", \"x*\"\n");
    // The explicit length keeps the zero bytes, which would otherwise end the string. After the
    // byte order mark come "A" and 0xD800, a high surrogate without its partner.
    const UTF8String encoding = Write(Folder(), "utf16.coverages.txt", std::string("\xFF\xFE\x41\x00\x00\xD8", 6));
    CoverageMapper mapper;
    mapper.ReadFiles({good, syntax, conflict, encoding, UTF8String(Folder() + "/missing.coverages.txt")});
    const auto errors = Errors();
    // Fatal, since the checks below index four messages. They come in the order the files were
    // passed: syntax before conflict, although conflict sorts first by path.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "Cannot read syntax.coverages.txt: Syntax error: \"a\" ; \"b\"");
    EXPECT_EQ(errors[1], "Cannot read conflict.coverages.txt: Pattern conflict: \"x*\" defined to be \"C/B\", and then "
                         "\"x*\" defined to be \"C/A\"");
    // rfind with position 0 tests for a prefix, leaving the rest of the message open.
    EXPECT_EQ(errors[2].rfind("Cannot read utf16.coverages.txt: BOM indicates Unicode data", 0), 0u) << errors[2];
    EXPECT_EQ(errors[3].rfind("Cannot read missing.coverages.txt: ", 0), 0u) << errors[3];
    EXPECT_EQ(Lookup(mapper, "a.smsb"), "Coverage/Good");
    EXPECT_EQ(Lookup(mapper, "a.mcam"), "none");
    EXPECT_EQ(mapper.GetPaths().size(), 1u);
}

TEST_F(CoverageMapperTest, UTF16FilesAndTheLongestPattern) {
    const std::string text = "\"Coverage/Any\", \"...\"\r\n\"Coverage/Rivers\", \".../rivers/...\"\r\n";
    std::string utf16 = "\xFF\xFE";
    // A zero byte after each ASCII character gives little-endian UTF-16. The braces build a string
    // of two characters, so the zero is kept.
    for (char ch : text) utf16 += std::string{ch, '\0'};
    CoverageMapper mapper;
    mapper.ReadFiles({Write(Folder(), "u.coverages.txt", utf16)});
    EXPECT_TRUE(Errors().empty());
    // Both patterns match this name and the longer one wins. The backslashes match the pattern's
    // forward slashes.
    EXPECT_EQ(Lookup(mapper, "C:\\maps\\Rivers\\rhine.txt"), "Coverage/Rivers");
    EXPECT_EQ(Lookup(mapper, "/maps/lakes/x.txt"), "Coverage/Any");
}

TEST_F(CoverageMapperTest, MergeReplacesTheCoverageOfAKey) {
    CoverageMapper first, second;
    first.Parse("\"Coverage/Old\", \"*.smsb\"\n\"Coverage/Kept\", \"*.mcam\"");
    second.Parse("\"Coverage/New\", \"*.SMSB\"");
    first.Merge(second);
    EXPECT_EQ(Lookup(first, "x.smsb"), "Coverage/New");
    EXPECT_EQ(Lookup(first, "x.mcam"), "Coverage/Kept");
    // The key keeps the spelling that created it.
    EXPECT_EQ(first.GetMappings().find(Pattern("*.SMSB"))->first.GetString(), "*.smsb");
    // Old, Kept and New: the replaced coverage stays listed though no pattern leads to it any
    // more.
    EXPECT_EQ(first.GetPaths().size(), 3u);
}

TEST_F(CoverageMapperTest, LoadReadsBothFoldersAtStartUp) {
    // Nothing there: empty mappers and no message.
    CoverageMapper::Load();
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(GetSystemCoverageMapper().GetPaths().empty());

    const std::string system = File::Concat(File::GetFolderPath(File::kSystemDatabasesFolder), "Coverages").s;
    const std::string user = File::Concat(File::GetFolderPath(File::kUserDatabasesFolder), "Coverages").s;
    Write(system, "world.coverages.txt", "\"Coverage/Ocean/Coast\", \".../*coast*\"\n");
    // Reading this file would report a syntax error, so the empty queue after Load shows that
    // files are picked by the ".coverages.txt" ending.
    Write(system, "ignored.txt", "not a coverage list");
    Write(user, "mine.coverages.txt", "\"Coverage/Mine\", \".../*.txt\"\n");
    CoverageMapper::Load();
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Lookup(GetSystemCoverageMapper(), "/x/coastline.smsb"), "Coverage/Ocean/Coast");
    // This name matches the user's list alone; "none" shows that the two mappers stay separate.
    EXPECT_EQ(Lookup(GetSystemCoverageMapper(), "/x/a.txt"), "none");
    EXPECT_EQ(Lookup(GetUserCoverageMapper(), "/x/a.txt"), "Coverage/Mine");
}

}  // namespace
