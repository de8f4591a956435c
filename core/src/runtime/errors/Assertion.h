#pragma once
// The one assertion handler. Assertions stay active in the shipped program: a failed check is
// written to standard error and the user is asked whether to debug, skip, or ignore this source
// line for the rest of the run. Production code goes on after the handler returns.

#include "runtime/encoding/UTFString.h"

// Reports a failed check of `expression` at path:line. Returns unless the user chose to debug.
void AssertionFailed(const char* path, int line, const char* expression);

// Asks about a failure; returns 's' (skip), 'i' (ignore from now on) or 'd' (debug).
char AssertionFailedDialog(const UTF8String& firstLine, const UTF8String& secondLine);

// Checks `condition`; on failure reports the expression text with its source position. A macro
// only because the expression's own text and position are what the report shows.
#define LUM_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : AssertionFailed(__FILE__, __LINE__, #condition))
