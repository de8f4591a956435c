#pragma once
// Resource numbers of the shell (shared by the resource script and the sources).
#define IDA_MAIN_ACCELERATORS 127
#define IDB_CHECKMARK 128
#define IDI_LUMORA 135
#define IDP_SPLASH 103
// The projection-class icons of the menu bar, one per class in class order.
#define IDP_PROJECTION_CLASS_0 136
#define IDP_PROJECTION_CLASS_1 137
#define IDP_PROJECTION_CLASS_2 138
#define IDP_PROJECTION_CLASS_3 139
#define IDP_PROJECTION_CLASS_4 140
#define IDP_PROJECTION_CLASS_5 141

// The floating palettes: the information palette's text and its hint line.
#define IDD_TOOL_PALETTE 105
#define IDD_NAVIGATOR_PALETTE 106
#define IDD_INFORMATION_PALETTE 115
#define IDC_INFORMATION_TEXT 1050
#define IDC_INFORMATION_HINT 1151

// The progress dialog: its message and its bar.
#define IDD_PROGRESS 107
#define IDC_PROGRESS_TEXT 1007
#define IDC_PROGRESS_BAR 1008
