#include "tiles/mipmap/TiledMipMappedImage.h"

#include "tiles/decimation/TileDecimation.h"
#include "tiles/transfer/StoredTiledImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "runtime/errors/Assertion.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/IndexedTasks.h"
#include "runtime/threads/OverlappingReads.h"
#include "runtime/threads/PaddedLock.h"

#include <boost/dynamic_bitset.hpp>

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

template <class Sample, unsigned SPP>
class TiledMipMappedImage final : public ITiledMipMappedImage {
    using Swapped = SwappedTiledImage<Sample, SPP>;

public:
    static constexpr std::uint32_t kBytesPerPixel = sizeof(Sample) * SPP;
    static constexpr std::uint32_t kTileRowBytes = Swapped::kTileWidth * kBytesPerPixel;

    TiledMipMappedImage(std::shared_ptr<ITiledImage> base, std::shared_ptr<TileBackingFile> backingFile)
        : fBackingFile(std::move(backingFile)) {
        BuildLevels(std::move(base));
    }

    void SetRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, const void* pixels,
                 std::int32_t rowBytes) override {
        TiledImageUtils::CopyTile(GetBaseImage(), x, y, width, height, pixels, rowBytes);
    }

    std::uint32_t GetSamplesPerPixel() const override { return SPP; }
    std::uint32_t GetBytesPerSample() const override { return sizeof(Sample); }
    std::uint32_t GetBytesPerPixel() const override { return kBytesPerPixel; }
    std::uint32_t GetTileWidth() const override { return Swapped::kTileWidth; }
    std::uint32_t GetTileHeight() const override { return Swapped::kTileHeight; }

    std::uint32_t GetLevelCount() override {
        ResumeReducedLevels();
        return LevelCount();
    }
    std::shared_ptr<ITiledImage> GetBaseImage() override { return Level(0); }
    std::shared_ptr<ITiledImage> GetLevel(std::uint32_t level) override { return Read(level); }
    std::uint32_t GetLevelPixelsWide(std::uint32_t level) override {
        if (level != 0) ResumeReducedLevels();
        std::lock_guard lock(fLevelsLock);
        return fLevels[level]->Width();
    }
    std::uint32_t GetLevelPixelsHigh(std::uint32_t level) override {
        if (level != 0) ResumeReducedLevels();
        std::lock_guard lock(fLevelsLock);
        return fLevels[level]->Height();
    }

    void GetRect(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                 void* buffer, std::int32_t rowBytes) override {
        TiledImageUtils::GetRect(Read(level), x, y, width, height, buffer, rowBytes);
    }
    void GetRectBGRA8(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      void* buffer, std::int32_t rowBytes) override {
        TiledImageUtils::TransferRectSetA(Read(level), x, y, width, height, buffer, rowBytes);
    }
    void GetRectRGBA8(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      void* buffer, std::int32_t rowBytes) override {
        TiledImageUtils::TransferRectSetB(Read(level), x, y, width, height, buffer, rowBytes);
    }
    void GetRectRGBA16(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                       void* buffer, std::int32_t rowBytes) override {
        TiledImageUtils::TransferRectSetC(Read(level), x, y, width, height, buffer, rowBytes);
    }

    TileSets TakeNeedsPaintingTiles() override {
        // The fresh sets are made before the lock; under it only pointers are exchanged.
        TileSets sets;
        sets.reserve(fTileCounts.size());
        for (std::size_t count : fTileCounts) sets.push_back(std::make_shared<ChangedTileSet>(count));
        std::lock_guard lock(fNeedsPaintingLock);
        sets.swap(fNeedsPainting);
        return sets;
    }

    std::shared_ptr<RectList> GetNeedsPaintingRects(std::uint32_t level, TileSets sets, std::uint32_t x, std::uint32_t y,
                                                    std::uint32_t width, std::uint32_t height) override {
        if (level != 0) ResumeReducedLevels();
        auto rects = std::make_shared<RectList>();
        const std::uint32_t tw = Swapped::kTileWidth, th = Swapped::kTileHeight;
        const std::uint32_t across = fTilesAcross[level];
        const ChangedTileSet& marked = *sets[level];
        const std::uint64_t clipRight = std::uint64_t{x} + width, clipBottom = std::uint64_t{y} + height;
        for (std::size_t f = marked.find_first(); f != ChangedTileSet::npos; f = marked.find_next(f)) {
            const auto tx = static_cast<std::uint32_t>(f % across * tw), ty = static_cast<std::uint32_t>(f / across * th);
            // Closed intervals: a tile that only touches the clip rectangle is kept.
            if (tx > clipRight || x > std::uint64_t{tx} + tw || ty > clipBottom || y > std::uint64_t{ty} + th) continue;
            if (!rects->empty() && rects->back().y == ty && rects->back().x + rects->back().width == tx)
                rects->back().width += tw;
            else
                rects->push_back({tx, ty, tw, th});
        }
        return rects;
    }

    void UpdateReducedLevels() override {
        if (fDeferred.load(std::memory_order_acquire)) {
            std::lock_guard lock(fDeferLock);
            // A reader may have ended the deferral while this waited.
            if (fDeferred.load(std::memory_order_relaxed)) {
                CheckCancelled();
                const std::shared_ptr<ChangedTileSet> changed = Level(0)->TakeChangedTiles();
                {
                    std::lock_guard marks(fNeedsPaintingLock);
                    *fNeedsPainting[0] |= *changed;
                }
                *fKept |= *changed;
                return;
            }
        }
        CheckCancelled();
        Carry(Level(0)->TakeChangedTiles(), true);
    }

    void DeferReducedLevels() override {
        std::lock_guard lock(fDeferLock);
        if (!fKept) fKept = std::make_shared<ChangedTileSet>(fTileCounts[0]);
        fDeferred.store(true, std::memory_order_release);
    }

    void SwapOutBaseImage() override {
        const std::shared_ptr<ITiledImage> base = Level(0);
        if (SwappedTiledImages::IsSwapped(*base, sizeof(Sample), SPP)) return;
        auto swapped = std::make_shared<Swapped>(base->Width(), base->Height(), BackingFile());
        const std::uint32_t across = base->TilesAcross(), tiles = across * base->TilesDown();
        ProgressFraction* const progress = CurrentProgress();
        std::atomic<std::uint32_t> copied{0};
        // A row of tiles a task on the workers: the copies, the cache's first touches of its
        // slots and the evictions to the backing file do not all fall to the calling thread.
        RunIndexedTasks(base->TilesDown(), [&](std::size_t row) {
            const auto first = static_cast<std::uint32_t>(row * across);
            for (std::uint32_t t = first; t < first + across; ++t) {
                CheckCancelled();
                TileLock from(*base, t);
                // A uniform tile (the clear corners of a map) stays a word of the backing file;
                // the others arrive in their slots as copies, never filled first.
                std::uint64_t word = 0;
                if (!TileBackingFile::UniformWords(from.Pixels(), word) || swapped->StoreUniformTile(t, word) == TileUniform::kHeld) {
                    void* to = swapped->GetTileCopying(t, from.Pixels());
                    swapped->MarkTileChanged(t);
                    swapped->ReleaseTile(to);
                    continue;
                }
                swapped->MarkTileChanged(t);
            }
            // The fraction only grows, whichever row ends first.
            const float done = float(copied.fetch_add(across) + across) / float(tiles);
            float shown = progress != nullptr ? progress->load(std::memory_order_relaxed) : done;
            while (shown < done && !progress->compare_exchange_weak(shown, done, std::memory_order_relaxed)) {
            }
        });
        std::lock_guard lock(fLevelsLock);
        fLevels[0] = std::move(swapped);
    }

private:
    std::uint32_t LevelCount() {
        std::lock_guard lock(fLevelsLock);
        return static_cast<std::uint32_t>(fLevels.size());
    }
    std::shared_ptr<ITiledImage> Level(std::uint32_t level) {
        std::lock_guard lock(fLevelsLock);
        return fLevels[level];
    }
    // A level for a reader: a reduced one ends the deferral first.
    std::shared_ptr<ITiledImage> Read(std::uint32_t level) {
        if (level != 0) ResumeReducedLevels();
        return Level(level);
    }

    // Marks level 0's tiles `changed` (taken from it) as needing paint and carries them down the
    // pyramid, and each level's own changed tiles with them; `markBase` false when they are
    // marked already. The caller tests the cancel flag before it takes level 0's tiles.
    void Carry(std::shared_ptr<ChangedTileSet> changed, bool markBase) {
        const std::uint32_t levels = LevelCount();
        for (std::uint32_t i = 0; i < levels; ++i) {
            const std::shared_ptr<ITiledImage> source = Level(i);
            if (i != 0) {
                CheckCancelled();
                changed = source->TakeChangedTiles();
            }
            if (i != 0 || markBase) {
                std::lock_guard lock(fNeedsPaintingLock);
                *fNeedsPainting[i] |= *changed;
            }
            if (i + 1 < levels) Reduce(*source, *changed, *Level(i + 1));
        }
    }

    // Ends a deferral: the tiles kept, and those changed since the last update, carried down on
    // this thread. Updates and readers that come meanwhile wait until it is done; a cancellation
    // of this thread ends the deferral all the same, with the levels as a cancelled update leaves
    // them.
    void ResumeReducedLevels() {
        if (!fDeferred.load(std::memory_order_acquire)) return;
        std::lock_guard lock(fDeferLock);
        if (!fDeferred.load(std::memory_order_relaxed)) return;
        struct Ended {
            std::atomic<bool>& deferred;
            ~Ended() { deferred.store(false, std::memory_order_release); }
        } ended{fDeferred};
        const std::shared_ptr<ChangedTileSet> fresh = Level(0)->TakeChangedTiles();
        {
            std::lock_guard marks(fNeedsPaintingLock);
            *fNeedsPainting[0] |= *fresh;
        }
        *fKept |= *fresh;
        // The kept set is used up on the way; a fresh one serves a later deferral.
        Carry(std::exchange(fKept, std::make_shared<ChangedTileSet>(fTileCounts[0])), false);
    }

    const std::shared_ptr<TileBackingFile>& BackingFile() {
        std::lock_guard lock(fLevelsLock);
        if (!fBackingFile) fBackingFile = std::make_shared<TileBackingFile>(0);
        return fBackingFile;
    }

    void BuildLevels(std::shared_ptr<ITiledImage> base) {
        std::uint32_t w = base->Width(), h = base->Height();
        fLevels.push_back(std::move(base));
        for (;;) {
            const ITiledImage& last = *fLevels.back();
            if (last.TilesAcross() < 2 || last.TilesDown() < 2) break;
            w /= 2, h /= 2;
            if (std::uint64_t{w} * h * kBytesPerPixel < 65536) break;
            if (!fBackingFile) fBackingFile = std::make_shared<TileBackingFile>(0);
            fLevels.push_back(std::make_shared<Swapped>(w, h, fBackingFile));
        }
        for (const auto& level : fLevels) {
            fTilesAcross.push_back(level->TilesAcross());
            fTileCounts.push_back(std::size_t{level->TilesAcross()} * level->TilesDown());
            fNeedsPainting.push_back(std::make_shared<ChangedTileSet>(fTileCounts.back()));
        }
    }

    // Halves every changed tile of `source` into its quarter of the tile below it in
    // `destination`. The changed tiles of one destination tile are done together, under one lock
    // and one mark of it; `changed` is used up on the way.
    void Reduce(ITiledImage& source, ChangedTileSet& changed, ITiledImage& destination) {
        const std::uint32_t across = source.TilesAcross(), down = source.TilesDown();
        const std::uint32_t destinationAcross = destination.TilesAcross(), destinationDown = destination.TilesDown();
        for (std::size_t f = changed.find_first(); f != ChangedTileSet::npos; f = changed.find_next(f)) {
            CheckCancelled();
            const auto column = static_cast<std::uint32_t>(f % across), row = static_cast<std::uint32_t>(f / across);
            if (column / 2 >= destinationAcross || row / 2 >= destinationDown) continue;
            const std::uint32_t target = column / 2 + (row / 2) * destinationAcross;
            TileLock to(destination, target);
            for (std::uint32_t sourceRow = row & ~1u; sourceRow <= (row | 1u) && sourceRow < down; ++sourceRow)
                for (std::uint32_t sourceColumn = column & ~1u; sourceColumn <= (column | 1u) && sourceColumn < across; ++sourceColumn) {
                    const std::size_t index = sourceColumn + std::size_t{sourceRow} * across;
                    // Tiles of the group before f were done with the group's first tile.
                    if (index < f || !changed.test(index)) continue;
                    if (index != f) changed.reset(index);
                    TileLock from(source, static_cast<std::uint32_t>(index));
                    unsigned char* quarter = to.Pixels() + TileBackingFile::kTileBytes / 2 * (sourceRow % 2) +
                                             kTileRowBytes / 2 * (sourceColumn % 2);
                    // Producers keep drawing into the source tile meanwhile; their mark of the
                    // change, made after the write, brings the tile back here.
                    const OverlappingReads designed;
                    TileDecimation::DecimateSSE2<Sample, SPP>(quarter, kTileRowBytes, from.Pixels(), kTileRowBytes,
                                                              kTileRowBytes, Swapped::kTileHeight);
                }
            destination.MarkTileChanged(target);
        }
    }

    std::shared_ptr<TileBackingFile> fBackingFile;
    std::vector<std::uint32_t> fTilesAcross;  // per level, fixed
    std::vector<std::size_t> fTileCounts;     // per level, fixed
    PaddedLock fLevelsLock;
    std::vector<std::shared_ptr<ITiledImage>> fLevels;
    PaddedLock fNeedsPaintingLock;
    TileSets fNeedsPainting;
    // The deferral (DeferReducedLevels): the flag, read without the lock on every access, and
    // level 0's tiles kept for the reduced levels; both changed only under fDeferLock.
    std::atomic<bool> fDeferred{false};
    std::mutex fDeferLock;
    std::shared_ptr<ChangedTileSet> fKept;
};

template <class Sample, unsigned SPP>
std::shared_ptr<ITiledMipMappedImage> Make(std::shared_ptr<ITiledImage> base, std::shared_ptr<TileBackingFile> backingFile) {
    return std::make_shared<TiledMipMappedImage<Sample, SPP>>(std::move(base), std::move(backingFile));
}

// The instance for the format over `base`, or empty (after the failed check for 1- and 2-byte
// samples with another sample count).
std::shared_ptr<ITiledMipMappedImage> MakeFor(std::uint32_t bytesPerSample, std::uint32_t samples,
                                              std::shared_ptr<ITiledImage> base, std::shared_ptr<TileBackingFile> backingFile) {
    if (bytesPerSample != 1 && bytesPerSample != 2) return nullptr;
    if (samples != 2 && samples != 4) {
        AssertionFailed(__FILE__, __LINE__, "Unsupported format");
        return nullptr;
    }
    if (!base) return nullptr;
    if (bytesPerSample == 1) return samples == 2 ? Make<std::uint8_t, 2>(base, backingFile) : Make<std::uint8_t, 4>(base, backingFile);
    return samples == 2 ? Make<std::uint16_t, 2>(base, backingFile) : Make<std::uint16_t, 4>(base, backingFile);
}

}  // namespace

namespace TiledMipMappedImages {

std::shared_ptr<ITiledMipMappedImage> Create(std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel,
                                             std::uint32_t width, std::uint32_t height) {
    if (bytesPerSample != 1 && bytesPerSample != 2) return nullptr;
    if (samplesPerPixel != 2 && samplesPerPixel != 4) return MakeFor(bytesPerSample, samplesPerPixel, nullptr, nullptr);
    auto backingFile = std::make_shared<TileBackingFile>(0);
    auto base = SwappedTiledImages::Create(backingFile, bytesPerSample, samplesPerPixel, width, height);
    return MakeFor(bytesPerSample, samplesPerPixel, std::move(base), std::move(backingFile));
}

std::shared_ptr<ITiledMipMappedImage> CreateLike(std::shared_ptr<ITiledImage> base) {
    if (!base) return nullptr;
    const std::uint32_t bytesPerSample = base->BitsPerSample() / 8, samples = base->SamplesPerPixel();
    if (base->BitsPerSample() % 8 != 0) return nullptr;
    return MakeFor(bytesPerSample, samples, std::move(base), nullptr);
}

}  // namespace TiledMipMappedImages

namespace TiledMipMappedImageUtils {

void WriteImage(const std::shared_ptr<ITiledMipMappedImage>& image, PersistOStream& stream) {
    stream.WriteVersion(kImageVersion);
    TiledImageUtils::WriteTiledImage(image->GetBaseImage(), stream);
}

std::shared_ptr<ITiledMipMappedImage> ReadImage(PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kImageVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    std::shared_ptr<ITiledMipMappedImage> image =
        TiledMipMappedImages::CreateLike(TiledImageUtils::ReadTiledImage(MakeTemporaryTiledImageFactory(), stream));
    image->UpdateReducedLevels();
    return image;
}

}  // namespace TiledMipMappedImageUtils
