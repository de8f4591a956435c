#include "controller/scripting/ScriptSandbox.h"

#include "controller/scripting/ScriptArguments.h"
#include "controller/scripting/ScriptGuard.h"
#include "controller/scripting/ScriptPatterns.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

// The replacements run between Lua calls that may raise by long jump: plain data only.

namespace LuaScripting {
namespace {

constexpr const char* kBadOrderText = "invalid order function for sorting";
constexpr const char* kHandlerFailedText = "error in error handling";
constexpr int kHandlerFailures = LUAI_MAXCCALLS;

// Lua's safe libraries, opened as the interpreter's own opener does.
void OpenLibrary(lua_State* state, lua_CFunction open, const char* name) {
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

// load and loadstring in front of the real ones: a chunk whose first byte is the signature of
// precompiled code is refused before the loader sees it.
constexpr const char* kLoaderGuards = R"LUA(
local rawload, rawloadstring, type, sub, error = load, loadstring, type, string.sub, error
local refused = ...
loadstring = function(text, name)
  if type(text) == "string" and sub(text, 1, 1) == "\27" then return nil, refused end
  return rawloadstring(text, name)
end
load = function(reader, name)
  local checked = false
  return rawload(function()
    local piece = reader()
    if not checked and type(piece) == "string" and piece ~= "" then
      checked = true
      if sub(piece, 1, 1) == "\27" then error(refused, 0) end
    end
    return piece
  end, name)
end
)LUA";

// ---- string.rep ----

int Repeat(lua_State* state) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const std::int64_t count = CheckInteger(state, 2);
    if (count <= 0 || length == 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    if (static_cast<std::uint64_t>(count) > (SIZE_MAX / 2) / length) {
        // Beyond any memory: the interpreter's own text, which it keeps made.
        lua_pushliteral(state, "not enough memory");
        return lua_error(state);
    }
    // Built in a block the run's memory limit counts (and refuses as a memory error), then
    // copied into the string.
    const std::size_t total = length * static_cast<std::size_t>(count);
    auto* block = static_cast<char*>(lua_newuserdata(state, total));
    std::memcpy(block, text, length);
    for (std::size_t done = length; done < total;) {
        const std::size_t step = done < total - done ? done : total - done;
        std::memcpy(block + done, block, step);
        done += step;
    }
    lua_pushlstring(state, block, total);
    return 1;
}

// ---- table.sort ----

// The order of a sort without an order function: the interpreter's "<", as a function, so that
// the instruction hook's call event sees every comparison.
int DefaultOrder(lua_State* state) {
    lua_pushboolean(state, lua_lessthan(state, 1, 2));
    return 1;
}

// table.sort(t [, order]) over Lua's sort (upvalue 1).
int Sort(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    if (!lua_isnoneornil(state, 2)) luaL_checktype(state, 2, LUA_TFUNCTION);
    lua_settop(state, 2);
    if (lua_isnil(state, 2)) {
        lua_pushcfunction(state, DefaultOrder);
        lua_replace(state, 2);
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    if (lua_pcall(state, 2, 0, 0) == 0) return 0;
    // The sort's own complaint gets the position of the script's call, as from Lua's sort.
    if (lua_type(state, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        if (length == std::strlen(kBadOrderText) && std::memcmp(text, kBadOrderText, length) == 0)
            return luaL_error(state, "%s", kBadOrderText);
    }
    return lua_error(state);
}

// ---- table.insert ----

constexpr int kShiftsBetweenCancelChecks = 4096;

// table.insert(t, [position,] value): moves the elements from `position` on up by one, a step at a
// time as Lua's does, but polling the cancel flag: a position far below the first element moves
// absent elements for a long time without calling or allocating anything.
int Insert(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    int end = static_cast<int>(lua_objlen(state, 1)) + 1;
    int position = end;
    switch (lua_gettop(state)) {
        case 2: break;
        case 3: {
            const std::int64_t asked = CheckInteger(state, 2);
            luaL_argcheck(state, asked >= INT_MIN && asked <= INT_MAX, 2, "position out of bounds");
            position = static_cast<int>(asked);
            if (position > end) end = position;
            for (int i = end; i > position; --i) {
                if (i % kShiftsBetweenCancelChecks == 0) RaiseIfCancelled(state);
                lua_rawgeti(state, 1, i - 1);
                lua_rawseti(state, 1, i);
            }
            break;
        }
        default: return luaL_error(state, "wrong number of arguments to 'insert'");
    }
    lua_rawseti(state, 1, position);
    return 0;
}

// ---- xpcall ----

int ProtectedCallWithHandler(lua_State* state) {
    luaL_checkany(state, 2);
    lua_settop(state, 2);
    lua_pushvalue(state, 1);
    int status = lua_pcall(state, 0, LUA_MULTRET, 0);
    if (status == 0) {
        lua_pushboolean(state, 1);
        lua_replace(state, 2);
        return lua_gettop(state) - 1;
    }
    // The error value is on the top; the handler is given it, and its own errors in turn.
    for (int failures = 0; status != LUA_ERRMEM; ++failures) {
        RaiseIfCancelled(state);
        if (!lua_isfunction(state, 2) || failures == kHandlerFailures) {
            lua_pop(state, 1);
            lua_pushstring(state, kHandlerFailedText);
            break;
        }
        lua_pushvalue(state, 2);
        lua_insert(state, -2);
        status = lua_pcall(state, 1, 1, 0);
        if (status == 0) break;
    }
    lua_pushboolean(state, 0);
    lua_replace(state, 1);
    lua_remove(state, 2);
    return 2;
}

// Puts `function` in place of a library's function, with the original as its upvalue when asked.
void Replace(lua_State* state, const char* library, const char* name, lua_CFunction function, bool keepOriginal) {
    lua_getfield(state, LUA_GLOBALSINDEX, library);
    if (keepOriginal) {
        lua_getfield(state, -1, name);
        lua_pushcclosure(state, function, 1);
    } else {
        lua_pushcfunction(state, function);
    }
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}

}  // namespace

void OpenSandbox(lua_State* state) {
    OpenLibrary(state, luaopen_base, "");
    OpenLibrary(state, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(state, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(state, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(state, luaopen_os, LUA_OSLIBNAME);

    // Reading files (and so precompiled code) and user data with finalisers written in Lua stay
    // out; finalisers would run while the state closes, after the run has ended.
    for (const char* name : {"dofile", "loadfile", "newproxy"}) {
        lua_pushnil(state);
        lua_setfield(state, LUA_GLOBALSINDEX, name);
    }
    // Of os only the clock and the calendar: no programs, files, environment, locale or exit.
    lua_getfield(state, LUA_GLOBALSINDEX, LUA_OSLIBNAME);
    lua_createtable(state, 0, 4);
    for (const char* name : {"clock", "date", "difftime", "time"}) {
        lua_getfield(state, -2, name);
        lua_setfield(state, -2, name);
    }
    lua_setfield(state, LUA_GLOBALSINDEX, LUA_OSLIBNAME);
    lua_pop(state, 1);
    // The library tables the openers registered under these names are reachable there too.
    lua_getfield(state, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushnil(state);
    lua_setfield(state, -2, LUA_OSLIBNAME);
    lua_pop(state, 1);

    InstallPatternFunctions(state);
    Replace(state, LUA_STRLIBNAME, "rep", Repeat, false);
    Replace(state, LUA_TABLIBNAME, "sort", Sort, true);
    Replace(state, LUA_TABLIBNAME, "insert", Insert, false);
    lua_pushcfunction(state, ProtectedCallWithHandler);
    lua_setfield(state, LUA_GLOBALSINDEX, "xpcall");

    if (luaL_loadbuffer(state, kLoaderGuards, std::strlen(kLoaderGuards), "=sandbox") != 0) lua_error(state);
    lua_pushstring(state, kBinaryRefusedText);
    lua_call(state, 1, 0);
}

}  // namespace LuaScripting
