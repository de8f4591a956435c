#pragma once
// The one conversion of cairo's error states into the program's error, for every owner of a cairo
// context: cairo keeps the first error in the context and ignores later calls, so owners check
// once, after drawing.

#include <cairo.h>

// Nothing for CAIRO_STATUS_SUCCESS; otherwise throws Formatting::Exception
// "Cairo error <status number>: <cairo's text for it>".
void CheckCairoStatus(cairo_status_t status);
