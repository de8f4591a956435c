#include "runtime/files/SafeReplace.h"

#include "runtime/files/Folders.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

namespace File {
namespace {

// The temporary files of the replacements running in this process: of the files that carry this
// process's identifier, the only ones a clean-up must leave alone.
std::mutex gSavingLock;
std::set<std::string> gSaving;

// The number at the start of `text`, which then begins after it; nothing unless digits are there.
std::optional<std::uint64_t> TakeNumber(std::string_view& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool TakeText(std::string_view& text, std::string_view expected) {
    if (text.substr(0, expected.size()) != expected) return false;
    text.remove_prefix(expected.size());
    return true;
}

// The identifier of the process that made the temporary file `name` with `prefix`
// ("<prefix>-<process>-<tick>-<counter>.tmp", the counter possibly negative, as MakeTempName
// makes them); nothing for a name of any other form.
// The temporary files' own prefix: short, so that a destination whose name is as long as the
// file system allows still has a temporary file beside it.
constexpr std::string_view kTemporaryPrefix = "~lumora";

std::optional<std::uint32_t> SaverOf(std::string_view name, std::string_view prefix) {
    if (!TakeText(name, prefix) || !TakeText(name, "-")) return std::nullopt;
    const auto process = TakeNumber(name);
    if (!process || *process > 0xffffffffu || !TakeText(name, "-") || !TakeNumber(name) || !TakeText(name, "-"))
        return std::nullopt;
    TakeText(name, "-");
    if (!TakeNumber(name) || name != ".tmp") return std::nullopt;
    return static_cast<std::uint32_t>(*process);
}

UTF8String FolderOf(const UTF8String& path) {
    UTF8String folder = path;
    if (!GetParentOf(path, folder)) folder = UTF8String(".");
    return folder;
}

}  // namespace

void RemoveLeftoverTemporaries(const UTF8String& path) noexcept {
    try {
        // Where a replacement through a link writes its temporary files.
        const UTF8String target(platform::FollowLinks(SystemName(path)));
        const UTF8String folder = FolderOf(target);
        const UTF8String oldPrefix = NameWithoutPath(target);
        const std::uint32_t self = platform::ProcessId();
        for (const std::string& name : platform::ListFolder(folder.s, "*.tmp", false)) {
            // Any replacement's in the folder, and those that earlier versions named after the file.
            auto saver = SaverOf(name, kTemporaryPrefix);
            if (!saver) saver = SaverOf(name, oldPrefix.s);
            if (!saver) continue;
            const UTF8String temporary = Concat(folder, UTF8String(name));
            if (*saver == self) {
                std::lock_guard hold(gSavingLock);
                if (gSaving.count(temporary.s)) continue;
            } else if (platform::ProcessExists(*saver)) {
                continue;
            }
            platform::RemoveFileNobodyHolds(temporary.s);
        }
    } catch (const std::exception&) {
    }
}

SafeReplacement::SafeReplacement(const UTF8String& path)
    // Through a symbolic link the file it leads to is replaced, and the link stays.
    : fPath(UTF8String(platform::FollowLinks(SystemName(path)))), fFolder(FolderOf(fPath)) {
    // First, so that the space of earlier leftovers is free for this replacement.
    RemoveLeftoverTemporaries(fPath);
    const UTF8String prefix{std::string(kTemporaryPrefix)};
    for (;;) {
        fName = MakeTempName(fFolder, prefix);
        {
            std::lock_guard hold(gSavingLock);
            gSaving.insert(fName.s);
        }
        const int fd = platform::CreateNewFile(SystemName(fName));
        if (fd >= 0) {
            // Best effort: a file system without permission bits still takes the content.
            platform::MatchPermissions(fd, SystemName(fPath));
            fFile = std::make_shared<SequentialWriteFile>(fd, fName);
            return;
        }
        const Exception error(platform::LastError());
        Forget();
        if (error.GetErrorCode() != EEXIST) throw error;
    }
}

SafeReplacement::~SafeReplacement() {
    fFile.reset();
    if (!fRenamed) platform::RemoveFile(fName.s);
    Forget();
}

void SafeReplacement::Forget() noexcept {
    std::lock_guard hold(gSavingLock);
    gSaving.erase(fName.s);
}

void SafeReplacement::Commit() {
    // On the device before it replaces the old file, and the replacement itself after it: a crash
    // at any point leaves the old file or the new one, whole.
    fFile->FlushToDisk();
    fFile.reset();
    if (!platform::RenamePath(fName.s, SystemName(fPath), true)) ThrowLastError();
    fRenamed = true;
    if (!platform::SyncFolder(fFolder.s)) ThrowLastError();
}

}  // namespace File
