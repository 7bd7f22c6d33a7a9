// The counted pattern matcher against the Lua library's own: each input is a
// subject, a pattern and a replacement (cut at NUL bytes), given to find,
// match, gmatch and gsub of both; any difference in what they answer, errors
// included, is a crash. Inputs whose pattern could keep the library's own
// matcher backtracking for long (many quantifiers) are skipped.
#include <lua.hpp>

#include <algorithm>
#include <string>

#include "scene/NovelScene/LuaPatterns.h"
#include "support/FuzzTarget.h"

namespace {

constexpr const char* kRunner = R"lua(
local function show(ok, ...)
  if not ok then return 'error: ' .. (tostring((...)):gsub('^[^:]*:%d+: ', '')) end
  local out = {}
  for i = 1, select('#', ...) do out[i] = type((select(i, ...))) .. ':' .. tostring((select(i, ...))) end
  return table.concat(out, ' ')
end
local function all(s, p)
  local out = {}
  for a, b in s:gmatch(p) do
    out[#out + 1] = tostring(a) .. '|' .. tostring(b)
    if #out > 64 then break end
  end
  return table.concat(out, ',')
end
function compare(s, p, r)
  return table.concat({
    show(pcall(string.find, s, p)), show(pcall(string.find, s, p, -3)), show(pcall(string.find, s, p, 2, true)),
    show(pcall(string.match, s, p)), show(pcall(all, s, p)),
    show(pcall(string.gsub, s, p, r)), show(pcall(string.gsub, s, p, r, 1)),
    show(pcall(string.gsub, s, p, {a = 'A', b = false})), show(pcall(string.gsub, s, p, function(x) return r end)),
  }, '\n')
end
)lua";

void noCharge(lua_State*, long) {}

lua_State* makeState(bool counted) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (counted) ebrin::installCountedPatterns(L, &noCharge);
    luaL_dostring(L, kRunner);
    return L;
}

std::string compare(lua_State* L, const std::string& s, const std::string& p, const std::string& r) {
    lua_getglobal(L, "compare");
    lua_pushlstring(L, s.data(), s.size());
    lua_pushlstring(L, p.data(), p.size());
    lua_pushlstring(L, r.data(), r.size());
    if (lua_pcall(L, 3, 1, 0) != LUA_OK) return std::string("runner: ") + lua_tostring(L, -1);
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lua_State* original = makeState(false);
    static lua_State* counted = makeState(true);
    std::string rest = ebrin::fuzz::text(data, size);
    const std::string subject = ebrin::fuzz::cutAtZero(rest);
    const std::string pattern = ebrin::fuzz::cutAtZero(rest);
    const std::string& replacement = rest;
    const auto quantifiers = std::count_if(pattern.begin(), pattern.end(), [](char c) {
        return c == '*' || c == '+' || c == '-' || c == '?';
    });
    if (subject.size() > 24 || pattern.size() > 24 || quantifiers > 3) return -1;  // not kept in the corpus
    if (compare(original, subject, pattern, replacement) != compare(counted, subject, pattern, replacement)) {
        __builtin_trap();
    }
    return 0;
}
