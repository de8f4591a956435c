#pragma once
// Running the PDF tools the tests check written files with, and reading the streams of a file that
// qpdf has expanded into its inspection form.

#include "ToolRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pdftest {

using Result = ToolResult;

inline Result Run(const std::string& command) { return RunTool(command); }

inline std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "lumpdf-" + std::to_string(getpid()) + "-" + name;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Stream {
    std::string dictionary;
    std::string data;
    bool pageContent = false;  // qpdf marks it as the contents of a page
};

// The whole file expanded by qpdf into its inspection form: one object after another, streams
// uncompressed, dictionaries one key a line.
inline std::string Expanded(const std::string& pdf) {
    const std::string qdf = pdf + ".qdf";
    const Result r = Run("qpdf --qdf --object-streams=disable '" + pdf + "' '" + qdf + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string text = ReadFile(qdf);
    std::remove(qdf.c_str());
    return text;
}

// Every stream of the file, expanded, with its dictionary.
inline std::vector<Stream> ExpandedStreams(const std::string& pdf) {
    const std::string text = Expanded(pdf);
    std::vector<Stream> streams;
    std::size_t at = 0;
    while ((at = text.find("\nstream\n", at)) != std::string::npos) {
        const std::size_t object = text.rfind(" 0 obj", at);
        const std::size_t end = text.find("endstream", at);
        Stream s;
        s.dictionary = text.substr(object, at - object);
        s.data = text.substr(at + 8, end - (at + 8));
        const std::size_t marker = text.rfind("%% Contents for page", object);
        const std::size_t previous = text.rfind(" 0 obj", object - 1);
        s.pageContent = marker != std::string::npos && (previous == std::string::npos || marker > previous);
        streams.push_back(std::move(s));
        at = end;
    }
    return streams;
}

inline std::vector<std::string> Lines(const std::string& data) {
    std::vector<std::string> lines;
    std::istringstream in(data);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Whether `wanted` appears in `lines` in this order (other lines may lie between).
inline ::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    std::size_t i = 0;
    for (const std::string& line : lines)
        if (i < wanted.size() && line == wanted[i]) ++i;
    if (i == wanted.size()) return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return ::testing::AssertionFailure() << "missing from here on: \"" << wanted[i] << "\" in\n" << all;
}

}  // namespace pdftest
