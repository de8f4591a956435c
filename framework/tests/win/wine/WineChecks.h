#pragma once
// The Wine tests' check lines and message pumping, shared by every test file of test_win_shell:
// one line per check ("[  OK  ]" or "[ FAIL ]" and what holds), the failures counted for the
// exit code.

#include <windows.h>

#include <cstdio>
#include <string>

namespace WineChecks {

inline int gFailures = 0;
inline int gChecks = 0;

inline void Check(bool holds, const std::string& what) {
    ++gChecks;
    if (!holds) ++gFailures;
    std::printf("%s %s\n", holds ? "[  OK  ]" : "[ FAIL ]", what.c_str());
    std::fflush(stdout);
}

// Runs the queue (timers included) for about `milliseconds`.
inline void Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

}  // namespace WineChecks
