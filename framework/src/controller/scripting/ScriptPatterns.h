#pragma once
// The string library's pattern functions as a script sees them: string.find, string.match,
// string.gmatch and string.gsub with the results and error texts of Lua 5.1's own (patterns end at
// their first NUL byte, "%z" is the NUL class, a '^' in a gmatch pattern is a plain character),
// written for the sandbox so that no pattern can take the script thread's stack or its time:
//   - a match nests at most kMaxPatternDepth deep (each capture, '?', '*', '+' and '-' item tried
//     nests once); deeper raises "pattern too complex" (Lua 5.1 itself recurses on the C stack
//     without a limit);
//   - matching polls the run's cancel flag every few thousand steps, so that a pattern that
//     backtracks for ever still ends at Cancel;
//   - a plain find takes time linear in its subject and pattern.
// Integer arguments are read as the library reads them, except that a number with no 64-bit
// integer form is refused ("number has no integer representation") instead of converted.

struct lua_State;

namespace LuaScripting {

constexpr int kMaxPatternDepth = 200;

// Puts the four functions into the state's `string` table (which is also the strings' "__index").
// Raises only memory errors; call it in protected mode.
void InstallPatternFunctions(lua_State* state);

}  // namespace LuaScripting
