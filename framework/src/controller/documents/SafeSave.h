#pragma once
// Replacing a document or database file by a new one without ever losing both. For a target T
// the new content is written whole to W = T + ".tmp" and flushed to the device; then, when T
// exists, T is moved to O = T + ".old", W is moved to T and O is deleted; when T does not exist,
// W is moved to T. Every move is one that fails when its destination exists, so no step can
// silently replace a file it must not.
//
// A failure of the write (or a writer that answers false, a cancellation) deletes W and leaves T
// untouched. A failure of a move or of the deletion raises File::Exception and restores nothing:
//   move T to O fails: T old, O as it was, W new;
//   move W to T fails: T absent, O old, W new;
//   deleting O fails:  T new, O old, W absent.
// What such a failure, or a kill at any moment, leaves is put in order by RecoverInterruptedSave,
// which every save and every opening of T runs first: T absent with O present gets O back (the
// previous file, whole); with T present, O and W are leftovers and are deleted. So after the next
// start only the previous file or the new one stands at T, and no ".tmp" or ".old" file remains.

#include "runtime/encoding/UTFString.h"

#include <functional>
#include <memory>

namespace SafeSaving {

// The file operations of a save, replaceable so that tests can make each of them fail.
class IFileSteps {
public:
    virtual ~IFileSteps() = default;
    virtual bool Exists(const UTF8String& path);
    // Writes the file's content through to the device.
    virtual void Flush(const UTF8String& path);
    // A move that fails (File::Exception) when `to` exists.
    virtual void Rename(const UTF8String& from, const UTF8String& to);
    virtual void Delete(const UTF8String& path);
    // Writes the folder holding `path` through to the device, so that the moves survive a crash.
    virtual void SyncFolderOf(const UTF8String& path);
};

// Installs the steps every save uses (null puts the plain ones back); returns the previous ones.
std::shared_ptr<IFileSteps> SetFileSteps(std::shared_ptr<IFileSteps> steps);

UTF8String TemporaryNameFor(const UTF8String& target);  // T + ".tmp"
UTF8String OldNameFor(const UTF8String& target);        // T + ".old"

// Writes the whole new file at the path it is given; true on success, false when the write
// failed (already reported) or was cancelled.
using Writer = std::function<bool(const UTF8String& path)>;

// The protocol above. A writer's false becomes cancel_exception (nothing more to report); other
// errors pass to the caller after W is deleted.
void Save(const UTF8String& target, const Writer& write);

// Puts the files of an interrupted save of `target` in order (see above). Never throws: what it
// cannot tidy stays for the next time.
void RecoverInterruptedSave(const UTF8String& target) noexcept;

}  // namespace SafeSaving
