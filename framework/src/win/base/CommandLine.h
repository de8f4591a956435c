#pragma once
// The process arguments after the program's name, as UTF-8, split once on first use.

#include <string>
#include <vector>

namespace CommandLine {
const std::vector<std::string>& Arguments();
// True when some argument equals `text` exactly (same bytes, letter case included).
bool HasSwitch(const std::string& text);
}  // namespace CommandLine
