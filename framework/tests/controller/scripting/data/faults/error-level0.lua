error("plain text", 0)
