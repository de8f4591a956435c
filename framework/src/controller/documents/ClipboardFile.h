#pragma once
// The private clipboard of page items: one temporary file of the process, made on the first copy
// in the temporary folder with the name prefix "lumclipboard", created exclusively and readable
// and writable by its owner alone (0600). It is unlinked as soon as it is made, so no other
// program can open it by name and it is gone when the process ends, however it ends. UI thread
// only.
//
// Content: what LumDocumentUtils::WriteObjects writes on a typed stream from the file's start:
// uint32 count (tag 10), then per object, front first, its type name (ClassID: tag 16, version
// 0x3000000, uint8 length, bytes), its own fields and its children (uint32 count, each alike).

#include "runtime/files/FileAccess.h"

#include <memory>

namespace ClipboardFile {

// The file, made first when there is none.
std::shared_ptr<File::IFileAccess> Get();
// Whether there is one (a copy succeeded since the last release).
bool Has();
// Forgets the file; it is deleted once its last user lets go.
void Release();

}  // namespace ClipboardFile
