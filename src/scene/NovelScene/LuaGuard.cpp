#include "scene/NovelScene/LuaGuard.h"

#include <lua.hpp>

#include <cstdlib>
#include <new>

#include "engine/core/Log.h"
#include "scene/NovelScene/LuaPatterns.h"

namespace ebrin {

namespace {

// The hook fires every so many instructions; the budget is counted in these.
constexpr int kHookPeriod = 1000;

// Registry slots (their addresses are the keys).
const char kWatchedKey = 0;   // weak-keyed: watched object → its watcher
const char kPendingKey = 0;   // objects whose __gc is due, from firstDue_ to lastDue_
const char kWatcherKey = 0;   // the watchers' metatable

void pushSlot(lua_State* L, const char* key) {
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void setSlot(lua_State* L, const char* key) {  // the value on top
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

int panic(lua_State* L) {
    engine::logError("Lua: unprotected error: %s", lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    std::abort();
}

// string.rep with an empty result answered at once: the library's loop runs
// n times even when each time adds nothing, and n may be 2^53.
int boundedRep(lua_State* L) {
    std::size_t length = 0;
    std::size_t separator = 0;
    luaL_checklstring(L, 1, &length);
    const lua_Integer times = luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &separator);
    if (times <= 0 || (length == 0 && separator == 0)) {
        lua_pushliteral(L, "");
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Lua text run once at installation with the library's own functions as
// arguments: the loaders that take text only, and the refused hook.
constexpr const char* kTextOnly = R"lua(
local rawload, rawloadfile, pkg = ...
local function textload(chunk, name, mode, ...) return rawload(chunk, name, "t", ...) end
local function textloadfile(file, mode, ...) return rawloadfile(file, "t", ...) end
load = textload
if loadstring then loadstring = textload end
loadfile = textloadfile
dofile = function(file)
  local f, message = textloadfile(file)
  if not f then error(message, 2) end
  return f()
end
pkg.searchers[2] = function(name)
  local file, message = pkg.searchpath(name, pkg.path)
  if not file then return message end
  local f, problem = rawloadfile(file, "t")
  if not f then
    error(("error loading module '%s' from file '%s':\n\t%s"):format(name, file, problem), 2)
  end
  return f, file
end
debug.sethook = function()
  error("debug.sethook is not available to scenario scripts: the reader's budget needs the hook", 2)
end
-- A novel is content, not a program of the reader's machine: nothing in it
-- may start commands, touch files, change the process or load native code.
local function refused(name)
  return function() error(name .. " is not available to scenario scripts", 2) end
end
for _, name in ipairs{"execute", "exit", "remove", "rename", "tmpname", "setlocale"} do
  os[name] = refused("os." .. name)
end
for _, name in ipairs{"open", "popen", "lines", "input", "output", "read", "write", "close", "tmpfile"} do
  io[name] = refused("io." .. name)
end
io.stdin, io.stdout, io.stderr = nil, nil, nil
pkg.loadlib = refused("package.loadlib")
pkg.searchers[3], pkg.searchers[4] = nil, nil
pkg.cpath = ""
)lua";

}  // namespace

LuaGuard::LuaGuard() {
    state_ = lua_newstate(&LuaGuard::allocate, this);
    if (state_ == nullptr) throw std::bad_alloc();
    lua_atpanic(state_, &panic);
    luaL_openlibs(state_);
    install();
}

LuaGuard::~LuaGuard() {
    lua_State* L = state_;
    // Whatever is still watched is due now, on a budget of its own.
    arm();
    lua_gc(L, LUA_GCCOLLECT, 0);
    pushSlot(L, &kWatchedKey);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        *static_cast<unsigned char*>(lua_touserdata(L, -1)) = 1;  // its watcher is done
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        queue();
    }
    lua_pop(L, 1);
    runFinalizers();
    disarm();
    closing_ = true;
    lua_close(L);
}

LuaGuard* LuaGuard::of(lua_State* L) {
    void* guard = nullptr;
    return lua_getallocf(L, &guard) == &LuaGuard::allocate ? static_cast<LuaGuard*>(guard) : nullptr;
}

void* LuaGuard::allocate(void* guard, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& self = *static_cast<LuaGuard*>(guard);
    // Without a block, the old size says what kind of object is made.
    const std::size_t had = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        self.used_ -= had;
        return nullptr;
    }
    if (newSize > had && self.used_ - had + newSize > kMemory) {
        // A running collector frees what it can and asks once more: only a
        // second refusal is memory the script really holds. Lua then raises
        // its memory error.
        const bool collects = self.state_ != nullptr && lua_gc(self.state_, LUA_GCISRUNNING, 0) != 0;
        if (!collects || self.refused_) self.stop_ = Stop::Memory;
        self.refused_ = true;
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (grown == nullptr) return nullptr;
    self.used_ = self.used_ - had + newSize;
    if (newSize > had) self.refused_ = false;
    return grown;
}

void LuaGuard::install() {
    lua_State* L = state_;
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    setSlot(L, &kWatchedKey);
    lua_newtable(L);
    setSlot(L, &kPendingKey);
    lua_newtable(L);
    lua_pushcfunction(L, &LuaGuard::onWatchedGarbage);
    lua_setfield(L, -2, "__gc");
    setSlot(L, &kWatcherKey);

    // setmetatable and debug.setmetatable watch what gets a __gc.
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, &LuaGuard::guardedSetMetatable, 1);
    lua_setglobal(L, "setmetatable");
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "setmetatable");
    lua_pushcclosure(L, &LuaGuard::guardedSetMetatable, 1);
    lua_setfield(L, -2, "setmetatable");
    lua_pop(L, 1);

    lua_getglobal(L, "string");
    lua_getfield(L, -1, "rep");
    lua_pushcclosure(L, &boundedRep, 1);
    lua_setfield(L, -2, "rep");
    lua_pop(L, 1);
    installCountedPatterns(L, &LuaGuard::chargeSteps);

    luaL_loadstring(L, kTextOnly);
    lua_getglobal(L, "load");
    lua_getglobal(L, "loadfile");
    lua_getglobal(L, "package");
    lua_call(L, 3, 0);
}

void LuaGuard::arm() {
    // A script may have stopped the collector; memory would then run out for every later one.
    lua_gc(state_, LUA_GCRESTART, 0);
    refused_ = false;
    instructions_ = 0;
    deadline_ = std::chrono::steady_clock::now() + kWallClock;
    stop_ = Stop::None;
    lua_sethook(state_, &LuaGuard::onHook, LUA_MASKCOUNT, kHookPeriod);
}

void LuaGuard::disarm() { lua_sethook(state_, nullptr, 0, 0); }

LuaGuard::Stop LuaGuard::run(const std::function<void()>& body) {
    arm();
    body();
    runFinalizers();
    disarm();
    // What a run that ran out of memory left is garbage: the next run starts with the room.
    if (stop_ == Stop::Memory) lua_gc(state_, LUA_GCCOLLECT, 0);
    return stop_;
}

const std::string& LuaGuard::describe(Stop stop) {
    // Made once: the message of a stop is raised as a Lua error, whose long
    // jump would skip the destructor of a string made for it.
    static const std::string texts[] = {
        "",
        "after " + std::to_string(kInstructions) + " instructions",
        "after " + std::to_string(kWallClock.count()) + " ms",
        "at " + std::to_string(kMemory) + " bytes",
    };
    return texts[static_cast<int>(stop)];
}

// Counts, and stops the run once either bound is passed.
void LuaGuard::onHook(lua_State* L, lua_Debug*) {
    LuaGuard& self = *of(L);
    if (self.stop_ == Stop::None) {
        self.instructions_ += kHookPeriod;
        if (self.instructions_ > kInstructions) {
            self.stop_ = Stop::Instructions;
        } else if (std::chrono::steady_clock::now() > self.deadline_) {
            self.stop_ = Stop::Time;
        } else {
            return;
        }
    }
    stopRun(L);
}

void LuaGuard::chargeSteps(lua_State* L, long steps) {
    LuaGuard* self = of(L);
    if (self == nullptr) return;  // a state of someone else's
    self->instructions_ += steps;
    if (self->stop_ == Stop::None && self->instructions_ > kInstructions) self->stop_ = Stop::Instructions;
    if (self->stop_ == Stop::None && std::chrono::steady_clock::now() > self->deadline_) self->stop_ = Stop::Time;
    if (self->stop_ != Stop::None) stopRun(L);
}

// Once spent, the hook fires at every instruction, so that a pcall in the
// script cannot swallow the stop: the next instruction raises it again until
// the error leaves the chunk. A coroutine has a hook of its own, so the main
// thread is re-armed as well.
void LuaGuard::stopRun(lua_State* L) {
    LuaGuard& self = *of(L);
    lua_sethook(L, &LuaGuard::onHook, LUA_MASKCOUNT, 1);
    if (L != self.state_) lua_sethook(self.state_, &LuaGuard::onHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "script stopped %s", describe(self.stop_).c_str());
    std::abort();  // luaL_error does not return
}

// Sets the metatable with its __gc taken out for the moment, so that Lua
// does not mark the object for a finalizer it would run unbudgeted, and
// watches the object instead.
int LuaGuard::guardedSetMetatable(lua_State* L) {
    const bool watchable = (lua_type(L, 1) == LUA_TTABLE || lua_type(L, 1) == LUA_TUSERDATA) &&
                           lua_type(L, 2) == LUA_TTABLE;
    bool finalized = false;
    if (watchable) {
        lua_pushliteral(L, "__gc");
        lua_rawget(L, 2);
        finalized = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    if (!finalized) {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
        return lua_gettop(L);
    }
    lua_settop(L, 2);
    lua_pushliteral(L, "__gc");
    lua_rawget(L, 2);  // 3: the finalizer
    lua_pushliteral(L, "__gc");
    lua_pushnil(L);
    lua_rawset(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    const int status = lua_pcall(L, 2, 1, 0);  // 4: the object, or the error
    lua_pushliteral(L, "__gc");
    lua_pushvalue(L, 3);
    lua_rawset(L, 2);
    if (status != LUA_OK) return lua_error(L);

    pushSlot(L, &kWatchedKey);  // 5
    lua_pushvalue(L, 1);
    lua_rawget(L, 5);
    const bool watched = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!watched) {
        auto* done = static_cast<unsigned char*>(lua_newuserdata(L, 1));
        *done = 0;
        pushSlot(L, &kWatcherKey);
        lua_setmetatable(L, -2);
        lua_createtable(L, 1, 0);
        lua_pushvalue(L, 1);
        lua_rawseti(L, -2, 1);
        lua_setuservalue(L, -2);  // the watcher holds the object
        lua_pushvalue(L, 1);
        lua_insert(L, -2);
        lua_rawset(L, 5);  // watched[object] = watcher
    }
    lua_settop(L, 4);
    return 1;
}

// A watcher's own finalizer, run by Lua's collector: its object is garbage
// (and alive again until its __gc has run), so the __gc is due.
int LuaGuard::onWatchedGarbage(lua_State* L) {
    LuaGuard* self = of(L);
    auto* done = static_cast<unsigned char*>(lua_touserdata(L, 1));
    if (self == nullptr || self->closing_ || done == nullptr || *done != 0) return 0;
    *done = 1;
    lua_getuservalue(L, 1);
    lua_rawgeti(L, -1, 1);  // the object
    lua_pushvalue(L, -1);
    self->queue();
    pushSlot(L, &kWatchedKey);
    lua_pushvalue(L, -2);
    lua_pushnil(L);
    lua_rawset(L, -3);
    return 0;
}

void LuaGuard::queue() {
    pushSlot(state_, &kPendingKey);
    lua_insert(state_, -2);
    lua_rawseti(state_, -2, ++lastDue_);
    lua_pop(state_, 1);
}

// Calls the __gc of each due object, in the order they were found, while the
// budget lasts; those left wait for the next run. A finalizer's error is
// logged, as Lua would warn of it.
void LuaGuard::runFinalizers() {
    lua_State* L = state_;
    pushSlot(L, &kPendingKey);
    while (firstDue_ <= lastDue_ && stop_ == Stop::None) {
        lua_rawgeti(L, -1, firstDue_);
        lua_pushnil(L);
        lua_rawseti(L, -3, firstDue_++);
        if (lua_getmetatable(L, -1)) {
            lua_pushliteral(L, "__gc");
            lua_rawget(L, -2);
            lua_remove(L, -2);
            if (lua_isfunction(L, -1)) {
                lua_insert(L, -2);
                if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
                    const char* message = lua_tostring(L, -1);
                    engine::log("[LUA ERROR] in __gc: %s", message != nullptr ? message : "(not a text)");
                    lua_pop(L, 1);
                }
                continue;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (firstDue_ > lastDue_) {
        firstDue_ = 1;
        lastDue_ = 0;
    } else {
        engine::logWarning("Lua: %d finalizers wait for the next script: the budget is spent", lastDue_ - firstDue_ + 1);
    }
}

}  // namespace ebrin
