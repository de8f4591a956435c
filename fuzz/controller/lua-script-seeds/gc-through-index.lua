local d = document.get()
local methods = d.__index
if methods then methods.__gc = function() while true do end end end
pcall(setmetatable, d, {__gc = function() while true do end end})
