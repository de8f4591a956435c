local s = {} + 1
