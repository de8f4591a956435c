#include "ScriptingTestSupport.h"

#include "controller/scripting/LuaScripting.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

using DocumentsTest::NewDocument;
using ScriptingTest::RunScript;
using ScriptingTest::RunScriptAndAct;
using ScriptingTest::RunScriptFile;
using Texts = std::vector<std::string>;

const char* const kScriptingData = "framework/tests/controller/scripting/data";

// ---- listing ----

void Touch(const std::string& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + name) << "-- " << name << "\n";
}

TEST(LuaScripting, ListsTheLuaFilesOfBothFoldersSortedByPath) {
    const std::string common = File::GetFolderPath(File::kSystemScriptsFolder).s;
    const std::string user = File::GetFolderPath(File::kUserScriptsFolder).s;
    std::filesystem::remove_all(common);
    std::filesystem::remove_all(user);
    LuaScripting::ScriptList list{UTF8String("stale")};
    LuaScripting::ListScripts(list);
    EXPECT_TRUE(list.empty());

    for (const char* name : {"b.lua", "A.lua", "c.txt", "README", ".hidden.lua", "SHOUT.LUA", "my.test.lua"})
        Touch(user, name);
    std::filesystem::create_directories(user + "/folder.lua");
    Touch(common, "b.lua");
    LuaScripting::ListScripts(list);
    Texts paths;
    for (const UTF8String& path : list) paths.push_back(path.s);
    // The common folder lies elsewhere than the per-user one; the two are not interleaved.
    Texts expected = {user + "/A.lua", user + "/SHOUT.LUA", user + "/b.lua", user + "/my.test.lua"};
    if (common < user) expected.insert(expected.begin(), common + "/b.lua");
    else expected.push_back(common + "/b.lua");
    EXPECT_EQ(paths, expected);
    std::filesystem::remove_all(common);
    std::filesystem::remove_all(user);
}

// ---- error reports against the interpreter's own ----

TEST(LuaScripting, ReportsFaultsAsTheLuaInterpreterDoes) {
    // expected-errors.txt is written by data/make-reference.sh with the lua5.1 interpreter.
    std::ifstream table(std::string(kScriptingData) + "/expected-errors.txt");
    ASSERT_TRUE(table) << "no reference table";
    const auto model = NewDocument(600, 400);
    int rows = 0;
    std::string line;
    while (std::getline(table, line)) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string path = line.substr(0, tab);
        const std::string message = line.substr(tab + 1);
        SCOPED_TRACE(path);
        EXPECT_EQ(RunScriptFile(model, path), Texts({"Script error: " + message}));
        ++rows;
    }
    EXPECT_GE(rows, 10);
}

TEST(LuaScripting, AnErrorValueOfAnyKindIsReportedWithoutFailing) {
    struct Case {
        const char* source;
        Texts errors;
    };
    const Case cases[] = {
        {"error(nil)", {"Script error: (error object is not a string)"}},
        {"error(true)", {"Script error: (error object is not a string)"}},
        {"error(setmetatable({}, {__tostring = function() return 'shown?' end}))",
         {"Script error: (error object is not a string)"}},
        {"error(0.5, 0)", {"Script error: 0.5"}},
        // The fallout error is never reported, whoever raises it.
        {"error('error_fallout', 0)", {}},
        {"local x = 1", {}},
    };
    const auto model = NewDocument(600, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(RunScript(model, c.source), c.errors);
    }
}

TEST(LuaScripting, AMissingScriptGivesOneMessageAndNoRun) {
    const auto model = NewDocument(600, 400);
    const Texts errors = RunScriptFile(model, "/nonexistent/folder/gone.lua");
    EXPECT_EQ(errors, Texts({"Script error: cannot open /nonexistent/folder/gone.lua: No such file or directory"}));
    EXPECT_FALSE(LuaScripting::IsScriptRunning());
}

// ---- the sandbox ----

TEST(LuaScripting, ScriptsReachOnlyTheSafeLibrariesAndTheirInterface) {
    const char* const source = R"(
        local absent = {"io", "debug", "package", "require", "module", "dofile", "loadfile", "newproxy",
                        "getfenv(0).io"}
        for _, name in ipairs(absent) do
          local value = loadstring("return " .. name)()
          if value ~= nil then error(name .. " is reachable", 0) end
        end
        for _, name in ipairs({"execute", "exit", "getenv", "remove", "rename", "tmpname", "setlocale"}) do
          if os[name] ~= nil then error("os." .. name .. " is reachable", 0) end
        end
        assert(type(os.clock()) == "number" and type(os.time()) == "number" and os.date("%Y") ~= nil)
        assert(string.format("%d", 3) == "3" and table.concat({1, 2}, ",") == "1,2" and math.floor(2.5) == 2)
        assert(type(coroutine.create) == "function" and type(pcall) == "function")
        assert(type(document.get) == "function" and type(model_object) == "table")
        assert(type(sleep_milliseconds) == "function" and type(get_unique_projection_names) == "function")
        -- Precompiled code is refused however it is offered.
        local dumped = string.dump(function() return 1 end)
        local chunk, why = loadstring(dumped)
        assert(chunk == nil and why == "binary chunks are not accepted", "loadstring took a binary chunk")
        local pieces = {dumped}
        chunk, why = load(function() return table.remove(pieces, 1) end)
        assert(chunk == nil and why == "binary chunks are not accepted", "load took a binary chunk")
        -- Source text still loads both ways.
        assert(loadstring("return 7")() == 7)
        local text = {"return ", "8"}
        assert(load(function() return table.remove(text, 1) end)() == 8)
        -- The libraries' own tables hold no way around it either.
        assert(package == nil and (getfenv(1)._LOADED == nil))
    )";
    EXPECT_EQ(RunScript(NewDocument(600, 400), source), Texts());
}

TEST(LuaScripting, APrecompiledScriptFileIsRefused) {
    DocumentsTest::Folder folder;
    const std::string path = folder.Path("compiled.lua");
    static const char kCompiled[] = "\x1bLua\x51\x00 any bytes";
    DocumentsTest::WriteWholeFile(path, std::string(kCompiled, sizeof kCompiled - 1));
    EXPECT_EQ(RunScriptFile(NewDocument(600, 400), path),
              Texts({"Script error: " + path + ": binary chunks are not accepted"}));
    // Also behind a first line that the loader skips.
    static const char kBehindALine[] = "#!/usr/bin/lua\n\x1bLua\x51\x00";
    DocumentsTest::WriteWholeFile(path, std::string(kBehindALine, sizeof kBehindALine - 1));
    EXPECT_EQ(RunScriptFile(NewDocument(600, 400), path),
              Texts({"Script error: " + path + ": binary chunks are not accepted"}));
}

TEST(LuaScripting, AScriptThatTakesTooMuchMemoryEndsWithAnError) {
    LuaScripting::RunLimits limits;
    limits.memoryBytes = 8 << 20;
    const Texts errors = RunScript(NewDocument(600, 400), "local t = {} for i = 1, 1e8 do t[i] = i end", nullptr, limits);
    EXPECT_EQ(errors, Texts({"Script error: not enough memory"}));
}

// ---- sleeping and cancelling ----

double SecondsToRun(const std::string& source, Texts* errors = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    const Texts got = RunScript(NewDocument(600, 400), source);
    if (errors) *errors = got;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(LuaScripting, SleepWaitsItsTimeAndNothingForNoTime) {
    Texts errors;
    EXPECT_GE(SecondsToRun("sleep_milliseconds(250)", &errors), 0.25);
    EXPECT_EQ(errors, Texts());
    // Far below what a NaN or negative time read as a huge wait would take.
    EXPECT_LT(SecondsToRun("sleep_milliseconds(-5) sleep_milliseconds(0/0) sleep_milliseconds(0)", &errors), 10.0);
    EXPECT_EQ(errors, Texts());
    std::string path;
    errors = RunScript(NewDocument(600, 400), "sleep_milliseconds('soon')", &path);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad argument #1 to 'sleep_milliseconds' (number expected, got string)"), std::string::npos)
        << errors[0];
    EXPECT_EQ(errors[0].rfind("Script error: ", 0), 0u);
}

TEST(LuaScripting, CancelEndsScriptsThatSleepLoopOrCatchTheCancel) {
    const char* const sources[] = {
        "sleep_milliseconds(3600 * 1000)",
        "while true do end",
        "local t = {} while true do t[#t % 100 + 1] = tostring(#t) end",
        // Catching the cancel does not help: it comes again outside the pcall.
        "while true do pcall(function() while true do end end) end",
        "while true do pcall(sleep_milliseconds, 50) end",
        "local co = coroutine.wrap(function() while true do end end) while true do pcall(co) end",
        "error_after = nil while true do pcall(function() document.get():get_size() end) end",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        std::chrono::steady_clock::time_point cancelled;
        const Texts errors = RunScriptAndAct(NewDocument(600, 400), source, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            cancelled = std::chrono::steady_clock::now();
            LuaScripting::CancelScript();
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled).count();
        EXPECT_EQ(errors, Texts());
        // Not a speed goal: an hour's sleep or an endless loop must end at all, and soon.
        EXPECT_LT(seconds, 10.0);
        EXPECT_FALSE(LuaScripting::IsScriptRunning());
    }
}

TEST(LuaScripting, ACancelCaughtByPcallStillEndsTheScriptBeforeItsNextChange) {
    // The cancel is noticed after the call's work; the script catches it, and meets it again
    // outside its pcall: the size change never happens. The script calls until the cancel comes
    // (one that left the loop when a call succeeded raced the cancel: on a busy machine the first
    // call was done before it and the size changed).
    const auto model = NewDocument(600, 400);
    const Texts errors = RunScriptAndAct(model,
                                         "local d = document.get()\n"
                                         "while pcall(d.get_size, d) do end\n"
                                         "d:set_size(700, 500)\n",
                                         [] { LuaScripting::CancelScript(); });
    EXPECT_EQ(errors, Texts());
    EXPECT_EQ(DocumentsTest::UndoCount(model), 0u);
}

TEST(LuaScripting, CallsFromACoroutineAreNotRecognised) {
    std::string path;
    const Texts errors = RunScript(NewDocument(600, 400),
                                   "local co = coroutine.create(function() return document.get() end)\n"
                                   "local ok, why = coroutine.resume(co)\n"
                                   "assert(not ok and why == 'Unrecognized lua_State', why)\n"
                                   "coroutine.wrap(function() sleep_milliseconds(1) end)()\n",
                                   &path);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(":4: Unrecognized lua_State"), std::string::npos) << errors[0];
}

TEST(LuaScripting, AWaitingErrorMessageEndsTheScriptAtItsNextCall) {
    const auto model = NewDocument(600, 400);
    const Texts errors = RunScriptAndAct(model,
                                         "local d = document.get()\n"
                                         "while true do sleep_milliseconds(10) end\n",
                                         [] { ErrorMessages::Post(UTF8String("A tile file could not be written")); });
    EXPECT_EQ(errors, Texts({"A tile file could not be written"}));
}

TEST(LuaScripting, EachRunHasAStateOfItsOwn) {
    const auto model = NewDocument(600, 400);
    EXPECT_EQ(RunScript(model, "left_behind = 1 string.len = nil"), Texts());
    EXPECT_EQ(RunScript(model, "assert(left_behind == nil and string.len ~= nil)"), Texts());
}

TEST(LuaScripting, StartingWhileThePreviousRunClosesWaitsForIt) {
    const auto model = NewDocument(600, 400);
    DocumentsTest::Folder folder;
    const std::string first = folder.Path("first.lua");
    const std::string second = folder.Path("second.lua");
    DocumentsTest::WriteWholeFile(first, "sleep_milliseconds(150)");
    DocumentsTest::WriteWholeFile(second, "document.get():set_size(500, 500)");
    LuaScripting::StartScript(model, UTF8String(first));
    LuaScripting::StartScript(model, UTF8String(second));
    EXPECT_TRUE(LuaScripting::RunFrameTicksUntilScriptEnds(30, ScriptingTest::kTickSeconds));
    EXPECT_EQ(DocumentsTest::TakeErrors(), Texts());
    EXPECT_EQ(DocumentsTest::UndoCount(model), 1u);
}

}  // namespace
