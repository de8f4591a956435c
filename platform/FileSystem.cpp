/*
 * Gives the rest of the program its Linux file operations in terms of paths, descriptors and plain
 * results. A failing call typically returns false or -1 and leaves the reason in errno, which
 * LastError and ErrorText hand on, so clean-up after a failure takes care not to overwrite it.
 * OpenFile and CreateNewFile tie a non-waiting flock to the descriptor they return, and
 * RemoveFileNobodyHolds tests that same lock before it deletes. The only state kept between calls
 * is the executable path a caller has named, guarded by a mutex.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <mutex>
#include <string>
#include <glob.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {
namespace {

// Takes the share lock that matches `exclusive`, without waiting for another holder.
bool Lock(int fd, bool exclusive) noexcept {
    for (;;) {
        // flock binds the lock to the open file description, so no unlock call exists here:
        // closing the descriptor releases it. With LOCK_NB a conflicting holder makes this fail at
        // once with EWOULDBLOCK, which callers see through errno.
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Returns -1 whatever close does, so an opening function can clean up and report its failure in
// one return statement, with errno still telling why the earlier step failed.
int CloseKeepingError(int fd) noexcept {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
}

// Only * and ? count. A name such as "a[1].txt" is looked up literally by PathExists, although
// glob would read the brackets as a set.
bool HasWildcard(const std::string& name) noexcept { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

int LastError() noexcept { return errno; }

std::string ErrorText(int code) {
    char buffer[256] = {};
    // The GNU variant may return a static text instead of filling the buffer.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    if (!text) return std::string();
    // glibc words a code it doesn't know as "Unknown error N". That text is turned into an empty
    // string, so an empty result means there is no description.
    const std::string unknown = "Unknown error";
    std::string result(text);
    if (result.compare(0, unknown.size(), unknown) == 0) return std::string();
    return result;
}

// Returns a locked descriptor, or -1 with errno set. Readers share the lock; both writing modes
// need it alone, so a writer fails while any reader holds the file, and the reverse.
int OpenFile(const std::string& path, FileAccessMode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case FileAccessMode::kReadShared: flags |= O_RDONLY; break;
        case FileAccessMode::kReadWriteExclusive: flags |= O_RDWR; break;
        // O_TRUNC is left out on purpose: it would empty the file at open, before the lock shows
        // whether someone else is using it. The ftruncate below does the emptying once the lock is
        // held.
        case FileAccessMode::kCreateExclusive: flags |= O_RDWR | O_CREAT; break;
    }
    int fd;
    do fd = ::open(path.c_str(), flags, 0666); while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat info {};
    // A read-only open of a folder succeeds on Linux, so it has to be refused here. errno is set
    // after close, which could otherwise change it.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    if (!Lock(fd, mode != FileAccessMode::kReadShared)) return CloseKeepingError(fd);
    if (mode == FileAccessMode::kCreateExclusive && ::ftruncate(fd, 0) != 0) return CloseKeepingError(fd);
    return fd;
}

int CreateNewFile(const std::string& path) {
    int fd;
    // O_EXCL makes an existing name fail with EEXIST, a symbolic link included, so the descriptor
    // always belongs to a file made by this call. Mode 0600 keeps it to its owner;
    // MatchPermissions can widen that later.
    do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    if (!Lock(fd, true)) return CloseKeepingError(fd);
    return fd;
}

void CloseFile(int fd) noexcept {
    if (fd >= 0) ::close(fd);
}

// May deliver fewer bytes than asked; 0 means the end of the file, or a count of 0. Only
// interruption by a signal is retried.
std::int64_t ReadSome(int fd, void* destination, std::size_t count) noexcept {
    for (;;) {
        const ssize_t got = ::read(fd, destination, count);
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
    }
}

std::int64_t ReadSomeAt(int fd, void* destination, std::size_t count, std::uint64_t offset) noexcept {
    // off_t is signed, so a larger offset would turn negative in the cast below.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        errno = EINVAL;
        return -1;
    }
    for (;;) {
        const ssize_t got = ::pread(fd, destination, count, static_cast<off_t>(offset));
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
    }
}

bool WriteAll(int fd, const void* source, std::size_t count) noexcept {
    const char* p = static_cast<const char*>(source);
    while (count > 0) {
        const ssize_t put = ::write(fd, p, count);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write that takes nothing sets no errno and would keep this loop running for ever, so
        // it is reported as an I/O error.
        if (put == 0) {
            errno = EIO;
            return false;
        }
        p += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool WriteAllAt(int fd, const void* source, std::size_t count, std::uint64_t offset) noexcept {
    const char* p = static_cast<const char*>(source);
    while (count > 0) {
        // Compared by subtraction because offset + count could itself overflow. The check is
        // repeated each round with the advanced offset and the reduced count.
        if (offset > static_cast<std::uint64_t>(INT64_MAX) - count) {
            errno = EINVAL;
            return false;
        }
        const ssize_t put = ::pwrite(fd, p, count, static_cast<off_t>(offset));
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) {
            errno = EIO;
            return false;
        }
        p += put;
        offset += static_cast<std::uint64_t>(put);
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

// Writes equally sized pieces, scattered in memory, as one contiguous run from offset. pieceBytes
// must not be 0, since the bytes written are divided by it.
bool WriteAllPiecesAt(int fd, const void* const* pieces, std::size_t count, std::size_t pieceBytes,
                      std::uint64_t offset) noexcept {
    // A few dozen pieces a call is what the callers pass; IOV_MAX bounds a call in any case.
    constexpr std::size_t kPiecesPerCall = 64;
    iovec vectors[kPiecesPerCall];
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = std::min({count - done, kPiecesPerCall, static_cast<std::size_t>(IOV_MAX)});
        const std::size_t bytes = n * pieceBytes;
        if (offset > static_cast<std::uint64_t>(INT64_MAX) - bytes) {
            errno = EINVAL;
            return false;
        }
        // iovec has no const form of its pointer; pwritev only reads through it.
        for (std::size_t i = 0; i < n; ++i) vectors[i] = {const_cast<void*>(pieces[done + i]), pieceBytes};
        const ssize_t put = ::pwritev(fd, vectors, static_cast<int>(n), static_cast<off_t>(offset));
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) {
            errno = EIO;
            return false;
        }
        // A short write ends inside some piece: its rest goes by plain positioned writes.
        const auto whole = static_cast<std::size_t>(put) / pieceBytes;
        // With pieces of 4096 bytes and 10000 bytes written, whole is 2 and part is 1808. The
        // offset moves on by 8192, the remaining 2288 bytes of the third piece go to offset +
        // 1808, and the next pwritev starts on a piece boundary again.
        const auto part = static_cast<std::size_t>(put) % pieceBytes;
        offset += static_cast<std::uint64_t>(whole) * pieceBytes;
        done += whole;
        if (part != 0) {
            const char* rest = static_cast<const char*>(pieces[done]) + part;
            if (!WriteAllAt(fd, rest, pieceBytes - part, offset + part)) return false;
            offset += pieceBytes;
            ++done;
        }
    }
    return true;
}

bool SetDirectTransfers(int fd, bool on) noexcept {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    const int wanted = on ? (flags | O_DIRECT) : (flags & ~O_DIRECT);
    // The second fcntl is skipped when the flag already stands as wanted. File systems without
    // direct I/O can refuse O_DIRECT, which gives false.
    return wanted == flags || ::fcntl(fd, F_SETFL, wanted) == 0;
}

std::int64_t Seek(int fd, std::int64_t offset, int whence) noexcept { return ::lseek(fd, offset, whence); }

std::int64_t FileLength(int fd) noexcept {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return -1;
    return info.st_size;
}

bool Truncate(int fd, std::uint64_t length) noexcept {
    if (length > static_cast<std::uint64_t>(INT64_MAX)) {
        errno = EFBIG;
        return false;
    }
    for (;;) {
        if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool IsSameFile(int fd, const std::string& path) noexcept {
    struct stat open {}, named {};
    // lstat rather than stat: a symbolic link at path counts as a different file, even when it
    // leads to the open one.
    if (::fstat(fd, &open) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool PathExists(const std::string& path) noexcept {
    const std::size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (HasWildcard(last)) {
        glob_t found{};
        // GLOB_NOESCAPE makes a backslash an ordinary character of the name. The order of matches
        // doesn't matter, as only their presence is asked for.
        const int rc = ::glob(path.c_str(), GLOB_NOSORT | GLOB_NOESCAPE, nullptr, &found);
        const bool any = rc == 0 && found.gl_pathc > 0;
        ::globfree(&found);
        return any;
    }
    struct stat info {};
    // stat follows links, so a link whose target is gone counts as not existing.
    return ::stat(path.c_str(), &info) == 0;
}

bool RemoveFile(const std::string& path) noexcept {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

bool RemoveFileNobodyHolds(const std::string& path) noexcept {
    int fd;
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, and O_NOFOLLOW refuses a
    // symbolic link as the last component.
    do fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat info {};
    bool removed = false;
    // The order matters: the name is compared only once the lock is held, because the path may
    // have been renamed or replaced between open and lock. The lock stays held through the unlink.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && Lock(fd, true) && IsSameFile(fd, path))
        removed = ::unlink(path.c_str()) == 0;
    CloseKeepingError(fd);
    return removed;
}

bool SyncFile(int fd) noexcept {
    for (;;) {
        if (::fsync(fd) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool SyncFolder(const std::string& path) noexcept {
    int fd;
    do fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    // Some file systems can't sync a folder and answer EINVAL or ENOTSUP; that counts as success.
    // errno is looked at only when SyncFile has failed.
    bool synced = SyncFile(fd) || errno == EINVAL || errno == ENOTSUP;
    CloseKeepingError(fd);
    return synced;
}

namespace {

// The process's file-creation mask, read without changing it (umask(2) can only set it, which
// would race with other threads creating files); 022 when the system does not tell.
mode_t CreationMask() noexcept {
    int fd;
    do fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return 022;
    char text[4096];
    const std::int64_t got = ReadSome(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return 022;
    text[got] = 0;
    const char* line = std::strstr(text, "Umask:");
    if (!line) return 022;
    // The value is octal text after the six characters of "Umask:"; strtoul skips the white space
    // between. "0022" gives 022.
    return static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777);
}

}  // namespace

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    // A bounded walk: a cycle of links ends it with the path as given.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        // A path that doesn't exist is returned as reached, so a link to a file not yet created
        // still yields that file's path.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
        // incomplete and the path as given is returned.
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(length));
        if (target[0] != '/') {
            const std::size_t slash = current.rfind('/');
            // A relative target counts from the folder holding the link: "/a/b/link" pointing to
            // "../c" becomes "/a/b/../c".
            target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
        }
        current = target;
    }
    return path;
}

bool MatchPermissions(int fd, const std::string& like) noexcept {
    struct stat info {};
    // When like can't be read, the file gets what a newly created one would: with mask 022, 0666
    // becomes 0644. fchmod doesn't apply the mask itself, hence the explicit step.
    const mode_t mode = ::stat(like.c_str(), &info) == 0 ? (info.st_mode & 07777) : (0666 & ~CreationMask());
    return ::fchmod(fd, mode) == 0;
}

bool RenamePath(const std::string& from, const std::string& to, bool replace) noexcept {
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two codes mean the flag or the call is unsupported. Any other, such as EEXIST, is
    // the real answer and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace flag: link and unlink, which also refuses an existing
    // target (folders fall back to a checked rename).
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
    if (errno == EEXIST) return false;
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeFolder(const std::string& path) noexcept { return ::mkdir(path.c_str(), 0777) == 0; }

bool IsFolder(const std::string& path) noexcept {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Gives bare names in the order the system lists them, either folders only or everything else. A
// folder that can't be opened gives an empty list, just like one without matches.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern, bool folders) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.') continue;  // ".", ".." and hidden entries
        if (::fnmatch(pattern.c_str(), name, FNM_PERIOD) != 0) continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems don't report a type, and a link must be judged by its target, so both
        // are looked up with links followed. A dangling link fails the lookup and is left out.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            if (::fstatat(::dirfd(dir), name, &info, 0) != 0) continue;
            isFolder = S_ISDIR(info.st_mode);
        }
        if (isFolder == folders) names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

namespace {
std::mutex gNamedExecutableLock;
std::string gNamedExecutable;
}  // namespace

void SetExecutablePath(const std::string& path) {
    std::lock_guard<std::mutex> hold(gNamedExecutableLock);
    gNamedExecutable = path;
}

std::string ExecutablePath() {
    {
        std::lock_guard<std::mutex> hold(gNamedExecutableLock);
        // A path set by SetExecutablePath wins; setting an empty one brings back the system's
        // answer. The string is copied out while the lock is held.
        if (!gNamedExecutable.empty()) return gNamedExecutable;
    }
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::string();
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

}  // namespace platform
