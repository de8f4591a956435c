#include "WineChecks.h"

#include <cstdio>

namespace WineChecks {
namespace {
int gWineChecksRun = 0;
int gWineChecksFailed = 0;
}  // namespace

void Check(bool holds, const std::string& what) {
    ++gWineChecksRun;
    if (!holds) ++gWineChecksFailed;
    std::printf("%s %s\n", holds ? "[  OK  ]" : "[ FAIL ]", what.c_str());
    std::fflush(stdout);
}

int ChecksRun() { return gWineChecksRun; }
int ChecksFailed() { return gWineChecksFailed; }

void Pump(DWORD milliseconds) {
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
