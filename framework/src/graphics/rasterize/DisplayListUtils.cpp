/*
 * Rasterises a display list into a tiled image with cairo, in parallel. RasterizeToTiledImage
 * works out the mapping from list to pixels, cuts the target with LayoutFor and queues one
 * CairoRenderChunk per piece. A chunk leases a buffer from the shared pool, has DrawChunk replay
 * the list into it, then moves the pixels into the target under a lock shared by the chunks of
 * that call. The pool's semaphore limits how many chunks hold buffers at once, so each buffer
 * taken must come back.
 */
#include "graphics/rasterize/DisplayListUtils.h"

#include "graphics/cairo/CairoFonts.h"
#include "graphics/cairo/CairoGraphicsPort.h"
#include "graphics/cairo/CairoStatus.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/optimizing/OptimizingGraphicsPort.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "platform/Process.h"
#include "runtime/errors/Assertion.h"
#include "runtime/files/Folders.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/WaitForEvent.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool.h"
#include "tiles/transfer/TiledImageUtils.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {

constexpr const char* kSource = "framework/src/displaylistutils";

// Rounds up without forming a + b - 1, which could wrap; b must not be 0. CeilDiv(40000, 32767) is
// 1 + 1 = 2.
std::uint32_t CeilDiv(std::uint32_t a, std::uint32_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// The list's path index, or none when it cannot be had: the chunks then play every path, and meet
// whatever refused the index (a writer, an unreadable file) where they always did.
std::shared_ptr<const DisplayListPathIndex> PathsOf(DisplayList& list) {
    try {
        return list.PathIndex();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Owners of one chunk's cairo objects, released in reverse order of creation.
struct SurfaceHolder {
    cairo_surface_t* surface;
    ~SurfaceHolder() { cairo_surface_destroy(surface); }
};
struct ContextHolder {
    cairo_t* context;
    ~ContextHolder() { cairo_destroy(context); }
};

// One band of the target: drawn into a pooled buffer, then moved into the target.
class CairoRenderChunk final : public task_base {
public:
    struct Job {
        DisplayListUtils* utils;
        std::shared_ptr<ITiledImage> target;
        std::shared_ptr<DisplayList> list;
        GraphicsMatrix matrix;
        Vector2 offset;
        bool replace;
        // Points at a lock on the stack of RasterizeToTiledImage, which therefore has to wait for
        // its chunks before it returns.
        PaddedLock* transferLock;
        // Where the list's paths lie, shared by the chunks.
        std::shared_ptr<const DisplayListPathIndex> paths;
    };

    CairoRenderChunk(const Job& job, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height)
        : fJob(job), fX(x), fY(y), fWidth(width), fHeight(height) {}

protected:
    void run() override {
        const std::uint64_t bytes = std::uint64_t{fWidth} * fHeight * DisplayListUtils::kBytesPerPixel;
        if (bytes > fJob.utils->ChunkSize()) throw std::runtime_error("Chunk not big enough for rasterization task");
        // The lease's destructor returns the buffer when drawing throws too; otherwise the
        // semaphore would lose one count for good.
        DisplayListUtils::ChunkBufferPool::Lease buffer(fJob.utils->Pool());
        // A reused buffer still holds an earlier chunk's pixels and a new one is uninitialised;
        // zero is transparent in premultiplied ARGB32.
        std::memset(buffer.get(), 0, static_cast<std::size_t>(bytes));
        const int stride = static_cast<int>(fWidth * DisplayListUtils::kBytesPerPixel);
        DisplayListUtils::DrawChunk(fJob.list, fJob.paths.get(), fJob.matrix, fJob.offset, fX, fY, fWidth, fHeight, buffer.get());
        std::lock_guard<PaddedLock> transfer(*fJob.transferLock);
        if (fJob.replace)
            TiledImageUtils::CopyTileOver(fJob.target, fX, fY, fWidth, fHeight, buffer.get(), stride);
        else
            TiledImageUtils::CompositeTile(fJob.target, fX, fY, fWidth, fHeight, buffer.get(), stride);
    }

private:
    Job fJob;
    std::uint32_t fX, fY, fWidth, fHeight;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The pool.

void DisplayListUtils::ChunkBufferPool::Add(Buffer buffer) {
    {
        std::lock_guard<PaddedLock> lock(fLock);
        fFree.push_back(std::move(buffer));
        ++fTotal;
        ++fAllocated;
    }
    // Signalled only once the buffer is on the list: a waiter woken earlier could find the list
    // empty and take a reserved place that does not exist.
    fAvailable.Release();
}

// Raises the semaphore without allocating. While no call is under way, its count equals the free
// buffers plus the reserved places, and fTotal equals those plus fInUse.
void DisplayListUtils::ChunkBufferPool::Reserve(std::uint32_t count, std::uint64_t bytes) {
    if (count == 0) return;
    {
        std::lock_guard<PaddedLock> lock(fLock);
        fReserved += count;
        fReservedBytes = bytes;
        fTotal += count;
    }
    fAvailable.Release(count);
}

// Passing the semaphore entitles the caller to one free buffer or one reserved place. Free buffers
// go first, so new memory is taken only when none is free.
DisplayListUtils::ChunkBufferPool::Buffer DisplayListUtils::ChunkBufferPool::Acquire() {
    Thread::WaitForEvent(fAvailable);
    std::uint64_t bytes = 0;
    {
        std::lock_guard<PaddedLock> lock(fLock);
        if (!fFree.empty()) {
            Buffer buffer = std::move(fFree.back());
            fFree.pop_back();
            ++fInUse;
            return buffer;
        }
        // No free buffer behind the count taken: a place not yet allocated is.
        --fReserved;
        ++fInUse;
        bytes = fReservedBytes;
    }
    void* block = std::malloc(static_cast<std::size_t>(bytes));
    if (block == nullptr) {
        AssertionFailed(kSource, 108, "chunk.get()");
        {
            // Undoes both counts and then returns the semaphore's; otherwise each failed
            // allocation would shrink the pool by one place.
            std::lock_guard<PaddedLock> lock(fLock);
            ++fReserved;
            --fInUse;
        }
        fAvailable.Release();
        throw std::bad_alloc();
    }
    std::lock_guard<PaddedLock> lock(fLock);
    ++fAllocated;
    return Buffer(static_cast<unsigned char*>(block), std::free);
}

void DisplayListUtils::ChunkBufferPool::Release(Buffer buffer) {
    // An empty buffer must not raise the semaphore, since no memory would stand behind that count.
    if (!buffer) return;
    {
        std::lock_guard<PaddedLock> lock(fLock);
        fFree.push_back(std::move(buffer));
        --fInUse;
    }
    fAvailable.Release();
}

std::uint32_t DisplayListUtils::ChunkBufferPool::Total() {
    std::lock_guard<PaddedLock> lock(fLock);
    return fTotal;
}

std::uint32_t DisplayListUtils::ChunkBufferPool::InUse() {
    std::lock_guard<PaddedLock> lock(fLock);
    return fInUse;
}

std::uint32_t DisplayListUtils::ChunkBufferPool::Allocated() {
    std::lock_guard<PaddedLock> lock(fLock);
    return fAllocated;
}

// ---------------------------------------------------------------------------------------------
// Shapes and layouts.

DisplayListUtils::PoolShape DisplayListUtils::ShapeFor(unsigned cores, std::uint64_t physicalMemory) {
    std::uint64_t budget = kBufferBudget;
    // An eighth of the memory, held between 10 MiB and 320 MiB: 512 MiB gives a budget of 64 MiB,
    // 16 GiB stays at 320 MiB.
    if (physicalMemory != 0) budget = std::clamp<std::uint64_t>(physicalMemory / 8, kSmallestBuffer, kBufferBudget);
    const std::uint32_t n = std::max(cores, 1u);
    PoolShape shape{budget / n, n};
    // Too many cores for the budget means fewer buffers of the smallest size. With 64 MiB, 4 cores
    // get 4 buffers of 16 MiB, but 16 cores would get 4 MiB each and so share 6 buffers of 10 MiB.
    if (shape.chunkSize < kSmallestBuffer) {
        shape.chunkSize = kSmallestBuffer;
        shape.count = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(budget / kSmallestBuffer, 1, kMaxBuffers));
    }
    return shape;
}

DisplayListUtils::ChunkLayout DisplayListUtils::LayoutFor(std::uint32_t width, std::uint32_t height,
                                                          std::uint32_t tileHeight, std::uint64_t chunkSize) {
    // One tile row, whatever the pool: the seams are where cairo may differ by a level, so they
    // must not move with the machine's processor count, and short chunks keep every worker busy.
    std::uint32_t rows = std::min(height, tileHeight);
    std::uint32_t columns = width;
    const std::uint64_t bytesPerRow = std::uint64_t{width} * kBytesPerPixel;
    // Cuts lower than a tile row when a buffer is too small: at 20000 pixels a row takes 80,000
    // bytes, so 10 MiB holds 131 rows of a 512-row tile.
    if (rows * bytesPerRow > chunkSize) {
        rows = static_cast<std::uint32_t>(chunkSize / bytesPerRow);
        if (rows == 0) throw std::bad_alloc();
    }
    if (width >= kCairoLimit || rows >= kCairoLimit) {
        // k is the fewest columns within the limit: 40000 pixels give k = 2 and columns of 20000,
        // 100000 give k = 4 and 25000. When only the rows are too many, k is 1 and the width stays
        // whole.
        const std::uint32_t k = CeilDiv(width, kCairoLimit);
        columns = CeilDiv(width, k);
        // Still one tile row where a buffer holds it (every buffer holds a tile row of the
        // widest column cairo draws), so wide images too are cut the same on every machine.
        rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            {std::min(height, tileHeight), chunkSize / (std::uint64_t{columns} * kBytesPerPixel), kCairoLimit}));
    }
    if (columns > kCairoLimit) AssertionFailed(kSource, 316, "columnsPerChunk <= kCairoLimit");
    if (rows > kCairoLimit) AssertionFailed(kSource, 317, "rowsPerChunk <= kCairoLimit");
    if (std::uint64_t{rows} * columns * kBytesPerPixel > chunkSize)
        AssertionFailed(kSource, 318, "rowsPerChunk * columnsPerChunk * 4 <= biggestPossibleChunk");
    return {columns, rows};
}

// ---------------------------------------------------------------------------------------------
// The utilities.

DisplayListUtils& DisplayListUtils::Instance() {
    // Built once by the first call, even with several threads calling, and never deleted, so no
    // destructor takes the pool away at exit.
    static DisplayListUtils* utils = new DisplayListUtils(ShapeFor(GetNumberOfCores(), platform::PhysicalMemoryBytes()));
    return *utils;
}

DisplayListUtils::DisplayListUtils(PoolShape shape) : fChunkSize(shape.chunkSize) {
    fPool.Reserve(shape.count, shape.chunkSize);
}

void DisplayListUtils::RasterizeToTiledImage(const std::shared_ptr<AnchoredDisplayList>& list,
                                             const std::shared_ptr<ITiledImage>& target, bool replace, thread_pool* pool) {
    PaddedLock transferLock;
    const std::uint32_t width = target->Width(), height = target->Height();
    if (width == 0 || height == 0) return;
    const Vector2 first = list->GetFirstCorner(), second = list->GetSecondCorner();
    // A component is negative when the second corner is the smaller, which mirrors that axis.
    // Corners (10, 90) and (110, 10) give size (100, -80) and offset (-10, -90): the first lands
    // on (0, 0), the second on (width, height).
    const Vector2 size(second.x - first.x, second.y - first.y);
    const CairoRenderChunk::Job job{
        this,
        target,
        list->GetDisplayList(),
        GraphicsMatrix::FromRects(Rect2(0, 0, size.x, size.y), Rect2(0, 0, width, height)),
        Vector2(-first.x, -first.y),
        replace,
        &transferLock,
        PathsOf(*list->GetDisplayList()),
    };
    const ChunkLayout layout = LayoutFor(width, height, target->TileHeight(), fChunkSize);

    parallel_job chunks(pool != nullptr ? *pool : thread_pool::Instance());
    for (std::uint32_t y = 0; y < height; y += layout.rowsPerChunk)
        for (std::uint32_t x = 0; x < width; x += layout.columnsPerChunk)
            chunks.AddTask(std::make_shared<CairoRenderChunk>(job, x, y, std::min(layout.columnsPerChunk, width - x),
                                                              std::min(layout.rowsPerChunk, height - y)));
    chunks.Start();
    chunks.Wait();
    // A failed chunk shows here only as a state other than done; its own error goes to the error
    // queue.
    if (chunks.GetState() != parallel_job::kDone) throw cancel_exception();
}

void DisplayListUtils::PlayTranslated(const std::shared_ptr<DisplayList>& list, const std::shared_ptr<IGraphicsPort>& target,
                                      const Vector2& offset) {
    auto optimizing = std::make_shared<OptimizingGraphicsPort>(target.get());
    optimizing->transform(GraphicsMatrix(1, 0, 0, 1, offset.x, offset.y));
    GraphicsPortRecorder::DangerousReplay(list, optimizing);
}

void DisplayListUtils::DrawChunk(const std::shared_ptr<DisplayList>& list, const DisplayListPathIndex* paths,
                                 const GraphicsMatrix& matrix, const Vector2& offset, std::uint32_t x, std::uint32_t y,
                                 std::uint32_t width, std::uint32_t height, unsigned char* pixels) {
    const int stride = static_cast<int>(width * kBytesPerPixel);
    SurfaceHolder surface{cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                              static_cast<int>(height), stride)};
    // Declared after the surface, so the context is destroyed first. A failed surface yields a
    // context in an error state, which the status check after playback reports.
    ContextHolder context{cairo_create(surface.surface)};
    cairo_t* cr = context.context;
    // The image's matrix first, then the shift to the chunk's corner.
    GraphicsMatrix toChunk = matrix;
    // A whole-pixel shift keeps every chunk on the image's pixel grid: the chunk at y = 256 draws
    // image row 300 in its own row 44.
    toChunk.Translate(-static_cast<double>(x), -static_cast<double>(y));
    cairo_matrix_t m;
    cairo_matrix_init(&m, toChunk[0].x, toChunk[0].y, toChunk[1].x, toChunk[1].y, toChunk[2].x, toChunk[2].y);
    cairo_set_matrix(cr, &m);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, kMiterLimit);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    SetTextOptions(cr);
    {
        auto port = std::make_shared<CairoGraphicsPort>(cr, matrix.GetScaleY() < 0, CairoGraphicsPort::Bands::kInvariant);
        if (paths != nullptr)
            PlayTranslated(list, port, offset, *paths, [&](const DisplayListPathIndex::Span& span) {
                // Tests with toChunk, the mapping the context holds, because the surface's bounds
                // are those of the chunk and not of the image.
                return MissesSurface(span, offset, toChunk, width, height);
            });
        else
            PlayTranslated(list, port, offset);
        // cairo keeps an error in the context and ignores later drawing, so one check after
        // playback covers all of it.
        CheckCairoStatus(cairo_status(cr));
    }
    cairo_surface_flush(surface.surface);
}

void DisplayListUtils::PlayTranslated(const std::shared_ptr<DisplayList>& list, const std::shared_ptr<IGraphicsPort>& target,
                                      const Vector2& offset, const DisplayListPathIndex& index,
                                      const std::function<bool(const DisplayListPathIndex::Span&)>& passOver) {
    auto optimizing = std::make_shared<OptimizingGraphicsPort>(target.get());
    optimizing->transform(GraphicsMatrix(1, 0, 0, 1, offset.x, offset.y));
    GraphicsPortRecorder::ReplayPassingOver(list, optimizing, index, passOver);
}

bool DisplayListUtils::MissesSurface(const DisplayListPathIndex::Span& span, const Vector2& offset,
                                     const GraphicsMatrix& matrix, std::uint32_t width, std::uint32_t height) {
    // Twice the cairo port's own margin: its test, which sees the same path in the coordinates
    // it is drawn in, must find every path passed over here outside the surface too.
    constexpr double kMargin = 4;
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    // All four corners are mapped, since a mirroring or rotating matrix can turn the smallest list
    // coordinate into the largest pixel coordinate.
    for (const double x : {span.minX, span.maxX})
        for (const double y : {span.minY, span.maxY}) {
            const Vector2 p = GraphicsMatrix::Transform(Vector2(x + offset.x, y + offset.y), matrix);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    // If every corner maps to NaN the starting infinities remain, because std::min and std::max
    // keep their first argument; the path is then played.
    if (!(std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY))) return false;
    // The margin widens the box on each side: a path ending at x = -3 is played, as -3 + 4 is not
    // below 0, while one ending at -5 is passed over.
    return maxX + kMargin < 0 || minX - kMargin > width || maxY + kMargin < 0 || minY - kMargin > height;
}

std::shared_ptr<File::IFileAccess> DisplayListUtils::ClipboardFile() {
    // The static pointer is set once, even with several threads calling, and keeps the file object
    // alive between a copy and a later paste.
    static const std::shared_ptr<File::IFileAccess> file = File::CreateTempFile(UTF8String(), UTF8String("lumclipboard"), true);
    return file;
}
