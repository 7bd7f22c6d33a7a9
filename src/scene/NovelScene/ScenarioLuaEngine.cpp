#include "scene/NovelScene/ScenarioLuaEngine.h"

#include <lua.hpp>
#include <tinyxml2.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "scene/NovelScene/LuaGuard.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/XmlText.h"

namespace ebrin {

namespace {

// The registry slot that leads the native functions back to their engine.
const char kEngineKey = 0;

// Lua numbers are doubles; the love values and cursor ids are 32-bit.
std::int32_t truncateToInt32(lua_Number number) {
  if (std::isnan(number)) return 0;
  const lua_Number truncated = std::trunc(number);
  if (truncated <= std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (truncated >= std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(truncated);
}

// The error value of a failed call as text; error objects that are neither
// strings nor numbers are named by their type (a __tostring metamethod would
// run script code while we report a failure).
const char* errorText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
    return lua_tostring(L, index);
  }
  return lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, index));
}

// How every script is loaded: the code is its own chunk name, so Lua's
// messages quote the script they are about.
// Text only: a precompiled chunk with a patched instruction crashes the
// virtual machine.
int loadChunk(lua_State* L, const std::string& code) {
  return luaL_loadbufferx(L, code.data(), code.size(), code.c_str(), "t");
}

// The character name argument of getLove / setLove.
std::string characterName(lua_State* L, int index, const char* function) {
  const int type = lua_type(L, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) {
    luaL_error(L, "%s: the character name must be text, got %s", function, luaL_typename(L, index));
  }
  std::size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  return std::string(text, length);
}

}  // namespace

ScenarioLuaEngine* ScenarioLuaEngine::instance_ = nullptr;

ScenarioLuaEngine* ScenarioLuaEngine::getInstance() {
  if (instance_ == nullptr) instance_ = new ScenarioLuaEngine();
  return instance_;
}

void ScenarioLuaEngine::destroyInstance() {
  delete instance_;
  instance_ = nullptr;
}

ScenarioLuaEngine::ScenarioLuaEngine() : guard_(std::make_unique<LuaGuard>()), state_(guard_->state()) {
  lua_pushlightuserdata(state_, const_cast<char*>(&kEngineKey));
  lua_pushlightuserdata(state_, this);
  lua_rawset(state_, LUA_REGISTRYINDEX);
  lua_register(state_, "setLove", &ScenarioLuaEngine::luaSetLove);
  lua_register(state_, "getLove", &ScenarioLuaEngine::luaGetLove);
  lua_register(state_, "jump", &ScenarioLuaEngine::luaJump);

  // The handlers that scripts give to xpcall get the same guard.
  luaL_loadstring(state_,
                  "local rawxpcall, guard = ...\n"
                  "xpcall = function(f, handler, ...) return rawxpcall(f, guard(handler), ...) end");
  lua_getglobal(state_, "xpcall");
  lua_pushcfunction(state_, &ScenarioLuaEngine::luaGuard);
  lua_call(state_, 2, 0);
}

ScenarioLuaEngine::~ScenarioLuaEngine() = default;

ScenarioLuaEngine* ScenarioLuaEngine::find(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kEngineKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* engine = static_cast<ScenarioLuaEngine*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return engine;
}

ScenarioLuaEngine& ScenarioLuaEngine::from(lua_State* L) { return *find(L); }

// An error raised by the budget hook runs the error handler with hooks off:
// a handler that loops would never be stopped. Once the budget is spent the
// guard hands the error on without calling the handler.
int ScenarioLuaEngine::guardedHandler(lua_State* L) {
  const LuaGuard* guard = LuaGuard::of(L);
  if (guard != nullptr && guard->isSpent()) {
    lua_settop(L, 1);
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int ScenarioLuaEngine::luaGuard(lua_State* L) {
  lua_settop(L, 1);
  lua_pushcclosure(L, &ScenarioLuaEngine::guardedHandler, 1);
  return 1;
}

int ScenarioLuaEngine::luaSetLove(lua_State* L) {
  ScenarioLuaEngine& self = from(L);
  // Checked before the name is taken: a Lua error jumps over C++ destructors.
  int isNumber = 0;
  const lua_Number number = lua_tonumberx(L, -1, &isNumber);
  if (!isNumber) luaL_error(L, "setLove: the love value must be a number, got %s", luaL_typename(L, -1));
  const std::string name = characterName(L, -2, "setLove");
  const std::int32_t value = truncateToInt32(number);
  self.loves_[name] = value;
  engine::logDebug("Lua: setLove(\"%s\", %d) is called", name.c_str(), value);
  return 0;
}

int ScenarioLuaEngine::luaGetLove(lua_State* L) {
  ScenarioLuaEngine& self = from(L);
  const std::string name = characterName(L, -1, "getLove");
  const std::int32_t value = self.loves_[name];
  engine::logDebug("Lua: getLove(\"%s\"), ret = %d is called", name.c_str(), value);
  lua_pushnumber(L, value);
  return 1;
}

int ScenarioLuaEngine::luaJump(lua_State* L) {
  ScenarioLuaEngine& self = from(L);
  const int arguments = lua_gettop(L);
  const std::int32_t scenario = arguments >= 1 ? truncateToInt32(luaL_checknumber(L, 1)) : 1;
  const std::int32_t word = arguments >= 2 ? truncateToInt32(luaL_checknumber(L, 2)) : 1;
  self.jumpScenario_ = scenario;
  self.jumpWord_ = word;
  self.jumped_ = true;
  engine::logDebug("Lua: jump(%d) is called", scenario);
  return 0;
}

std::string ScenarioLuaEngine::loadError(const std::string& code) {
  lua_State* L = luaL_newstate();
  if (L == nullptr) return "no memory for a Lua state";
  std::string error;
  if (loadChunk(L, code) != LUA_OK) error = errorText(L, -1);
  lua_close(L);
  return error;
}

int ScenarioLuaEngine::executeString(const std::string& code, bool applyJump) {
  jumped_ = false;
  const int top = lua_gettop(state_);
  const int loaded = loadChunk(state_, code);
  if (loaded != LUA_OK) {
    engine::log("Lua: %s", errorText(state_, -1));
    lua_settop(state_, top);
    engine::log("Error(%d): Can't load lua: %s", loaded, code.c_str());
    return 1;
  }
  int result = 0;
  const LuaGuard::Stop stop = guard_->run([&] { result = executeFunction(0, state_); });
  if (stop != LuaGuard::Stop::None) {
    engine::log("Lua: script stopped %s", LuaGuard::describe(stop).c_str());
    engine::log("Error(%d): Can't execute lua: %s", 1, code.c_str());
    return 1;
  }
  if (result != 0) {
    engine::log("Error(%d): Can't execute lua: %s", result, code.c_str());
    return 1;
  }
  if (applyJump && jumped_) {
    ScriptDataManager::getInstance()->setCursor(jumpScenario_, jumpWord_);
  }
  return 0;
}

std::string ScenarioLuaEngine::getState() const {
  tinyxml2::XMLDocument document;
  for (const auto& [name, value] : loves_) {
    tinyxml2::XMLElement* love = document.NewElement("love");
    love->SetAttribute("character", name.c_str());
    love->SetAttribute("point", value);
    document.InsertEndChild(love);
  }
  return printXml(document);
}

void ScenarioLuaEngine::setState(const std::string& text) {
  loves_.clear();
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return;
  for (const tinyxml2::XMLElement* love = document.FirstChildElement(); love != nullptr;
       love = love->NextSiblingElement()) {
    const char* name = love->Attribute("character");
    if (name == nullptr) {
      engine::log("Love state: <%s> without \"character\" skipped", love->Name());
      continue;
    }
    loves_[name] = love->IntAttribute("point", 0);
  }
}

int executeFunction(int numArgs, lua_State* L) {
  const int functionSlot = -(numArgs + 1);
  if (!lua_isfunction(L, functionSlot)) {
    engine::log("value at stack [%d] is not function", functionSlot);
    lua_pop(L, numArgs + 1);
    return 0;
  }
  int handler = 0;
  const int functionIndex = lua_gettop(L) - numArgs;
  lua_getglobal(L, "__G__TRACKBACK__");
  if (lua_isfunction(L, -1)) {
    lua_pushcclosure(L, &ScenarioLuaEngine::guardedHandler, 1);
    lua_insert(L, functionIndex);
    handler = functionIndex;
  } else {
    lua_pop(L, 1);
  }

  if (lua_pcall(L, numArgs, 1, handler) != LUA_OK) {
    if (handler == 0) {
      const int errorIndex = lua_gettop(L);
      engine::log("[LUA ERROR] %s", errorText(L, errorIndex));
      lua_settop(L, errorIndex - 1);
    } else {
      lua_pop(L, 2);
    }
    return 0;
  }

  int result = 0;
  if (lua_isboolean(L, -1)) {
    result = lua_toboolean(L, -1) ? 1 : 0;
  } else {
    int isNumber = 0;
    const lua_Number number = lua_tonumberx(L, -1, &isNumber);
    if (isNumber) result = truncateToInt32(number);
  }
  lua_pop(L, handler == 0 ? 1 : 2);
  return result;
}

}  // namespace ebrin
