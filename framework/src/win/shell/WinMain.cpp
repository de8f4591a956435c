// The program's entry point.

#include "win/shell/ShellStartup.h"

#include <windows.h>

// Runs the whole program with the environment's options and returns its exit code.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    return ShellStartup::Run(instance, ShellStartup::OptionsFromEnvironment());
}
