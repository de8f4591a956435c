print(pcall(string.find, ("a"):rep(20000), ("a?"):rep(20000)))
print(string.find(("a"):rep(300), ("a?"):rep(199)))
