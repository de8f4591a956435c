local d = document.get()
local w, h = d:get_size()
d:set_size(w + 10, h + 10)
d:place_label("label")
for i, item in ipairs(d:get_page_items()) do
  local x0, y0, x1, y1 = item:get_draw_rect()
  pcall(item.translate, item, 1, -1)
end
local names = get_unique_projection_names()
sleep_milliseconds(1)
print(#names, d:is_drawing())
