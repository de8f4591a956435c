/*
 * Runs Lua scripts against a document while the calling thread stands in for the UI thread. Source
 * text is first written to a file, the script is started from that path, and frame ticks are run
 * here until it ends. What the run left in the error queue is then taken and returned, so a test
 * can compare it with the texts it expects.
 */
#include "ScriptingTestSupport.h"

#include "uimodel/crossthread/CrossThreadCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ScriptingTest {

std::vector<std::string> RunScriptFile(const std::shared_ptr<Model>& model, const std::string& path,
                                       LuaScripting::RunLimits limits) {
    LuaScripting::StartScript(model, UTF8String(path), limits);
    EXPECT_TRUE(LuaScripting::RunFrameTicksUntilScriptEnds(60, kTickSeconds)) << "the script did not end";
    return DocumentsTest::TakeErrors();
}

std::vector<std::string> RunScript(const std::shared_ptr<Model>& model, const std::string& source, std::string* path,
                                   LuaScripting::RunLimits limits) {
    DocumentsTest::Folder folder;
    const std::string file = folder.Path("script.lua");
    DocumentsTest::WriteWholeFile(file, source);
    if (path) *path = file;
    return RunScriptFile(model, file, limits);
}

// `done` is tested before the clock, so a condition that already holds gives true even with zero
// seconds. Each round sleeps one tick and then dispatches once, so calls from other threads are
// served between the tests.
bool TickUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::duration<double>(kTickSeconds));
        cross_thread_dispatch_site::Process().DispatchOne();
    }
    return true;
}

std::vector<std::string> RunScriptAndAct(const std::shared_ptr<Model>& model, const std::string& source,
                                         const std::function<void()>& whileRunning) {
    DocumentsTest::Folder folder;
    const std::string file = folder.Path("script.lua");
    DocumentsTest::WriteWholeFile(file, source);
    LuaScripting::StartScript(model, UTF8String(file));
    // EXPECT_TRUE doesn't leave the function, so `whileRunning` is called even after a failed
    // start. The script must still be running when a tick looks, so one that ends at once doesn't
    // suit this helper.
    EXPECT_TRUE(TickUntil([] { return LuaScripting::IsScriptRunning(); }, 10)) << "the script did not start";
    whileRunning();
    EXPECT_TRUE(LuaScripting::RunFrameTicksUntilScriptEnds(60, kTickSeconds)) << "the script did not end";
    return DocumentsTest::TakeErrors();
}

// Between these brackets Lua takes backslashes, quotes and "]]" as they are; the text must not
// contain "]==]".
std::string LuaLiteral(const std::string& text) { return "[==[" + text + "]==]"; }

}  // namespace ScriptingTest
