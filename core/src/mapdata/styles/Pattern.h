#pragma once
// Wildcard patterns over database file paths. The wildcards: "..." any run of bytes, '/'
// included; "*" any run without '/'; "?" one byte other than '/'. Every other byte, a lone '.'
// among them, stands for itself. Patterns are matched from the end of the name backwards: the
// match key of a pattern (and of a file name) is its text with backslashes turned into '/', ASCII
// letters lowered and the byte order reversed, so that the file's own name is matched first.

#include "runtime/encoding/UTFString.h"

#include <string>

class Pattern {
public:
    Pattern() = default;
    // Keeps `text` as written and derives its match key (with the wildcard rewrites below).
    explicit Pattern(const UTF8String& text);

    // The text as written.
    const UTF8String& GetString() const noexcept { return fText; }
    // The reversed, case-folded, rewritten key that matching and ordering use.
    const UTF8String& Key() const noexcept { return fKey; }

    // Backslashes to '/', ASCII letters lowered, bytes reversed: the key of a file name (no
    // rewrites), and the first steps of a pattern's key.
    static std::string ReversedKey(const std::string& text);
    // Rewrites wildcard runs that match the same names into one spelling ("**" is "*", "*..." is
    // "...", "?" moves before "*" and "..."), pass after pass until a pass changes nothing.
    static void RewriteBadWildcardSequences(std::string& text);

    // Whether `name` matches `pattern`, byte for byte (case-sensitive; callers pass keys). The
    // search takes at most 1000 candidate states; beyond that it prints "Exceeded match limit:
    // NameMatchesPattern(...)" to standard error and answers no match.
    static bool NameMatchesPattern(const char* name, const char* pattern);

private:
    UTF8String fText;
    UTF8String fKey;
};
