#pragma once
// The one reader of the reference tables committed beside the tests (written by the scripts next
// to them): one case a line, its cells separated by commas, or by blanks on a line without a
// comma. Blank lines and lines that start with '#' are comments.

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ReferenceTable {

using Cells = std::vector<std::string>;

// The cells of one line; an empty last cell (a trailing comma) is dropped.
inline Cells Split(const std::string& line) {
    Cells cells;
    std::istringstream in(line);
    if (line.find(',') != std::string::npos) {
        for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    } else {
        for (std::string cell; in >> cell;) cells.push_back(cell);
    }
    return cells;
}

// Calls `line` with each case line of the table at `path` in order, after its first
// `headerLines` lines (column names), without holding the table in memory. False when the file
// cannot be read.
template <class LineFunction>
bool ForEachLine(const std::string& path, LineFunction&& line, std::size_t headerLines = 0) {
    std::ifstream in(path);
    if (!in) return false;
    std::string text;
    for (std::size_t i = 0; i < headerLines; ++i) std::getline(in, text);
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        line(text);
    }
    return true;
}

// The case lines of the table at `path` in order, after its first `headerLines` lines; none when
// the file cannot be read.
inline std::vector<std::string> Lines(const std::string& path, std::size_t headerLines = 0) {
    std::vector<std::string> lines;
    ForEachLine(path, [&](const std::string& text) { lines.push_back(text); }, headerLines);
    return lines;
}

// The cells of each case line, as Lines.
inline std::vector<Cells> Read(const std::string& path, std::size_t headerLines = 0) {
    std::vector<Cells> rows;
    ForEachLine(path, [&](const std::string& text) { rows.push_back(Split(text)); }, headerLines);
    return rows;
}

// The cells from `first` on as numbers; a cell that is not one throws.
inline std::vector<double> Numbers(const Cells& cells, std::size_t first = 0) {
    std::vector<double> numbers;
    for (std::size_t i = first; i < cells.size(); ++i) numbers.push_back(std::stod(cells[i]));
    return numbers;
}

}  // namespace ReferenceTable
