/*
 * Turns coverage list files into tables from file-path patterns to coverage paths, and answers
 * lookups against them. Load reads two folders; each file is parsed into a mapper of its own,
 * files that contradict each other are dropped, and the survivors are merged into one table.
 * Conflicts are treated differently by stage: inside a file they throw, between files they are
 * reported, and in Merge the incoming mapping wins. The tables carry no lock, so loading has to
 * finish before other threads look anything up.
 */
#include "mapdata/styles/CoverageMapper.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/parsing/Parsing.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

namespace {

const char kConflictInFile[] = "Pattern conflict: \"^1\" defined to be \"^2\", and then \"^3\" defined to be \"^4\"";
const char kConflictBetweenFiles[] =
    "Cannot read both ^1 and ^2: \"^3\" defined to be \"^4\" in the first file, and \"^5\" is defined to be \"^6\" in "
    "the second";

// The positions of the double quotes of a line.
std::vector<std::size_t> QuotePositions(const std::string& line) {
    std::vector<std::size_t> quotes;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '"') quotes.push_back(i);
    return quotes;
}

// Excludes both quotes: for "ab" with its quotes at 0 and 3, substr(1, 2) gives ab. Adjacent
// quotes give an empty text; `open` must be less than `close`.
UTF8String Between(const UTF8String& line, std::size_t open, std::size_t close) {
    return UTF8String(line.s.substr(open + 1, close - open - 1), line.header);
}

}  // namespace

bool CoverageMapper::AddMapping(const Pattern& pattern, const Path& path, Pattern& existingPattern, Path& existingPath) {
    // emplace leaves an existing entry alone and returns it, so one lookup serves both the
    // insertion and the conflict test.
    const auto [it, inserted] = fMappings.emplace(pattern, path);
    if (inserted || it->second == path) {
        fPaths.insert(path);
        return true;
    }
    existingPattern = it->first;
    existingPath = it->second;
    return false;
}

bool CoverageMapper::MapFilenameToCoverage(const UTF8String& filename, Path& coverage) const {
    // The name gets the same reversal and folding as a pattern's key but no wildcard rewrites,
    // since its bytes are to be taken literally.
    const std::string nameKey = Pattern::ReversedKey(filename.s);
    const Mappings::value_type* best = nullptr;
    // A linear scan: a wildcard can stand anywhere in a key, so the map's order cannot narrow the
    // search.
    for (const auto& mapping : fMappings) {
        const std::string& key = mapping.first.Key().s;
        if (best && key.size() <= best->first.Key().s.size()) continue;
        if (Pattern::NameMatchesPattern(nameKey.c_str(), key.c_str())) best = &mapping;
    }
    if (!best) return false;
    coverage = best->second;
    return true;
}

void CoverageMapper::Merge(const CoverageMapper& other) {
    fPaths.insert(other.fPaths.begin(), other.fPaths.end());
    for (const auto& [pattern, path] : other.fMappings) {
        const auto [it, inserted] = fMappings.emplace(pattern, path);
        // Replaces the coverage but not the stored pattern, which keeps its first spelling. The
        // replaced coverage also stays in fPaths, so it is still listed.
        if (!inserted) it->second = path;
    }
}

void CoverageMapper::Parse(const UTF8String& text) {
    std::vector<UTF8String> lines;
    Parsing::Split(text, lines, "\r\n");  // trimmed, empty lines dropped
    for (const UTF8String& line : lines) {
        if (line.s[0] == ':') continue;
        const std::vector<std::size_t> quotes = QuotePositions(line.s);
        // The last byte must be a quote, so text after the closing quote is a syntax error rather
        // than being ignored.
        const bool closed = line.s.back() == '"';
        if (quotes.size() == 2 && closed) {
            fPaths.insert(Path::Intern(Between(line, quotes[0], quotes[1])));
            continue;
        }
        if (quotes.size() == 4 && closed &&
            Parsing::RemoveWhitespace(Between(line, quotes[1], quotes[2]), true, true).s == ",") {
            const Path coverage = Path::Intern(Between(line, quotes[0], quotes[1]));
            const Pattern pattern(Between(line, quotes[2], quotes[3]));
            Pattern storedPattern;
            Path storedPath;
            if (!AddMapping(pattern, coverage, storedPattern, storedPath))
                throw Formatting::Exception(kConflictInFile, pattern.GetString(), coverage.GetString(),
                                            storedPattern.GetString(), storedPath.GetString());
            continue;
        }
        // Reached for any other shape, such as three quotes, or two quoted texts with something
        // besides a single comma between them.
        throw Formatting::Exception("Syntax error: ^1", line);
    }
}

void CoverageMapper::ReadFiles(const std::vector<UTF8String>& paths) {
    // Each readable file on its own, in bytewise order of the paths.
    std::map<std::string, CoverageMapper> kept;
    for (const UTF8String& path : paths) {
        // The try block sits inside the loop so that one bad file does not stop the rest. The
        // mapper is local to it, so the lines parsed before an error are discarded with it.
        try {
            std::string bytes;
            File::ReadAll(path, bytes);
            MakeUTF8BasedOnBOM(bytes);
            CoverageMapper mapper;
            mapper.Parse(UTF8String(std::move(bytes)));
            // A path listed twice is read twice but kept once, so a file cannot conflict with
            // itself.
            kept.insert_or_assign(path.s, std::move(mapper));
        } catch (const std::exception& e) {
            ErrorMessages::Post(Formatting::Substitute("Cannot read ^1: ^2", File::NameWithoutPath(path),
                                                       ErrorMessages::FromException(e)));
        }
    }

    // The first file to map a key owns it; a later file that maps it elsewhere is rejected with
    // its owner, unless one of the two already stands rejected.
    struct Owner {
        // Both pointers lead into `kept`, which is not changed after the reading loop. The address
        // of a file's key therefore serves as its identity in `rejected`.
        const std::string* file;
        const Pattern* pattern;
        Path coverage;
    };
    std::map<std::string, Owner> owners;
    std::set<const std::string*> rejected;
    for (const auto& [file, mapper] : kept) {
        for (const auto& [pattern, coverage] : mapper.fMappings) {
            // A key keeps its first owner even after that file is rejected. If A maps a key to
            // River and B and C both map it to Lake, A and B are rejected, C's clash with A is
            // passed over, and C is merged.
            const auto [it, first] = owners.emplace(pattern.Key().s, Owner{&file, &pattern, coverage});
            const Owner& owner = it->second;
            if (first || owner.coverage == coverage) continue;
            if (rejected.count(&file) || rejected.count(owner.file)) continue;
            ErrorMessages::Post(Formatting::Substitute(kConflictBetweenFiles, File::NameWithoutPath(UTF8String(file)),
                                                       File::NameWithoutPath(UTF8String(*owner.file)), pattern.GetString(),
                                                       coverage.GetString(), owner.pattern->GetString(),
                                                       owner.coverage.GetString()));
            rejected.insert(&file);
            rejected.insert(owner.file);
        }
    }
    // Waits until the comparison is complete, because a file can still be rejected by one that
    // comes later in the order.
    for (const auto& [file, mapper] : kept)
        if (!rejected.count(&file)) Merge(mapper);
}

void CoverageMapper::ReadFolder(const UTF8String& folder) {
    std::vector<UTF8String> files;
    File::ListFolder(files, folder, "*.coverages.txt", File::kListFiles);
    ReadFiles(files);
}

void CoverageMapper::Load() {
    CoverageMapper system, user;
    system.ReadFolder(File::Concat(File::GetFolderPath(File::kSystemDatabasesFolder), "Coverages"));
    user.ReadFolder(File::Concat(File::GetFolderPath(File::kUserDatabasesFolder), "Coverages"));
    // The system mapper is replaced outright, whereas the user mapper is merged into: its earlier
    // entries stay unless a file maps the same key.
    GetSystemCoverageMapper() = std::move(system);
    GetUserCoverageMapper().Merge(user);
}

CoverageMapper& GetSystemCoverageMapper() {
    // Built on the first call, which the language makes thread-safe; that covers construction, not
    // later changes to the contents.
    static CoverageMapper mapper;
    return mapper;
}

CoverageMapper& GetUserCoverageMapper() {
    static CoverageMapper mapper;
    return mapper;
}
