#pragma once
// The Lua script runner. A script file runs against one document on a thread of its own, one
// script at a time, and reaches the document only through cross-thread calls that the UI thread
// runs (uimodel/crossthread); the script thread never touches a model or a window.
//
// Each run has a Lua state of its own, closed at the run's end, with the sandbox of
// ScriptSandbox.h and the script interface (ScriptInterface.h), nothing else. The script file
// itself must be source text in a regular file: a precompiled file is refused like a faulty one,
// and a pipe, a device or a folder ("cannot open <path>: not a regular file") is not opened. A run can take at
// most RunLimits' memory (refused beyond it as Lua's memory error, "not enough memory") and the
// deepest nesting of C calls that Lua allows (200 levels, each with its own C frames, say nested
// gsub callbacks) fits the script thread's stack, kScriptStackBytes.
//
// Errors reach the user through the error queue (ErrorMessages::Post) once the run has ended, and
// only the error that ended it: an error the script does not catch as "Script error: " and the
// interpreter's text (its position prefix included; an error value that is neither string nor
// number as "(error object is not a string)"). A program function that fails (its document
// command refused, say) raises its failure's text as a Lua error, which a script may catch with
// pcall; what the command would have posted goes into that text instead of the queue, so a caught
// failure shows nothing, however often it is repeated, and one that ends the run is shown once as
// its own text, without "Script error: ". The silent fallout error ("error_fallout", never
// reported, whoever raises it) ends a run that was cancelled, whose document has gone or while an
// error message of another origin waits to be shown.
//
// Cancelling (CancelScript, the Script menu's "Cancel script") is noticed after every program
// function, every 100-ms slice of sleep_milliseconds, at every call of any function and every 1000
// Lua instructions (message handlers included, see xpcall in ScriptSandbox.h), and every few
// thousand steps of a pattern match or of an insertion, so that a script looping without calling
// the program still ends. From then on the run's memory does not grow: any other library function that builds a
// result ends at its next allocation, and those that build none take time in proportion to the
// memory a run may have. A cancelled run ends with the fallout error and reports nothing; a script
// that catches it with pcall meets it again at once, since the cancel flag is never cleared. Every
// program function completes its own work before the check, so whatever a cancelled script
// changed in the document is whole. Once the run has ended no script code runs: the values'
// metatables (and their "__gc") are out of the script's reach.
//
// The Lua library is built as C and raises its errors by long jumps. No C++ object with a
// destructor is alive in a frame that a long jump may leave: program functions read their
// arguments first, do their C++ work in a frame that catches every exception, push results in
// protected mode, and only then raise (see ScriptGuard.h).

#include "document/model/Model.h"

#include "runtime/encoding/UTFString.h"
#include "runtime/threads/thread_base.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct lua_State;
class cross_thread_dispatch_site;

namespace LuaScripting {

using ScriptList = std::vector<UTF8String>;

// What a run may take.
struct RunLimits {
    // The Lua state's allocations: far more than a script that lays out a page needs, little
    // enough that what takes time in proportion to them (a library function going through all of
    // a large table, the closing of a state full of small objects) ends well within a second
    // after Cancel, also in the sanitizer builds.
    static constexpr std::size_t kDefaultMemoryBytes = std::size_t{64} << 20;
    std::size_t memoryBytes = kDefaultMemoryBytes;  // 0: no limit
    // What a run may place in the document, so that a script looping over placements cannot
    // grow the program without bound (a map and its drawing take about a megabyte). A placement
    // beyond them is refused with a script error, "A script may place at most <n> maps in one
    // run" or "... <n> page items ...". Maps count as page items too.
    static constexpr std::size_t kDefaultPageItems = 1000;
    static constexpr std::size_t kDefaultMaps = 100;
    std::size_t pageItems = kDefaultPageItems;  // 0: no limit
    std::size_t maps = kDefaultMaps;            // 0: no limit
};

// The script thread's stack: the deepest C nesting Lua allows, measured in the sanitizer builds
// too (where frames are largest), with room to spare.
constexpr std::size_t kScriptStackBytes = std::size_t{8} << 20;

// The full paths of the files ending in ".lua" (any letter case; hidden files skipped) in the
// common and then the per-user scripts folder, sorted by path in plain byte order. `list` is
// replaced. UI thread.
void ListScripts(ScriptList& list);

// Starts a run of the script at `path` against `model` (held weakly) and returns at once. A
// previous run's thread is joined first. UI thread; the Script menu starts a run only while none
// is running.
void StartScript(const std::shared_ptr<Model>& model, const UTF8String& path, RunLimits limits = {});
// True while a run's context is published: from the moment its state is prepared until its
// script has ended (not while it is being prepared or closed). Any thread.
bool IsScriptRunning();
// Asks the running script to stop; nothing when none runs. Any thread.
void CancelScript();
// True when no run was started or the last one's thread has ended (it is then joined).
bool ScriptThreadEnded();

// What the UI thread does at each tick of the frame's 50-ms timer on behalf of scripts and the
// drawing items, for programs without a window system: one pending cross-thread call, the
// thread-rendered objects' messages and timer, and the window messages. Returns when the last
// started run has ended (true) or after `timeoutSeconds` (false; the run goes on).
bool RunFrameTicksUntilScriptEnds(double timeoutSeconds, double tickSeconds = 0.05);

// The state of one run, shared by the script-callable functions of the script thread and, for
// its cancel flag, by the UI thread.
struct ScriptContext {
    std::atomic<bool> fCancel{false};  // set by CancelScript only; never cleared
    bool fFallout = false;             // a fallout error was raised in this run; never cleared
    std::weak_ptr<Model> fDocument;
    cross_thread_dispatch_site* fSite = nullptr;
    lua_State* fState = nullptr;
    // The text of the last failure a program function raised; shown as it is when it ends the run.
    std::string fFailure;
    RunLimits fLimits;
    std::size_t fPageItemsPlaced = 0;
    std::size_t fMapsPlaced = 0;
};

// Posts "Script error: " and the text of the value on the top of the stack (unless that text is
// exactly "error_fallout") and pops it; nothing for status 0. Allocates nothing in the state.
void ReportScriptError(lua_State* state, int status);

// The text ReportScriptError posts for the error value on the top of the stack, before the
// prefix; never raises.
UTF8String ErrorValueText(lua_State* state);

// The run of one script, on the thread it starts.
class RunScriptThread final : public thread_base {
public:
    RunScriptThread(const std::shared_ptr<Model>& model, UTF8String path, RunLimits limits);
    ~RunScriptThread() override;

protected:
    void run() override;
    std::size_t StackSize() const override { return kScriptStackBytes; }

private:
    std::weak_ptr<Model> fDocument;
    UTF8String fScriptPath;
    RunLimits fLimits;
};

}  // namespace LuaScripting
