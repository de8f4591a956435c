#pragma once
// Resource numbers of the shell (shared by the resource script and the sources).
#define IDA_MAIN_ACCELERATORS 127
#define IDB_CHECKMARK 128
#define IDI_LUMORA 135
#define IDP_SPLASH 103
