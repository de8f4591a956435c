#include "controller/scripting/LuaScripting.h"

#include "controller/scripting/ScriptGuard.h"
#include "controller/scripting/ScriptInterface.h"
#include "controller/scripting/ScriptSandbox.h"

#include "uimodel/crossthread/CrossThreadCall.h"

#include "document/threadrendered/ThreadRenderedMessageWindow.h"

#include "platform/Messages.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace LuaScripting {
namespace {

// ---- the module's process-wide values ----

std::mutex gScriptLock;               // guards both values below
RunScriptThread* gCurrentThread = nullptr;  // the last started run; kept until the next start
ScriptContext* gPublished = nullptr;  // the context of the run in progress

// The run on this thread, for the instruction hook (which may be called from a coroutine).
thread_local ScriptContext* tRunning = nullptr;

constexpr int kHookInstructions = 1000;
constexpr double kSleepSliceMilliseconds = 100;
constexpr const char* kNotAStringText = "(error object is not a string)";

void Publish(ScriptContext* context) {
    const std::lock_guard<std::mutex> guard(gScriptLock);
    gPublished = context;
}

// ---- the Lua state's memory ----

struct StateMemory {
    std::size_t used = 0;
    std::size_t limit = 0;  // 0: none
};

void* AllocateForLua(void* userData, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& memory = *static_cast<StateMemory*>(userData);
    if (newSize == 0) {
        std::free(block);
        memory.used -= block ? oldSize : 0;
        return nullptr;
    }
    const std::size_t before = block ? oldSize : 0;
    // Only growth is refused: the interpreter relies on shrinking never failing. Once the run is
    // cancelled nothing grows, so a library function building a large result ends at its next
    // allocation with a memory error, which the cancelled run does not report.
    if (newSize > before) {
        if (memory.limit != 0 && memory.used - before + newSize > memory.limit) return nullptr;
        if (tRunning && tRunning->fCancel.load(std::memory_order_relaxed)) return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (grown) memory.used = memory.used - before + newSize;
    return grown;
}

int PanicForLua(lua_State* state) {
    // An error outside every protected call: nothing can continue the run safely.
    const char* text = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : kNotAStringText;
    ErrorMessages::FatalError(UTF8String(std::string("Unprotected error in a script: ") + text));
}

// ---- cancelling Lua code that calls no program function ----

void CancelHook(lua_State* state, lua_Debug*);

// The hook sees every call of a function (of Lua or of C) and every kHookInstructions instructions:
// a loop that calls a long-running C function is cancelled at its next call, not after a thousand
// of them.
constexpr int kHookEvents = LUA_MASKCOUNT | LUA_MASKCALL;

// Once cancelled, every instruction raises, so that a script catching the error with pcall in a
// loop meets it again outside its pcall at once.
void HookEveryInstruction(lua_State* state, const ScriptContext& context) {
    lua_sethook(state, CancelHook, kHookEvents, 1);
    if (context.fState && context.fState != state) lua_sethook(context.fState, CancelHook, kHookEvents, 1);
}

void CancelHook(lua_State* state, lua_Debug*) { RaiseIfCancelled(state); }

// ---- sleep_milliseconds ----

struct SleepArgs {
    double milliseconds;
};
void ReadSleepArgs(lua_State* state, SleepArgs& args) { args.milliseconds = luaL_checknumber(state, 1); }
void SleepBody(ScriptContext& context, const SleepArgs& args, ScriptResults&) {
    double left = args.milliseconds;
    while (left > kSleepSliceMilliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kSleepSliceMilliseconds)));
        left -= kSleepSliceMilliseconds;
        if (context.fCancel.load()) throw FalloutSignal();
    }
    // NaN, zero and negative times wait nothing.
    const auto rest = left > 0 ? static_cast<long long>(left) : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(rest));
}

int PrepareState(lua_State* state) {
    // The fallout error's text stays made, so that raising it never allocates (after Cancel
    // nothing may).
    lua_pushstring(state, kFalloutText);
    lua_setfield(state, LUA_REGISTRYINDEX, kFalloutText);
    lua_gc(state, LUA_GCSTOP, 0);
    OpenSandbox(state);
    lua_gc(state, LUA_GCRESTART, 0);
    RegisterScriptInterface(state);
    lua_pushcfunction(state, (Guarded<SleepArgs, ReadSleepArgs, SleepBody>));
    lua_setfield(state, LUA_GLOBALSINDEX, "sleep_milliseconds");
    return 0;
}

// Whether the file begins (after a first line starting with '#', which the loader skips too)
// with the signature byte of precompiled code. A file that cannot be read answers false: the
// loader then reports why.
bool IsPrecompiled(const UTF8String& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    int c = std::fgetc(file);
    if (c == '#') {
        while (c != EOF && c != '\n') c = std::fgetc(file);
        if (c == '\n') c = std::fgetc(file);
    }
    std::fclose(file);
    return c == LUA_SIGNATURE[0];
}

// Whether something that is not a regular file (a pipe, a device, a folder) is at `path`: opening
// a pipe would block the run until a writer came, reading a device might never end. A path
// where nothing is answers false: the loader then says so.
bool IsOtherThanRegularFile(const UTF8String& path) noexcept {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path.s, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

// Loads the script file (refusing precompiled code and anything but a regular file) and runs it
// without a message handler, so that an error value reaches the runner as raised.
int RunScriptProtected(lua_State* state) {
    const UTF8String& path = *static_cast<const UTF8String*>(lua_touserdata(state, 1));
    if (IsOtherThanRegularFile(path)) {
        lua_pushfstring(state, "cannot open %s: not a regular file", path.c_str());
        return lua_error(state);
    }
    if (IsPrecompiled(path)) {
        lua_pushfstring(state, "%s: %s", path.c_str(), kBinaryRefusedText);
        return lua_error(state);
    }
    if (luaL_loadfile(state, path.c_str()) != 0) return lua_error(state);
    lua_call(state, 0, 0);
    return 0;
}

// ---- pushing results in protected mode ----

// A registry key of its own for the table that carries results out of the protected call.
char gResultsKey;

struct PushJob {
    const ScriptResults* results;
};

template <class T>
void PushWeak(lua_State* state, const std::weak_ptr<T>& pointer, const char* metatable) {
    // The metatable first: once the weak pointer is in place nothing allocates before the value
    // has its "__gc", so a memory error cannot strand a counted reference.
    lua_getfield(state, LUA_REGISTRYINDEX, metatable);
    void* memory = lua_newuserdata(state, sizeof(WeakBox<T>));
    new (memory) WeakBox<T>{pointer};
    lua_pushvalue(state, -2);
    lua_setmetatable(state, -2);
    lua_remove(state, -2);
}

int PushResultsProtected(lua_State* state) {
    const ScriptResults& results = *static_cast<PushJob*>(lua_touserdata(state, 1))->results;
    lua_pushlightuserdata(state, &gResultsKey);
    lua_createtable(state, static_cast<int>(results.Items().size()), 0);
    int index = 0;
    for (const ScriptResults::Item& item : results.Items()) {
        switch (item.kind) {
            case ScriptResults::Item::kNumber: lua_pushnumber(state, item.number); break;
            case ScriptResults::Item::kBoolean: lua_pushboolean(state, item.boolean); break;
            case ScriptResults::Item::kDocument: PushWeak(state, item.document, kDocumentMetatable); break;
            case ScriptResults::Item::kStrings: {
                lua_createtable(state, 0, 0);
                int i = 0;
                for (const std::string& text : item.strings) {
                    lua_pushlstring(state, text.data(), text.size());
                    lua_rawseti(state, -2, ++i);
                }
                break;
            }
            case ScriptResults::Item::kObjects: {
                lua_createtable(state, 0, 0);
                int i = 0;
                for (const std::weak_ptr<ModelObject>& object : item.objects) {
                    PushWeak(state, object, kModelObjectMetatable);
                    lua_rawseti(state, -2, ++i);
                }
                break;
            }
        }
        lua_rawseti(state, -2, ++index);
    }
    lua_rawset(state, LUA_REGISTRYINDEX);
    return 0;
}

// Pushes the results; false with the error value on the top when that failed.
bool PushResults(lua_State* state, const ScriptResults& results, int& count) {
    count = 0;
    if (results.Items().empty()) return true;
    PushJob job{&results};
    if (lua_cpcall(state, PushResultsProtected, &job) != 0) return false;
    // Reading the carrier back and clearing its key allocates nothing.
    lua_pushlightuserdata(state, &gResultsKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    const int n = static_cast<int>(results.Items().size());
    for (int i = 1; i <= n; ++i) lua_rawgeti(state, -i, i);
    lua_remove(state, -n - 1);
    lua_pushlightuserdata(state, &gResultsKey);
    lua_pushnil(state);
    lua_rawset(state, LUA_REGISTRYINDEX);
    count = n;
    return true;
}

}  // namespace

// ---- the results and the guard ----

void ScriptResults::AddStrings(std::vector<std::string> strings) {
    Item item{Item::kStrings, 0, false, std::move(strings), {}, {}};
    fItems.push_back(std::move(item));
}

void ScriptResults::AddDocument(std::weak_ptr<Model> document) {
    fItems.push_back(Item{Item::kDocument, 0, false, {}, std::move(document), {}});
}

void ScriptResults::AddObjects(const std::vector<std::shared_ptr<ModelObject>>& objects) {
    Item item{Item::kObjects, 0, false, {}, {}, {}};
    item.objects.assign(objects.begin(), objects.end());
    fItems.push_back(std::move(item));
}

void RaiseIfCancelled(lua_State* state) {
    ScriptContext* context = tRunning;
    if (!context || !context->fCancel.load(std::memory_order_relaxed)) return;
    context->fFallout = true;
    HookEveryInstruction(state, *context);
    lua_pushstring(state, kFalloutText);
    lua_error(state);
}

ScriptContext* FindContext(lua_State* state) noexcept {
    const std::lock_guard<std::mutex> guard(gScriptLock);
    return gPublished && gPublished->fState == state ? gPublished : nullptr;
}

namespace Guard {
namespace {

constexpr const char* kUnknownFailureText = "Unknown exception (not a std::exception)";

template <class Text>
Outcome FailureOutcome(ScriptContext& context, const Text& text) noexcept {
    if (context.fCancel.load()) {
        context.fFallout = true;
        return Outcome::kFallout;
    }
    try {
        context.fFailure = text();
    } catch (...) {
        context.fFailure = "Out of memory";  // fits the short-string buffer: allocates nothing
    }
    return Outcome::kRaiseFailure;
}

}  // namespace

ScriptContext& ContextOrRaise(lua_State* state) {
    ScriptContext* context = FindContext(state);
    if (!context) {
        lua_pushstring(state, "Unrecognized lua_State");
        lua_error(state);
    }
    return *context;
}

Outcome RunBody(lua_State* state, ScriptContext& context, ErasedBody body, const void* args, int& count) noexcept {
    count = 0;
    try {
        ScriptResults results;
        body(context, args, results);
        if (!PushResults(state, results, count)) {
            if (!context.fCancel.load()) return Outcome::kRaiseTop;
            // After Cancel nothing grows: the memory error only says that the run ends.
            lua_pop(state, 1);
            context.fFallout = true;
            return Outcome::kFallout;
        }
    } catch (const FalloutSignal&) {
        context.fFallout = true;
        return Outcome::kFallout;
    } catch (const std::exception& error) {
        // Raised for the script to catch or not; the runner shows it if it ends the run. A
        // cancelled run ends quietly.
        return FailureOutcome(context, [&] { return ErrorMessages::FromException(error).s; });
    } catch (...) {
        return FailureOutcome(context, [] { return std::string(kUnknownFailureText); });
    }
    try {
        // The body's work is done; the script ends now if a message waits or it was cancelled.
        if (!ErrorMessages::IsEmpty() || context.fCancel.load()) {
            context.fFallout = true;
            return Outcome::kFallout;
        }
    } catch (...) {
        context.fFallout = true;
        return Outcome::kFallout;
    }
    return Outcome::kReturn;
}

int Finish(lua_State* state, const ScriptContext& context, Outcome outcome, int count) {
    switch (outcome) {
        case Outcome::kReturn: return count;
        case Outcome::kRaiseTop: return lua_error(state);
        case Outcome::kRaiseFailure:
            lua_pushlstring(state, context.fFailure.data(), context.fFailure.size());
            return lua_error(state);
        case Outcome::kFallout: break;
    }
    if (context.fCancel.load()) HookEveryInstruction(state, context);
    lua_pushstring(state, kFalloutText);
    return lua_error(state);
}

}  // namespace Guard

// ---- reporting ----

UTF8String ErrorValueText(lua_State* state) {
    switch (lua_type(state, -1)) {
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(state, -1, &length);
            return UTF8String(std::string(text, length));
        }
        case LUA_TNUMBER: {
            // As the interpreter writes numbers, without converting the value in the state.
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, LUA_NUMBER_FMT, lua_tonumber(state, -1));
            return UTF8String(buffer);
        }
        default: return UTF8String(kNotAStringText);
    }
}

void ReportScriptError(lua_State* state, int status) {
    if (status == 0) return;
    const UTF8String text = ErrorValueText(state);
    if (text.s != kFalloutText) ErrorMessages::Post(Formatting::Substitute(UTF8String("Script error: ^1"), text));
    lua_settop(state, -2);
}

// ---- the run ----

namespace {

// Whether the error on the top of the stack is the text of the last failure of a program function
// (raised by it, or caught and raised again as it was).
bool IsProgramFailure(lua_State* state, const ScriptContext& context) {
    if (context.fFailure.empty() || lua_type(state, -1) != LUA_TSTRING) return false;
    std::size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    return std::string_view(text, length) == context.fFailure;
}

// The failure's own text, as the command would have shown it; pops it.
void ReportProgramFailure(lua_State* state) {
    ErrorMessages::Post(ErrorValueText(state));
    lua_settop(state, -2);
}

}  // namespace

RunScriptThread::RunScriptThread(const std::shared_ptr<Model>& model, UTF8String path, RunLimits limits)
    : fDocument(model), fScriptPath(std::move(path)), fLimits(limits) {}

RunScriptThread::~RunScriptThread() {
    if (IsJoinable()) Join();
}

void RunScriptThread::run() {
    StateMemory memory;
    memory.limit = fLimits.memoryBytes;
    lua_State* state = lua_newstate(AllocateForLua, &memory);
    if (!state) {
        ErrorMessages::Post(UTF8String("Cannot allocate Lua state"));
        return;
    }
    struct StateCloser {
        lua_State* state;
        ~StateCloser() { lua_close(state); }
    } closer{state};
    lua_atpanic(state, PanicForLua);

    if (lua_cpcall(state, PrepareState, nullptr) != 0) {
        // Only a memory error can fail the preparation.
        ErrorMessages::Post(UTF8String("Cannot allocate Lua state"));
        return;
    }

    ScriptContext context;
    context.fLimits = fLimits;
    context.fDocument = fDocument;
    context.fSite = &cross_thread_dispatch_site::Process();
    context.fState = state;
    struct Publication {
        ScriptContext* context;
        explicit Publication(ScriptContext* c) : context(c) {
            tRunning = c;
            Publish(c);
        }
        // Withdrawn before the context goes, and under the lock CancelScript takes.
        ~Publication() {
            Publish(nullptr);
            tRunning = nullptr;
        }
    } publication(&context);
    lua_sethook(state, CancelHook, kHookEvents, kHookInstructions);

    // Loading and running happen inside one protected call: even the loader's first steps
    // allocate, and an error outside protection would end the program.
    const int status = lua_cpcall(state, RunScriptProtected, &fScriptPath);
    // A cancelled run ends quietly, whatever error its ending raised (a memory error, once its
    // memory stopped growing, among them).
    if (context.fCancel.load())
        lua_settop(state, 0);
    else if (status != 0 && IsProgramFailure(state, context))
        ReportProgramFailure(state);
    else
        ReportScriptError(state, status);
}

// ---- the UI thread's side ----

void ListScripts(ScriptList& list) {
    list.clear();
    for (const std::int32_t kind : {File::kSystemScriptsFolder, File::kUserScriptsFolder}) {
        const UTF8String folder = File::GetFolderPath(kind);
        ScriptList files;
        File::ListFolder(files, folder, UTF8String("*"), File::kListFiles);
        for (UTF8String& path : files)
            if (File::HasExtension(File::NameWithoutPath(path), UTF8String("lua"))) list.push_back(std::move(path));
    }
    std::sort(list.begin(), list.end(), [](const UTF8String& a, const UTF8String& b) { return a.s < b.s; });
}

void StartScript(const std::shared_ptr<Model>& model, const UTF8String& path, RunLimits limits) {
    RunScriptThread* previous = nullptr;
    {
        const std::lock_guard<std::mutex> guard(gScriptLock);
        previous = std::exchange(gCurrentThread, nullptr);
    }
    if (previous) {
        previous->Join();
        delete previous;
    }
    auto* next = new RunScriptThread(model, path, limits);
    {
        const std::lock_guard<std::mutex> guard(gScriptLock);
        gCurrentThread = next;
    }
    next->Start();
}

bool IsScriptRunning() {
    const std::lock_guard<std::mutex> guard(gScriptLock);
    return gPublished != nullptr;
}

void CancelScript() {
    const std::lock_guard<std::mutex> guard(gScriptLock);
    if (gPublished) gPublished->fCancel.store(true);
}

bool ScriptThreadEnded() {
    const std::lock_guard<std::mutex> guard(gScriptLock);
    // An ended thread is joined here, so that none is left unjoined however the program ends;
    // joining again at the next start is harmless.
    return !gCurrentThread || gCurrentThread->TryJoin();
}

bool RunFrameTicksUntilScriptEnds(double timeoutSeconds, double tickSeconds) {
    const auto tick = std::chrono::duration<double>(tickSeconds);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    ThreadRenderedMessageWindow& drawing = ThreadRenderedMessageWindows::Get();
    while (!ScriptThreadEnded()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(tick);
        drawing.Pump();
        drawing.Tick();
        platform::DispatchPendingMessages();
        cross_thread_dispatch_site::Process().DispatchOne();
    }
    return true;
}

}  // namespace LuaScripting
