#pragma once

struct lua_State;

namespace ebrin {

// The pattern functions of Lua's string library (find, match, gmatch, gsub),
// with the semantics of Lua 5.2, in a matcher that counts its steps. The
// library's own matcher backtracks inside one C call that no hook can stop:
// string.find of forty "a*" on a short text runs for ever. Here every step of
// matching is charged to the script's budget, which stops the script when it
// is spent, as it stops a loop.
//
// `charge(L, steps)` is called every few thousand steps; it raises a Lua
// error (does not return) once the budget is spent. The matcher holds no
// C++ object that the error's long jump would skip. Main thread, as the
// scenario interpreter is: the charge function is kept for the process, the
// last one installed serving every state.
using ChargeSteps = void (*)(lua_State* L, long steps);

// Replaces string.find, string.match, string.gmatch and string.gsub of the
// state (the string metatable's methods with them).
void installCountedPatterns(lua_State* L, ChargeSteps charge);

}  // namespace ebrin
