#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct lua_State;

namespace ebrin {

// The one Lua 5.2 interpreter that runs the scripts of a scenario: the text of
// "evaluate" items, the "expression" of "jump" items and the "evaluate" of
// choice options. Scripts get three globals:
//
//   setLove(name, value)  keeps an integer affection value per character
//   getLove(name)         reads it (an unknown name is added with 0)
//   jump([s[, w]])        asks for a move of the reading cursor to (s, w)
//
// Globals a script sets stay for every later script of the run; only the love
// values are saved with the scene (getState / setState).
//
// Each run is held to the bounds of LuaGuard: a script that runs too long
// (instructions, pattern matching, finalizers, wall-clock time), asks for too
// much memory or loads a precompiled chunk is stopped and counts as a failed
// run, so no script can freeze, exhaust or crash the reader.
//
// Main thread only.
class LuaGuard;
class ScenarioLuaEngine;
int executeFunction(int numArgs, lua_State* L);

class ScenarioLuaEngine {
 public:
  static ScenarioLuaEngine* getInstance();
  // Closes the interpreter; the next getInstance() starts a fresh one.
  static void destroyInstance();

  virtual ~ScenarioLuaEngine();
  ScenarioLuaEngine(const ScenarioLuaEngine&) = delete;
  ScenarioLuaEngine& operator=(const ScenarioLuaEngine&) = delete;

  // Runs `code` as a chunk: 0 on success, 1 when it does not load (it must be
  // text), returns a non-zero number or true, or is stopped by its bounds. When
  // `applyJump` is set and the script called jump() and succeeded, the
  // reading cursor moves to the requested place. A script that raises an
  // error is logged and still counts as success (and its jump is applied).
  int executeString(const std::string& code, bool applyJump);

  // Why `code` would not load as executeString loads it (Lua's own message),
  // or the empty text when it would. Nothing runs.
  static std::string loadError(const std::string& code);

  // Whether the last executeString called jump(), and where to.
  bool isJumped() const { return jumped_; }
  std::int32_t getJumpScenario() const { return jumpScenario_; }
  std::int32_t getJumpWord() const { return jumpWord_; }

  // The love values as XML: one top-level <love character="…" point="…"/>
  // per character in ascending byte order; empty when there are none.
  std::string getState() const;
  // Replaces every love value with those of `text`; a text that does not
  // parse (the empty text included) leaves none.
  void setState(const std::string& text);

  const std::map<std::string, std::int32_t>& getLoves() const { return loves_; }

 private:
  ScenarioLuaEngine();

  static int luaSetLove(lua_State* L);
  static int luaGetLove(lua_State* L);
  static int luaJump(lua_State* L);
  friend int executeFunction(int numArgs, lua_State* L);

  // The engine of a state, or none for a state it did not make.
  static ScenarioLuaEngine* find(lua_State* L);
  static ScenarioLuaEngine& from(lua_State* L);
  static int guardedHandler(lua_State* L);
  static int luaGuard(lua_State* L);

  static ScenarioLuaEngine* instance_;

  std::int32_t jumpScenario_ = 0;
  std::int32_t jumpWord_ = 0;
  bool jumped_ = false;
  std::map<std::string, std::int32_t> loves_;
  std::unique_ptr<LuaGuard> guard_;
  lua_State* state_ = nullptr;  // the guard's
};

// Calls the function that lies below its `numArgs` arguments on the stack of
// `L`, with the global "__G__TRACKBACK__" as error handler when it is a
// function. Returns the result as an integer (a number or numeric text as its
// integer value, a boolean as 0 or 1, anything else 0); a value that is not a
// function, or a call that raises an error, gives 0 and is logged. The
// function, its arguments and its result are removed from the stack.
int executeFunction(int numArgs, lua_State* L);

}  // namespace ebrin
