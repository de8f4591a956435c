#pragma once
// The guarded call that every script-callable function runs in, shaped for a Lua library that
// raises its errors by long jumps.
//
// A function is three parts: a reader that checks and reads its arguments with the interpreter's
// auxiliary library into a plain struct (it may raise the interpreter's argument errors: nothing
// with a destructor is alive yet); a body that does the C++ work, may throw, and leaves its
// results in a ScriptResults; and the guard between them, which
//   1. finds the run's context for the calling state ("Unrecognized lua_State" otherwise, so a
//      call from a coroutine fails),
//   2. runs the body in a frame that catches every exception: a failure is raised as a Lua error
//      whose value is its text (kept in the context's fFailure, so that the runner shows it
//      as it is if it ends the run), which the script may catch; a FalloutSignal, or any failure
//      once the run is cancelled, ends it silently,
//   3. pushes the results in protected mode (a memory error becomes an ordinary Lua error),
//   4. ends the script with the fallout error when an error message of any origin is waiting to
//      be shown, or cancelling was asked for, and otherwise returns the results.
// Every raise happens in the guard's own frame after the body's objects are gone.

#include "controller/scripting/LuaScripting.h"

#include "document/model/Model.h"
#include "document/model/ModelObject.h"

#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

extern "C" {
#include <lua.h>
}

namespace LuaScripting {

constexpr const char* kFalloutText = "error_fallout";
constexpr const char* kDocumentMetatable = "lum.document";
constexpr const char* kModelObjectMetatable = "lum.model_object";

// Ends the script with the fallout error and no message.
class FalloutSignal final : public std::exception {
public:
    const char* what() const noexcept override { return kFalloutText; }
};

// The value a document or model-object value holds: a weak pointer, emptied at most once by its
// "__gc" (an empty weak pointer owns nothing, so the userdata needs no destructor).
template <class T>
struct WeakBox {
    std::weak_ptr<T> pointer;
};
static_assert(sizeof(WeakBox<Model>) == 16);

// What a body returns to the script, in order.
class ScriptResults {
public:
    void AddNumber(double value) { fItems.push_back(Item{Item::kNumber, value, false, {}, {}, {}}); }
    void AddBoolean(bool value) { fItems.push_back(Item{Item::kBoolean, 0, value, {}, {}, {}}); }
    // A table of strings at 1..n.
    void AddStrings(std::vector<std::string> strings);
    void AddDocument(std::weak_ptr<Model> document);
    // A table of model-object values at 1..n.
    void AddObjects(const std::vector<std::shared_ptr<ModelObject>>& objects);

    struct Item {
        enum Kind { kNumber, kBoolean, kStrings, kDocument, kObjects } kind;
        double number;
        bool boolean;
        std::vector<std::string> strings;
        std::weak_ptr<Model> document;
        std::vector<std::weak_ptr<ModelObject>> objects;
    };
    const std::vector<Item>& Items() const noexcept { return fItems; }

private:
    std::vector<Item> fItems;
};

// The published context, when it is the one of this state; else nothing.
ScriptContext* FindContext(lua_State* state) noexcept;

// Ends the script with the fallout error when its run has been cancelled; for C functions that may
// run long without returning to the interpreter. Allocates nothing, so it works also after the
// run's memory has stopped growing (see LuaScripting.h).
void RaiseIfCancelled(lua_State* state);

namespace Guard {

enum class Outcome { kReturn, kRaiseTop, kRaiseFailure, kFallout };
using ErasedBody = void (*)(ScriptContext& context, const void* args, ScriptResults& results);

// Steps 2 to 4 of the guard, without raising; `count` receives the number of results pushed.
Outcome RunBody(lua_State* state, ScriptContext& context, ErasedBody body, const void* args, int& count) noexcept;
// Step 1: the context, or raises "Unrecognized lua_State".
ScriptContext& ContextOrRaise(lua_State* state);
// Returns `count`, or raises as the outcome says.
int Finish(lua_State* state, const ScriptContext& context, Outcome outcome, int count);

}  // namespace Guard

template <class Args>
using ArgsReader = void (*)(lua_State* state, Args& args);
template <class Args>
using ScriptBody = void (*)(ScriptContext& context, const Args& args, ScriptResults& results);

// The lua_CFunction of a reader and a body.
template <class Args, ArgsReader<Args> Read, ScriptBody<Args> Body>
int Guarded(lua_State* state) {
    static_assert(std::is_trivially_destructible_v<Args>, "a long jump may leave the arguments");
    ScriptContext& context = Guard::ContextOrRaise(state);
    Args args{};
    Read(state, args);
    int count = 0;
    const Guard::Outcome outcome = Guard::RunBody(
        state, context,
        [](ScriptContext& c, const void* a, ScriptResults& r) { Body(c, *static_cast<const Args*>(a), r); }, &args,
        count);
    return Guard::Finish(state, context, outcome, count);
}

// For functions without arguments.
struct NoArgs {};
inline void ReadNoArgs(lua_State*, NoArgs&) {}

}  // namespace LuaScripting
