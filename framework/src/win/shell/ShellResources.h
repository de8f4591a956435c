#pragma once
// Resource numbers of the shell (shared by the resource script and the sources).
#define IDA_MAIN_ACCELERATORS 127
#define IDB_CHECKMARK 128
#define IDI_LUMORA 135
#define IDP_SPLASH 103
// The floating palettes and the frame's commands (shell81b)
#define IDD_NAVIGATOR_PALETTE 105
#define IDD_INFORMATION_PALETTE 106
#define IDD_TOOL_PALETTE 115
#define IDC_INFORMATION_TEXT 1001
