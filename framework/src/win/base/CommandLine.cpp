/*
 * Splits the process's command line into UTF-8 arguments and answers exact-match queries on them.
 */
#include "win/base/CommandLine.h"

#include "win/base/WinUIGlobals.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

namespace CommandLine {

const std::vector<std::string>& Arguments() {
    static const std::vector<std::string> arguments = [] {
        std::vector<std::string> list;
        int count = 0;
        LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
        // A failed split leaves an empty list, which the static keeps for the rest of the run;
        // HasSwitch then finds nothing.
        if (!split) return list;
        for (int i = 1; i < count; ++i) list.push_back(WinUIGlobals::ToUTF8(split[i]));
        LocalFree(split);
        return list;
    }();
    return arguments;
}

bool HasSwitch(const std::string& text) {
    const auto& arguments = Arguments();
    return std::find(arguments.begin(), arguments.end(), text) != arguments.end();
}

}  // namespace CommandLine
