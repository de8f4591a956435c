-- The library functions the sandbox replaces (string.find, match, gmatch, gsub and rep,
-- table.sort, xpcall), called on random and hand-picked arguments; one line of results or error
-- text per call. The lua5.1 interpreter's lines are the reference (run-library-sweep.sh compares
-- thousands of cases, the test suite a committed sample of them).
--
-- CASES (the number of random cases, 1000 unless set), SEED (1) and EMIT (which prints each line
-- after "| ") may be set before this chunk; what sets them keeps to this chunk's first line, so
-- that the lines of error positions stay the same.

local cases = CASES or 1000
local state = SEED or 1
local emit = EMIT or function(line) print("| " .. line) end

-- Park and Miller's generator: exact in doubles, the same in every interpreter.
local function random(n)
  state = state * 16807 % 2147483647
  return state % n + 1
end
local function pick(list) return list[random(#list)] end

local function show(value)
  local kind = type(value)
  if kind == "string" then return string.format("%q", value):gsub("\n", "n") end
  if kind == "number" then return string.format("%.17g", value) end
  if kind == "table" then return "table" end
  return tostring(value)
end

local function run(label, f, ...)
  local results = {pcall(f, ...)}
  -- An error's position without the chunk's name, which is the file's path.
  if not results[1] and type(results[2]) == "string" then results[2] = results[2]:gsub("^[^\n]-(:%d+:)", "%1") end
  local shown = {}
  for i = 1, table.maxn(results) do shown[i] = show(results[i]) end
  emit(label .. " " .. table.concat(shown, " "))
end

-- ---- patterns ----

local atoms = {
  "a", "b", "c", "1", ".", " ", "%a", "%d", "%s", "%w", "%p", "%x", "%l", "%u", "%c", "%A", "%D", "%z",
  "%%", "%.", "%(", "%]", "%q", "[ab]", "[^a]", "[a-c]", "[%d.]", "[]]", "[^]a]", "[%]]", "[a-]", "[-a]",
  "[%a%d]", "[a-%d]", "%1", "%2", "%0", "%b()", "%bab", "%baa", "%f[%w]", "%f[%W]", "%f[a]", "(", ")", "()",
  "^", "$", "[", "%", "%b", "%ba", "%f", "%fa", "[a", "[%", "[^", "-", "*", "?", "\0", "\0a",
}
local quantifiers = {"", "", "", "", "*", "+", "-", "?"}
local letters = {"a", "a", "b", "c", "(", ")", " ", "1", ".", "\0", "A", "]", "%"}

local function pattern()
  local parts = {}
  if random(4) == 1 then parts[1] = "^" end
  for _ = 1, random(7) - 1 do parts[#parts + 1] = pick(atoms) .. pick(quantifiers) end
  if random(5) == 1 then parts[#parts + 1] = "$" end
  return table.concat(parts)
end

local function subject()
  local parts = {}
  for i = 1, random(13) - 1 do parts[i] = pick(letters) end
  return table.concat(parts)
end

local starts = {false, 1, 2, 3, -1, -2, -20, 0, 5, 40, 2.7, "2"}
local limits = {false, 0, 1, 2, -1, 2.5}
local replacements = {
  "x", "%0", "%1", "<%1|%2>", "%%", "%", "a%", "%a", "", 7,
  function(a, b) if a == "a" then return false end return "[" .. tostring(a) .. tostring(b) .. "]" end,
  function() return {} end,
  function(a) return #tostring(a) end,
  {a = "A", b = true, ["1"] = "one", [""] = "empty"},
}

local function optional(value) if value == false then return nil end return value end

for case = 1, cases do
  local s, p = subject(), pattern()
  local label = "case " .. case
  local start = optional(pick(starts))
  run(label .. " find", string.find, s, p, start)
  run(label .. " plain", string.find, s, p, start, true)
  run(label .. " match", string.match, s, p, start)
  run(label .. " gmatch", function()
    local found = {}
    for a, b in string.gmatch(s, p) do found[#found + 1] = show(a) .. "," .. show(b) end
    return table.concat(found, ";")
  end)
  run(label .. " gsub", string.gsub, s, p, pick(replacements), optional(pick(limits)))
end

-- ---- hand-picked cases ----

local fixed = {
  {"find anchored at the end", string.find, "abc", "^c", 3},
  {"find empty at the end", string.find, "abc", "", 10},
  {"find long plain", string.find, ("ab"):rep(1000) .. "c", ("ab"):rep(300) .. "c"},
  {"find position captures", string.find, "hello world", "()(o)()"},
  {"match balanced", string.match, "f(a(b)c)d", "%b()"},
  {"match frontier", string.match, "THE (quick) fox", "%f[%a]%a+"},
  {"match back reference", string.match, [[say "hi" and 'no']], "([\"'])(.-)%1"},
  {"match back reference to a position", string.match, "aa", "()%1"},
  {"match unfinished", string.match, "abc", "(a"},
  {"match too many captures", string.match, ("a"):rep(40), ("(a)"):rep(33)},
  {"match not a string", string.match, {}, "a"},
  {"gsub table first", string.gsub, "hello", "l", {}},
  {"gsub bad replacement", string.gsub, "hello", "l", true},
  {"gsub limit string", string.gsub, "hello", "l", "L", "x"},
  {"gsub number subject", string.gsub, 12321, 2, 9},
  {"gsub anchored", string.gsub, "aaa", "^a", "b"},
  {"gsub empty matches", string.gsub, "abc", "%w*", "-"},
  {"rep", string.rep, "ab", 3},
  {"rep none", string.rep, "ab", 0},
  {"rep negative", string.rep, "ab", -4},
  {"rep fraction", string.rep, "ab", 2.9},
  {"rep empty", string.rep, "", 1e9},
  {"rep number", string.rep, 12, 2},
  {"rep missing count", string.rep, "x"},
  {"rep string count", string.rep, "x", "3"},
  {"rep not a number", string.rep, "x", "three"},
}
for _, c in ipairs(fixed) do run(c[1], unpack(c, 2, table.maxn(c))) end

-- Called from Lua, errors name the function and the caller's line.
run("named rep", function() return string.rep("x") end)
run("named method rep", function() return ("x"):rep({}) end)
run("named find", function() return ("x"):find("%") end)
run("named gsub", function() return ("x"):gsub("x", "y", {}) end)
run("named gmatch", function() for _ in ("x"):gmatch("[") do end end)
run("named sort", function() table.sort({3, 2, 1}, "down") end)
run("named xpcall", function() return xpcall(print) end)

run("gmatch words", function()
  local words = {}
  for w in ("one two  three"):gmatch("%a+") do words[#words + 1] = w end
  return table.concat(words, "|")
end)
run("gmatch pairs", function()
  local found = {}
  for k, v in ("a=1, b=2, c=3"):gmatch("(%w+)=(%w+)") do found[#found + 1] = k .. v end
  return table.concat(found)
end)

-- table.sort: the order (equal keys included), its errors and its comparisons.
local function sorted(list, order)
  local records = {}
  for i, v in ipairs(list) do records[i] = {key = v, index = i} end
  table.sort(records, function(a, b) return order(a.key, b.key) end)
  local shown = {}
  for i, r in ipairs(records) do shown[i] = r.key .. "/" .. r.index end
  return table.concat(shown, " ")
end
run("sort numbers", function()
  local t = {5, 3, 9, 1, 5, 7, 3, 0, -2, 8, 5}
  table.sort(t)
  return table.concat(t, " ")
end)
run("sort strings descending", function()
  local t = {"pear", "apple", "fig", "kiwi", "apple", "date"}
  table.sort(t, function(a, b) return a > b end)
  return table.concat(t, " ")
end)
run("sort equal keys", sorted, {3, 1, 3, 2, 1, 3, 2, 2, 1, 3, 1, 2, 3, 3, 1}, function(a, b) return a < b end)
run("sort by a C function", function()
  local t = {3, 1, 2}
  table.sort(t, rawequal)
  return table.concat(t, " ")
end)
run("sort invalid order", function()
  table.sort({5, 4, 3, 2, 1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, function() return true end)
end)
run("sort mixed", function() table.sort({1, "x", 2}) end)
run("sort not a table", table.sort, "abc")
run("sort bad order", table.sort, {1, 2}, 3)
run("sort error in order", function()
  table.sort({1, 2, 3}, function() error("in the order") end)
end)

-- table.insert: positions inside, before and after the elements, and its errors.
local function inserted(list, ...)
  local t = {}
  for i, v in ipairs(list) do t[i] = v end
  table.insert(t, ...)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  table.sort(keys)
  local shown = {}
  for i, k in ipairs(keys) do shown[i] = k .. "=" .. tostring(t[k]) end
  return table.concat(shown, " ")
end
for _, arguments in ipairs({
  {"x"}, {1, "x"}, {2, "x"}, {4, "x"}, {5, "x"}, {9, "x"}, {0, "x"}, {-2, "x"}, {2.7, "x"}, {"2", "x"}, {-0.5, "x"},
}) do
  run("insert " .. table.concat(arguments, " "), inserted, {"a", "b", "c"}, unpack(arguments))
end
run("insert into a holey table", inserted, {"a", nil, "c"}, 1, "x")
run("insert nothing", table.insert, {})
run("insert too much", table.insert, {}, 1, 2, 3)
run("insert into no table", table.insert, "t", 1)
run("insert at no number", table.insert, {}, "one", 1)
run("named insert", function() table.insert({}, 1, 2, 3) end)

-- xpcall: results, handlers that fail, and handlers that are no functions.
run("xpcall success", xpcall, function() return 1, 2, 3 end, print)
run("xpcall handled", xpcall, function() error("x", 0) end, function(e) return "handled " .. e end)
run("xpcall table error", xpcall, function() error({}) end, function(e) return type(e) end)
run("xpcall handler fails once", function()
  local failures = 0
  return xpcall(function() error("first", 0) end, function(e)
    failures = failures + 1
    if failures == 1 then error("second", 0) end
    return e .. " after " .. failures
  end)
end)
run("xpcall handler always fails", xpcall, error, function(e) error(e, 0) end)
run("xpcall no handler", xpcall, error, 42)
run("xpcall no handler but no error", xpcall, function() return "fine" end, 42)
run("xpcall missing handler", xpcall, print)
run("xpcall nested", xpcall, function()
  return xpcall(function() error("inner", 0) end, function(e) error("from the inner handler", 0) end)
end, function(e) return "outer " .. e end)
