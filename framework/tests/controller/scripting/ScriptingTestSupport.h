#pragma once
// What the script tests share: a script written to a file of its own and run to its end against
// a document, with this thread acting as the UI thread (ticks of a few milliseconds), and the
// error texts the run left in the queue.

#include "../documents/DocumentsTestSupport.h"

#include "controller/scripting/LuaScripting.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ScriptingTest {

constexpr double kTickSeconds = 0.002;

// Runs the script file at `path` against `model` until its thread ends (failing the test after
// 60 s); the error texts posted meanwhile.
std::vector<std::string> RunScriptFile(const std::shared_ptr<Model>& model, const std::string& path,
                                       LuaScripting::RunLimits limits = {});

// The same for script source, written to "script.lua" in a fresh folder; `path`, when given,
// receives that file's path.
std::vector<std::string> RunScript(const std::shared_ptr<Model>& model, const std::string& source,
                                   std::string* path = nullptr, LuaScripting::RunLimits limits = {});

// Starts the script and acts as the UI thread until the script runs; `whileRunning` is then
// called once (on this thread) and the ticks go on to the end. The error texts.
std::vector<std::string> RunScriptAndAct(const std::shared_ptr<Model>& model, const std::string& source,
                                         const std::function<void()>& whileRunning);

// Acts as the UI thread until `done` holds or `seconds` pass; whether it held.
bool TickUntil(const std::function<bool()>& done, double seconds);

// A Lua long-bracket literal of `text`.
std::string LuaLiteral(const std::string& text);

}  // namespace ScriptingTest
