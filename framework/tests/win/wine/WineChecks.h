#pragma once
// What every check of the shell's tests under Wine shares: one printed line per check, the
// counts for the program's exit code, and running the message queue for a while.

#include <windows.h>

#include <string>

namespace WineChecks {
// Prints "[  OK  ] what" or "[ FAIL ] what" and counts the check.
void Check(bool holds, const std::string& what);
int ChecksRun();
int ChecksFailed();
// Runs the queue (timers included) for about `milliseconds`.
void Pump(DWORD milliseconds);
}  // namespace WineChecks
