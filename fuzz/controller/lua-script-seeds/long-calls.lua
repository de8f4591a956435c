table.insert({}, -2^31 + 2, 1)
local t = {}
for i = 1, 2^20 do t[i] = (i * 7919) % 1000003 end
table.sort(t)
local f = ("%c"):rep(2^20)
while true do local s = os.date(f) end
