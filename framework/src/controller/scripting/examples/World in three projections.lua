-- World in three projections: three world maps side by side, each with its projection's name
-- under it, on a page sized to fit them. Copy this file into a Scripts folder to find it in the
-- Script menu, or run it with
--   lumora-testmenu --script "path/to/World in three projections.lua" --export world.pdf

-- The catalogue's names (get_unique_projection_names lists them all) and the labels shown.
local projections = {
  {name = "Robinson", label = "Robinson"},
  {name = "Mollweide", label = "Mollweide (equal-area)"},
  {name = "sinusoidal", label = "Sinusoidal (equal-area)"},
}
local margin, gap, labelHeight = 36, 24, 20

local doc = document.get()
-- Room to arrange in: every move must leave each item on the page.
doc:set_size(20000, 10000)

local x = margin
local tallest = 0
for _, projection in ipairs(projections) do
  doc:place_test_map(1, projection.name, 0)
  local map = doc:get_page_items()[1]
  local x0, y0, x1, y1 = map:get_draw_rect()
  local left, top = math.min(x0, x1), math.min(y0, y1)
  local width, height = math.abs(x1 - x0), math.abs(y1 - y0)
  map:translate(x - left, margin - top)

  doc:place_label(projection.label)
  local label = doc:get_page_items()[1]
  local lx0, ly0 = label:get_draw_rect()
  label:translate(x - lx0, margin + height + gap / 2 - ly0)

  x = x + width + gap
  tallest = math.max(tallest, height)
end

doc:set_size(x - gap + margin, margin + tallest + gap / 2 + labelHeight + margin)

-- Wait for the maps to finish drawing, so that an export right after shows them whole.
while doc:is_drawing() do
  sleep_milliseconds(200)
end
