#pragma once
// The renaming of outdated projection names that every stored projection specification goes
// through when it is read.

#include "runtime/encoding/UTFString.h"

// Applies each rule once, in order: a substring rule replaces the first occurrence of its old
// text anywhere in the name, a whole-name rule only a name equal to its old text (exact bytes).
// The header is left as it is. A current name passes unchanged.
void NormalizeProjectionName(UTF8String& name);
