#pragma once
// The persistent reference to an outside file (a map database, say). Besides the absolute path
// it keeps the known databases folder the path lay under and the path relative to it, so that
// Resolve can find the file again after a move to another machine or user.

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <functional>

class PersistOStream;
class PersistIStream;

class Link {
public:
    using ExistsFunction = std::function<bool(const UTF8String& path)>;

    Link() = default;
    explicit Link(const UTF8String& path) { SetPath(path); }

    // Style 'W', the path, and the first databases folder (user, then system) it lies under
    // (a byte-wise prefix test), with the rest of the path relative to it.
    void SetPath(const UTF8String& path);
    UTF8String GetPath() const { return fPath; }

    // Looks for the file: the stored path; the relative path under this machine's folder of the
    // same kind; then ever longer trailing parts of the stored path under the user databases,
    // system databases and sample-documents folders. True with `out` set to the first candidate
    // `exists` accepts; false (and `out` untouched) otherwise. Paths written on another system
    // are split on both '/' and '\'.
    bool Resolve(UTF8String* out, const ExistsFunction& exists) const;
    bool Resolve(UTF8String* out) const;  // against the file system

    // The text after the last '/' or '\'; the whole path when there is neither.
    UTF8String NameWithoutPath() const;

    // Version 0x3000002, style (char), path, folder kind (char), relative path. Reading another
    // version throws the persist streams' version error.
    void Write(PersistOStream& stream) const;
    void Read(PersistIStream& stream);

    friend bool operator==(const Link&, const Link&) = default;

    char fPathStyle = 'W';
    UTF8String fPath;
    std::int8_t fRelativeTo = 0;  // File::kNoFolder, kSystemDatabasesFolder or kUserDatabasesFolder
    UTF8String fRelativePath;
};
