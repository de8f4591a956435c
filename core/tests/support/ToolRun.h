#pragma once
// Running an outside tool that a test checks a written file with (qpdf, poppler, libtiff's tools,
// ImageMagick, GDAL): its exit status and everything it printed.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct ToolResult {
    int status = -1;     // the exit status; -1 when it could not be run or did not exit
    std::string output;  // standard output and error
};

// Runs `command` through the shell (callers quote paths themselves).
inline ToolResult RunTool(const std::string& command) {
    ToolResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> chunk;
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) result.output.append(chunk.data(), n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
