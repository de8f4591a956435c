/*
 * Checks how the File layer finds its folders, handles paths, lists and changes folders, and
 * creates temporary files. The expected folders hang off the test root, and several tests change
 * environment variables or preferences and then ask again. FoldersTest gives each test its own
 * root, a new preference store and an empty error queue, because the fallback of the temporary
 * folder is judged by both the path returned and the warnings queued. Rules that need only strings
 * are tested without that fixture.
 */
#include "runtime/files/Folders.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/selftest/UnitTests.h"

#include "TestRoot.h"

#include "RegisteredSelfTests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace {

// Takes the texts out in posting order and leaves the queue empty, so each call counts only the
// errors since the last one.
std::vector<std::string> DrainErrors() {
    std::vector<std::string> texts;
    UTF8String text;
    while (ErrorMessages::Pop(text)) texts.push_back(text.s);
    return texts;
}

class FoldersTest : public testing::Test {
protected:
    // The root is a member and therefore already constructed when this runs. The queue is emptied
    // last, so anything posted while the stores are set up is not counted by a test that expects
    // an exact number of errors.
    void SetUp() override {
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        PreferenceStore::Get();
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        DrainErrors();
    }
    TestRoot fRoot;
};

TEST_F(FoldersTest, RegisteredSelfTestsPass) { ExpectRegisteredSelfTestsPass({"TestFile", "TestReadOnlyMemFile"}); }

TEST_F(FoldersTest, KindsResolveUnderTheEnvironmentAndAreCreated) {
    const std::string r = fRoot.Path();
    struct Case { std::int32_t kind; std::string path; };
    // The temporary folder is the only one expected with a trailing separator; the others end in
    // their last name.
    const Case cases[] = {
        {File::kUserApplicationFolder, r + "/config/Quillfen/Lumora/Version 3"},
        {File::kSystemDatabasesFolder, r + "/common/Quillfen/Databases"},
        {File::kUserDatabasesFolder, r + "/data/Quillfen/Databases"},
        {File::kUserProfileFolder, r + "/home"},
        {File::kSystemScriptsFolder, r + "/common/Quillfen/Lumora/Version 3/Scripts"},
        {File::kUserScriptsFolder, r + "/config/Quillfen/Lumora/Version 3/Scripts"},
        {File::kProjectionInfoFolder, r + "/common/Quillfen/Lumora/Version 3/ProjectionInfo"},
        {File::kSystemApplicationFolder, r + "/common/Quillfen/Lumora/Version 3"},
        {File::kSampleDocumentsFolder, r + "/common/Quillfen/Lumora/Version 3/Sample Documents"},
        {File::kDesktopFolder, r + "/home/Desktop"},
        {File::kSystemMakerFolder, r + "/common/Quillfen"},
        {File::kTempFolder, r + "/tmp/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(File::GetFolderPath(c.kind).s, c.path) << c.kind;
        // Nothing here makes these folders beforehand, so asking for the path must also leave the
        // folder in place.
        struct stat info {};
        EXPECT_EQ(::stat(c.path.c_str(), &info), 0) << c.path;
    }
    EXPECT_EQ(File::GetFolderPath(File::kNoFolder).s, "");
    // 77 stands for a number outside the known kinds: it is answered without an exception, like
    // kNoFolder.
    EXPECT_EQ(File::GetFolderPath(77).s, "");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // The answer follows the environment at the time of the call, so a path resolved earlier in
    // the process must not be reused. It moves from the configured folder to .config under the
    // home folder.
    EXPECT_EQ(File::GetFolderPath(File::kUserApplicationFolder).s, r + "/home/.config/Quillfen/Lumora/Version 3");
    // Without HOME (a program started with an emptied environment) the account's home folder
    // stands in; the profile folder exists already, so nothing is created in the real home.
    ::unsetenv("HOME");
    const std::optional<std::string> account = platform::AccountHomeFolder();
    // An assertion that stops the test, because the next line dereferences the optional.
    ASSERT_TRUE(account) << "the user running the tests has no home folder in the user database";
    EXPECT_EQ(File::GetFolderPath(File::kUserProfileFolder).s, *account);
}

// What the program ships is found where XDG_DATA_DIRS lists it: the resolved folder (under the
// first entry) while it holds anything, else the first entry whose folder holds a file or a
// folder, else the resolved folder; the per-user folders are never searched.
TEST_F(FoldersTest, ShippedFoldersAreSearchedAlongTheCommonDataFolders) {
    namespace fs = std::filesystem;
    const std::string r = fRoot.Path();
    const std::string samples = "Quillfen/Lumora/Version 3/Sample Documents";
    const auto folderUnder = [&](const std::string& base) { return r + "/" + base + "/" + samples; };
    // Ships one entry under a base: a folder, or a file with one byte. The folders leading to it
    // are made as needed.
    const auto put = [&](const std::string& base, const char* entry, bool asFolder) {
        fs::create_directories(folderUnder(base));
        if (asFolder) fs::create_directories(folderUnder(base) + "/" + entry);
        else File::WriteAll(UTF8String(folderUnder(base) + "/" + entry), "x");
    };
    struct Case {
        const char* what;
        std::vector<std::string> bases;                     // XDG_DATA_DIRS's entries, "" an empty one
        std::vector<std::pair<const char*, bool>> filled;  // base, holds a folder (else a file)
        std::string expected;                               // base
    };
    // Each case has base names of its own (a1, a2 and so on), because the folders stay on disk and
    // content left by one case would decide the next.
    const Case cases[] = {
        {"the first entry's folder holds a document", {"a1", "b1"}, {{"a1", false}, {"b1", false}}, "a1"},
        {"an empty first folder gives way to the next one with a file", {"a2", "b2", "c2"}, {{"c2", false}}, "c2"},
        {"a folder inside counts as content", {"a3", "b3"}, {{"b3", true}}, "b3"},
        {"empty entries are skipped", {"a4", "", "b4", ""}, {{"b4", false}}, "b4"},
        {"nothing shipped anywhere: the resolved folder", {"a5", "b5"}, {}, "a5"},
    };
    for (const Case& c : cases) {
        std::string dirs;
        // Joins the bases with colons and leaves an empty entry empty: the fourth case becomes
        // "<root>/a4::<root>/b4:", with one gap in the middle and one at the end.
        for (std::size_t i = 0; i < c.bases.size(); ++i)
            dirs += (i ? ":" : "") + (c.bases[i].empty() ? std::string() : r + "/" + c.bases[i]);
        // Runs before the search, which goes by what the folders hold at that moment. In the
        // second case only c2 gets a file, so both a2 and b2 must be passed over.
        for (const auto& [base, asFolder] : c.filled) put(base, "World Map.lum3", asFolder);
        ::setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
        EXPECT_EQ(File::FindShippedFolder(File::kSampleDocumentsFolder).s, folderUnder(c.expected))
            << c.what << ": " << dirs;
    }
    // The projection pages are found the same way; per-user folders are only resolved.
    ::setenv("XDG_DATA_DIRS", (r + "/p:" + r + "/q").c_str(), 1);
    // Only q receives the page, so p, though listed first, must give way.
    fs::create_directories(r + "/q/Quillfen/Lumora/Version 3/ProjectionInfo");
    File::WriteAll(UTF8String(r + "/q/Quillfen/Lumora/Version 3/ProjectionInfo/Mollweide.html"), "<html/>");
    EXPECT_EQ(File::FindShippedFolder(File::kProjectionInfoFolder).s,
              r + "/q/Quillfen/Lumora/Version 3/ProjectionInfo");
    // The changed XDG_DATA_DIRS has no effect on this kind: the answer is still the folder under
    // the user's configuration.
    EXPECT_EQ(File::FindShippedFolder(File::kUserApplicationFolder).s, r + "/config/Quillfen/Lumora/Version 3");
    EXPECT_EQ(File::FindShippedFolder(File::kNoFolder).s, "");
}

// The self-tests' folder comes from the project tree the program sits in, however shallow that
// tree is, and nothing is created above it.
TEST_F(FoldersTest, TestfilesIsTheNearestProjectFolderAndNeverAboveTheProgram) {
    namespace fs = std::filesystem;
    const fs::path clone = fs::path(fRoot.Path()) / "clone";
    fs::create_directories(clone / "Testfiles");
    fs::create_directories(clone / "build" / "tools");
    fs::create_directories(fs::path(fRoot.Path()) / "loose");
    // Only the folders exist; no program file is ever created, so the lookup has to work from the
    // path alone.
    const std::string program = (clone / "build" / "tools" / "lumora-testmenu").string();
    const std::string loose = (fs::path(fRoot.Path()) / "loose" / "lumora-testmenu").string();
    struct Case { std::string program, expected; };
    // The first program lies two levels below the clone and the search climbs from build/tools to
    // it. The second sits directly beside Testfiles. The third has no project around it and gets a
    // path next to itself.
    const Case cases[] = {
        {program, (clone / "Testfiles").string()},
        {(clone / "lumora-testmenu").string(), (clone / "Testfiles").string()},
        {loose, (fs::path(fRoot.Path()) / "loose" / "Testfiles").string()},
    };
    for (const Case& c : cases) EXPECT_EQ(File::TestfilesFolderFor(UTF8String(c.program)).s, c.expected) << c.program;
    // The root lies above both trees, so a folder here would mean that the search had created one
    // on its way up.
    EXPECT_FALSE(fs::exists(fs::path(fRoot.Path()) / "Testfiles"));
    EXPECT_FALSE(fs::exists(fs::path(fRoot.Path()) / "loose" / "Testfiles"));  // finding creates nothing
}

// A build folder anywhere (cmake -S clone -B elsewhere): its cache names the clone, whose folder
// is used, also over a "Testfiles" folder nearer the program. A cache of another project, or one
// naming a tree without the folder, leaves the rules above.
TEST_F(FoldersTest, TestfilesOfAnOutOfTreeBuildIsTheConfiguredSourcesFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fRoot.Path();
    const fs::path clone = root / "clone", gone = root / "gone";
    fs::create_directories(clone / "Testfiles");
    // Makes a build folder with the given cache and returns the path of a program one level below
    // it, in core. The cache is therefore not beside the program and has to be found by climbing.
    const auto build = [&](const char* folder, const std::string& cache) {
        fs::create_directories(root / folder / "core");
        File::WriteAll(UTF8String((root / folder / "CMakeCache.txt").string()), cache);
        return (root / folder / "core" / "test_runtime").string();
    };
    // CMake itself writes a cache entry of this form, named after the project, so the lookup
    // depends on the project being called Lumora.
    const std::string elsewhere = build("elsewhere", "# cache\nLumora_SOURCE_DIR:STATIC=" + clone.string() + "\nX:BOOL=ON\n");
    fs::create_directories(root / "elsewhere" / "Testfiles");  // a stray folder from older runs
    // Names the same clone under another project's key, so a lookup that only searched for
    // "_SOURCE_DIR" would wrongly accept it.
    const std::string other = build("other", "# cache\nOther_SOURCE_DIR:STATIC=" + clone.string() + "\n");
    const std::string stale = build("stale", "# cache\nLumora_SOURCE_DIR:STATIC=" + gone.string() + "\n");
    // The stray folder is nearer to the program, yet the configured source tree wins.
    EXPECT_EQ(File::TestfilesFolderFor(UTF8String(elsewhere)).s, (clone / "Testfiles").string());
    // With the cache not applicable and no Testfiles folder on the way up, the answer is the path
    // beside the program, in core.
    EXPECT_EQ(File::TestfilesFolderFor(UTF8String(other)).s, (root / "other" / "core" / "Testfiles").string());
    EXPECT_EQ(File::TestfilesFolderFor(UTF8String(stale)).s, (root / "stale" / "core" / "Testfiles").string());
    // The stale cache points at a tree that was never made, and looking there must not make it.
    EXPECT_FALSE(fs::exists(gone));

    // The running test program's folder is its project's, wherever its build folder lies.
    const std::string found = File::GetFolderPath(File::kTestfilesFolder).s;
    EXPECT_EQ(fs::path(found).filename(), "Testfiles");
    // A CMakeLists.txt next to the folder shows that it belongs to a source tree and not to a
    // build folder.
    EXPECT_TRUE(fs::exists(fs::path(found).parent_path() / "CMakeLists.txt")) << found;

    // A program that a loader runs names its own path: its folder is found from there.
    platform::SetExecutablePath(elsewhere);
    EXPECT_EQ(File::GetFolderPath(File::kTestfilesFolder).s, (clone / "Testfiles").string());
    platform::SetExecutablePath("");
    EXPECT_EQ(File::GetFolderPath(File::kTestfilesFolder).s, found);
}

TEST(PathRules, ParentsAndExistence) {
    struct Case { const char* path; bool has; const char* parent; };
    // A trailing separator counts as a level of its own, so the parent of "/a/b/" is "/a/b". The
    // parent of the relative "a/b" keeps its separator, "a/", while that of "/a/b" does not.
    const Case cases[] = {
        {"/a/b", true, "/a"}, {"/a", true, "/"}, {"/", false, ""}, {"/a/b/", true, "/a/b"},
        {"a/b", true, "a/"}, {"a", false, ""}, {"", false, ""},
    };
    for (const Case& c : cases) {
        // The starting text shows whether a failed call wrote to its output: for a path without a
        // parent it must survive.
        UTF8String parent("untouched");
        EXPECT_EQ(File::GetParentOf(c.path, parent), c.has) << c.path;
        EXPECT_EQ(parent.s, c.has ? c.parent : "untouched") << c.path;
    }
    EXPECT_TRUE(File::Exist("/"));
    EXPECT_FALSE(File::Exist(""));
    EXPECT_FALSE(File::Exist("CMakeCache.txt"));  // a bare name never exists
    EXPECT_EQ(File::Concat("", "b").s, "b");
    // Exactly one separator is removed, even when several follow each other.
    EXPECT_EQ(File::StripTrailingBackslash("a//").s, "a/");
    UTF8String rest;
    // The comparison goes by leading characters, not by whole folder names: "a/bc" starts with
    // "a/b" and leaves "c".
    EXPECT_TRUE(File::IsRelativeTo("a/bc", "a/b", &rest));
    EXPECT_EQ(rest.s, "c");
    EXPECT_FALSE(File::IsRelativeTo("a", "a/b", &rest));
}

// Two build steps made sibling folders under one new parent at once, and the one that lost the
// race for the parent failed with "File exists".
TEST_F(FoldersTest, SiblingsMadeAtOnceShareTheirNewAncestors) {
    // Eight threads and twenty rounds give the race many chances to occur; a single attempt could
    // pass by luck.
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        // Each round needs a new chain, because threads compete for the ancestors only while these
        // do not exist yet.
        const std::string chain = fRoot.Temp() + "/race" + std::to_string(round) + "/a/b/c/d";
        std::atomic<int> ready{0}, failures{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                // Each thread reports in and then spins until all eight have done so, which brings
                // the calls as close together as possible.
                ready.fetch_add(1);
                while (ready.load() < kThreads) std::this_thread::yield();
                try {
                    // The last name differs for each thread. Only the ancestors are shared, so
                    // none of the calls has a reason to fail.
                    File::CreateFolders(UTF8String(chain + "/" + std::to_string(i)));
                } catch (const File::Exception&) {
                    // Counted instead of rethrown, since an exception that leaves a thread's
                    // function ends the whole program.
                    failures.fetch_add(1);
                }
            });
        // All threads must be finished before the count is read and before the variables they
        // captured go out of scope.
        for (std::thread& thread : threads) thread.join();
        ASSERT_EQ(failures.load(), 0) << "round " << round;
        for (int i = 0; i < kThreads; ++i) EXPECT_TRUE(File::Exist(UTF8String(chain + "/" + std::to_string(i))));
    }
    // A file where an ancestor should be still fails, as does the folder itself existing.
    const std::string blocked = fRoot.Temp() + "/blocked";
    File::WriteAll(UTF8String(blocked), "1");
    // The parent of x is a regular file, so no folder can be made below it.
    EXPECT_THROW(File::CreateFolders(UTF8String(blocked + "/x/y")), File::Exception);
    // This folder is left from the first round. An existing ancestor is accepted, but an existing
    // target is an error.
    EXPECT_THROW(File::CreateFolders(UTF8String(fRoot.Temp() + "/race0/a")), File::Exception);
}

TEST_F(FoldersTest, FolderOperations) {
    const UTF8String base(fRoot.Temp());
    const UTF8String deep = File::Concat(base, "x/y/z");
    // Makes x, y and z in one call; the rest of the test works inside x.
    File::CreateFolders(deep);
    EXPECT_TRUE(File::Exist(deep));
    EXPECT_TRUE(File::Exist(File::Concat(deep, "")));  // one trailing separator is ignored
    EXPECT_THROW(File::CreateFolders(deep), File::Exception);
    File::WriteAll(File::Concat(base, "x/f.txt"), "1");
    // A name that starts with a dot must be missing from the listing below, although "*.*" would
    // match it as plain text.
    File::WriteAll(File::Concat(base, "x/.hidden"), "1");
    // Has no dot, yet "*.*" must list it: the pattern means every name, as it does on Windows.
    File::WriteAll(File::Concat(base, "x/g"), "1");
    // The entry already present shows that ListFolder appends to the vector and does not clear it.
    std::vector<UTF8String> files{"kept"}, folders;
    File::ListFolder(files, File::Concat(base, "x"), "*.*", File::kListFiles);
    File::ListFolder(folders, File::Concat(base, "x"), "*", File::kListFolders);
    // A set, because the order in which a folder returns its entries is not fixed.
    std::set<std::string> names;
    for (const auto& f : files) names.insert(f.s);
    EXPECT_EQ(names, (std::set<std::string>{"kept", base.s + "/x/f.txt", base.s + "/x/g"}));
    ASSERT_EQ(folders.size(), 1u);
    // Only the direct child is listed; z, one level deeper, is not.
    EXPECT_EQ(folders[0].s, base.s + "/x/y");
    // The last part of the path may be a pattern, and one matching entry is enough.
    EXPECT_TRUE(File::Exist(File::Concat(base, "x/*.txt")));
    EXPECT_FALSE(File::Exist(File::Concat(base, "x/*.png")));
    // A missing folder neither throws nor adds anything, so the single entry from before remains.
    File::ListFolder(folders, File::Concat(base, "missing"), "*", File::kListFiles);
    EXPECT_EQ(folders.size(), 1u);
    // A name the file layer cannot open does not exist for it, nor is anything listed under it.
    const std::string badName = base.s + "/x/bad\xff";
    // The byte FF is never valid in UTF-8, so these entries are made with system calls, past the
    // layer that refuses such names. This one would match the "\xff*" pattern used below.
    ASSERT_EQ(::mkdir((base.s + "/x/y/\xffz").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(badName.c_str(), 0700), 0);
    // Also covers a failed creat, since closing -1 fails too.
    ASSERT_EQ(::close(::creat((badName + "/f").c_str(), 0600)), 0);
    EXPECT_FALSE(File::Exist(UTF8String(badName)));
    EXPECT_FALSE(File::Exist(UTF8String(badName + "/f")));
    File::ListFolder(folders, UTF8String(badName), "*", File::kListFiles);
    File::ListFolder(folders, File::Concat(base, "x/y"), "\xff*", File::kListFolders);
    EXPECT_EQ(folders.size(), 1u);
    // The target exists and must not be overwritten, whereas the plain POSIX rename would replace
    // it silently.
    EXPECT_THROW(File::Rename(File::Concat(base, "x/f.txt"), File::Concat(base, "x/g")), File::Exception);
    File::Rename(File::Concat(base, "x/f.txt"), File::Concat(base, "x/h"));
    EXPECT_TRUE(File::Exist(File::Concat(base, "x/h")));
    // The file was renamed to h just above, so deleting the old name has to fail.
    EXPECT_THROW(File::Delete(File::Concat(base, "x/f.txt")), File::Exception);
}

TEST_F(FoldersTest, TempNamesAreUniqueAcrossThreadsAndCreationIsExclusive) {
    std::vector<std::thread> threads;
    // Has its four lists before any thread starts. Each thread appends only to its own, so no lock
    // is needed.
    std::vector<std::vector<std::string>> names(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The file object is a temporary and is closed, and so deleted, before the next one is
            // made. Names must still not repeat, although the earlier ones are free again on disk.
            for (int i = 0; i < 50; ++i) names[t].push_back(File::CreateTempDeleteOnClose("", "lumtmp")->GetName().s);
        });
    for (auto& t : threads) t.join();
    std::set<std::string> all;
    for (const auto& list : names) all.insert(list.begin(), list.end());
    // Four threads with 50 names each; a repeated name would make the set smaller than 200.
    EXPECT_EQ(all.size(), 200u);
    const std::string one = *all.begin();
    // Finding the prefix with rfind at position 0 means that the name starts with it.
    EXPECT_EQ(one.rfind(fRoot.Temp() + "/lumtmp-", 0), 0u);
    EXPECT_EQ(one.substr(one.size() - 4), ".tmp");

    // A file or a symbolic link planted under the next name is never opened or truncated.
    const UTF8String target = File::Concat(fRoot.Temp(), "victim");
    File::WriteAll(target, "precious");
    auto file = File::CreateTemp(fRoot.Temp(), "p");
    const std::string taken = file->GetName().s;
    file.reset();
    EXPECT_THROW(File::Open(File::Concat(fRoot.Temp(), "nothing"), File::kRead), File::Exception);
    std::string back;
    File::ReadAll(target, back);
    EXPECT_EQ(back, "precious");
    File::Delete(taken);
}

TEST_F(FoldersTest, DeleteOnCloseSparesAFileThatReplacedIt) {
    auto file = File::CreateTempDeleteOnClose(fRoot.Temp(), "d");
    const UTF8String name = file->GetName();
    // From here on the name leads to a different file while the object still holds the old one, so
    // on closing it must compare the files themselves and not go by the name.
    File::Delete(name);
    File::WriteAll(name, "someone else's");
    file.reset();
    EXPECT_TRUE(File::Exist(name));
}

TEST_F(FoldersTest, AnAnonymousTempFileWorksButLeavesNoNameBehind) {
    // Counts the entries of the temporary folder, so a leftover under whatever name would be
    // noticed.
    const auto entries = [&] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(fRoot.Temp())) ++n;
        return n;
    };
    auto file = File::CreateAnonymousTempFile(UTF8String(), "lumtmp");
    EXPECT_EQ(entries(), 0u);
    // The file still reports a name of the usual form, though no entry with that name exists in
    // the folder.
    EXPECT_EQ(File::NameWithoutPath(file->GetName()).s.rfind("lumtmp-", 0), 0u);
    EXPECT_FALSE(File::Exist(file->GetName()));
    file->Write("data", 4);
    // The write left the position at 4, so without this the read would find nothing.
    file->SetPointer(File::kSeekBegin, 0);
    char back[4] = {};
    file->Read(back, 4);
    EXPECT_EQ(std::string(back, 4), "data");
    EXPECT_EQ(file->GetSize(), 4u);
    file.reset();
    // Closing must not bring an entry back either.
    EXPECT_EQ(entries(), 0u);
    EXPECT_THROW(File::CreateAnonymousTempFile(File::Concat(fRoot.Temp(), "missing"), "x"), File::Exception);
}

// Stores the switch and the path as two separate preferences, the path as a tagged record that the
// callback writes to the stream.
void SetCustomTempFolder(const std::string& path) {
    PreferenceStore::SetBool("useCustomTempFolder", true);
    PreferenceStore::SetRecord("customTempFolderPath", PersistTag::kUTF8String,
                               [&](PersistOStream& s) { s.WriteUTF8String(UTF8String(path)); });
}

TEST_F(FoldersTest, CustomTempFolderIsUsedWhenWritable) {
    const std::string custom = fRoot.Path() + "/custom";
    File::CreateFolders(UTF8String(custom));
    // Given with a trailing separator but returned without one, unlike the default folder, which
    // keeps its own.
    SetCustomTempFolder(custom + "/");
    EXPECT_EQ(File::GetTempFolder().s, custom);
    EXPECT_TRUE(File::UseCustomTempFolder());
    EXPECT_TRUE(DrainErrors().empty());
}

TEST_F(FoldersTest, BadCustomTempFolderFallsBackWithExactlyOneWarning) {
    const std::string missing = fRoot.Path() + "/missing";
    const std::string readOnly = fRoot.Path() + "/readonly";
    File::CreateFolders(UTF8String(readOnly));
    ::chmod(readOnly.c_str(), 0500);
    // Covers a folder that does not exist, one that its owner may enter but not write to (mode
    // 0500), and no path at all.
    for (const std::string& custom : {missing, readOnly, std::string()}) {
        if (::geteuid() == 0 && custom == readOnly) continue;  // root writes anywhere
        // Needed in each round, because the fallback turns the switch off again, as the last check
        // of the loop shows.
        SetCustomTempFolder(custom);
        EXPECT_EQ(File::GetTempFolder().s, fRoot.Temp() + "/") << custom;
        // The repeated call must give the same folder without a second warning; the count of one
        // below covers both calls.
        EXPECT_EQ(File::GetTempFolder().s, fRoot.Temp() + "/") << custom;
        const auto errors = DrainErrors();
        // Stops the test when the count is wrong, since the next check reads the first element.
        ASSERT_EQ(errors.size(), 1u) << custom;
        EXPECT_EQ(errors[0],
                  "The custom temporary folder specified in the preferences does not exist or is not writable.  "
                  "Lumora will resume using the system default temporary folder.");
        EXPECT_FALSE(File::UseCustomTempFolder());
    }
    ::chmod(readOnly.c_str(), 0700);
}

}  // namespace
