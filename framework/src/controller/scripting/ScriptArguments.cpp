/*
 * Turns script arguments into finite doubles, 64-bit integers or checked UTF-8. Numbers arrive as
 * doubles and are tested before any cast, since casting an out-of-range double to an integer is
 * undefined in C++. luaL_argerror never returns, so the code after a check sees only accepted
 * values.
 */
#include "controller/scripting/ScriptArguments.h"

#include "runtime/encoding/Encodings.h"

#include <cmath>
#include <cstdio>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace LuaScripting {
namespace {

static_assert(sizeof(lua_Integer) == sizeof(std::int64_t));

// 2^63: the first magnitude a 64-bit integer cannot hold.
constexpr double kIntegerRange = 9223372036854775808.0;

// A number as the interpreter writes it ("%.14g": nan, -nan, inf, 1e+300).
void WriteNumber(char (&text)[48], double value) { std::snprintf(text, sizeof text, LUA_NUMBER_FMT, value); }

}  // namespace

double CheckFiniteNumber(lua_State* state, int arg) {
    const double value = luaL_checknumber(state, arg);
    if (!std::isfinite(value)) {
        char number[48];
        WriteNumber(number, value);
        // lua_pushfstring copies the text onto the Lua stack, so the message outlives this frame's
        // buffer when the error jumps out.
        luaL_argerror(state, arg, lua_pushfstring(state, "finite number expected, got %s", number));
    }
    return value;
}

std::int64_t CheckIntegerIn(lua_State* state, int arg, std::int64_t least, std::int64_t most) {
    const double value = luaL_checknumber(state, arg);
    // Compared as doubles first: only a value inside the range is converted.
    if (!(value >= static_cast<double>(least) && value <= static_cast<double>(most) && value == std::trunc(value))) {
        // NaN gets here because its comparisons are false, and 2.5 because trunc gives 2.
        char number[48];
        WriteNumber(number, value);
        char expected[160];
        // Formatted with snprintf because lua_pushfstring has no %lld.
        std::snprintf(expected, sizeof expected, "integer from %lld to %lld expected, got %s",
                      static_cast<long long>(least), static_cast<long long>(most), number);
        luaL_argerror(state, arg, lua_pushfstring(state, "%s", expected));
    }
    return static_cast<std::int64_t>(value);
}

// The text may contain zero bytes, so callers must go by length.
const char* CheckText(lua_State* state, int arg, std::size_t& length) {
    const char* text = luaL_checklstring(state, arg, &length);
    std::size_t characters = 0;
    if (Encodings::MeasureUTF8toUTF32(text, text + length, characters) != ConversionOk)
        luaL_argerror(state, arg, "well-formed UTF-8 expected");
    return text;
}

std::int64_t CheckInteger(lua_State* state, int arg) {
    const double value = luaL_checknumber(state, arg);
    // The bounds differ because -2^63 fits in 64 bits and 2^63 does not.
    if (!(value >= -kIntegerRange && value < kIntegerRange))
        luaL_argerror(state, arg, "number has no integer representation");
    return static_cast<std::int64_t>(value);
}

std::int64_t OptInteger(lua_State* state, int arg, std::int64_t fallback) {
    // The fallback is returned unchecked; a present non-number still raises an error.
    return lua_isnoneornil(state, arg) ? fallback : CheckInteger(state, arg);
}

}  // namespace LuaScripting
