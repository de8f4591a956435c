string.gsub("abc", "%w", function(c) return {} .. c end)
