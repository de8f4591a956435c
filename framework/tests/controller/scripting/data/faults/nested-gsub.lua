local function deeper(s) return (s:gsub(".", deeper)) end
deeper("ab")
