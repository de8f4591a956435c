#pragma once
// A previous-generation document as a new document: one map page item per old map that converts.
// No command reaches it yet; the reader's own self-test and the tests call it.

#include "document/model/Model.h"

#include "runtime/encoding/UTFString.h"

#include <memory>

namespace PreviousGenerationImport {

// A new document (proposed 1000 by 1000 points) holding the file's maps, the last converted map
// first in the top group, sized to its content with a 72-point margin, with nothing to undo.
// Formatting::Exception "Cannot open ^1, errno ^2" (the path, the system's error number) when the
// file cannot be opened; Lumora2::Error from reading it. A map that does not convert is reported
// (a cancellation silently) and left out, and the count of those is posted as one message; when
// no map has converted yet, the last map's failure ends the import instead.
std::shared_ptr<Model> ImportLumora2Document(const UTF8String& path);

}  // namespace PreviousGenerationImport
