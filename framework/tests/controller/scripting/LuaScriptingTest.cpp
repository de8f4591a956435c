/*
 * Runs Lua scripts through the script runner and compares the error texts that reach the user, and
 * in places the document's undo count. Most tests make a fresh document, hand a source text or a
 * file to the ScriptingTest helpers and get back a list of texts; an empty list means the script
 * ended without a message. An assert inside the Lua source that fails thus shows up as an
 * unexpected text in the C++ comparison. Tests that must act during a run pass a callback, which
 * cancels the script or posts a message, and those about cancelling also bound the time the run
 * takes to end.
 */
#include "ScriptingTestSupport.h"

#include "controller/scripting/LuaScripting.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <sys/stat.h>

namespace {

using DocumentsTest::NewDocument;
using ScriptingTest::RunScript;
using ScriptingTest::RunScriptAndAct;
using ScriptingTest::RunScriptFile;
using Texts = std::vector<std::string>;

// A relative path, so the tests that read from it need a working directory that contains
// framework/.
const char* const kScriptingData = "framework/tests/controller/scripting/data";

// The sizes are compared first because the subtraction is unsigned and would wrap for a text
// shorter than the end. An empty end matches every text.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A Lua string literal of any bytes.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Plain char may be signed; without the cast a byte such as 0xE2 would be negative and %u
        // would print it as a number far above 255.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 32 || byte >= 127) {
            // Room for the longest escape: a backslash, three digits and the terminating zero.
            char escape[5];
            // Lua's escapes are decimal and take up to three digits. Writing all three keeps a
            // digit that follows in the text out of the escape: byte 1 before '2' becomes \0012,
            // while \12 would be read as byte 12.
            std::snprintf(escape, sizeof escape, "\\%03u", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

// ---- listing ----

void Touch(const std::string& folder, const std::string& name) {
    // Makes the parents as well, so a file can be put into a folder that remove_all has just taken
    // away.
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + name) << "-- " << name << "\n";
}

// Both folders are deleted before and after the test with whatever they hold, so the listing can
// contain only the files made here.
TEST(LuaScripting, ListsTheLuaFilesOfBothFoldersSortedByPath) {
    const std::string common = File::GetFolderPath(File::kSystemScriptsFolder).s;
    const std::string user = File::GetFolderPath(File::kUserScriptsFolder).s;
    std::filesystem::remove_all(common);
    std::filesystem::remove_all(user);
    // The stale entry shows that ListScripts clears the list it is given, even when both folders
    // are missing and there is nothing to add.
    LuaScripting::ScriptList list{UTF8String("stale")};
    LuaScripting::ListScripts(list);
    EXPECT_TRUE(list.empty());

    // Four of the seven names must be listed. The extension counts in either case, and only the
    // last one does, as my.test.lua shows; a leading dot keeps a file out.
    for (const char* name : {"b.lua", "A.lua", "c.txt", "README", ".hidden.lua", "SHOUT.LUA", "my.test.lua"})
        Touch(user, name);
    // A folder whose name ends in .lua must not be taken for a script.
    std::filesystem::create_directories(user + "/folder.lua");
    Touch(common, "b.lua");
    LuaScripting::ListScripts(list);
    Texts paths;
    for (const UTF8String& path : list) paths.push_back(path.s);
    // The common folder lies elsewhere than the per-user one; the two are not interleaved.
    Texts expected = {user + "/A.lua", user + "/SHOUT.LUA", user + "/b.lua", user + "/my.test.lua"};
    // Within a folder the order is by byte value, capitals before small letters: A.lua, SHOUT.LUA,
    // b.lua, my.test.lua. The common folder's single file goes before or after all four, depending
    // on how the two folder paths compare.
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
        // A row is a script path, a tab and the message. Splitting at the first tab lets the
        // message hold tabs of its own.
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string path = line.substr(0, tab);
        const std::string message = line.substr(tab + 1);
        SCOPED_TRACE(path);
        // The table has the bare message, and the runner puts "Script error: " before it. The path
        // is used exactly as the table has it, since an error text can begin with the script's
        // path.
        EXPECT_EQ(RunScriptFile(model, path), Texts({"Script error: " + message}));
        ++rows;
    }
    // With an empty or shortened table the loop would check little or nothing and still pass.
    EXPECT_GE(rows, 10);
}

TEST(LuaScripting, TheReplacedLibraryFunctionsAnswerAsLuasOwn) {
    // library-sweep-expected.txt holds the lua5.1 interpreter's lines for library-sweep.lua
    // (data/make-reference.sh); here each line is checked as the sweep makes it. What the sweep
    // is given keeps to its first line, so that the lines of error positions agree.
    const std::string sweep = DocumentsTest::ReadWholeFile(std::string(kScriptingData) + "/library-sweep.lua");
    std::ifstream table(std::string(kScriptingData) + "/library-sweep-expected.txt");
    ASSERT_TRUE(table) << "no reference lines";
    // Quoted matters here beyond quotes: a carriage return in an expected line becomes \013, where
    // a raw one would break the Lua literal.
    std::string prelude = "local expected = {";
    std::string line;
    while (std::getline(table, line)) prelude += Quoted(line) + ",";
    // EMIT stops at the first line that differs, so one mismatch does not bring a trail of others.
    // Past the end of the table expected[made] is nil, hence the tostring. Level 0 keeps the
    // position of EMIT itself out of the text.
    prelude +=
        "} local made = 0 "
        "EMIT = function(text) made = made + 1 if text ~= expected[made] then "
        "error('line ' .. made .. ': ' .. text .. ' instead of ' .. tostring(expected[made]), 0) end end ";
    // EMIT cannot notice lines that were never made, so the totals are compared after the sweep.
    // The leading line break keeps the assert out of a comment on the sweep's last line.
    const std::string end = "\nassert(made == #expected, made .. ' lines instead of ' .. #expected)\n";
    EXPECT_EQ(RunScript(NewDocument(600, 400), prelude + sweep + end), Texts());
}

// A string or number is reported as text and any other value by one fixed text; the table with a
// __tostring shows that the value's own conversion is not called for the report. Level 0 in
// error(0.5, 0) matters, since by default Lua would put the position before the number.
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
    // The reason after the path is the C library's text for a file that does not exist.
    EXPECT_EQ(errors, Texts({"Script error: cannot open /nonexistent/folder/gone.lua: No such file or directory"}));
    // The failed start must not leave a run marked as going on.
    EXPECT_FALSE(LuaScripting::IsScriptRunning());
}

// Opening a pipe would wait for a writer that never comes; a folder or a device is no script.
TEST(LuaScripting, AScriptThatIsNotARegularFileIsNotOpened) {
    DocumentsTest::Folder folder;
    const std::string pipe = folder.Path("pipe.lua"), sub = folder.Path("folder.lua");
    // Without the pipe the first path would be a missing file, which gives a different message, so
    // the test stops here if it cannot be made.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(sub);
    for (const std::string& path : {pipe, sub, std::string("/dev/zero")}) {
        EXPECT_EQ(RunScriptFile(NewDocument(600, 400), path),
                  Texts({"Script error: cannot open " + path + ": not a regular file"}));
    }
}

// ---- the sandbox ----

TEST(LuaScripting, ScriptsReachOnlyTheSafeLibrariesAndTheirInterface) {
    // Each name is looked up by compiling "return" and the name, so an entry can be an expression
    // such as getfenv(0).io and not just a global. For load, the reader hands out pieces with
    // table.remove, which returns nil once the table is empty and so ends the input; the source
    // split into "return " and "8" must still give 8. Both ways of loading must refuse the output
    // of string.dump with the same text.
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
    // The length is given because the bytes contain a zero, at which a string built from the bare
    // pointer would end. The 1 taken off is the literal's own terminating zero.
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
    // 8 << 20 is 8388608 bytes. A table of 1e8 numbers needs hundreds of megabytes, so the loop
    // meets the limit long before its end.
    limits.memoryBytes = 8 << 20;
    const Texts errors = RunScript(NewDocument(600, 400), "local t = {} for i = 1, 1e8 do t[i] = i end", nullptr, limits);
    // Lua raises this error without a file and line, so the text can be compared whole.
    EXPECT_EQ(errors, Texts({"Script error: not enough memory"}));

    // The program's own limit: a result of gigabytes is refused before it is built, and a script
    // that catches the refusal goes on.
    const char* const beyond[] = {
        "string.rep('x', 2^40)",
        "string.rep('ab', 2^62)",
        "local s = ('x'):rep(2^27) local t = s .. s .. s",
        "local s = ('x'):rep(2^20) local t = {} for i = 1, 2^10 do t[i] = s .. i end",
    };
    // No limits are passed here. The first source asks for 2^40 bytes in one call; in the second,
    // 2^62 copies of two bytes make 2^63, one more than a signed 64-bit integer holds. The third
    // joins three strings of 2^27 bytes into 402653184. The last keeps 1024 strings of just over
    // 2^20 bytes each, so the limit must hold for the sum and not only for a single string.
    for (const char* source : beyond) {
        SCOPED_TRACE(source);
        EXPECT_EQ(RunScript(NewDocument(600, 400), source), Texts({"Script error: not enough memory"}));
    }
    EXPECT_EQ(RunScript(NewDocument(600, 400),
                        "local ok, why = pcall(string.rep, 'x', 2^40)\n"
                        "assert(not ok and why == 'not enough memory')\n"
                        "assert(#('x'):rep(1000) == 1000)\n"),
              Texts());
}

TEST(LuaScripting, TheDeepestNestingLuaAllowsEndsWithItsOwnError) {
    // Each nests C calls as deep as the interpreter lets it (200 levels), with their frames: the
    // script thread's stack holds them and the interpreter's own error ends the script. The
    // expected error's end; none for a script that ends well.
    struct Case {
        const char* what;
        const char* source;
        const char* error;
    };
    // In the pattern cases each of 199 items 'a?' takes one letter of 300, so find must end at
    // exactly 199, while 20000 items go beyond the allowed nesting. The pcall and xpcall cases
    // expect no message because the overflow is caught within the script and comes back to it as a
    // value.
    const Case cases[] = {
        {"gsub callbacks", "local function deeper(s) return (s:gsub('.', deeper)) end deeper('ab')",
         "C stack overflow"},
        {"gsub through a table's __index",
         "local t = setmetatable({}, {__index = function(t) return ('ab'):gsub('.', t) end})\n"
         "local s = ('ab'):gsub('.', t)",
         "C stack overflow"},
        {"the deepest pattern in the deepest gsub",
         "local s, p = ('a'):rep(300), ('a?'):rep(199)\n"
         "local function deeper(c) assert(select(2, s:find(p)) == 199) return (c:gsub('.', deeper)) end\n"
         "deeper('ab')",
         "C stack overflow"},
        {"gsub callbacks behind pcall",
         "local function deeper(s) return select(2, pcall(string.gsub, s, '.', deeper)) end deeper('ab')",
         ""},
        {"sort order functions",
         "local function order(a, b) table.sort({3, 1, 2}, order) return a < b end table.sort({3, 1, 2}, order)",
         "C stack overflow"},
        {"__tostring", "tostring(setmetatable({}, {__tostring = function(self) return tostring(self) end}))",
         "C stack overflow"},
        {"__index", "local t = setmetatable({}, {__index = function(self, key) return self[key] end}) local x = t.x",
         ":1: C stack overflow"},
        {"__concat",
         "local mt = {}\nmt.__concat = function(a, b) return setmetatable({}, mt) .. b end\n"
         "local x = setmetatable({}, mt) .. 'x'",
         ":2: C stack overflow"},
        {"coroutines", "local function deeper() coroutine.wrap(deeper)() end deeper()", ":1: C stack overflow"},
        {"load readers", "local function reader() assert(load(reader)) end assert(load(reader))", "C stack overflow"},
        {"xpcall", "local function deeper() return xpcall(deeper, deeper) end deeper()", ""},
        {"parentheses", "assert(loadstring('return ' .. ('('):rep(300) .. '1' .. (')'):rep(300)))",
         "chunk has too many syntax levels"},
        {"function bodies", "assert(loadstring(('return function() '):rep(300) .. ('end '):rep(300)))",
         "chunk has too many syntax levels"},
        // Lua 5.1 nests a pattern's items on the C stack without a limit.
        {"a pattern deeper than the limit", "string.find(('a'):rep(20000), ('a?'):rep(20000))",
         ":1: pattern too complex"},
        {"a pattern at the limit", "assert(select(2, string.find(('a'):rep(300), ('a?'):rep(199))) == 199)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Texts errors = RunScript(NewDocument(600, 400), c.source);
        // EndsWith accepts any text for an empty end, so these cases are checked apart and must
        // give no message at all.
        if (*c.error == '\0') {
            EXPECT_EQ(errors, Texts());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 looks at the very start only, which makes it a test for a prefix.
        EXPECT_EQ(errors[0].rfind("Script error: ", 0), 0u) << errors[0];
        // The output of a failure is cut to 300 characters, as an error passed up through many
        // levels can grow long.
        EXPECT_TRUE(EndsWith(errors[0], c.error)) << errors[0].substr(0, 300);
    }
}

// ---- sleeping and cancelling ----

double SecondsToRun(const std::string& source, Texts* errors = nullptr) {
    // The steady clock is not moved by changes of the system time. The span also holds making the
    // document and starting and ending the run, so it is never shorter than the script's own time.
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
    // Stops the test if there is no message, since errors[0] below would then not exist.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad argument #1 to 'sleep_milliseconds' (number expected, got string)"), std::string::npos)
        << errors[0];
    EXPECT_EQ(errors[0].rfind("Script error: ", 0), 0u);
}

TEST(LuaScripting, CancelEndsScriptsThatSleepLoopOrCatchTheCancel) {
    // The first source would sleep for an hour, and the second makes no calls at all, so a check
    // made only in library functions would never end it. The coroutine source loops in a Lua
    // thread of its own, which has its own hook setting; once the cancel has killed that
    // coroutine, the outer loop keeps calling it in vain and must be ended as well.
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
            // Gives the script time to get into its sleep or loop, so that the cancel meets it
            // running.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            cancelled = std::chrono::steady_clock::now();
            LuaScripting::CancelScript();
        });
        // The moment of the cancel is taken in the callback, so this leaves out the start of the
        // run and the pause before it.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled).count();
        // A cancel is the user's own wish and is not reported as an error.
        EXPECT_EQ(errors, Texts());
        // Not a speed goal: an hour's sleep or an endless loop must end at all, and soon.
        EXPECT_LT(seconds, 10.0);
        EXPECT_FALSE(LuaScripting::IsScriptRunning());
    }
}

TEST(LuaScripting, CancelEndsLongLibraryCallsAndLoopingMessageHandlers) {
    // Each script calls ready() when it has reached the part that runs long without returning to
    // the interpreter, or with the instruction hook off as it was in message handlers; Cancel
    // comes amid that part. The script resizes the page to say it is ready.
    struct Case {
        const char* what;
        const char* source;
    };
    // The patterns end in 'b', which the fifty letters lack, so every way of sharing them out is
    // tried. In the concatenation 2^18 pieces of 2 bytes and 262143 separators of 64 make 17301440
    // bytes a round. The insertion would move elements one by one from 1 down to -2147483646,
    // about 2^31 steps. Sorting with rawequal and walking with math.randomseed call back only C
    // functions, so no Lua instructions run in between. The heap case fills memory until it is
    // refused, then frees 1000 entries to have room to go on.
    const Case cases[] = {
        {"a message handler that loops", "ready() xpcall(error, function() while true do end end)"},
        {"a cancel caught by a handler that loops",
         "ready() while true do xpcall(function() while true do end end, function() while true do end end) end"},
        {"find backtracking", "ready() string.find(('a'):rep(50), ('a*'):rep(50) .. 'b')"},
        {"gsub backtracking", "ready() local s = ('a'):rep(50):gsub(('a-'):rep(50) .. 'b', 'x')"},
        {"gmatch backtracking", "ready() for _ in ('a'):rep(50):gmatch(('a?'):rep(50) .. 'b') do end"},
        {"large strings built one after the other",
         "local s = ('x'):rep(2^23) ready() while true do local t = s:upper() .. s:reverse() end"},
        {"large concatenations",
         "local t = {} for i = 1, 2^18 do t[i] = 'xy' end\n"
         "ready() while true do local s = table.concat(t, ('-'):rep(64)) end"},
        {"large calendars", "local f = ('%c'):rep(2^19) ready() while true do local d = os.date(f) end"},
        {"sorts",
         "local t = {} for i = 1, 2^20 do t[i] = (i * 7919) % 1000003 end ready() while true do table.sort(t) end"},
        {"sorts by an order function of C",
         "local t = {} for i = 1, 2^20 do t[i] = i end ready() while true do table.sort(t, rawequal) end"},
        {"an insertion far before the first element", "ready() table.insert({}, -2^31 + 2, 1)"},
        // Closing the state frees every object: many small ones take the longest.
        {"a heap full of small tables",
         "local t = {} pcall(function() for i = 1, 1e9 do t[i] = {} end end)\n"
         "for i = 1, 1000 do t[#t] = nil end collectgarbage() ready() while true do end"},
        {"walks over a large table",
         "local t = {} for i = 1, 2^21 do t[i] = i end ready() while true do table.foreachi(t, math.randomseed) end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = NewDocument(600, 400);
        std::chrono::steady_clock::time_point cancelled;
        // The new document has no undo steps, so the one step this size change makes is the signal
        // the callback waits for.
        const std::string source = std::string("function ready() document.get():set_size(601, 400) end\n") + c.source;
        const Texts errors = RunScriptAndAct(model, source, [&] {
            EXPECT_TRUE(ScriptingTest::TickUntil([&] { return DocumentsTest::UndoCount(model) == 1; }, 60));
            // ready() returns shortly before the long part begins; the pause lets the script get
            // into it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            cancelled = std::chrono::steady_clock::now();
            LuaScripting::CancelScript();
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled).count();
        EXPECT_EQ(errors, Texts());
        // Not a speed goal: each of these ran on for minutes or for ever.
        EXPECT_LT(seconds, 10.0);
    }
}

TEST(LuaScripting, ACancelCaughtByPcallStillEndsTheScriptBeforeItsNextChange) {
    // The cancel is noticed after the call's work; the script catches it, and meets it again
    // outside its pcall: the size change never happens. The script calls until the cancel comes
    // (one that left the loop when a call succeeded raced the cancel: on a busy machine the first
    // call was done before it and the size changed).
    const auto model = NewDocument(600, 400);
    // The function and its object go to pcall separately, so the loop ends just when get_size
    // raises an error, which here is the cancel.
    const Texts errors = RunScriptAndAct(model,
                                         "local d = document.get()\n"
                                         "while pcall(d.get_size, d) do end\n"
                                         "d:set_size(700, 500)\n",
                                         [] { LuaScripting::CancelScript(); });
    EXPECT_EQ(errors, Texts());
    // One undo step would mean that set_size was still carried out.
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
    // The text raised by the function has no position, as the assert on the coroutine.resume
    // result shows. Here coroutine.wrap passes the error on and puts the position of its caller
    // before it, the script's fourth line.
    EXPECT_NE(errors[0].find(":4: Unrecognized lua_State"), std::string::npos) << errors[0];
}

TEST(LuaScripting, AWaitingErrorMessageEndsTheScriptAtItsNextCall) {
    const auto model = NewDocument(600, 400);
    const Texts errors = RunScriptAndAct(model,
                                         "local d = document.get()\n"
                                         "while true do sleep_milliseconds(10) end\n",
                                         [] { ErrorMessages::Post(UTF8String("A tile file could not be written")); });
    // The posted text appears once and as posted, without "Script error: ", although it was the
    // script's sleep call that ended the run.
    EXPECT_EQ(errors, Texts({"A tile file could not be written"}));
}

TEST(LuaScripting, EachRunHasAStateOfItsOwn) {
    const auto model = NewDocument(600, 400);
    // Both runs use the same document, so only the Lua state can account for the difference:
    // neither the new global nor the removed string.len may reach the second run.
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
    // Starts the scripts directly, since RunScript returns only after the run has ended and the
    // two would never overlap. The first is still in its 150 ms sleep when the second start comes.
    LuaScripting::StartScript(model, UTF8String(first));
    LuaScripting::StartScript(model, UTF8String(second));
    EXPECT_TRUE(LuaScripting::RunFrameTicksUntilScriptEnds(30, ScriptingTest::kTickSeconds));
    EXPECT_EQ(DocumentsTest::TakeErrors(), Texts());
    // The first script changes nothing, so the single undo step proves that the second ran, and
    // ran once.
    EXPECT_EQ(DocumentsTest::UndoCount(model), 1u);
}

}  // namespace
