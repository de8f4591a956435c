#pragma once
// Where the information page of a projection lies: in the projection-information folder the
// program ships (File::FindShippedFolder), named after the first menu name of the projection
// with EscapeForURL and ".html".

#include "runtime/encoding/UTFString.h"

// Stores the page's path in `path` when the name is a primary name of the registry (which must be
// built) and returns whether that page exists; for any other name returns false with `path`
// untouched. Errors of naming the folder (Formatting::Exception) pass through.
bool ProjectionInfoPage(const UTF8String& name, UTF8String& path);
