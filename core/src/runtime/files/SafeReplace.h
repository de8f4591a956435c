#pragma once
// Replacing a file whole or not at all. The new content goes into a temporary file beside the
// old one ("~lumora-<process>-<tick>-<counter>.tmp", short whatever the file's name, so that a
// name as long as the file system allows can be replaced too), which is flushed to the device, renamed over
// the old file, and the folder flushed too: a crash, a kill or a full disk at any moment leaves
// either the old file or the new one, never a mixture, and a failed or abandoned replacement
// leaves no temporary file behind.
//
// The temporary files of replacements that were killed are removed by the next replacement in
// the same folder, and by RemoveLeftoverTemporaries, which readers call before opening: those of
// processes that have ended, and this process's own that no running replacement owns (also those
// that earlier versions named "<name>-<process>-<tick>-<counter>.tmp" after the file they
// replaced). A file someone holds open is never removed. A path that is a symbolic link replaces the file the link
// leads to, so the link stays a link.

#include "runtime/encoding/UTFString.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/SequentialWriteFile.h"

#include <memory>

namespace File {

class SafeReplacement {
public:
    // Removes the leftovers of earlier replacements of `path`, then creates the temporary file,
    // empty and open for writing, with the old file's permissions (a new file's those the
    // process's file-creation mask allows). File::Exception when it cannot be created.
    explicit SafeReplacement(const UTF8String& path);
    // Removes the temporary file unless Commit succeeded.
    ~SafeReplacement();
    SafeReplacement(const SafeReplacement&) = delete;
    SafeReplacement& operator=(const SafeReplacement&) = delete;

    // Where the new content goes, from the first byte to the last (a large file straight to the
    // device, see SequentialWriteFile).
    const std::shared_ptr<SequentialWriteFile>& Access() const noexcept { return fFile; }
    const UTF8String& TemporaryName() const noexcept { return fName; }

    // Flushes the temporary file to the device, closes it, renames it over `path` and flushes
    // the folder. File::Exception on failure; the old file is then untouched unless the failure came
    // after the rename, which only the folder's flush can.
    void Commit();

private:
    void Forget() noexcept;

    UTF8String fPath;
    UTF8String fFolder;
    UTF8String fName;
    std::shared_ptr<SequentialWriteFile> fFile;
    bool fRenamed = false;
};

// Removes what killed or crashed replacements in the folder of `path` left behind (see above).
// Failures only leave clutter and are ignored.
void RemoveLeftoverTemporaries(const UTF8String& path) noexcept;

}  // namespace File
