local d = document.get()
print(pcall(d.set_size, d, 0/0, 0/0))
print(pcall(d.place_label, d, "\255"))
for _, kind in ipairs({-1, 2^31, 1e300, 0/0, 1.5}) do print(pcall(d.place_test_map, d, kind, "Mercator", 0)) end
print(pcall(d.place_test_map, d, 1, "\237\160\128", 0))
local item = d:get_page_items()[1]
if item then print(pcall(item.translate, item, 1/0, 0)) end
