#include "scene/NovelScene/ScenarioLuaEngine.h"

#include <gtest/gtest.h>

#include <fstream>

#include <lua.hpp>

#include "common/Format.h"
#include "engine/core/FileUtils.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/PackageTest.h"

namespace ebrin {
namespace {

class ScenarioLuaEngineTest : public testing::PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    useFixture("script/walk");
  }
  ScenarioLuaEngine* lua() { return ScenarioLuaEngine::getInstance(); }
  ScriptDataManager* cursor() { return ScriptDataManager::getInstance(); }
};

TEST_F(ScenarioLuaEngineTest, ResultsOfARunAndTheirLogLines) {
  struct Case {
    const char* code;
    int result;
    const char* logLine;  // a line that must be logged; "" for none
  };
  const Case cases[] = {
      {"", 0, ""},
      {"return 0", 0, ""},
      {"return false", 0, ""},
      {"return 'text'", 0, ""},
      {"return {}", 0, ""},
      {"return 1", 1, "Error(1): Can't execute lua: return 1"},
      {"return 2.9", 1, "Error(2): Can't execute lua: return 2.9"},
      {"return '3'", 1, "Error(3): Can't execute lua: return '3'"},
      {"return true", 1, "Error(1): Can't execute lua: return true"},
      {"if then", 1, "Error(3): Can't load lua: if then"},
      {"error('boom')", 0, "[LUA ERROR] [string \"error('boom')\"]:1: boom"},
      {"error({})", 0, "[LUA ERROR] (error object is a table value)"},
      {"getLove({})", 0, "getLove: the character name must be text, got table"},
      {"setLove('a', 'many')", 0, "setLove: the love value must be a number, got string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    logs().clear();
    EXPECT_EQ(lua()->executeString(c.code, true), c.result);
    if (*c.logLine) {
      EXPECT_EQ(logged(c.logLine), 1u);
    }
    if (c.result == 0) {
      EXPECT_EQ(logged("Can't"), 0u);
    }
  }
}

TEST_F(ScenarioLuaEngineTest, LoveValuesAreKeptPerCharacter) {
  EXPECT_EQ(lua()->executeString("setLove('A', 3) assert(getLove('A') == 3)", false), 0);
  EXPECT_TRUE(logs().contains("Lua: setLove(\"A\", 3) is called"));
  EXPECT_TRUE(logs().contains("Lua: getLove(\"A\"), ret = 3 is called"));

  // Reading a name never set gives 0 and adds it.
  EXPECT_EQ(lua()->executeString("assert(getLove('B') == 0)", false), 0);
  EXPECT_EQ(lua()->getLoves(), (std::map<std::string, std::int32_t>{{"A", 3}, {"B", 0}}));

  // Values are truncated toward zero; the topmost arguments count.
  lua()->executeString("setLove('up', 2.9) setLove('down', -2.9) setLove('x', 'last', 4)", false);
  EXPECT_EQ(lua()->getLoves().at("up"), 2);
  EXPECT_EQ(lua()->getLoves().at("down"), -2);
  EXPECT_EQ(lua()->getLoves().at("last"), 4);
  EXPECT_EQ(lua()->getLoves().count("x"), 0u);
}

TEST_F(ScenarioLuaEngineTest, JumpRequestsAndWhenTheyMoveTheCursor) {
  struct Case {
    const char* code;
    bool apply;
    int scenario, word;  // the request
    int result;
    int cursorScenario, cursorWord;
  };
  const Case cases[] = {
      {"jump()", false, 1, 1, 0, 2, 2},
      {"jump(5)", false, 5, 1, 0, 2, 2},
      {"jump(5, 7)", false, 5, 7, 0, 2, 2},
      {"jump(5.9, -2.5)", true, 5, -2, 0, 5, -2},
      {"jump(5, 7)", true, 5, 7, 0, 5, 7},
      // A failed run is not applied; an error is a success and is.
      {"jump(5, 7) return 1", true, 5, 7, 1, 2, 2},
      {"jump(5, 7) error('late')", true, 5, 7, 0, 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    cursor()->setCursor(2, 2);
    logs().clear();
    EXPECT_EQ(lua()->executeString(c.code, c.apply), c.result);
    EXPECT_TRUE(lua()->isJumped());
    EXPECT_EQ(lua()->getJumpScenario(), c.scenario);
    EXPECT_EQ(lua()->getJumpWord(), c.word);
    EXPECT_EQ(logs().count(format("Lua: jump(%d) is called", c.scenario)), 1u);
    EXPECT_EQ(cursor()->getScenarioID(), c.cursorScenario);
    EXPECT_EQ(cursor()->getWordID(), c.cursorWord);
  }
  // Every run starts without a request.
  lua()->executeString("x = 1", true);
  EXPECT_FALSE(lua()->isJumped());
}

TEST_F(ScenarioLuaEngineTest, LoveStateText) {
  lua()->executeString("setLove('b', 2) setLove('a', -1) setLove('<&\">', 5)", false);
  const std::string state = lua()->getState();
  // The XML library's default printing sets top-level elements apart by a
  // blank line.
  EXPECT_EQ(state,
            "<love character=\"&lt;&amp;&quot;&gt;\" point=\"5\"/>\n\n"
            "<love character=\"a\" point=\"-1\"/>\n\n"
            "<love character=\"b\" point=\"2\"/>\n");

  lua()->setState("");
  EXPECT_TRUE(lua()->getLoves().empty());
  EXPECT_EQ(lua()->getState(), "");

  lua()->setState(state);
  EXPECT_EQ(lua()->getState(), state);

  struct Case {
    const char* text;
    std::map<std::string, std::int32_t> loves;
  };
  const Case cases[] = {
      {"<love character=\"a\" point=\"1\"/><love", {}},  // does not parse
      {"not xml", {}},
      // Any element name; a later name wins; no point or a bad one is 0; no character is skipped.
      {"<x character=\"a\" point=\"1\"/><love character=\"a\" point=\"4\"/>"
       "<love character=\"b\"/><love character=\"c\" point=\"many\"/><love point=\"9\"/>",
       {{"a", 4}, {"b", 0}, {"c", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    lua()->executeString("setLove('old', 1)", false);
    lua()->setState(c.text);
    EXPECT_EQ(lua()->getLoves(), c.loves);
  }
}

TEST_F(ScenarioLuaEngineTest, GlobalsLastForTheRunOnly) {
  lua()->executeString("counter = 41", false);
  EXPECT_EQ(lua()->executeString("counter = counter + 1 return counter == 42 and 0 or 1", false), 0);
  ScenarioLuaEngine::destroyInstance();
  EXPECT_EQ(lua()->executeString("return counter == nil and 0 or 1", false), 0);
}

TEST_F(ScenarioLuaEngineTest, ARunawayScriptIsStoppedAndCountsAsFailed) {
  const char* runaways[] = {
      "while true do end",
      // A pcall must not swallow the stop.
      "while true do pcall(function() while true do end end) end",
      "local co = coroutine.wrap(function() while true do end end) while true do pcall(co) end",
      // Nor a handler that loops itself.
      "xpcall(function() while true do end end, function(e) while true do end end)",
  };
  for (const char* code : runaways) {
    SCOPED_TRACE(code);
    cursor()->setCursor(2, 2);
    logs().clear();
    EXPECT_EQ(lua()->executeString(std::string("jump(9) ") + code, true), 1);
    EXPECT_EQ(logged("Lua: script stopped after 10000000 instructions"), 1u);
    EXPECT_EQ(logged("Error(1): Can't execute lua: jump(9)"), 1u);
    // The jump requested before the loop is not applied.
    EXPECT_EQ(cursor()->getScenarioID(), 2);
    // The next script runs with a full budget.
    EXPECT_EQ(lua()->executeString("local n = 0 for i = 1, 1000000 do n = n + 1 end", false), 0);
  }

  lua()->executeString("__G__TRACKBACK__ = function(e) while true do end end", false);
  EXPECT_EQ(lua()->executeString("while true do end", false), 1);
}

// A precompiled chunk whose first instruction loads a constant far past the
// function's own: the virtual machine reads beyond its array and crashes.
const char* const kPatchedChunk =
    "local f = string.dump(function() return 1 end) "
    "local at = 18 + 4 + 4 + 3 + 4 + 1 "
    "patched = f:sub(1, at - 1) .. '\\1\\192\\255\\255' .. f:sub(at + 4) ";

TEST_F(ScenarioLuaEngineTest, OnlyTextIsLoaded) {
  ASSERT_EQ(lua()->executeString(kPatchedChunk, false), 0);
  // Precompiled files, written here: a script may not write files itself.
  const std::string file = dataDir() + "/patched.luac";
  const std::string module = dataDir() + "/patchedmodule.lua";
  for (const std::string& path : {file, module}) std::ofstream(path, std::ios::binary) << std::string("\x1bLua\x52\0", 6);
  struct Case {
    std::string code;
    const char* logged;
  };
  const Case cases[] = {
      {"local f = load(patched) f()", "attempt to call local 'f' (a nil value)"},
      {"assert(load(patched))", "attempt to load a binary chunk (mode is 't')"},
      {"assert(load(patched, 'x', 'b'))", "attempt to load a binary chunk (mode is 't')"},
      {"assert(loadstring(patched))", "attempt to load a binary chunk (mode is 't')"},
      {"assert(loadfile('" + file + "'))", "attempt to load a binary chunk (mode is 't')"},
      {"dofile('" + file + "')", "attempt to load a binary chunk (mode is 't')"},
      {"package.path = '" + dataDir() + "/?.lua' require('patchedmodule')",
       "error loading module 'patchedmodule'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    logs().clear();
    EXPECT_EQ(lua()->executeString(c.code, false), 0);
    EXPECT_TRUE(logs().contains(c.logged));
  }
  // The scenario's own text is text too.
  logs().clear();
  EXPECT_EQ(lua()->executeString(std::string("\x1bLua\x52"), false), 1);
  EXPECT_TRUE(logs().contains("attempt to load a binary chunk (mode is 't')"));
  // Text still loads every way.
  EXPECT_EQ(lua()->executeString("assert(load('return 1')() == 1) assert(loadstring('return 2')() == 2) "
                                 "assert(load(function() return nil end))",
                                 false),
            0);
  EXPECT_FALSE(logs().contains("[LUA ERROR]"));
}

TEST_F(ScenarioLuaEngineTest, FinalizersRunOnTheScriptsBudget) {
  // One that becomes garbage runs at the end of the script that collected it.
  logs().clear();
  EXPECT_EQ(lua()->executeString("setmetatable({}, {__gc = function(t) jump(7) end}) collectgarbage()", false), 0);
  EXPECT_TRUE(logs().contains("Lua: jump(7) is called"));
  EXPECT_EQ(lua()->executeString("local mt = {__gc = print} local t = setmetatable({}, mt) "
                                 "assert(getmetatable(t).__gc == print and rawget(mt, '__gc') == print)",
                                 false),
            0);

  // One that loops is stopped, and so is the run; the next one runs.
  logs().clear();
  EXPECT_EQ(lua()->executeString("debug.setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
                                 false),
            1);
  EXPECT_TRUE(logs().contains("[LUA ERROR] in __gc:"));
  EXPECT_TRUE(logs().contains("Lua: script stopped after 10000000 instructions"));
  EXPECT_EQ(lua()->executeString("return 0", false), 0);

  // One still held at close runs then, on a budget of its own.
  lua()->executeString("kept = setmetatable({}, {__gc = function() jump(8) while true do end end})", false);
  logs().clear();
  ScenarioLuaEngine::destroyInstance();
  EXPECT_TRUE(logs().contains("Lua: jump(8) is called"));
  EXPECT_TRUE(logs().contains("script stopped after 10000000 instructions"));
}

// Time spent inside one C function is beyond any hook: the pattern matcher
// counts its steps, string.rep of nothing returns at once, and the wall
// clock bounds what a C function took once it returns.
TEST_F(ScenarioLuaEngineTest, TimeInsideCFunctionsIsBounded) {
  struct Case {
    const char* code;
    const char* logged;
  };
  // A backtracking match never returns to the interpreter: only its counted
  // steps can stop it, by the instructions they use up or, on a machine slow
  // enough (a loaded one, under the sanitizers), by the clock read with them.
  const char* const byEither = "Lua: script stopped after ";
  const Case cases[] = {
      {"string.find(('a'):rep(20), ('a*'):rep(40) .. 'b')", byEither},
      {"for i = 1, 3 do pcall(string.gsub, ('a'):rep(20), ('a*'):rep(40) .. 'b', '') end", byEither},
      {"for w in ('x'):rep(30):gmatch(('.-'):rep(30) .. 'y') do end", byEither},
      // Each call returns soon, and the hook sees the clock between them; together
      // they take longer than the wall clock allows, long before the instructions run out.
      {"for i = 1, 100000 do local s = ('x'):rep(1e6):upper() for j = 1, 1000 do end end",
       "Lua: script stopped after 1000 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    logs().clear();
    EXPECT_EQ(lua()->executeString(c.code, false), 1);
    EXPECT_TRUE(logs().contains(c.logged));
  }
  EXPECT_EQ(lua()->executeString("assert(string.rep('', 2^53) == '' and ('x'):rep(0) == '' and "
                                 "('ab'):rep(3, '-') == 'ab-ab-ab' and ('x'):rep(-5) == '')",
                                 false),
            0);
}

TEST_F(ScenarioLuaEngineTest, AScriptReachesNothingOutsideTheReader) {
  const std::string victim = dataDir() + "/victim.txt";
  std::ofstream(victim) << "kept";
  const std::string cases[] = {
      "os.execute('touch " + dataDir() + "/made')",
      "os.remove('" + victim + "')",
      "os.rename('" + victim + "', '" + victim + ".moved')",
      "io.open('" + dataDir() + "/made', 'w')",
      "io.popen('true')",
      "for l in io.lines('" + victim + "') do end",
      "io.output('" + dataDir() + "/made')",
      "os.setlocale('C')",
      "os.exit(3)",
      "package.loadlib('libc.so.6', 'puts')",
      "package.cpath = '/usr/lib/x86_64-linux-gnu/?.so' require('liblua5.2')",
  };
  for (const std::string& code : cases) {
    SCOPED_TRACE(code);
    logs().clear();
    EXPECT_EQ(lua()->executeString(code, false), 0);  // an error in a script is logged, reading goes on
    EXPECT_TRUE(logs().contains("[LUA ERROR]"));
  }
  EXPECT_TRUE(logs().contains("module 'liblua5.2' not found"));
  EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(dataDir() + "/made"));
  EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(victim));
  // What a novel may want of them still works.
  logs().clear();
  EXPECT_EQ(lua()->executeString("assert(os.time() > 0 and os.clock() >= 0 and type(os.date('%Y')) == 'string' "
                                 "and math.max(1, 2) == 2 and ('a'):upper() == 'A')",
                                 false),
            0);
  EXPECT_FALSE(logs().contains("[LUA ERROR]"));
}

TEST_F(ScenarioLuaEngineTest, MemoryIsCappedAndARunPastTheCapFails) {
  logs().clear();
  EXPECT_EQ(lua()->executeString("local t = {} for i = 1, 40 do t[i] = string.rep('x', 50 * 1024 * 1024) end", false), 1);
  EXPECT_TRUE(logs().contains("Lua: script stopped at 67108864 bytes"));
  // A pcall does not keep it going; the collector a script stops starts again.
  EXPECT_EQ(lua()->executeString("collectgarbage('stop') local t = {} "
                                 "for i = 1, 100 do pcall(function() t[i] = string.rep('y', 32 * 1024 * 1024) end) end",
                                 false),
            1);
  // The next run has the room again.
  EXPECT_EQ(lua()->executeString("local s = string.rep('z', 20 * 1024 * 1024) assert(#s == 20 * 1024 * 1024)", false),
            0);
}

TEST_F(ScenarioLuaEngineTest, TheBudgetsHookCannotBeTakenAway) {
  logs().clear();
  EXPECT_EQ(lua()->executeString("debug.sethook()", false), 0);
  EXPECT_TRUE(logs().contains("debug.sethook is not available to scenario scripts"));
  EXPECT_EQ(lua()->executeString("pcall(debug.sethook) while true do end", false), 1);
  EXPECT_TRUE(logs().contains("Lua: script stopped after 10000000 instructions"));
}

TEST_F(ScenarioLuaEngineTest, AnErrorHandlerTakesTheErrorOver) {
  lua()->executeString("handled = 0 __G__TRACKBACK__ = function(e) handled = handled + 1 return e end", false);
  logs().clear();
  EXPECT_EQ(lua()->executeString("error('boom')", false), 0);
  EXPECT_FALSE(logs().contains("[LUA ERROR]"));
  EXPECT_EQ(lua()->executeString("return handled == 1 and 0 or 1", false), 0);
}

TEST(ExecuteFunction, CallsTheFunctionBelowItsArguments) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  engine::LogCapture logs;

  luaL_dostring(L, "add = function(a, b) return a + b end");
  lua_getglobal(L, "add");
  lua_pushnumber(L, 2);
  lua_pushnumber(L, 3);
  EXPECT_EQ(executeFunction(2, L), 5);
  EXPECT_EQ(lua_gettop(L), 0);

  lua_pushnumber(L, 1);
  lua_pushnumber(L, 2);
  EXPECT_EQ(executeFunction(1, L), 0);
  EXPECT_TRUE(logs.contains("value at stack [-2] is not function"));
  EXPECT_EQ(lua_gettop(L), 0);

  luaL_dostring(L, "__G__TRACKBACK__ = function(e) return 'handled' end");
  luaL_loadstring(L, "error('x')");
  EXPECT_EQ(executeFunction(0, L), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  lua_close(L);
}

}  // namespace
}  // namespace ebrin
