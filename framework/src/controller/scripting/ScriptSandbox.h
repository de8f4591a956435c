#pragma once
// The libraries a script runs with: Lua's safe ones, and nothing that reaches files, programs or
// native code.
//   base       without dofile, loadfile and newproxy; load and loadstring refuse binary chunks
//              (whose loader trusts its input); coroutine, pcall, error, print and the rest stay
//   string, table, math   whole
//   os         clock, date, difftime and time only
//   io, debug, package (require, loadlib)   not opened
//
// Some functions are replaced, with the results and error texts of the originals, so that no C
// function runs long past Cancel or deeper than the script thread's stack:
//   string.find, match, gmatch, gsub   see ScriptPatterns.h
//   string.rep    builds its result in one step from its known length: an empty result (also for
//                 a repetition of the empty string any number of times) at once, one that the
//                 run's memory cannot hold is a memory error before anything is built
//   table.sort    without an order function compares through a function (the interpreter's "<"),
//                 so that the instruction hook sees every comparison; the sort is Lua's own, so
//                 equal elements end where it leaves them
//   table.insert  polls the run's cancel flag while it moves elements up (a position far below
//                 the first element moves absent ones for a long time); a position beyond the
//                 range of an int is refused ("position out of bounds")
//   xpcall        runs its message handler after the error has left the called function rather
//                 than at the point of the error: there the interpreter stops the instruction
//                 hook, so a handler that looped could not be cancelled. A handler that fails is
//                 given its own error, as the interpreter does, until it has failed 200 times:
//                 then the result is "error in error handling". A memory error skips the handler.

struct lua_State;

namespace LuaScripting {

// Why a precompiled chunk is refused.
constexpr const char* kBinaryRefusedText = "binary chunks are not accepted";

// Opens the sandbox's libraries into a new state. Raises only memory errors; call it in protected
// mode with the collector stopped.
void OpenSandbox(lua_State* state);

}  // namespace LuaScripting
