#pragma once
// What the program does with finished display lists: rasterise one into a tiled image of any size
// with cairo, cut into row chunks that the worker pool draws in parallel into pooled pixel
// buffers and then copies or composites into the image; replay one into any port shifted by an
// offset; and keep the process-wide file through which copy and paste pass their data.
//
// The chunk buffers. Their total is at most 320 MiB, or an eighth of the machine's physical
// memory when that is less (but at least 10 MiB): one buffer per core of total / cores bytes,
// but no buffer smaller than 10 MiB, so that many cores, or little memory, get fewer buffers of
// 10 MiB (at most 32, at least 1). The total is a ceiling: a buffer is allocated when a chunk
// first needs it and kept for later rasterisations, never freed. A chunk waits for a free
// buffer, so no more chunks draw at once than there are buffers.
//
// Cutting the image: a chunk is as wide as the image and one tile row high (or the whole image
// when it is lower than a tile); an image 32767 pixels wide or wider is also cut into columns of
// equal width below that (cairo draws at most 32767 pixels either way). Only a tile row that a
// buffer cannot hold (tiles far taller than the image tiles this program makes) is cut lower.
//
// The pixels depend neither on the number of workers nor on the pool: the cut follows the image
// alone. Each chunk plays the whole list through a context whose matrix is the image's shifted by
// the chunk's corner, whole pixels only, with a port that hands cairo strokes with their curves
// already flattened and places text from its exact origin: no cut moves a glyph by a pixel or
// turns a stroke's outline after a curve that lies outside the chunk. A chunk passes over the
// paths whose ink the list's path index (made once per recording, shared by the chunks) shows
// cannot reach it; every other record still plays, in order, so no pixel changes by that.
// cairo itself is still not exact to the last bit between cuts: it computes a stroke's joins in
// the coordinates of the surface it draws on, and its rasteriser's coverage next to a crossing or
// a sharp vertex of an outline depends on where that surface ends; another cut may change a few
// pixels in a hundred thousand, mostly by a level. Overlapping the chunks does not remove that,
// which is why the cut is fixed.

#include "graphics/displaylist/AnchoredDisplayList.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/PathIndex.h"
#include "graphics/port/IGraphicsPort.h"
#include "imaging/tiling/TiledImage.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Vector2.h"
#include "platform/Sync.h"
#include "runtime/files/FileAccess.h"
#include "runtime/threads/PaddedLock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class thread_pool;

class DisplayListUtils {
public:
    static constexpr std::uint64_t kBufferBudget = 335544320;    // 320 MiB
    static constexpr std::uint64_t kSmallestBuffer = 10485760;   // 10 MiB
    static constexpr std::uint32_t kMaxBuffers = 32;
    static constexpr std::uint32_t kCairoLimit = 32767;  // cairo's largest surface side
    static constexpr std::uint32_t kBytesPerPixel = 4;   // cairo's premultiplied ARGB32
    static constexpr float kMiterLimit = 1.2f;

    // How many buffers of how many bytes.
    struct PoolShape {
        std::uint64_t chunkSize;
        std::uint32_t count;
        bool operator==(const PoolShape&) const = default;
    };
    // The shape for `cores` (0 counts as 1) and `physicalMemory` bytes (0: unknown, taken as
    // plenty), by the rule above.
    static PoolShape ShapeFor(unsigned cores, std::uint64_t physicalMemory);

    // How an image is cut.
    struct ChunkLayout {
        std::uint32_t columnsPerChunk;
        std::uint32_t rowsPerChunk;
        bool operator==(const ChunkLayout&) const = default;
    };
    // The cut of a width x height image with tiles `tileHeight` rows high into buffers of
    // `chunkSize` bytes; std::bad_alloc when one pixel row does not fit a buffer. A cut beyond
    // cairo's limits or a buffer is reported through the assertion handler. Width and height
    // must not be 0.
    static ChunkLayout LayoutFor(std::uint32_t width, std::uint32_t height, std::uint32_t tileHeight,
                                 std::uint64_t chunkSize);

    // The buffers: a free list behind a lock, and a semaphore counting the buffers a chunk may
    // take (free ones and ones not yet allocated).
    class ChunkBufferPool {
    public:
        using Buffer = std::shared_ptr<unsigned char>;

        ChunkBufferPool() = default;
        ChunkBufferPool(const ChunkBufferPool&) = delete;
        ChunkBufferPool& operator=(const ChunkBufferPool&) = delete;

        // Adds an allocated buffer: one more in the total and one more free.
        void Add(Buffer buffer);
        // Makes room for `count` more buffers of `bytes`, each allocated when first needed.
        void Reserve(std::uint32_t count, std::uint64_t bytes);
        // Waits for a free buffer (cancel_exception when the calling thread is cancelled) and
        // takes the last one returned; a reserved buffer is allocated now (std::bad_alloc when it
        // cannot be, and the place stays for a later try).
        Buffer Acquire();
        // Gives a buffer back.
        void Release(Buffer buffer);
        // Buffers added and reserved.
        std::uint32_t Total();
        // Buffers handed out and not yet returned.
        std::uint32_t InUse();
        // Buffers allocated so far.
        std::uint32_t Allocated();

        // One buffer taken for the lifetime of the lease.
        class Lease {
        public:
            explicit Lease(ChunkBufferPool& pool) : fPool(pool), fBuffer(pool.Acquire()) {}
            ~Lease() { fPool.Release(std::move(fBuffer)); }
            Lease(const Lease&) = delete;
            Lease& operator=(const Lease&) = delete;
            unsigned char* get() const noexcept { return fBuffer.get(); }

        private:
            ChunkBufferPool& fPool;
            Buffer fBuffer;
        };

    private:
        PaddedLock fLock;
        std::vector<Buffer> fFree;
        std::uint32_t fTotal = 0;
        std::uint32_t fInUse = 0;
        std::uint32_t fAllocated = 0;
        std::uint32_t fReserved = 0;  // places not yet allocated
        std::uint64_t fReservedBytes = 0;
        platform::Semaphore fAvailable{0};
    };

    // The process-wide utilities, with the pool shaped for this machine (GetNumberOfCores and
    // its memory). Made by the first call, which the application makes at start-up.
    static DisplayListUtils& Instance();

    // Utilities with a pool of their own shape (tests, benchmarks).
    explicit DisplayListUtils(PoolShape shape);
    DisplayListUtils(const DisplayListUtils&) = delete;
    DisplayListUtils& operator=(const DisplayListUtils&) = delete;

    std::uint64_t ChunkSize() const noexcept { return fChunkSize; }
    ChunkBufferPool& Pool() noexcept { return fPool; }

    // Draws the list over the whole target: its first corner on the target's top-left pixel
    // corner, its second on the bottom-right one (either may be the larger on either axis, which
    // mirrors that axis). `replace`: the drawing's pixels replace the target's, transparent ones
    // included; otherwise they are composited over them. Returns when every chunk is done.
    // Throws std::bad_alloc, before any chunk, when one pixel row does not fit a buffer;
    // cancel_exception when a chunk fails (its error posted to the error queue) or the calling
    // thread is cancelled, after every chunk has stopped (chunks already transferred stay).
    // A target of zero width or height returns at once. Runs on `pool` (null: the process-wide
    // pool).
    void RasterizeToTiledImage(const std::shared_ptr<AnchoredDisplayList>& list, const std::shared_ptr<ITiledImage>& target,
                               bool replace, thread_pool* pool = nullptr);

    // Plays the list into `target` through an optimizing port, shifted by `offset`. The target
    // must outlive the call.
    static void PlayTranslated(const std::shared_ptr<DisplayList>& list, const std::shared_ptr<IGraphicsPort>& target,
                               const Vector2& offset);
    // The same, passing over the paths of the list's `index` for which `passOver` says so (their
    // calls are not made; see GraphicsPortRecorder::ReplayPassingOver).
    static void PlayTranslated(const std::shared_ptr<DisplayList>& list, const std::shared_ptr<IGraphicsPort>& target,
                               const Vector2& offset, const DisplayListPathIndex& index,
                               const std::function<bool(const DisplayListPathIndex::Span&)>& passOver);

    // Draws one chunk: the part (x, y)-(x + width, y + height) of the image onto which `matrix`
    // maps the list shifted by `offset`, into `pixels` (width x height premultiplied ARGB32
    // pixels, rows width x 4 bytes apart, cleared by the caller). With `paths`, the paths whose
    // ink it shows cannot reach the chunk are passed over (MissesSurface); the pixels are the
    // same either way. Errors of cairo (Formatting::Exception) and of playback pass.
    static void DrawChunk(const std::shared_ptr<DisplayList>& list, const DisplayListPathIndex* paths,
                          const GraphicsMatrix& matrix, const Vector2& offset, std::uint32_t x, std::uint32_t y,
                          std::uint32_t width, std::uint32_t height, unsigned char* pixels);

    // Whether ink inside `span` (outer list coordinates) cannot reach a surface of `width` x
    // `height` pixels onto which a point p of the list lands at (p + offset) x matrix, with a
    // margin for antialiasing and rounding. False when unsure (NaN, infinities).
    static bool MissesSurface(const DisplayListPathIndex::Span& span, const Vector2& offset, const GraphicsMatrix& matrix,
                              std::uint32_t width, std::uint32_t height);

    // The process-wide temporary file of copy and paste ("lumclipboard", deleted when closed):
    // made by the first call, the same file for every call.
    static std::shared_ptr<File::IFileAccess> ClipboardFile();

private:
    std::uint64_t fChunkSize;
    ChunkBufferPool fPool;
};
