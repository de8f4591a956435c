/*
 * Stores a file reference in two forms, absolute and relative to a databases folder, and searches
 * for the file from them. SetPath fills both forms; Resolve tries them first and then falls back
 * on the trailing pieces of the path, asking the caller's `exists` about each candidate. Write and
 * Read carry the same four fields in the same order behind a version number.
 */
#include "runtime/links/Link.h"

#include "runtime/files/Folders.h"
#include "runtime/parsing/Parsing.h"
#include "runtime/persist/PersistStream.h"

#include <algorithm>
#include <vector>

namespace {

constexpr PersistObjectVersion kLinkVersion = 0x3000002;

}  // namespace

void Link::SetPath(const UTF8String& path) {
    fPathStyle = 'W';
    fPath = path;
    // Cleared first, so a path outside both folders keeps nothing from an earlier SetPath.
    fRelativePath = UTF8String(std::string(), path.header);
    fRelativeTo = File::kNoFolder;
    for (const std::int32_t kind : {File::kUserDatabasesFolder, File::kSystemDatabasesFolder}) {
        if (File::IsRelativeTo(path, File::GetFolderPath(kind), &fRelativePath)) {
            fRelativeTo = static_cast<std::int8_t>(kind);
            return;
        }
    }
}

bool Link::Resolve(UTF8String* out, const ExistsFunction& exists) const {
    auto found = [out](const UTF8String& path) {
        if (out) *out = path;
        return true;
    };
    if (fPath.s.empty()) return false;
    if (fPathStyle == 'W' && exists(fPath)) return found(fPath);
    if (fRelativeTo != 0 && !fRelativePath.s.empty()) {
        UTF8String relative = fRelativePath;
        // Changes only the copy; the stored relative path keeps the separators it was written
        // with.
        std::replace(relative.s.begin(), relative.s.end(), '\\', File::kSeparator);
        const UTF8String candidate = File::Concat(File::GetFolderPath(fRelativeTo), relative);
        if (exists(candidate)) return found(candidate);
    }
    std::vector<UTF8String> pieces;
    Parsing::Split(fPath, pieces, "/\\");
    const UTF8String folders[] = {File::GetFolderPath(File::kUserDatabasesFolder),
                                  File::GetFolderPath(File::kSystemDatabasesFolder),
                                  File::GetFolderPath(File::kSampleDocumentsFolder)};
    if (pieces.size() < 2) return false;
    UTF8String tail = pieces.back();
    // With pieces p, a, b the tails are b, then a/b; the first piece never joins in. Each tail is
    // tried in all three folders before it grows, so a match on b alone wins over one on a/b.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (i > 1) tail = File::Concat(pieces[pieces.size() - i], tail);
        for (const UTF8String& folder : folders) {
            const UTF8String candidate = File::Concat(folder, tail);
            if (exists(candidate)) return found(candidate);
        }
    }
    return false;
}

bool Link::Resolve(UTF8String* out) const {
    return Resolve(out, [](const UTF8String& path) { return File::Exist(path); });
}

UTF8String Link::NameWithoutPath() const {
    const std::size_t cut = fPath.s.find_last_of("/\\");
    if (cut == std::string::npos) return fPath;
    return UTF8String(fPath.s.substr(cut + 1), fPath.header);
}

void Link::Write(PersistOStream& stream) const {
    stream.WriteVersion(kLinkVersion);
    stream.WriteChar(fPathStyle);
    stream.WriteUTF8String(fPath);
    stream.WriteChar(static_cast<char>(fRelativeTo));
    stream.WriteUTF8String(fRelativePath);
}

void Link::Read(PersistIStream& stream) {
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kLinkVersion) PersistIStream::RaiseUnexpectedVersion(v);
    // Fills a local link first, so an exception partway through the stream leaves this one
    // unchanged.
    Link read;
    char relativeTo = 0;
    stream.ReadChar(read.fPathStyle);
    stream.ReadUTF8String(read.fPath);
    stream.ReadChar(relativeTo);
    stream.ReadUTF8String(read.fRelativePath);
    read.fRelativeTo = static_cast<std::int8_t>(relativeTo);
    *this = std::move(read);
}
