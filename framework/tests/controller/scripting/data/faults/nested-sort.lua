local function order(a, b)
  table.sort({3, 1, 2}, order)
  return a < b
end
table.sort({3, 1, 2}, order)
