#include "controller/documents/SafeSave.h"

#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/files/SafeReplace.h"
#include "runtime/threads/Cancellation.h"
#include "platform/FileSystem.h"

#include <mutex>

namespace SafeSaving {
namespace {

std::mutex gStepsLock;

std::shared_ptr<IFileSteps>& InstalledSteps() {
    static std::shared_ptr<IFileSteps> steps = std::make_shared<IFileSteps>();
    return steps;
}

std::shared_ptr<IFileSteps> Steps() {
    std::lock_guard hold(gStepsLock);
    return InstalledSteps();
}

void DeleteQuietly(IFileSteps& steps, const UTF8String& path) noexcept {
    try {
        if (steps.Exists(path)) steps.Delete(path);
    } catch (...) {
    }
}

}  // namespace

bool IFileSteps::Exists(const UTF8String& path) { return File::Exist(path); }

void IFileSteps::Flush(const UTF8String& path) { File::Win32FileAccess(path, File::kRead).FlushToDisk(); }

void IFileSteps::Rename(const UTF8String& from, const UTF8String& to) { File::Rename(from, to); }

void IFileSteps::Delete(const UTF8String& path) { File::Delete(path); }

void IFileSteps::SyncFolderOf(const UTF8String& path) {
    UTF8String folder;
    if (!File::GetParentOf(path, folder)) folder = UTF8String(".");
    // A folder that cannot be flushed (some file systems refuse) still holds the moves; only a
    // power failure could undo them, which the next start then repairs.
    platform::SyncFolder(File::SystemName(folder));
}

std::shared_ptr<IFileSteps> SetFileSteps(std::shared_ptr<IFileSteps> steps) {
    if (!steps) steps = std::make_shared<IFileSteps>();
    std::lock_guard hold(gStepsLock);
    std::swap(InstalledSteps(), steps);
    return steps;
}

UTF8String TemporaryNameFor(const UTF8String& target) { return UTF8String(target.s + ".tmp"); }

UTF8String OldNameFor(const UTF8String& target) { return UTF8String(target.s + ".old"); }

void Save(const UTF8String& target, const Writer& write) {
    const auto steps = Steps();
    RecoverInterruptedSave(target);
    const UTF8String old = OldNameFor(target);
    const UTF8String temporary = TemporaryNameFor(target);
    try {
        if (!write(temporary)) throw cancel_exception();
        // The new file is on the device before anything of the old one moves.
        steps->Flush(temporary);
    } catch (...) {
        DeleteQuietly(*steps, temporary);
        throw;
    }
    if (steps->Exists(target)) {
        steps->Rename(target, old);
        steps->Rename(temporary, target);
        steps->SyncFolderOf(target);
        steps->Delete(old);
    } else {
        steps->Rename(temporary, target);
        steps->SyncFolderOf(target);
    }
}

void RecoverInterruptedSave(const UTF8String& target) noexcept {
    try {
        const auto steps = Steps();
        const UTF8String old = OldNameFor(target);
        const UTF8String temporary = TemporaryNameFor(target);
        // What a document writer killed while it wrote W left beside W.
        File::RemoveLeftoverTemporaries(temporary);
        if (!steps->Exists(target) && steps->Exists(old)) {
            // Killed or failed between the two moves: the previous file comes back whole. The new
            // one in W may be incomplete as far as anyone can tell now, so it goes.
            steps->Rename(old, target);
            steps->SyncFolderOf(target);
        }
        DeleteQuietly(*steps, temporary);
        if (steps->Exists(target)) DeleteQuietly(*steps, old);
    } catch (...) {
    }
}

}  // namespace SafeSaving
