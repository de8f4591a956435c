/*
 * Resolves a colon-separated path to a local file by walking folders from a queue. The
 * two-argument form supplies the two databases folders as roots; the other reduces the path to a
 * file name, takes folders from the front of the queue and appends their subfolders at the back.
 * That first-in, first-out order is what puts shallow files before deep ones and earlier roots
 * before later ones.
 */
#include "map/pageitem/FindDatabaseFile.h"

#include "runtime/files/Folders.h"
#include "runtime/parsing/Parsing.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>
#include <string>

namespace PreviousGenerationMaps {

namespace {

// The last ':'-separated component, trimmed; empty components count (a trailing ':' leaves an
// empty name).
UTF8String SoughtName(const UTF8String& oldPath) {
    const std::string& text = oldPath.s;
    // For "Disk:Maps:World.vdb" the last colon is at index 9, so the text from index 10,
    // "World.vdb", is kept. Without a colon the whole text is the name.
    const std::size_t colon = text.rfind(':');
    UTF8String last = oldPath;
    last.s = colon == std::string::npos ? text : text.substr(colon + 1);
    return Parsing::RemoveWhitespace(last, true, true);
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    // The four-iterator form also rejects names of different length. Bytes outside A to Z must
    // match exactly, whatever the locale.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The folder's identity on the file system, so that links to one folder meet; the path itself
// when it cannot be resolved.
std::string Identity(const UTF8String& folder) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(folder.s), error);
    return error ? folder.s : canonical.string();
}

}  // namespace

bool FindDatabaseFile(const UTF8String& oldPath, const std::vector<UTF8String>& roots, UTF8String& found) {
    const UTF8String sought = SoughtName(oldPath);
    if (sought.s.empty()) return false;
    const UTF8String everything("*");
    std::deque<UTF8String> queue(roots.begin(), roots.end());
    std::set<std::string> searched;
    while (!queue.empty()) {
        const UTF8String folder = queue.front();
        queue.pop_front();
        // A folder is marked when it is taken out, not when queued, so it may wait in the queue
        // twice; the second visit ends here.
        if (!searched.insert(Identity(folder)).second) continue;
        std::vector<UTF8String> files;
        File::ListFolder(files, folder, everything, File::kListFiles);
        for (const UTF8String& file : files) {
            if (SameNameIgnoringCase(File::NameWithoutPath(file).s, sought.s)) {
                found = file;
                return true;
            }
        }
        std::vector<UTF8String> folders;
        File::ListFolder(folders, folder, everything, File::kListFolders);
        // Only this folder's children are sorted; folders already queued keep their places ahead
        // of them.
        std::stable_sort(folders.begin(), folders.end(), [](const UTF8String& a, const UTF8String& b) { return a.s < b.s; });
        queue.insert(queue.end(), folders.begin(), folders.end());
    }
    return false;
}

bool FindDatabaseFile(const UTF8String& oldPath, UTF8String& found) {
    return FindDatabaseFile(oldPath,
                            {File::GetFolderPath(File::kUserDatabasesFolder), File::GetFolderPath(File::kSystemDatabasesFolder)},
                            found);
}

}  // namespace PreviousGenerationMaps
