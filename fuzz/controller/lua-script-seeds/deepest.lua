local function order(a, b) table.sort({3, 1, 2}, order) return a < b end
print(pcall(table.sort, {3, 1, 2}, order))
print(pcall(tostring, setmetatable({}, {__tostring = function(self) return tostring(self) end})))
local function resume() coroutine.wrap(resume)() end
print(pcall(resume))
local function reader() assert(load(reader)) end
print(pcall(load, reader))
local function handled() return xpcall(handled, handled) end
print(handled())
print(pcall(loadstring, "return " .. ("("):rep(300) .. "1" .. (")"):rep(300)))
