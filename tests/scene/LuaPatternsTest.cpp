/*
 * Runs small Lua chunks in two states, one with the stock string library and one with the
 * functions of installCountedPatterns put over it, and requires the same text from both. A runner
 * written in Lua turns results and errors alike into one string, so a failing pattern is compared
 * like a matching one. A second test installs a charge function that adds up the steps it is given
 * and raises an error past a limit, which must end a match that backtracks too long.
 */
#include "scene/NovelScene/LuaPatterns.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace ebrin {
namespace {

// Every result of `code` as "type:value", or "error: " and the message
// without its position.
constexpr const char* kRunner = R"lua(
local function show(...)
  local out = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    out[i] = type(v) .. ':' .. tostring(v)
  end
  return table.concat(out, ' ')
end
function run(code)
  local f = assert(load(code))
  local results = table.pack(pcall(f))
  if not results[1] then return 'error: ' .. (tostring(results[2]):gsub('^[^:]*:%d+: ', '')) end
  return show(table.unpack(results, 2, results.n))
end
)lua";

// Lets every step pass, so the comparison sees only what the functions answer and never a stopped
// match.
void noCharge(lua_State*, long) {}

// Owns a Lua state from construction to destruction, with the runner loaded and ready for any
// number of chunks.
class State {
 public:
  // The libraries are opened first because that creates the string table and the metatable behind
  // calls such as ('a'):find. The runner's own gsub goes through the same table, so in the counted
  // state it uses whatever is installed there.
  explicit State(bool counted) : L(luaL_newstate()) {
    luaL_openlibs(L);
    if (counted) installCountedPatterns(L, &noCharge);
    luaL_dostring(L, kRunner);
  }
  ~State() { lua_close(L); }
  // An error raised by the chunk is caught inside the Lua runner and comes back as ordinary text.
  // The protected call here fails only when the runner itself does, for instance when its assert
  // meets a chunk that does not compile.
  std::string run(const std::string& code) {
    lua_getglobal(L, "run");
    lua_pushlstring(L, code.data(), code.size());
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) return std::string("runner failed: ") + lua_tostring(L, -1);
    // Copied before the pop: the pointer belongs to the Lua string, which may be collected once it
    // leaves the stack.
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
  }
  lua_State* L;
};

// The library's own functions and ours give the same answers, errors
// included, over every part of the pattern language.
TEST(LuaPatterns, AnswerAsTheLibrarysOwn) {
  // Each chunk is answered as one line: the first gives "number:5 number:7". A chunk must not
  // return a table or function, because tostring would print its address, which differs between
  // the states. Backslashes are doubled so that Lua, not C++, reads the escape. Among the errors,
  // 33 captures are one more than Lua's usual limit of 32, and 300 optional items nest deeper than
  // the matcher's usual 200 levels.
  const char* cases[] = {
      // find: plain and with specials, every position of the start
      "return ('hello world'):find('o w')", "return ('hello world'):find('l', 5)", "return ('hello'):find('l', -2)",
      "return ('hello'):find('h', -10)", "return ('hello'):find('', 6)", "return ('hello'):find('', 7)",
      "return ('hello'):find('', 0)", "return (''):find('')", "return ('a.b'):find('.', 1, true)",
      "return ('a+b'):find('+', 1, true)", "return ('a\\0b'):find('\\0')", "return ('a\\0b'):find('%z')",
      "return ('aaa'):find('^a')", "return ('baa'):find('^a')", "return ('aaa'):find('a$')",
      "return ('a$b'):find('a$b')", "return ('hello'):find('(l)(l)')", "return ('hello'):find('()ll()')",
      "return ('hello'):find('x')", "return (12345):find(34)",
      // classes, sets, complements
      "return ('Hello 123 _!'):match('%u%l+%s%d+%s%p%p')", "return ('abc'):match('%A')", "return ('a1 '):match('%W')",
      "return ('x7f'):match('%x+')", "return ('\\t\\n'):match('%c+')", "return ('ab-cd'):match('[%w-]+')",
      "return ('a]b'):match('[]]')", "return ('a^b'):match('[%^]')", "return ('abc'):match('[^a]+')",
      "return ('a-z'):match('[a-]+')", "return ('m'):match('[a-z]')", "return ('M'):match('[a-z]')",
      "return ('#'):match('[%a#]')", "return ('z'):match('[^%a]')", "return ('-'):match('[a%-z]')",
      "return ('é'):match('[\\128-\\255]+')", "return ('ab'):match('.%.')", "return ('a.'):match('.%.')",
      // quantifiers
      "return ('aaab'):match('a*')", "return ('aaab'):match('a-b')", "return ('aaab'):match('a+b')",
      "return ('b'):match('a+b')", "return ('ab'):match('a?b')", "return ('b'):match('a?b')",
      "return ('<a><b>'):match('<(.-)>')", "return ('<a><b>'):match('<(.*)>')", "return ('xy'):match('x*y*z*')",
      // balance, frontier, back references
      "return ('f(a(b)c)d'):match('%b()')", "return ('f(a(b c'):match('%b()')", "return ('\"a\" \"b\"'):match('%b\"\"')",
      "return ('THE (quick) fox'):find('%f[%a]%a+')", "return ('hello world'):gsub('%f[%w]%w+', 'X')",
      "return ('x'):match('%f[%z]')", "return ('abab'):match('(ab)%1')", "return ('abac'):match('(ab)%1')",
      "return ('a\"b\"'):match('([\"\\'])(.-)%1')", "return ('aa'):match('()a%1')",
      // captures
      "return ('key = value'):match('(%w+)%s*=%s*(%w+)')", "return ('abc'):match('((a)(b))')",
      "return ('abc'):match('()')", "return ('abc'):match('a()b()c()')", "return ('abc'):match('')",
      // gmatch
      "local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t + 1] = w end return table.concat(t, ',')",
      "local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end return table.concat(t, ',')",
      "local t = {} for p in ('abc'):gmatch('()') do t[#t + 1] = p end return table.concat(t, ',')",
      "local t = {} for x in ('a^b^'):gmatch('^.') do t[#t + 1] = x end return table.concat(t, ',')",
      "local t = {} for x in ('abc'):gmatch('') do t[#t + 1] = '[' .. x .. ']' end return table.concat(t)",
      "local t = {} for x in ('aXbXc'):gmatch('[^X]*') do t[#t + 1] = '[' .. x .. ']' end return table.concat(t)",
      // gsub: strings, functions, tables, counts, anchors, empty matches
      "return ('hello world'):gsub('o', '0')", "return ('hello world'):gsub('(o)', '[%1%0%%]')",
      "return ('hello'):gsub('', '-')", "return ('hello'):gsub('l', 'L', 1)", "return ('hello'):gsub('l', 'L', 0)",
      "return ('hello'):gsub('l', 'L', -1)", "return ('hello'):gsub('^h', 'H')", "return ('hello'):gsub('^l', 'L')",
      "return ('abc'):gsub('%w', {a = 'A', b = true, c = false})", "return ('abc'):gsub('%w', function(c) if c == 'b' then return nil end return c:upper() end)",
      "return ('a1b2'):gsub('(%a)(%d)', function(a, d) return d .. a end)", "return ('abc'):gsub('()', '%1')",
      "return ('abc'):gsub('b', 5)", "return ('x = 1'):gsub('%s*=%s*', ' is ')", "return ('abc'):gsub('.-', '-')",
      "return ('abc'):gsub('a*', '-')", "return (''):gsub('', 'x')", "return ('abc'):gsub('b', {b = 7})",
      // errors of the pattern and of the replacement
      "return ('a'):find('[a')", "return ('a'):find('%')", "return ('a'):find('(()')", "return ('a'):find(')')",
      "return ('a'):find('%b')", "return ('a'):find('%bx')", "return ('a'):find('%f')", "return ('a'):find('%fa')",
      "return ('a'):find('%1')", "return ('a'):find('(a)%2')", "return ('a'):find('(a%1)')",
      "return ('a'):find(('()'):rep(33))", "return ('a'):rep(300):find(('a?'):rep(300))",
      "return ('abc'):gsub('b', '%2')", "return ('abc'):gsub('b', '%')", "return ('abc'):gsub('b', '%x')",
      "return ('abc'):gsub('b', {b = {}})", "return ('abc'):gsub('b', function() return {} end)",
      "return ('abc'):gsub('b')", "return ('abc'):gsub('b', true)", "return ('abc'):find()", "return ('a'):match('(')",
  };
  // Both states serve the whole list, so a chunk keeps its variables local lest it change the ones
  // after it.
  State original(false);
  State counted(true);
  for (const char* code : cases) {
    SCOPED_TRACE(code);
    // The expected side is computed by the linked Lua library, so a new case needs no written
    // answer.
    EXPECT_EQ(counted.run(code), original.run(code));
  }
}

// Kept outside the function because a charge receives just the state and the steps. It runs on
// from one match to the next until a test sets it to zero.
long charged = 0;

// A total of exactly 1,000,000 still passes; the next step raises. luaL_error does not return: it
// leaves the matcher at once for the nearest protected call, here the one inside luaL_dostring.
void chargeUpToAMillion(lua_State* L, long steps) {
  charged += steps;
  if (charged > 1'000'000) luaL_error(L, "spent");
}

// The steps of a match are charged, and a charge that raises stops a match
// that would backtrack for ever.
TEST(LuaPatterns, StepsAreChargedAndAChargeThatRaisesStopsTheMatch) {
  // Built by hand, since State would install the charge that does nothing.
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  installCountedPatterns(L, &chargeUpToAMillion);
  charged = 0;
  // No x can begin a match of y+, so each start in the 1000 characters fails at once. The work
  // grows with the length alone, and the bound of 5000 allows about five steps a start.
  ASSERT_EQ(luaL_dostring(L, "return ('x'):rep(1000):find('y+')"), LUA_OK);
  EXPECT_GT(charged, 0);
  EXPECT_LT(charged, 5000);
  // Cleared so that the limit and the last check count the second match alone.
  charged = 0;
  // Twenty letters can be shared among forty greedy items in about 4 × 10^15 ways, and with no b
  // in the text each would be tried in vain. Forty items stay well under the nesting limit, so the
  // charge is what ends the match.
  EXPECT_NE(luaL_dostring(L, "return string.find(('a'):rep(20), ('a*'):rep(40) .. 'b')"), LUA_OK);
  // Searched for within the message, because luaL_error may put a position in front of it.
  EXPECT_NE(std::string(lua_tostring(L, -1)).find("spent"), std::string::npos);
  EXPECT_GT(charged, 1'000'000);
  lua_close(L);
}

}  // namespace
}  // namespace ebrin
