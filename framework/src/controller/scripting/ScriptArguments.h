#pragma once
// Reading a script's arguments so that no value reaches the program that it cannot take. Each
// reader refuses with the interpreter's argument error, "bad argument #N to 'name' (...)", which
// the runner reports as a script error. The refusal is a Lua error, raised by a long jump: call
// the readers while no object with a destructor is alive (see ScriptGuard.h).

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace LuaScripting {

// A number (or a string that reads as one) that is finite: "finite number expected, got nan".
double CheckFiniteNumber(lua_State* state, int arg);

// A whole number in [least, most] (both within +-2^53), read without any conversion that the value
// could overflow: "integer from least to most expected, got 1e+300" (also for NaN, infinities and
// fractions).
std::int64_t CheckIntegerIn(lua_State* state, int arg, std::int64_t least, std::int64_t most);

// A string (or a number, taken as its text) of well-formed UTF-8 (no overlong forms, surrogates
// or code points beyond U+10FFFF; U+0000 is well formed): "well-formed UTF-8 expected". The text
// stays valid while the argument is on the stack.
const char* CheckText(lua_State* state, int arg, std::size_t& length);

// An integer as the interpreter's own library reads one: a number truncated toward zero. A number
// with no 64-bit integer form (NaN, an infinity, a magnitude of 2^63 or more) is refused: "number
// has no integer representation".
std::int64_t CheckInteger(lua_State* state, int arg);
// The same, or `fallback` when the argument is absent or nil.
std::int64_t OptInteger(lua_State* state, int arg, std::int64_t fallback);

}  // namespace LuaScripting
