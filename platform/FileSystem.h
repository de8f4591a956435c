#pragma once
// File-system services of the operating system for the core's file layer: descriptors with
// advisory share locks, positioned transfers, directory queries and the texts of error codes.
// Every call that fails returns a failure value and leaves the reason in LastError() (errno).

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Error code of the most recent failed call on this thread.
int LastError() noexcept;

// The system's sentence for an error code; empty when it has none.
std::string ErrorText(int code);

// How a file is opened and whom else it admits: kShared lets other shared openers in (readers),
// kExclusive admits nobody. The lock is advisory (cooperating openers only) and is held by the
// descriptor until it is closed.
enum class FileAccessMode { kReadShared, kReadWriteExclusive, kCreateExclusive };

// Opens an existing file (read or read-write) or creates/empties one (kCreateExclusive, which
// truncates only after the lock was obtained). Returns the descriptor or -1; a file locked by
// another opener fails with EWOULDBLOCK.
int OpenFile(const std::string& path, FileAccessMode mode);

// Creates a file that must not exist yet (never follows a symbolic link, never truncates),
// readable and writable by the owner only, exclusively locked. Returns the descriptor or -1
// (EEXIST when the name is taken).
int CreateNewFile(const std::string& path);

void CloseFile(int fd) noexcept;

// Reads up to `count` bytes (retrying interrupted calls). Returns the bytes read (0 at the end)
// or -1.
std::int64_t ReadSome(int fd, void* destination, std::size_t count) noexcept;

// Reads up to `count` bytes at `offset` without moving the file's position, so that several
// threads may read one descriptor at once. Returns the bytes read (0 at the end) or -1.
std::int64_t ReadSomeAt(int fd, void* destination, std::size_t count, std::uint64_t offset) noexcept;

// Writes every byte, looping over short writes. False on failure.
bool WriteAll(int fd, const void* source, std::size_t count) noexcept;

// Writes every byte at `offset` without moving the file's position, so that several threads may
// write distinct ranges of one descriptor at once. False on failure.
bool WriteAllAt(int fd, const void* source, std::size_t count, std::uint64_t offset) noexcept;

// Writes `count` pieces of `pieceBytes` bytes each, back to back from `offset`, without moving
// the file's position: one system call for many pieces. False on failure.
bool WriteAllPiecesAt(int fd, const void* const* pieces, std::size_t count, std::size_t pieceBytes,
                      std::uint64_t offset) noexcept;

// Switches the open file between transfers through the system's file cache (off, the default)
// and transfers straight between the caller's memory and the device (on), which skip the copy
// into the cache and the cache's own memory but need addresses, offsets and lengths that are
// multiples of the device's block size (the page size serves every common device; a transfer the
// device refuses fails with EINVAL). False when the file system has no direct transfers.
bool SetDirectTransfers(int fd, bool on) noexcept;

// Moves the position: whence is SEEK_SET, SEEK_CUR or SEEK_END. Returns the new position or -1.
std::int64_t Seek(int fd, std::int64_t offset, int whence) noexcept;

// The length of the open file, or -1.
std::int64_t FileLength(int fd) noexcept;

// Makes the open file exactly `length` bytes long.
bool Truncate(int fd, std::uint64_t length) noexcept;

// True when `fd` still is the file named `path` (same device and inode); used before removing a
// file by name so that a file someone put in its place survives.
bool IsSameFile(int fd, const std::string& path) noexcept;

// Existence of a file or folder; `pattern` paths whose last component holds * or ? are true
// when any entry matches.
bool PathExists(const std::string& path) noexcept;

bool RemoveFile(const std::string& path) noexcept;

// Removes the plain file `path` (never a folder or a symbolic link) only when nobody holds it
// open with a share lock, deciding under an exclusive lock of its own so that no opener slips in
// between. False when it is held, is not a plain file or cannot be removed.
bool RemoveFileNobodyHolds(const std::string& path) noexcept;

// Writes the open file's data and size through to the storage device (fsync).
bool SyncFile(int fd) noexcept;
// The same for a folder's entries, so that a rename or a new file in it survives a crash. A file
// system that cannot do this for folders counts as done.
bool SyncFolder(const std::string& path) noexcept;

// The file a path leads to: `path` itself unless it is a symbolic link, else the absolute path of
// the link's final target (which need not exist yet). Unchanged when the links cannot be followed.
std::string FollowLinks(const std::string& path);

// Gives the open file the permission bits of the file `like`; when `like` does not exist, those
// a new file gets under the process's file-creation mask (read and write for whom it allows).
// For a file written under a temporary name that will replace `like`.
bool MatchPermissions(int fd, const std::string& like) noexcept;

// Renames; with replace false it fails with EEXIST when `to` exists.
bool RenamePath(const std::string& from, const std::string& to, bool replace) noexcept;

// Creates one folder (EEXIST when it exists).
bool MakeFolder(const std::string& path) noexcept;

// True when `path` names a folder, or a link to one.
bool IsFolder(const std::string& path) noexcept;

// Names (not paths) of the entries of `folder` that match the shell pattern, skipping ".", ".."
// and hidden entries (names starting with '.'), either plain files (folders false) or folders.
// A folder that cannot be read gives nothing.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern, bool folders);

// The full path of the running program, or empty: the path named with SetExecutablePath, else
// the process's own image.
std::string ExecutablePath();
// Names the running program's path for a program that a loader runs, whose process image is
// the loader's (a Winelib program under Wine); set once at start-up. Empty forgets it.
void SetExecutablePath(const std::string& path);

}  // namespace platform
