#pragma once
// Reference tables committed beside the tests (written by the scripts next to them): one case a
// line, its cells separated by commas. Blank lines and lines that start with '#' are comments.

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
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    return cells;
}

// The rows of the table at `path` in order, after its first `headerLines` lines (column names);
// none when the file cannot be read.
inline std::vector<Cells> Read(const std::string& path, std::size_t headerLines = 0) {
    std::ifstream in(path);
    std::vector<Cells> rows;
    std::string line;
    for (std::size_t i = 0; i < headerLines; ++i) std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        rows.push_back(Split(line));
    }
    return rows;
}

// The cells from `first` on as numbers; a cell that is not one throws.
inline std::vector<double> Numbers(const Cells& cells, std::size_t first = 0) {
    std::vector<double> numbers;
    for (std::size_t i = first; i < cells.size(); ++i) numbers.push_back(std::stod(cells[i]));
    return numbers;
}

}  // namespace ReferenceTable
