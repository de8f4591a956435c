#!/usr/bin/env lua
local ok = pcall(error, "caught")
assert(ok, "not caught")
