local t = setmetatable({}, {__index = function(self, key) return self[key] end})
print(t.x)
