/*
 * Stores each distinct style text once and implements the path operations on top of those shared
 * entries. Identity and equality differ here: the table tells spellings apart, while Compare and
 * IsUnder fold ASCII case. Operations that yield another path cut the text at a slash and intern
 * the piece, so they may take the table's lock and add an entry; comparisons just read.
 */
#include "mapdata/styles/Path.h"

#include "numerics/hash/Hash.h"
#include "runtime/persist/PersistStream.h"
#include "runtime/threads/PaddedLock.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

struct EntryHash {
    // Hashes the text behind the pointer, not the pointer. The header is left out, so texts that
    // differ in it alone share a hash and are told apart by EntryEqual.
    std::size_t operator()(PathStringManager::Token t) const noexcept { return Hash::Lookup3(t->s.data(), t->s.size()); }
};
struct EntryEqual {
    bool operator()(PathStringManager::Token a, PathStringManager::Token b) const noexcept { return *a == *b; }
};

class Table {
public:
    PathStringManager::Token Intern(const UTF8String& text) {
        // Held across both the search and the insertion; otherwise two threads could each add the
        // same text and hand out different tokens for it.
        std::lock_guard<PaddedLock> hold(fLock);
        // The address of the caller's text is used just as a search key; what gets stored is the
        // copy made below.
        if (auto it = fEntries.find(&text); it != fEntries.end()) return *it;
        // Entries live until the process ends: tokens are handed out without reference counts.
        const PathStringManager::Token entry = new UTF8String(text);
        fEntries.insert(entry);
        return entry;
    }

private:
    PaddedLock fLock;
    std::unordered_set<PathStringManager::Token, EntryHash, EntryEqual> fEntries;
};

// Created on first use (the static initialisers of the built-in paths, before any other thread
// runs) and deliberately never destroyed, so paths held by other statics stay readable while the
// process shuts down.
Table& TheTable() {
    static Table* const table = new Table;
    return *table;
}

// Works on unsigned values because char may be signed, which would sort bytes from 0x80 up before
// ASCII.
unsigned char Folded(char c) noexcept {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Whether the first n bytes of a and b agree, ASCII case ignored (both hold at least n bytes).
bool PrefixEqualIgnoringCase(const std::string& a, const std::string& b, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

}  // namespace

PathStringManager::Token PathStringManager::Intern(const UTF8String& text) { return TheTable().Intern(text); }

int CompareIgnoringCase(const UTF8String& a, const UTF8String& b) noexcept {
    const std::size_t n = std::min(a.s.size(), b.s.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = Folded(a.s[i]), y = Folded(b.s[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // With a common prefix the shorter text comes first, so "Coverage" sorts before
    // "Coverage/City".
    return a.s.size() == b.s.size() ? 0 : (a.s.size() < b.s.size() ? -1 : 1);
}

Path::Path() {
    // Cached so that later default constructions skip the table and its lock.
    static const PathStringManager::Token empty = PathStringManager::Intern(UTF8String());
    fToken = empty;
}

int Path::Compare(const Path& a, const Path& b) noexcept {
    // Equal tokens settle it without reading the text; different tokens may still be equal, as two
    // spellings of one name are.
    return a.fToken == b.fToken ? 0 : CompareIgnoringCase(*a.fToken, *b.fToken);
}

bool Path::GetParent(Path& parent) const {
    const std::string& s = fToken->s;
    const std::size_t slash = s.rfind('/');
    if (slash == std::string::npos) return false;
    // `parent` may be this very object: `s` refers to the interned entry, not to the Path being
    // assigned.
    parent = Intern(UTF8String(s.substr(0, slash), fToken->header));
    return true;
}

void Path::GetLineage(std::vector<Path>& lineage) const {
    lineage.clear();
    const std::string& s = fToken->s;
    // A leading slash yields the empty path as the first element: "/a" gives "" and then "/a".
    for (std::size_t slash = s.find('/'); slash != std::string::npos; slash = s.find('/', slash + 1))
        lineage.push_back(Intern(UTF8String(s.substr(0, slash), fToken->header)));
    lineage.push_back(*this);
}

UTF8String Path::GetLeafName() const {
    const std::string& s = fToken->s;
    const std::size_t slash = s.rfind('/');
    return slash == std::string::npos ? *fToken : UTF8String(s.substr(slash + 1), fToken->header);
}

bool Path::IsUnder(const Path& ancestor) const {
    const std::string& s = fToken->s;
    const std::string& a = ancestor.fToken->s;
    const std::size_t n = a.size();
    if (s.size() < n) return false;
    // Under an empty ancestor n is 0, so a non-empty path passes here only if it begins with '/'.
    if (s.size() > n && s[n] != '/') return false;
    return PrefixEqualIgnoringCase(s, a, n);
}

void Path::Write(PersistOStream& out) const {
    out.WriteVersion(kPersistVersion);
    out.WriteUTF8String(*fToken);
}

void Path::Read(PersistIStream& in) {
    const PersistObjectVersion version = in.ReadVersion();
    if (version != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(version);
    UTF8String text;
    in.ReadUTF8String(text);
    fToken = PathStringManager::Intern(text);
}
