/*
 * Matches Lua patterns by recursive backtracking and bills the work to an outside budget. The Lua
 * functions near the end take their arguments from the Lua stack, set up a Matcher on the C stack
 * and try match at successive starting points. match guards the nesting depth and hands over to
 * matchHere, which walks the pattern and calls match again where a choice may have to be undone.
 * The helpers count into Matcher::steps; step passes the count on in batches and the callers
 * settle the remainder. The charge pointer is shared by all of them, so installation has to come
 * before the first match.
 */
#include "scene/NovelScene/LuaPatterns.h"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstring>

namespace ebrin {

namespace {

// Lua's own bounds: captures in one pattern, and nesting of the matcher.
constexpr int kMaxCaptures = 32;
// Counted down in Matcher::depth: 200 nested calls of match pass and the next one raises the
// error. Items that matchHere handles in its own loop cost no depth.
constexpr int kMaxDepth = 200;
// Steps matched between two charges to the budget.
constexpr long kChargeEvery = 4096;
// The length of a capture still open, and of one that is a position.
constexpr std::ptrdiff_t kUnfinished = -1;
// Both markers are negative so that no real length can equal them. Cast to size_t, this one
// becomes larger than any subject, which is how matchCapture fails on a position without a test of
// its own.
constexpr std::ptrdiff_t kPosition = -2;

// Null until installCountedPatterns sets it; settle calls it without a check.
ChargeSteps charge = nullptr;

// A plain char may be negative for bytes from 0x80 up. The <cctype> functions must not be given
// such values, and ranges in sets have to compare as 0 to 255.
int uchar(char c) { return static_cast<unsigned char>(c); }

// One match of a pattern against a subject. Plain data only: a Lua error may
// jump out of any function below.
struct Matcher {
    lua_State* L;
    const char* subject;
    const char* subjectEnd;
    const char* patternEnd;
    // Nested calls of match still allowed, not the number in use.
    int depth;
    // Captures begun so far, closed or still open; entries of captures from this index on are
    // stale.
    int level;
    long steps;
    struct {
        const char* start;
        std::ptrdiff_t length;
    } captures[kMaxCaptures];

    // May not return: the charge raises a Lua error when the budget is spent. Callers therefore
    // must hold nothing that needs a destructor.
    void step(long n = 1) {
        steps += n;
        if (steps >= kChargeEvery) settle();
    }
    // Charges the steps not charged yet.
    void settle() {
        const long n = steps;
        steps = 0;
        if (n > 0) charge(L, n);
    }
    // Run before each attempt at a new starting point. The step count is left alone, so many short
    // failed attempts add up to a charge just as one long attempt does.
    void restart() {
        level = 0;
        depth = kMaxDepth;
    }
};

// Keeps pointers into the Lua strings without copying them, so the caller must keep both strings
// on the stack or in upvalues while the matcher is used.
void startMatcher(Matcher& m, lua_State* L, const char* s, std::size_t ls, const char* p, std::size_t lp) {
    m.L = L;
    m.subject = s;
    m.subjectEnd = s + ls;
    m.patternEnd = p + lp;
    m.steps = 0;
    m.restart();
}

const char* match(Matcher& m, const char* s, const char* p);

// Where the single-character class at `p` ends.
const char* classEnd(Matcher& m, const char* p) {
    // Needs p before patternEnd; matchHere has checked that. For "[]a]" the first ']' is consumed
    // as a member, then 'a', and the result points past the second ']'.
    const char c = *p++;
    if (c == '%') {
        if (p >= m.patternEnd) luaL_error(m.L, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c == '[') {
        if (p < m.patternEnd && *p == '^') p++;
        // The first character of a set is itself, even a ']'.
        do {
            if (p >= m.patternEnd) luaL_error(m.L, "malformed pattern (missing ']')");
            const char d = *p++;
            // An escaped character is skipped whole, so the ']' of "%]" does not close the set. If
            // the pattern ends here, the loop goes round once more to raise the error instead of
            // reading past the end.
            if (d == '%' && p < m.patternEnd) p++;
        } while (p >= m.patternEnd || *p != ']');
        return p + 1;
    }
    return p;
}

// %a, %d, %s, …; the upper-case letter is the complement. Any other
// character after '%' stands for itself.
bool classMatches(int c, int cl) {
    // Decided on the lower-case letter, then inverted for an upper-case one: '7' gives found for
    // both %d and %D, and %D turns it into false. The default case returns first, so an escaped
    // "%." is compared as it stands.
    bool found;
    switch (std::tolower(cl)) {
        case 'a': found = std::isalpha(c); break;
        case 'c': found = std::iscntrl(c); break;
        case 'd': found = std::isdigit(c); break;
        case 'g': found = std::isgraph(c); break;
        case 'l': found = std::islower(c); break;
        case 'p': found = std::ispunct(c); break;
        case 's': found = std::isspace(c); break;
        case 'u': found = std::isupper(c); break;
        case 'w': found = std::isalnum(c); break;
        case 'x': found = std::isxdigit(c); break;
        case 'z': found = c == 0; break;  // kept by Lua 5.2 for old patterns
        default: return cl == c;
    }
    return std::isupper(cl) ? !found : found;
}

// A set "[...]" from `p` (its '[') to `last` (its ']').
bool setMatches(int c, const char* p, const char* last) {
    // The closing bracket at last must be the one classEnd found, which makes the reads of p[1]
    // and of the character after '%' stay inside the set.
    bool negated = false;
    if (p[1] == '^') {
        negated = true;
        p++;
    }
    while (++p < last) {
        if (*p == '%') {
            p++;
            if (classMatches(c, uchar(*p))) return !negated;
        } else if (p[1] == '-' && p + 2 < last) {
            // Reached for a '-' with a character between it and the ']'. In "[a-c]" p moves from
            // 'a' to 'c' and the two are the inclusive bounds; in "[a-]" the test p + 2 < last
            // fails, so 'a' and '-' count as single members.
            p += 2;
            if (uchar(p[-2]) <= c && c <= uchar(*p)) return !negated;
        } else if (uchar(*p) == c) {
            return !negated;
        }
    }
    return negated;
}

// Tests one subject character against the item from p to ep. The step is charged before the end
// check, so a failing test costs as much as a successful one.
bool singleMatch(Matcher& m, const char* s, const char* p, const char* ep) {
    m.step();
    if (s >= m.subjectEnd) return false;
    const int c = uchar(*s);
    switch (*p) {
        case '.': return true;
        case '%': return classMatches(c, uchar(p[1]));
        case '[': return setMatches(c, p, ep - 1);
        default: return uchar(*p) == c;
    }
}

// %bxy: from an x to the y that balances it.
const char* matchBalance(Matcher& m, const char* s, const char* p) {
    // Here p points at x, past the "%b". On "(a(b)c)d" with "%b()" the count goes 1, 2, 1, 0 and
    // the result points at 'd'. The closing character is tested first, so with x equal to y the
    // next occurrence ends the match.
    if (p + 1 >= m.patternEnd) luaL_error(m.L, "malformed pattern (missing arguments to '%%b')");
    if (s >= m.subjectEnd || *s != *p) return nullptr;
    const char open = p[0];
    const char close = p[1];
    long open_ = 1;
    while (++s < m.subjectEnd) {
        m.step();
        if (*s == close) {
            if (--open_ == 0) return s + 1;
        } else if (*s == open) {
            open_++;
        }
    }
    return nullptr;
}

// Turns '1' into index 0. "%0" gives -1 and is refused, as is a reference to a capture not begun
// or still open, such as "(a%1)".
int checkCapture(Matcher& m, int digit) {
    const int l = digit - '1';
    if (l < 0 || l >= m.level || m.captures[l].length == kUnfinished) {
        luaL_error(m.L, "invalid capture index %%%d", l + 1);
    }
    return l;
}

// %1 … %9: the text of an earlier capture again.
const char* matchCapture(Matcher& m, const char* s, int digit) {
    const int l = checkCapture(m, digit);
    const auto length = static_cast<std::size_t>(m.captures[l].length);  // a position never matches
    // A long comparison costs more than a short one: a capture of 640 bytes is charged 1 + 10
    // steps.
    m.step(1 + static_cast<long>(length / 64));
    if (static_cast<std::size_t>(m.subjectEnd - s) >= length && std::memcmp(m.captures[l].start, s, length) == 0) {
        return s + length;
    }
    return nullptr;
}

// Greedy: counts the repetitions first, then gives them back one by one until the rest of the
// pattern, after the suffix at ep, matches. For "a*a" on "aaa" i reaches 3, the rest fails at the
// end of the subject, and i = 2 succeeds.
const char* maxExpand(Matcher& m, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t i = 0;
    while (singleMatch(m, s + i, p, ep)) i++;
    for (; i >= 0; i--) {
        if (const char* result = match(m, s + i, ep + 1)) return result;
    }
    return nullptr;
}

// The opposite order to maxExpand: the rest of the pattern is tried first, and one more character
// is taken after each failure, so the shortest repetition wins.
const char* minExpand(Matcher& m, const char* s, const char* p, const char* ep) {
    for (;;) {
        if (const char* result = match(m, s, ep + 1)) return result;
        if (!singleMatch(m, s, p, ep)) return nullptr;
        s++;
    }
}

// The rest of the pattern is matched from inside this call, so that a failure can take the capture
// back before the caller tries another way.
const char* startCapture(Matcher& m, const char* s, const char* p, std::ptrdiff_t what) {
    if (m.level >= kMaxCaptures) luaL_error(m.L, "too many captures");
    m.captures[m.level].start = s;
    m.captures[m.level].length = what;
    m.level++;
    const char* result = match(m, s, p);
    if (result == nullptr) m.level--;
    return result;
}

// Closes the innermost open capture: in "(a(b))" the first ')' closes index 1 and the second index
// 0. If the rest fails the capture is marked open again, because an earlier item may retry and
// reach this ')' at another place.
const char* endCapture(Matcher& m, const char* s, const char* p) {
    int l = m.level - 1;
    while (l >= 0 && m.captures[l].length != kUnfinished) l--;
    if (l < 0) luaL_error(m.L, "invalid pattern capture");
    m.captures[l].length = s - m.captures[l].start;
    const char* result = match(m, s, p);
    if (result == nullptr) m.captures[l].length = kUnfinished;
    return result;
}

// The end of the match of `p` at `s`, or none.
const char* matchHere(Matcher& m, const char* s, const char* p) {
    // Items with nothing to undo move s and p on and loop; the others return the result of a
    // nested call. This keeps a long plain pattern from using up the depth.
    for (;;) {
        m.step();
        if (p == m.patternEnd) return s;
        const bool more = p + 1 < m.patternEnd;
        switch (*p) {
            case '(':
                if (more && p[1] == ')') return startCapture(m, s, p + 2, kPosition);
                return startCapture(m, s, p + 1, kUnfinished);
            case ')':
                return endCapture(m, s, p + 1);
            case '$':
                if (!more) return s == m.subjectEnd ? s : nullptr;
                break;  // a '$' elsewhere is itself
            case '%':
                if (!more) break;  // classEnd reports it
                if (p[1] == 'b') {
                    s = matchBalance(m, s, p + 2);
                    if (s == nullptr) return nullptr;
                    // Past '%', 'b' and the two delimiters, whose presence matchBalance has
                    // checked.
                    p += 4;
                    continue;
                }
                if (p[1] == 'f') {
                    p += 2;
                    if (p >= m.patternEnd || *p != '[') luaL_error(m.L, "missing '[' after '%%f' in pattern");
                    const char* ep = classEnd(m, p);
                    // The frontier %f matches an empty place where the character before is outside
                    // the set and the one here is inside. Both ends of the subject count as '\0'.
                    // With "%f[%w]" on "(ab" it holds at offset 1, between '(' and 'a'.
                    const int before = s == m.subject ? 0 : uchar(s[-1]);
                    const int here = s < m.subjectEnd ? uchar(*s) : 0;
                    if (setMatches(before, p, ep - 1) || !setMatches(here, p, ep - 1)) return nullptr;
                    p = ep;
                    continue;
                }
                if (std::isdigit(uchar(p[1]))) {
                    s = matchCapture(m, s, uchar(p[1]));
                    if (s == nullptr) return nullptr;
                    p += 2;
                    continue;
                }
                break;
            default:
                break;
        }
        const char* ep = classEnd(m, p);
        // The character after the item decides on repetition; '\0' stands for the end of the
        // pattern and falls to the default, a single match.
        switch (ep < m.patternEnd ? *ep : '\0') {
            case '?':
                // Taking the character is tried first, in a nested call; if that fails, the loop
                // goes on from the same s without it.
                if (singleMatch(m, s, p, ep)) {
                    if (const char* result = match(m, s + 1, ep + 1)) return result;
                }
                p = ep + 1;
                continue;
            case '+':
                return singleMatch(m, s, p, ep) ? maxExpand(m, s + 1, p, ep) : nullptr;
            case '*':
                return maxExpand(m, s, p, ep);
            case '-':
                return minExpand(m, s, p, ep);
            default:
                if (!singleMatch(m, s, p, ep)) return nullptr;
                s++;
                p = ep;
                continue;
        }
    }
}

// The way in for each attempt and each nested one. The depth is given back on a normal return, so
// it measures nesting and not the total number of calls.
const char* match(Matcher& m, const char* s, const char* p) {
    if (m.depth-- == 0) luaL_error(m.L, "pattern too complex");
    const char* result = matchHere(m, s, p);
    m.depth++;
    return result;
}

void pushOneCapture(Matcher& m, int i, const char* s, const char* e) {
    // Without captures, index 0 means the whole match from s to e. That is why "%1" works in a
    // gsub replacement for a pattern without groups.
    if (i >= m.level) {
        if (i != 0) luaL_error(m.L, "invalid capture index");
        lua_pushlstring(m.L, s, static_cast<std::size_t>(e - s));  // the whole match
        return;
    }
    const std::ptrdiff_t length = m.captures[i].length;
    if (length == kUnfinished) luaL_error(m.L, "unfinished capture");
    if (length == kPosition) {
        lua_pushinteger(m.L, m.captures[i].start - m.subject + 1);
    } else {
        lua_pushlstring(m.L, m.captures[i].start, static_cast<std::size_t>(length));
    }
}

// The captures, or the whole match when there are none and `s` is given.
int pushCaptures(Matcher& m, const char* s, const char* e) {
    // find passes a null s because it has already pushed the bounds of the match and adds just the
    // real captures.
    const int n = (m.level == 0 && s != nullptr) ? 1 : m.level;
    luaL_checkstack(m.L, n, "too many captures");
    for (int i = 0; i < n; i++) pushOneCapture(m, i, s, e);
    return n;
}

// A position as Lua counts it (negative from the end) to an offset from 1.
std::size_t fromLuaPosition(lua_Integer position, std::size_t length) {
    // For length 5, -2 becomes 5 - 2 + 1 = 4, and -9 becomes 0, which findOrMatch raises to 1. The
    // negation is done unsigned, where even the smallest lua_Integer cannot overflow.
    if (position >= 0) return static_cast<std::size_t>(position);
    if (static_cast<std::size_t>(0) - static_cast<std::size_t>(position) > length) return 0;
    return length - (static_cast<std::size_t>(0) - static_cast<std::size_t>(position)) + 1;
}

bool hasSpecials(const char* p, std::size_t lp) {
    for (std::size_t i = 0; i < lp; i++) {
        // strchr also finds the terminator of its string, so a '\0' in the pattern has to be
        // excluded first.
        if (p[i] != '\0' && std::strchr("^$*+?.([%-", p[i]) != nullptr) return true;
    }
    return false;
}

// memchr jumps to the next place with the right first byte, and memcmp compares the remainder.
// last is the final place where the pattern still fits, so neither reads past the subject.
const char* plainFind(Matcher& m, const char* s, std::size_t ls, const char* p, std::size_t lp) {
    if (lp == 0) return s;
    if (lp > ls) return nullptr;
    const char* last = s + (ls - lp);
    for (const char* at = s; at <= last; at++) {
        at = static_cast<const char*>(std::memchr(at, p[0], static_cast<std::size_t>(last - at) + 1));
        if (at == nullptr) return nullptr;
        m.step(1 + static_cast<long>(lp / 64));
        if (std::memcmp(at + 1, p + 1, lp - 1) == 0) return at;
    }
    return nullptr;
}

int findOrMatch(lua_State* L, bool find) {
    std::size_t ls = 0;
    std::size_t lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    // A start of ls + 1, just past the last character, is still valid: an empty pattern matches
    // there. Anything beyond gives nil.
    std::size_t init = fromLuaPosition(luaL_optinteger(L, 3, 1), ls);
    if (init < 1) {
        init = 1;
    } else if (init > ls + 1) {
        lua_pushnil(L);
        return 1;
    }
    Matcher m;
    startMatcher(m, L, s, ls, p, lp);
    if (find && (lua_toboolean(L, 4) || !hasSpecials(p, lp))) {
        const char* found = plainFind(m, s + init - 1, ls - init + 1, p, lp);
        m.settle();
        if (found != nullptr) {
            lua_pushinteger(L, found - s + 1);
            // Lua's end is inclusive: three characters found at offset 2 are reported as 3 and 5.
            lua_pushinteger(L, found - s + static_cast<lua_Integer>(lp));
            return 2;
        }
    } else {
        // The '^' is removed here and turned into a loop that runs once; the matcher itself would
        // take it as an ordinary character.
        const bool anchor = lp > 0 && *p == '^';
        if (anchor) p++;
        const char* from = s + init - 1;
        // from also takes the value subjectEnd, so a pattern that can match nothing is tried at
        // the end, even on an empty subject.
        do {
            m.restart();
            if (const char* end = match(m, from, p)) {
                m.settle();
                if (!find) return pushCaptures(m, from, end);
                lua_pushinteger(L, from - s + 1);
                lua_pushinteger(L, end - s);
                return pushCaptures(m, nullptr, nullptr) + 2;
            }
        } while (from++ < m.subjectEnd && !anchor);
        m.settle();
    }
    lua_pushnil(L);
    return 1;
}

int find(lua_State* L) { return findOrMatch(L, true); }
int matchFunction(lua_State* L) { return findOrMatch(L, false); }

// The iterator's state lives in its upvalues: the subject, the pattern and the offset from 0 where
// the next search begins. A leading '^' is not an anchor here and matches itself.
int gmatchStep(lua_State* L) {
    std::size_t ls = 0;
    std::size_t lp = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
    Matcher m;
    startMatcher(m, L, s, ls, p, lp);
    for (auto at = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(3))); at <= ls; at++) {
        m.restart();
        const char* from = s + at;
        if (const char* end = match(m, from, p)) {
            // An empty match moves on by one, or it would be found again.
            const std::size_t next = static_cast<std::size_t>(end - s) + (end == from ? 1 : 0);
            // The new offset is stored before the captures are pushed, leaving the stack as it
            // was.
            lua_pushinteger(L, static_cast<lua_Integer>(next));
            lua_replace(L, lua_upvalueindex(3));
            m.settle();
            return pushCaptures(m, from, end);
        }
    }
    m.settle();
    return 0;
}

// The checks turn number arguments into strings in place, and settop drops extra arguments, so the
// closure takes exactly the two strings and the starting offset.
int gmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, &gmatchStep, 3);
    return 1;
}

// A replacement string: "%0" is the whole match, "%1" … "%9" the captures,
// "%%" a '%'.
void addReplacement(Matcher& m, luaL_Buffer* b, const char* s, const char* e) {
    std::size_t l = 0;
    const char* replacement = lua_tolstring(m.L, 3, &l);
    for (std::size_t i = 0; i < l; i++) {
        if (replacement[i] != '%') {
            luaL_addchar(b, replacement[i]);
            continue;
        }
        i++;
        // A '%' at the very end yields '\0' here and so ends in the error below.
        const char c = i < l ? replacement[i] : '\0';
        if (!std::isdigit(uchar(c))) {
            if (c != '%') luaL_error(m.L, "invalid use of '%%' in replacement string");
            luaL_addchar(b, c);
        } else if (c == '0') {
            luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
        } else {
            pushOneCapture(m, c - '1', s, e);
            luaL_addvalue(b);
        }
    }
}

// The function and table cases leave one value on top of the stack, which luaL_addvalue takes off.
// That balance matters, as the buffer may keep its own data on the same stack.
void addValue(Matcher& m, luaL_Buffer* b, const char* s, const char* e, int replacementType) {
    lua_State* L = m.L;
    if (replacementType == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int n = pushCaptures(m, s, e);
        lua_call(L, n, 1);
    } else if (replacementType == LUA_TTABLE) {
        pushOneCapture(m, 0, s, e);
        lua_gettable(L, 3);
    } else {
        addReplacement(m, b, s, e);
        return;
    }
    if (!lua_toboolean(L, -1)) {  // nil or false: the match stays
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int gsub(lua_State* L) {
    std::size_t ls = 0;
    std::size_t lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const int replacementType = lua_type(L, 3);
    // As the library reads it, unsigned: a negative count replaces every match.
    const auto most = static_cast<std::size_t>(luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1));
    // The type is checked before the buffer is set up, so addValue can treat what is neither
    // function nor table as a string.
    luaL_argcheck(L,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    Matcher m;
    startMatcher(m, L, s, ls, p, lp);
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) p++;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    const char* from = s;
    std::size_t n = 0;
    // The default limit of ls + 1 is the largest possible number of matches: "" on "abc" matches
    // before each letter and at the end, 4 in all.
    while (n < most) {
        m.restart();
        const char* end = match(m, from, p);
        if (end != nullptr) {
            n++;
            addValue(m, &b, from, end, replacementType);
        }
        // A match with text moves past it; an empty or failed one copies one character instead.
        // Either way the loop advances or ends at the end of the subject.
        if (end != nullptr && end > from) {
            from = end;
        } else if (from < m.subjectEnd) {
            luaL_addchar(&b, *from++);
        } else {
            break;
        }
        if (anchor) break;
    }
    luaL_addlstring(&b, from, static_cast<std::size_t>(m.subjectEnd - from));
    m.settle();
    luaL_pushresult(&b);
    lua_pushinteger(L, static_cast<lua_Integer>(n));
    return 2;
}

}  // namespace

// Needs the string library opened already. The four fields are overwritten in the existing table,
// so its other functions stay.
void installCountedPatterns(lua_State* L, ChargeSteps chargeSteps) {
    charge = chargeSteps;
    lua_getglobal(L, "string");
    const luaL_Reg functions[] = {
        {"find", &find}, {"match", &matchFunction}, {"gmatch", &gmatch}, {"gsub", &gsub}, {nullptr, nullptr}};
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);
}

}  // namespace ebrin
