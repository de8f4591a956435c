#pragma once
// Finding, on this machine, a database file that a document of the previous product generation
// names by a path of another system ("Disk:Maps:World.vdb": components separated by ':'). Only
// the last component, the file name, is sought, without regard to ASCII case, breadth first: every
// file at one depth of the per-user databases folder and then of the common one is tried before
// anything deeper, so the per-user folder wins at equal depth and a shallower file wins over a
// deeper one. Within a folder, files go in listing order and subfolders in ascending byte order.
// A folder reached twice (through a symbolic link, a cycle among them) is searched once.

#include "runtime/encoding/UTFString.h"

#include <vector>

namespace PreviousGenerationMaps {

// Searches the per-user and then the common databases folder; true with the file's path in
// `found` (untouched otherwise). An old path whose last component is empty (a trailing ':') or
// blank finds nothing.
bool FindDatabaseFile(const UTF8String& oldPath, UTF8String& found);
// The same search from the given folders, first to last.
bool FindDatabaseFile(const UTF8String& oldPath, const std::vector<UTF8String>& roots, UTF8String& found);

}  // namespace PreviousGenerationMaps
