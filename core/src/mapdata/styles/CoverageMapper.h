#pragma once
// Coverage lists: "*.coverages.txt" files in a "Coverages" folder that map wildcard patterns over
// database file paths to coverage style paths, and declare coverage paths for the style dialogs.
// Two process-wide mappers exist, one read from the common map-databases folder and one from the
// user's; both are loaded once at start-up (Load) and only read afterwards, from any thread.
//
// File syntax, one declaration a line after trimming white space; empty lines and lines that
// begin with ':' are ignored:
//   "Coverage/Drainage/River"                      declares a coverage path
//   "Coverage/Drainage/River", ".../rivers*/..."   maps a pattern (Pattern.h) to a coverage
// Quoted texts are taken as they stand (no escapes); bytes before the first quote are not read.

#include "mapdata/styles/Path.h"
#include "mapdata/styles/Pattern.h"
#include "runtime/encoding/UTFString.h"

#include <map>
#include <set>
#include <vector>

class CoverageMapper {
public:
    // Patterns ordered by their keys, bytewise.
    struct KeyLess {
        bool operator()(const Pattern& a, const Pattern& b) const noexcept { return a.Key().s < b.Key().s; }
    };
    using Mappings = std::map<Pattern, Path, KeyLess>;

    // Adds the mapping; true when the key is new or already maps to `path` (case ignored; the
    // path then joins the set, which keeps an existing spelling). Otherwise nothing changes, the
    // outputs receive the stored pattern and coverage, and the result is false.
    bool AddMapping(const Pattern& pattern, const Path& path, Pattern& existingPattern, Path& existingPath);
    // The coverage of the longest matching pattern key (the first in key order among equally long
    // ones) for a database file's full path; false, with `coverage` untouched, when none matches.
    bool MapFilenameToCoverage(const UTF8String& filename, Path& coverage) const;
    // Every coverage path declared or mapped, ordered and unique by Path's case-insensitive order.
    const std::set<Path>& GetPaths() const noexcept { return fPaths; }
    const Mappings& GetMappings() const noexcept { return fMappings; }

    // Adds the other's paths and its mappings; a key already present takes the other's coverage.
    void Merge(const CoverageMapper& other);
    // Reads one file's text; the first bad line throws Formatting::Exception ("Syntax error: ^1"
    // or the pattern-conflict message) and leaves what was read before it.
    void Parse(const UTF8String& text);
    // Reads each file into a mapper of its own; a file that fails is reported through the error
    // queue ("Cannot read ^1: ^2") and skipped. Files that map one key to different coverages
    // are reported ("Cannot read both ...") and both skipped. The rest are merged in bytewise
    // order of their paths.
    void ReadFiles(const std::vector<UTF8String>& paths);
    // ReadFiles over the folder's "*.coverages.txt" files; a missing folder reads nothing.
    void ReadFolder(const UTF8String& folder);

    // Reads the "Coverages" folders of the common and of the user's map-databases folder into the
    // system and the user mapper. Called once at start-up, before any other thread reads them.
    static void Load();

private:
    std::set<Path> fPaths;
    Mappings fMappings;
};

CoverageMapper& GetSystemCoverageMapper();
CoverageMapper& GetUserCoverageMapper();
