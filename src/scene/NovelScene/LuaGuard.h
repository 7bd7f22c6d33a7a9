#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

struct lua_State;
struct lua_Debug;

namespace ebrin {

// The bounds of the scenario scripts' interpreter, so that no script can
// hang, exhaust or crash the reader. The guard owns the Lua state:
//
// - Memory: every allocation of the state counts; one past kMemory fails
//   (Lua raises its memory error) and fails the script run.
// - Time: each run gets kInstructions virtual-machine instructions and
//   kWallClock of time. Finalizers run inside that budget, and so does
//   pattern matching (LuaPatterns), whose steps count as instructions: a
//   hook cannot stop a C function, so the one C function of the standard
//   libraries that backtracks without end is replaced. The wall clock is
//   read at every hook, and bounds what else a C function may take (a
//   command the script starts, a large sort) once it returns.
// - Code: chunks are loaded from text only (load, loadstring, loadfile,
//   dofile, require): a precompiled chunk with a patched instruction crashes
//   the virtual machine. debug.sethook is refused, since it would take the
//   budget's hook away.
// - Reach: a script cannot start commands, write, remove or rename files,
//   end or re-localise the process, or load native modules (os.execute,
//   os.exit, os.remove, os.rename, os.tmpname, os.setlocale, io's files and
//   package.loadlib raise "… is not available to scenario scripts").
// - Finalizers: Lua runs __gc metamethods with hooks off, at any collection
//   and at close, where no budget reaches them. The guard keeps them from
//   Lua: a table (or userdata) given a metatable with __gc is watched
//   instead, and when it becomes garbage its __gc is queued and called at
//   the end of the run that collected it, on the run's budget; at close
//   every one left is called on a budget of its own.
//
// Main thread only.
class LuaGuard {
public:
    static constexpr long kInstructions = 10'000'000;
    static constexpr std::chrono::milliseconds kWallClock{1000};
    static constexpr std::size_t kMemory = 64 * 1024 * 1024;

    enum class Stop { None, Instructions, Time, Memory };

    // Opens the state with the standard libraries, guarded; throws
    // std::bad_alloc when there is no memory for it.
    LuaGuard();
    // Runs the finalizers left (on a budget of their own) and closes the state.
    ~LuaGuard();
    LuaGuard(const LuaGuard&) = delete;
    LuaGuard& operator=(const LuaGuard&) = delete;

    lua_State* state() const { return state_; }

    // Runs `body` (which calls into Lua through a protected call) on a fresh
    // budget, then the finalizers of what its collections found; what
    // stopped the run, if anything did.
    Stop run(const std::function<void()>& body);
    // Whether the budget of the run under way is spent.
    bool isSpent() const { return stop_ != Stop::None; }
    // "after 10000000 instructions", "after 1000 ms", "at 67108864 bytes".
    static const std::string& describe(Stop stop);
    std::size_t getMemoryUsed() const { return used_; }

    // The guard of a state it made, or none.
    static LuaGuard* of(lua_State* L);

private:
    static void* allocate(void* guard, void* block, std::size_t oldSize, std::size_t newSize);
    static void onHook(lua_State* L, lua_Debug* event);
    static void chargeSteps(lua_State* L, long steps);
    [[noreturn]] static void stopRun(lua_State* L);
    static int guardedSetMetatable(lua_State* L);
    static int onWatchedGarbage(lua_State* L);

    void arm();
    void disarm();
    void install();
    void runFinalizers();
    // Appends the value on top of the stack (popped) to the objects due.
    void queue();

    lua_State* state_ = nullptr;
    std::size_t used_ = 0;
    long instructions_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    Stop stop_ = Stop::None;
    bool closing_ = false;
    bool refused_ = false;  // the last request for more memory was refused
    int firstDue_ = 1;
    int lastDue_ = 0;
};

}  // namespace ebrin
