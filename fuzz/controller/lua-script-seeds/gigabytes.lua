print(pcall(string.rep, "x", 2^31))
local s = ("x"):rep(2^24)
while true do s = s .. s end
