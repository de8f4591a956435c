local f = loadstring(string.dump(function() return 1 end))
local co = coroutine.wrap(function() return document.get() end)
pcall(co)
local t = {} for i = 1, 1000 do t[i] = string.rep("x", i) end
string.gsub("hello world", "(%w+)", function(w) return w:upper() end)
while true do end
