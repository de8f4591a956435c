/*
 * Walks down from the desktop folder one level at a time, making each missing level before the
 * next.
 */
#include "runtime/files/UserDataDirectory.h"

#include "runtime/files/Folders.h"

namespace File {

UTF8String UserDataDirectory() {
    UTF8String folder = GetFolderPath(kDesktopFolder);
    for (const char* name : {"LumFiles", "lumoraUserDataDirectory"}) {
        // The result feeds the next pass, so the second name lands inside "LumFiles".
        folder = Concat(folder, name);
        if (Exist(folder)) continue;
        try {
            CreateFolders(folder);
        } catch (...) {
            if (!Exist(folder)) throw;  // another thread or program made it meanwhile: fine
        }
    }
    // Concat puts no separator after the name.
    if (folder.s.empty() || folder.s.back() != kSeparator) folder += kSeparator;
    return folder;
}

}  // namespace File
