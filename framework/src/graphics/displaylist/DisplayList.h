#pragma once
// A recording of drawing as bytes: what a GraphicsPortRecorder writes and DangerousReplay plays.
// This is the byte store only: where the bytes live, the streams through which they travel, the
// rule that keeps one writer apart from the readers, and the persisted form.
//
// The bytes live in a temporary file that no other process can open and that disappears with the
// list (and with the process, however it ends). Writing appends to that file through one buffered
// stream at a time. Each read stream reads the file through a 64 KiB buffer of its own at
// positions of its own, never moving the file's shared position: any number of threads may read
// at once, the file does not change while they do, and a recording costs disk (or the system's
// file cache), not the program's memory.
//
// One writer or many readers. These are refused with std::runtime_error, the list unchanged:
//   a second write stream, a write stream while reading, a read stream while writing,
//   Save while writing, Load while writing or reading.
// Every member is guarded by the list's lock; the lock is held while a stream is handed out or
// taken back, never while a reader reads. A list must outlive its holders and streams.
//
// Persisted form: tag 26 (typed streams only), version 0x3000000, the length as u64 (tag 12 when
// typed), then the recorded bytes as they are. An empty list takes 18 bytes in a typed stream.

#include "runtime/files/FileAccess.h"
#include "runtime/persist/PersistFileStream.h"
#include "runtime/persist/PersistStream.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

struct DisplayListPathIndex;

// A read stream of a recording: reads the backing file through a buffer of its own, at positions
// of its own, so that readers on several threads never meet; it also tells the position of the
// next byte and moves forward, for players that pass over records they need not read. Holds the
// file, so it stays readable even if the list went first.
class DisplayListReadStream final : public PersistIStream {
public:
    static constexpr std::size_t kBufferSize = 65536;

    DisplayListReadStream(std::shared_ptr<File::Win32FileAccess> file, std::uint64_t size);

    void ReadBytes(void* destination, std::size_t n) override;
    bool AtEnd() override { return fNext == fLimit && fOffset == fSize; }
    std::uint64_t BytesAvailable() override { return static_cast<std::uint64_t>(fLimit - fNext) + (fSize - fOffset); }
    [[noreturn]] void RaiseReadPastEnd() override;

    // The recording's offset of the next byte to be read.
    std::uint64_t Position() const noexcept { return fOffset - static_cast<std::uint64_t>(fLimit - fNext); }
    // Moves forward to `position` (a position behind counts as Position(), one beyond the
    // recording as its end).
    void SkipTo(std::uint64_t position) noexcept;

private:
    std::shared_ptr<File::Win32FileAccess> fFile;
    std::uint64_t fSize;
    std::uint64_t fOffset = 0;  // the file position of the first byte not yet buffered
    std::vector<std::uint8_t> fBuffer;
};

class DisplayList {
public:
    // The backing file: an unlinked temporary file with the prefix "lumtmp". File::Exception when
    // it cannot be made.
    DisplayList();
    // Waits for an operation in progress on another thread, then frees the bytes.
    ~DisplayList();
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    // A typed stream appending to what is already recorded.
    std::shared_ptr<PersistOStream> AcquireWriteStream();
    // Takes the write stream back; its bytes are in the file when this returns, so a reader on
    // any thread that acquires afterwards sees all of them. A failure to write them is posted to
    // the error queue, as for every file stream closed without its owner's flush.
    void ReleaseWriteStream(std::shared_ptr<PersistOStream> stream) noexcept;
    // A typed stream over the whole recording from its first byte (a DisplayListReadStream).
    // Reading beyond the recording throws Formatting::Exception "Read past end of memory stream";
    // the file layer's errors pass.
    std::shared_ptr<PersistIStream> AcquireReadStream();
    // Takes a read stream back.
    void ReleaseReadStream(std::shared_ptr<PersistIStream> stream) noexcept;

    // Holds one stream for its own lifetime: WriteStream the write stream, ReadStream a read
    // stream. It keeps a plain pointer to the list, which must outlive it.
    template <class Stream, std::shared_ptr<Stream> (DisplayList::*Acquire)(),
              void (DisplayList::*Release)(std::shared_ptr<Stream>) noexcept>
    class StreamHolder {
    public:
        explicit StreamHolder(DisplayList& list) : fList(&list), fStream((list.*Acquire)()) {}
        ~StreamHolder() { (fList->*Release)(std::move(fStream)); }
        StreamHolder(const StreamHolder&) = delete;
        StreamHolder& operator=(const StreamHolder&) = delete;
        Stream* get() const { return fStream.get(); }

    private:
        DisplayList* fList;
        std::shared_ptr<Stream> fStream;
    };
    using WriteStream = StreamHolder<PersistOStream, &DisplayList::AcquireWriteStream, &DisplayList::ReleaseWriteStream>;
    using ReadStream = StreamHolder<PersistIStream, &DisplayList::AcquireReadStream, &DisplayList::ReleaseReadStream>;

    // Where the recording's paths lie (see PathIndex.h): made by the first call after the
    // recording last changed, by one caller while the others wait, and shared until it changes
    // again. Refused like a read stream while a write stream is outstanding.
    std::shared_ptr<const DisplayListPathIndex> PathIndex();
    // Whether `index` was made by PathIndex from this recording as it is now: an index kept
    // across a change would name records that are no longer there.
    bool IsIndexedBy(const DisplayListPathIndex& index);

    // Writes the persisted form into `out`. Allowed while reading (it reads the file, not the copy).
    void Save(PersistOStream& out);
    // Replaces the bytes by a persisted form read from `in`. A wrong tag or version fails with the
    // stream's type-mismatch or unexpected-version error, a length beyond what `in` holds with its
    // read-past-end error, before any byte is copied; the list is then empty.
    void Load(PersistIStream& in);

private:
    std::mutex fLock;
    std::set<std::shared_ptr<PersistIStream>> fReadStreams;
    std::shared_ptr<PersistFileOStream> fWriteStream;
    std::shared_ptr<File::Win32FileAccess> fFile;
    // The path index of the recording as it is; dropped when a writer comes or Load replaces it.
    std::shared_ptr<const DisplayListPathIndex> fPathIndex;
    std::uint64_t fGeneration = 0;  // counts the changes of the recording
    // Held while the index is made, so that it is made once.
    std::mutex fIndexLock;
};
