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

// The form dialogs (their control ids are the forms' own, win/portable/dialogs).
#define IDD_NOMINAL_SCALE 108
#define IDD_MAP_SIZE 109
#define IDD_STRETCH_AND_ROTATION 130
#define IDD_GRATICULE 131
#define IDD_PASTE_ATTRIBUTES 140
#define IDD_DISTORTION_VISUALIZATION 142
#define IDD_UNDISTORTED_LOCATION 147
#define IDD_PROJECT_POINT 155
#define IDD_DATABASES 133
#define IDD_DATUM 134
#define IDD_LINE_STYLES 139
#define IDD_ASSIGN_COVERAGE 143
#define IDD_BLEND 146
#define IDD_BOUNDARIES 137
#define IDD_CUSTOM_BOUNDARIES 138
#define IDD_EXPORT_ANIMATION_FRAMES 145
// The animation progress dialog (its control ids are in win/portable/AnimationProgressRun.h).
#define IDD_ANIMATION_PROGRESS 144
#define IDD_PREFERENCES 110
#define IDD_PREFERENCES_DISPLAY 112
#define IDD_PREFERENCES_GENERAL 113
#define IDD_PREFERENCES_ADVANCED 114
#define IDD_CHANGE_PROJECTION 136
#define IDD_CREDITS 141
// The projection-class icons of the Change Projection tree, one per class in class order.
#define IDP_TREE_CLASS_0 144
#define IDP_TREE_CLASS_1 145
#define IDP_TREE_CLASS_2 146
#define IDP_TREE_CLASS_3 147
#define IDP_TREE_CLASS_4 148
#define IDP_TREE_CLASS_5 149
// The colour schemes' ramps of the Distortion Visualization dialog.
#define IDP_SCHEME_A 151
#define IDP_SCHEME_B 152

// The Projection Center dialog, and the globe's pictures (JPEG): the physiographic and the
// political Earth (1024 x 512, equirectangular) and the navigation pad (64 x 64).
#define IDD_PROJECTION_CENTER 132
#define IDP_EARTH_PHYSIOGRAPHIC 142
#define IDP_EARTH_POLITICAL 143
#define IDP_GLOBE_PAD 150

// The dialog the run-time dialogs are built in: its three template controls.
#define IDD_DYNAMIC 129
#define IDC_DYNAMIC_POPUP 1053
#define IDC_DYNAMIC_EDIT 1054
#define IDC_DYNAMIC_LABEL 1055

// The navigator palette's zoom controls; the tool palette's buttons and their pictures, pushed or
// current and otherwise (the numbers of ToolPaletteModel's table).
#define IDC_NAVIGATOR_ZOOM_OUT 1001
#define IDC_NAVIGATOR_SLIDER 1002
#define IDC_NAVIGATOR_ZOOM_IN 1003
#define IDC_NAVIGATOR_ZOOM_TEXT 1005
#define IDC_TOOL_SELECTION 1002
#define IDC_TOOL_HAND 1003
#define IDC_TOOL_ZOOM 1004
#define IDC_TOOL_MEASURE 1005
#define IDB_TOOL_HAND 130
#define IDB_TOOL_HAND_PRESSED 131
#define IDB_TOOL_SELECTION 132
#define IDB_TOOL_SELECTION_PRESSED 133
#define IDB_TOOL_ZOOM 134
#define IDB_TOOL_ZOOM_PRESSED 135
#define IDB_TOOL_MEASURE_PRESSED 153
#define IDB_TOOL_MEASURE 154
