#include "controller/scripting/ScriptPatterns.h"

#include "controller/scripting/ScriptArguments.h"
#include "controller/scripting/ScriptGuard.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Everything here runs between Lua calls that may raise by long jump (pattern errors, memory
// errors, Cancel): the matcher's frames hold plain data only.

namespace LuaScripting {
namespace {

constexpr char kEscape = '%';
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kMaxCaptures = LUA_MAXCAPTURES;
constexpr std::ptrdiff_t kUnfinished = -1;  // a capture's length while it is open
constexpr std::ptrdiff_t kPosition = -2;    // the length of a position capture, "()"
constexpr unsigned kStepsBetweenCancelChecks = 4096;

int Byte(char c) { return static_cast<unsigned char>(c); }

struct Capture {
    const char* init;
    std::ptrdiff_t length;
};

// One subject under one pattern. The pattern is read up to its terminating NUL.
struct Matcher {
    lua_State* state;
    const char* begin;  // the subject
    const char* end;
    int level;  // captures opened
    int depth;  // nested attempts
    unsigned steps;
    Capture captures[kMaxCaptures];
};

void Begin(Matcher& m, lua_State* state, const char* subject, std::size_t length) {
    m.state = state;
    m.begin = subject;
    m.end = subject + length;
    m.level = 0;
    m.depth = 0;
    m.steps = 0;
}

[[noreturn]] void Fail(Matcher& m, const char* text) {
    luaL_error(m.state, "%s", text);
    __builtin_unreachable();
}

void Step(Matcher& m) {
    if (++m.steps % kStepsBetweenCancelChecks == 0) RaiseIfCancelled(m.state);
}

// ---- single characters ----

// Whether c is in the class of the letter after '%' ("%a" ... "%z", upper case the complement);
// any other character stands for itself.
bool InClass(int c, int letter) {
    bool in = false;
    switch (std::tolower(letter)) {
        case 'a': in = std::isalpha(c); break;
        case 'c': in = std::iscntrl(c); break;
        case 'd': in = std::isdigit(c); break;
        case 'l': in = std::islower(c); break;
        case 'p': in = std::ispunct(c); break;
        case 's': in = std::isspace(c); break;
        case 'u': in = std::isupper(c); break;
        case 'w': in = std::isalnum(c); break;
        case 'x': in = std::isxdigit(c); break;
        case 'z': in = c == 0; break;
        default: return letter == c;
    }
    return std::islower(letter) ? in : !in;
}

// Whether c is in the set from '[' at `p` to its ']' at `last`.
bool InSet(int c, const char* p, const char* last) {
    bool in = true;
    if (p[1] == '^') {
        in = false;
        ++p;
    }
    while (++p < last) {
        if (*p == kEscape) {
            ++p;
            if (InClass(c, Byte(*p))) return in;
        } else if (p[1] == '-' && p + 2 < last) {
            p += 2;
            if (Byte(p[-2]) <= c && c <= Byte(*p)) return in;
        } else if (Byte(*p) == c) {
            return in;
        }
    }
    return !in;
}

// The end of the single-character class at `p`.
const char* ClassEnd(Matcher& m, const char* p) {
    switch (*p++) {
        case kEscape:
            if (*p == '\0') Fail(m, "malformed pattern (ends with '%')");
            return p + 1;
        case '[':
            if (*p == '^') ++p;
            // The first character of a set is its own even when it is ']'.
            do {
                if (*p == '\0') Fail(m, "malformed pattern (missing ']')");
                if (*p++ == kEscape && *p != '\0') ++p;
            } while (*p != ']');
            return p + 1;
        default: return p;
    }
}

// Whether the subject character at `s` (none at the end) is in the class [p, ep).
bool OneMatches(const Matcher& m, const char* s, const char* p, const char* ep) {
    if (s >= m.end) return false;
    const int c = Byte(*s);
    switch (*p) {
        case '.': return true;
        case kEscape: return InClass(c, Byte(p[1]));
        case '[': return InSet(c, p, ep - 1);
        default: return Byte(*p) == c;
    }
}

// ---- the match ----

const char* Match(Matcher& m, const char* s, const char* p);

const char* Nested(Matcher& m, const char* s, const char* p) {
    if (m.depth >= kMaxPatternDepth) Fail(m, "pattern too complex");
    ++m.depth;
    const char* matched = Match(m, s, p);
    --m.depth;
    return matched;
}

// "%bxy" at `s`, `p` after the "%b".
const char* Balanced(Matcher& m, const char* s, const char* p) {
    if (p[0] == '\0' || p[1] == '\0') Fail(m, "unbalanced pattern");
    if (s >= m.end || *s != p[0]) return nullptr;
    const char open = p[0];
    const char close = p[1];
    int unclosed = 1;
    while (++s < m.end) {
        Step(m);
        if (*s == close) {
            if (--unclosed == 0) return s + 1;
        } else if (*s == open) {
            ++unclosed;
        }
    }
    return nullptr;
}

// The longest run of the class that lets the rest match, then shorter ones.
const char* Greedy(Matcher& m, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t count = 0;
    while (OneMatches(m, s + count, p, ep)) {
        Step(m);
        ++count;
    }
    for (; count >= 0; --count) {
        Step(m);
        if (const char* matched = Nested(m, s + count, ep + 1)) return matched;
    }
    return nullptr;
}

// The shortest run of the class that lets the rest match.
const char* Lazy(Matcher& m, const char* s, const char* p, const char* ep) {
    for (;;) {
        Step(m);
        if (const char* matched = Nested(m, s, ep + 1)) return matched;
        if (!OneMatches(m, s, p, ep)) return nullptr;
        ++s;
    }
}

const char* OpenCapture(Matcher& m, const char* s, const char* p, std::ptrdiff_t length) {
    if (m.level >= kMaxCaptures) Fail(m, "too many captures");
    m.captures[m.level] = Capture{s, length};
    ++m.level;
    const char* matched = Nested(m, s, p);
    if (!matched) --m.level;
    return matched;
}

const char* CloseCapture(Matcher& m, const char* s, const char* p) {
    int open = m.level - 1;
    while (open >= 0 && m.captures[open].length != kUnfinished) --open;
    if (open < 0) Fail(m, "invalid pattern capture");
    m.captures[open].length = s - m.captures[open].init;
    const char* matched = Nested(m, s, p);
    if (!matched) m.captures[open].length = kUnfinished;
    return matched;
}

// The index of the closed capture a back reference "%1" ... "%9" names.
int ClosedCapture(Matcher& m, int digit) {
    const int index = digit - '1';
    if (index < 0 || index >= m.level || m.captures[index].length == kUnfinished) Fail(m, "invalid capture index");
    return index;
}

// "%1" ... "%9" at `s`: the same bytes again. A position capture never matches.
const char* SameAgain(Matcher& m, const char* s, int digit) {
    const Capture& capture = m.captures[ClosedCapture(m, digit)];
    if (capture.length < 0) return nullptr;
    const auto length = static_cast<std::size_t>(capture.length);
    if (static_cast<std::size_t>(m.end - s) >= length && std::memcmp(capture.init, s, length) == 0) return s + length;
    return nullptr;
}

// The end of the match of pattern `p` at `s`, or null.
const char* Match(Matcher& m, const char* s, const char* p) {
    for (;;) {
        Step(m);
        switch (*p) {
            case '\0': return s;
            case '(':
                if (p[1] == ')') return OpenCapture(m, s, p + 2, kPosition);
                return OpenCapture(m, s, p + 1, kUnfinished);
            case ')': return CloseCapture(m, s, p + 1);
            case '$':
                if (p[1] == '\0') return s == m.end ? s : nullptr;
                break;
            case kEscape:
                if (p[1] == 'b') {
                    s = Balanced(m, s, p + 2);
                    if (!s) return nullptr;
                    p += 4;
                    continue;
                }
                if (p[1] == 'f') {
                    p += 2;
                    if (*p != '[') Fail(m, "missing '[' after '%f' in pattern");
                    const char* ep = ClassEnd(m, p);
                    const int before = s == m.begin ? 0 : Byte(s[-1]);
                    const int at = s < m.end ? Byte(*s) : 0;
                    if (InSet(before, p, ep - 1) || !InSet(at, p, ep - 1)) return nullptr;
                    p = ep;
                    continue;
                }
                if (std::isdigit(Byte(p[1]))) {
                    s = SameAgain(m, s, Byte(p[1]));
                    if (!s) return nullptr;
                    p += 2;
                    continue;
                }
                break;
            default: break;
        }
        const char* ep = ClassEnd(m, p);
        const bool one = OneMatches(m, s, p, ep);
        switch (*ep) {
            case '?':
                if (one) {
                    if (const char* matched = Nested(m, s + 1, ep + 1)) return matched;
                }
                p = ep + 1;
                continue;
            case '*': return Greedy(m, s, p, ep);
            case '+': return one ? Greedy(m, s + 1, p, ep) : nullptr;
            case '-': return Lazy(m, s, p, ep);
            default:
                if (!one) return nullptr;
                ++s;
                p = ep;
                continue;
        }
    }
}

// ---- captures as results ----

// Capture `i`; with no captures at all, capture 0 is the whole match [s, e).
void PushCapture(Matcher& m, int i, const char* s, const char* e) {
    if (i >= m.level) {
        if (i != 0) Fail(m, "invalid capture index");
        lua_pushlstring(m.state, s, static_cast<std::size_t>(e - s));
        return;
    }
    const Capture& capture = m.captures[i];
    if (capture.length == kUnfinished) Fail(m, "unfinished capture");
    if (capture.length == kPosition)
        lua_pushinteger(m.state, capture.init - m.begin + 1);
    else
        lua_pushlstring(m.state, capture.init, static_cast<std::size_t>(capture.length));
}

// Every capture, or the whole match when there are none and `s` is given; their number.
int PushCaptures(Matcher& m, const char* s, const char* e) {
    const int count = (m.level == 0 && s) ? 1 : m.level;
    luaL_checkstack(m.state, count, "too many captures");
    for (int i = 0; i < count; ++i) PushCapture(m, i, s, e);
    return count;
}

// ---- the library functions ----

// A start position as the library takes it: negative counts from the end; then within [0, length].
std::size_t StartOffset(lua_State* state, int arg, std::size_t length) {
    const std::int64_t position = OptInteger(state, arg, 1);
    const std::int64_t size = static_cast<std::int64_t>(length);
    std::int64_t offset = (position >= 0 ? position : size + position + 1) - 1;
    if (offset < 0) offset = 0;
    if (offset > size) offset = size;
    return static_cast<std::size_t>(offset);
}

int FindOrMatch(lua_State* state, bool find) {
    std::size_t length = 0;
    std::size_t patternLength = 0;
    const char* subject = luaL_checklstring(state, 1, &length);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    const std::size_t start = StartOffset(state, 3, length);
    if (find && (lua_toboolean(state, 4) || std::strpbrk(pattern, kSpecials) == nullptr)) {
        // The C library's search is linear in both lengths.
        const void* found = memmem(subject + start, length - start, pattern, patternLength);
        if (found) {
            const std::ptrdiff_t at = static_cast<const char*>(found) - subject;
            lua_pushinteger(state, at + 1);
            lua_pushinteger(state, at + static_cast<std::ptrdiff_t>(patternLength));
            return 2;
        }
        lua_pushnil(state);
        return 1;
    }
    Matcher m;
    Begin(m, state, subject, length);
    const bool anchored = *pattern == '^';
    if (anchored) ++pattern;
    const char* from = subject + start;
    do {
        m.level = 0;
        m.depth = 0;
        if (const char* e = Match(m, from, pattern)) {
            if (!find) return PushCaptures(m, from, e);
            lua_pushinteger(state, from - subject + 1);
            lua_pushinteger(state, e - subject);
            return PushCaptures(m, nullptr, nullptr) + 2;
        }
    } while (from++ < m.end && !anchored);
    lua_pushnil(state);
    return 1;
}

int Find(lua_State* state) { return FindOrMatch(state, true); }
int MatchFirst(lua_State* state) { return FindOrMatch(state, false); }

// The iterator gmatch returns; its upvalues are the subject, the pattern and where to go on.
int NextMatch(lua_State* state) {
    std::size_t length = 0;
    const char* subject = lua_tolstring(state, lua_upvalueindex(1), &length);
    const char* pattern = lua_tostring(state, lua_upvalueindex(2));
    Matcher m;
    Begin(m, state, subject, length);
    const auto start = static_cast<std::size_t>(lua_tointeger(state, lua_upvalueindex(3)));
    for (std::size_t offset = start; offset <= length; ++offset) {
        const char* from = subject + offset;
        m.level = 0;
        m.depth = 0;
        if (const char* e = Match(m, from, pattern)) {
            // After an empty match the next attempt starts one further on.
            const std::ptrdiff_t next = (e - subject) + (e == from ? 1 : 0);
            lua_pushinteger(state, next);
            lua_replace(state, lua_upvalueindex(3));
            return PushCaptures(m, from, e);
        }
    }
    return 0;
}

int MatchEach(lua_State* state) {
    luaL_checkstring(state, 1);
    luaL_checkstring(state, 2);
    lua_settop(state, 2);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, NextMatch, 3);
    return 1;
}

// A replacement string: "%0" is the match, "%1" ... "%9" its captures, '%' before any other
// character that character (a '%' at the very end stands for the string's terminating NUL).
void AddReplacementText(Matcher& m, luaL_Buffer& buffer, const char* s, const char* e) {
    std::size_t length = 0;
    const char* text = lua_tolstring(m.state, 3, &length);
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != kEscape) {
            luaL_addchar(&buffer, text[i]);
            continue;
        }
        ++i;
        const int c = Byte(text[i]);
        if (!std::isdigit(c)) {
            luaL_addchar(&buffer, text[i]);
        } else if (c == '0') {
            luaL_addlstring(&buffer, s, static_cast<std::size_t>(e - s));
        } else {
            PushCapture(m, c - '1', s, e);
            luaL_addvalue(&buffer);
        }
    }
}

// The replacement of the match [s, e) by argument 3: a string, a function of the captures or a
// table indexed by the first; false or nil keeps the match.
void AddReplacement(Matcher& m, luaL_Buffer& buffer, const char* s, const char* e) {
    lua_State* state = m.state;
    switch (lua_type(state, 3)) {
        case LUA_TFUNCTION: {
            lua_pushvalue(state, 3);
            const int count = PushCaptures(m, s, e);
            lua_call(state, count, 1);
            break;
        }
        case LUA_TTABLE:
            PushCapture(m, 0, s, e);
            lua_gettable(state, 3);
            break;
        default: AddReplacementText(m, buffer, s, e); return;
    }
    if (!lua_toboolean(state, -1)) {
        lua_pop(state, 1);
        lua_pushlstring(state, s, static_cast<std::size_t>(e - s));
    } else if (!lua_isstring(state, -1)) {
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    }
    luaL_addvalue(&buffer);
}

int Substitute(lua_State* state) {
    std::size_t length = 0;
    const char* subject = luaL_checklstring(state, 1, &length);
    const char* pattern = luaL_checkstring(state, 2);
    const int replacement = lua_type(state, 3);
    const std::int64_t most = OptInteger(state, 4, static_cast<std::int64_t>(length) + 1);
    const bool anchored = *pattern == '^';
    if (anchored) ++pattern;
    luaL_argcheck(state,
                  replacement == LUA_TNUMBER || replacement == LUA_TSTRING || replacement == LUA_TFUNCTION ||
                      replacement == LUA_TTABLE,
                  3, "string/function/table expected");
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    Matcher m;
    Begin(m, state, subject, length);
    const char* from = subject;
    std::int64_t count = 0;
    while (count < most) {
        m.level = 0;
        m.depth = 0;
        const char* e = Match(m, from, pattern);
        if (e) {
            ++count;
            AddReplacement(m, buffer, from, e);
        }
        if (e && e > from)
            from = e;
        else if (from < m.end)
            luaL_addchar(&buffer, *from++);
        else
            break;
        if (anchored) break;
    }
    luaL_addlstring(&buffer, from, static_cast<std::size_t>(m.end - from));
    luaL_pushresult(&buffer);
    lua_pushinteger(state, count);
    return 2;
}

}  // namespace

void InstallPatternFunctions(lua_State* state) {
    static const luaL_Reg kFunctions[] = {
        {"find", Find}, {"match", MatchFirst}, {"gmatch", MatchEach}, {"gsub", Substitute}, {nullptr, nullptr},
    };
    lua_getfield(state, LUA_GLOBALSINDEX, "string");
    luaL_register(state, nullptr, kFunctions);
    lua_pop(state, 1);
}

}  // namespace LuaScripting
