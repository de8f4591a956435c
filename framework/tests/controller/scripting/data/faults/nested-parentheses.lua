assert(loadstring("return " .. ("("):rep(300) .. "1" .. (")"):rep(300)))
