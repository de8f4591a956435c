-- The publication map as a user's script makes it: one Mollweide map of the new-map settings
-- (its databases, graticule and resolution), on a page of the map's own size.
local doc = document.get()
-- Room to place the map in before the page is fitted to it.
doc:set_size(20000, 10000)
doc:place_test_map(1, "Mollweide", 0)
local map = doc:get_page_items()[1]
local x0, y0, x1, y1 = map:get_draw_rect()
map:translate(-math.min(x0, x1), -math.min(y0, y1))
doc:set_size(math.abs(x1 - x0), math.abs(y1 - y0))
while doc:is_drawing() do
  sleep_milliseconds(50)
end
