#pragma once
// Style-hierarchy names: slash-separated paths such as "Coverage/Ocean/Coast". Every text is
// interned once, exactly as spelled, in one process-wide table; a Path holds only the token of
// its entry, so copying is a pointer copy. Comparisons ignore ASCII letter case (other bytes
// compare as unsigned values), so "coverage/ocean" names the same style as "Coverage/Ocean"
// although both spellings are interned and each keeps its own.

#include "runtime/encoding/UTFString.h"

#include <vector>

class PersistIStream;
class PersistOStream;

// The process-wide table of interned texts. Created on first use, never destroyed; entries are
// never removed or changed, so a token stays valid and readable without a lock for the life of
// the process. Interning takes the table's own lock and may run on any thread.
class PathStringManager {
public:
    using Token = const UTF8String*;

    // The entry whose bytes and header equal `text` (case-sensitive), inserting a copy when absent.
    static Token Intern(const UTF8String& text);
    static const UTF8String& TokenToString(Token token) noexcept { return *token; }
};

class Path {
public:
    // The empty path (the interned empty text).
    Path();
    // Interns `text`.
    static Path Intern(const UTF8String& text) { return Path(PathStringManager::Intern(text)); }

    const UTF8String& GetString() const noexcept { return *fToken; }
    PathStringManager::Token Token() const noexcept { return fToken; }

    // False when the text holds no '/'; otherwise `parent` becomes the text before the last '/'.
    bool GetParent(Path& parent) const;
    // The prefix ending before each '/', from the left, then the path itself; the empty path
    // gives one element, itself. `lineage` is replaced.
    void GetLineage(std::vector<Path>& lineage) const;
    // The text after the last '/', or the whole text.
    UTF8String GetLeafName() const;
    // Whether this path equals `ancestor` or lies below it: this text starts with the other's
    // text (ASCII case ignored) and, when longer, continues there with '/'. "Coverage/City" is
    // under "Coverage"; "Coverages" is not.
    bool IsUnder(const Path& ancestor) const;

    // Version word 0x3000000, then the text.
    void Write(PersistOStream& out) const;
    // Reads what Write wrote and interns the text; another version word raises the stream's
    // unexpected-version error before anything is interned.
    void Read(PersistIStream& in);

    // Case-insensitive three-way comparison of the two texts: negative, 0 or positive.
    static int Compare(const Path& a, const Path& b) noexcept;
    friend bool operator==(const Path& a, const Path& b) noexcept { return a.fToken == b.fToken || Compare(a, b) == 0; }
    friend bool operator<(const Path& a, const Path& b) noexcept { return Compare(a, b) < 0; }

private:
    explicit Path(PathStringManager::Token token) noexcept : fToken(token) {}
    PathStringManager::Token fToken;
};

// Case-insensitive comparison of two byte texts as Path orders them (ASCII letters folded).
int CompareIgnoringCase(const UTF8String& a, const UTF8String& b) noexcept;
