// The construction steps of the rasterised range maps: edges traced into 4-bit work maps, regions
// decided by one exact test and a flood fill each, boundary pixels thinned, maps intersected and
// reduced to the final 2-bit codes. Whole-map passes read a word (8 pixels) at a time and skip
// words that cannot hold what they look for.

#include "reprojection/rangemap/RangeMap.h"

#include "boundaries/boundaryutils/UserPath.h"
#include "imaging/flatten/FlattenedCurve.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/planepath/PlanePath.h"
#include "reprojection/rangemap/RangeCurves.h"
#include "runtime/angles/Rounding.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

namespace IRangeMap {

namespace {

using Word = WorkMap::Word;
constexpr std::uint32_t kPixelsPerWord = WorkMap::kPixelsPerWord;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr Word kLowBits = 0x11111111u;

// Whether any of the word's eight nibbles is zero (exact: a borrow starts only at a zero nibble).
constexpr bool HasZeroNibble(Word w) noexcept { return ((w - kLowBits) & ~w & 0x88888888u) != 0; }
// Whether any nibble has both low bits set: a boundary pixel, codes 3 and 7.
constexpr bool HasBoundaryNibble(Word w) noexcept { return ((w & (w >> 1)) & kLowBits) != 0; }

// The word of row y at index `index`, with the pixels beyond the width set to `outside` so that
// no test mistakes them for pixels of the map.
Word MaskedWord(Word w, bool last, Word lastMask, Word outside) noexcept {
    return last ? (w & lastMask) | (WorkMap::Replicate(outside) & ~lastMask) : w;
}

// Calls f(x) for each pixel column of word `index` that lies inside the width.
template <class F>
void ForEachLane(std::uint64_t index, std::uint32_t width, F&& f) {
    const std::uint64_t first = index * kPixelsPerWord;
    const std::uint64_t end = std::min<std::uint64_t>(first + kPixelsPerWord, width);
    for (std::uint64_t x = first; x < end; ++x) f(static_cast<std::uint32_t>(x));
}

bool HasNaN(const Rect2& r) noexcept { return std::isnan(r.x0) || std::isnan(r.y0) || std::isnan(r.x1) || std::isnan(r.y1); }

bool InsidePath(const SharedUserPath& path, const Spherical& s) { return !path || path->Contains(s); }

// Grows a box (top-left x min / y max, bottom-right x max / y min) by a point; NaN coordinates
// (which the compressed ring of a finitized map yields beyond its outer circle) are passed over.
void Grow(Vector2& topLeft, Vector2& bottomRight, Vector2 p) noexcept {
    if (p.x < topLeft.x) topLeft.x = p.x;
    if (p.x > bottomRight.x) bottomRight.x = p.x;
    if (p.y > topLeft.y) topLeft.y = p.y;
    if (p.y < bottomRight.y) bottomRight.y = p.y;
}

// Grows a box by another (an empty one, of infinities turned inside out, adds nothing).
void Merge(Vector2& topLeft, Vector2& bottomRight, Vector2 otherTopLeft, Vector2 otherBottomRight) noexcept {
    topLeft.x = std::min(topLeft.x, otherTopLeft.x);
    topLeft.y = std::max(topLeft.y, otherTopLeft.y);
    bottomRight.x = std::max(bottomRight.x, otherBottomRight.x);
    bottomRight.y = std::min(bottomRight.y, otherBottomRight.y);
}

std::int32_t RoundedSeed(double v) noexcept {
    const std::int64_t r = Math::RoundHalfEven(v);
    return r < INT32_MIN || r > INT32_MAX ? kNaNSeed : static_cast<std::int32_t>(r);
}

// Eight 4-bit pixels as eight 2-bit pixels (their low two bits), in the low 16 bits in the
// order of a 2-bit word's first two bytes. Byte k of a 4-bit word holds pixels 2k (high nibble)
// and 2k + 1; byte k of a 2-bit word holds pixels 4k to 4k + 3, the first in its top bits.
constexpr std::uint32_t ToTwoBits(Word w) noexcept {
    const Word pairs = ((w >> 2) & 0x0C0C0C0Cu) | (w & 0x03030303u);  // each byte: 2 pixels in 4 bits
    return ((pairs & 0xFFu) << 4) | ((pairs >> 8) & 0xFFu) | (((pairs >> 16) & 0xFFu) << 12) | (((pairs >> 24) & 0xFFu) << 8);
}

// All four bits of each nibble of w that equals the code that `pattern` holds in every nibble
// (WorkMap::Replicate of it, made once by the caller: made per word, its loop over the lanes was
// most of a pass's time).
constexpr Word NibblesEqual(Word w, Word pattern) noexcept {
    const Word x = w ^ pattern;
    const Word differs = (x | (x >> 1) | (x >> 2) | (x >> 3)) & kLowBits;
    return (~differs & kLowBits) * 0xFu;
}

// Marks the tiles whose words a pass changed, once for each run of changes in one tile.
class TileMarker {
public:
    explicit TileMarker(WorkMap& map) noexcept : fMap(map) {}
    void Changed(std::uint64_t index, std::uint32_t y) noexcept {
        const std::uint64_t tx = index / WorkMap::kWordsPerTileRow, ty = y / WorkMap::kTileHeight;
        if (tx == fColumn && ty == fRow) return;
        fMap.MarkTileWritten(tx, ty);
        fColumn = tx;
        fRow = ty;
    }

private:
    WorkMap& fMap;
    std::uint64_t fColumn = ~std::uint64_t(0);
    std::uint64_t fRow = ~std::uint64_t(0);
};

// Maps of fewer tiles than this are passed over on the calling thread alone.
constexpr std::uint64_t kParallelTiles = 512;

// Runs f(first tile row, end tile row) over bands of a map's tile rows: on the worker pool for
// a large map, each band a task (tile rows share no word, so bands write apart), else at once.
// A cancelled wait ends in cancel_exception; the calling thread's progress is left alone.
template <class F>
void ForTileRowBands(std::uint64_t tilesAcross, std::uint64_t tilesDown, F&& f) {
    thread_pool& pool = thread_pool::Instance();
    const std::uint64_t workers = pool.ThreadCount();
    if (tilesAcross * tilesDown < kParallelTiles || workers < 2 || tilesDown < 2) {
        f(std::uint64_t(0), tilesDown);
        return;
    }
    const std::uint64_t bands = std::min<std::uint64_t>(tilesDown, 4 * workers);
    // A pass is a moment of a larger construction: it must not move the caller's progress.
    struct DetachedProgress {
        ProgressFraction* saved = CurrentProgress();
        DetachedProgress() noexcept { SetCurrentProgress(nullptr); }
        ~DetachedProgress() { SetCurrentProgress(saved); }
    } detached;
    parallel_job job(pool);
    for (std::uint64_t band = 0; band < bands; ++band) {
        const std::uint64_t first = tilesDown * band / bands, end = tilesDown * (band + 1) / bands;
        job.AddTask(MakeFunctionalTask([&f, first, end] { f(first, end); }));
    }
    job.Start();
    job.Wait();
    if (job.GetState() != parallel_job::kDone) throw cancel_exception();
}

// The same over the tile stretches of a map in its tile order, band by band.
template <class Map, class F>
void ForEachTileStretchInBands(Map& map, F&& f) {
    ForTileRowBands(map.TilesAcross(), map.TilesDown(),
                    [&](std::uint64_t first, std::uint64_t end) { map.ForEachTileStretch(f, first, end); });
}

// Per tile (row-major, TilesAcross a row), whether a word of the map's pixels passes `test`;
// the word's pixels beyond the width read as `outside`. Found tile by tile, which is quick, so
// that row-by-row passes over pixels can pass the other tiles by. With `within`, only the tiles
// flagged there are looked at (the others stay unflagged).
template <class Test>
std::vector<char> TilesWhere(const WorkMap& map, Word outside, Test test, const std::vector<char>* within = nullptr) {
    const std::uint64_t across = map.TilesAcross();
    std::vector<char> flags(across * map.TilesDown(), 0);
    const std::uint64_t words = map.WordsPerRow();
    ForTileRowBands(across, map.TilesDown(), [&](std::uint64_t firstRow, std::uint64_t endRow) {
        for (std::uint64_t ty = firstRow; ty < endRow; ++ty) {
            // Rows of tiles with nothing to look at are passed by whole.
            if (within && std::none_of(within->begin() + ty * across, within->begin() + (ty + 1) * across, [](char f) { return f; }))
                continue;
            map.ForEachTileStretch(
                [&](const Word* w, std::uint64_t first, std::uint64_t count, std::uint32_t) {
                    const std::uint64_t tile = ty * across + first / WorkMap::kWordsPerTileRow;
                    if (flags[tile] || (within && !(*within)[tile])) return;
                    for (std::uint64_t k = 0; k < count; ++k)
                        if (test(MaskedWord(w[k], first + k + 1 == words, map.LastWordMask(), outside))) {
                            flags[tile] = 1;
                            return;
                        }
                },
                ty, ty + 1);
        }
    });
    return flags;
}

// Calls f(word, index) for the words of row y that lie in flagged tiles, read as they are when
// reached; a tile's flag is looked at once for its stretch of the row.
template <class F>
void ForEachWordInFlaggedTiles(WorkMap& map, const std::vector<char>& flags, std::uint32_t y, F&& f) {
    const std::uint64_t ty = y / WorkMap::kTileHeight, across = map.TilesAcross(), words = map.WordsPerRow();
    for (std::uint64_t tx = 0; tx < across; ++tx) {
        if (!flags[ty * across + tx]) continue;
        const Word* row = map.TileWords(tx, ty) + (y % WorkMap::kTileHeight) * WorkMap::kWordsPerTileRow;
        const std::uint64_t first = tx * WorkMap::kWordsPerTileRow;
        const std::uint64_t count = std::min<std::uint64_t>(WorkMap::kWordsPerTileRow, words - first);
        for (std::uint64_t k = 0; k < count; ++k) f(row[k], first + k);
    }
}

}  // namespace

// ---- Work maps ----

SharedWorkMap RangeMap::NewWorkMap() const {
    // A new pixel map is clear already. Its memory is touched here on the workers, a word of
    // each tile (a page), so that the first touches, which cost the system most, do not all fall
    // to the one thread that fills the map.
    auto map = std::make_shared<WorkMap>(fWidth, fHeight);
    ForTileRowBands(map->TilesAcross(), map->TilesDown(), [&](std::uint64_t firstRow, std::uint64_t endRow) {
        for (std::uint64_t ty = firstRow; ty < endRow; ++ty)
            for (std::uint64_t tx = 0; tx < map->TilesAcross(); ++tx) map->TileWords(tx, ty)[0] = 0;
    });
    return map;
}

void RangeMap::Clear(WorkMap& map) const {
    ForTileRowBands(map.TilesAcross(), map.TilesDown(), [&](std::uint64_t firstRow, std::uint64_t endRow) {
        TileMarker marker(map);
        map.ForEachTileStretch(
            [&](Word* w, std::uint64_t first, std::uint64_t count, std::uint32_t y) {
                std::fill(w, w + count, 0);
                marker.Changed(first, y);
            },
            firstRow, endRow);
    });
}

void RangeMap::MarkPixels(WorkMap& map, const std::vector<Seed>& seeds, std::uint8_t code, bool force) {
    for (const Seed& seed : seeds) {
        if (seed.first < 0 || seed.second < 0 || std::uint32_t(seed.first) >= map.Width() ||
            std::uint32_t(seed.second) >= map.Height())
            continue;
        const auto x = std::uint32_t(seed.first), y = std::uint32_t(seed.second);
        if (!force && map.GetPixel(x, y) == kExterior) continue;
        map.SetPixel(code, x, y);
    }
}

void RangeMap::CollectMidpoints(const IBoundingPixels::PolylineList& polylines, std::vector<Seed>& seeds) {
    for (const auto& polyline : polylines) {
        if (!polyline) continue;
        for (std::size_t k = 1; k < polyline->size(); ++k) {
            const Vector2 mid = ((*polyline)[k - 1] + (*polyline)[k]) * 0.5;
            if (std::isnan(mid.x) || std::isnan(mid.y)) seeds.emplace_back(kNaNSeed, kNaNSeed);
            else seeds.emplace_back(RoundedSeed(mid.x), RoundedSeed(mid.y));
        }
    }
}

void RangeMap::CopyCode(const WorkMap& from, WorkMap& to, std::uint8_t code) {
    const std::uint64_t words = from.WordsPerRow();
    const Word pattern = WorkMap::Replicate(code);
    ForEachTileStretchInBands(from, [&](const Word* w, std::uint64_t first, std::uint64_t count, std::uint32_t y) {
        for (std::uint64_t k = 0; k < count; ++k) {
            Word m = NibblesEqual(w[k], pattern);
            if (first + k + 1 == words) m &= from.LastWordMask();
            if (m == 0) continue;
            const auto x = static_cast<std::uint32_t>((first + k) * kPixelsPerWord);
            to.SetWord((to.GetWord(x, y) & ~m) | (w[k] & m), x, y);
        }
    });
}

void RangeMap::ResetInterior(WorkMap& map) {
    // Pixels beyond the width hold 0, never 2.
    constexpr Word kInteriorPattern = WorkMap::Replicate(kInterior);
    ForTileRowBands(map.TilesAcross(), map.TilesDown(), [&](std::uint64_t firstRow, std::uint64_t endRow) {
        TileMarker marker(map);
        map.ForEachTileStretch(
            [&](Word* w, std::uint64_t first, std::uint64_t count, std::uint32_t y) {
                for (std::uint64_t k = 0; k < count; ++k) {
                    const Word m = NibblesEqual(w[k], kInteriorPattern);
                    if (m == 0) continue;
                    w[k] &= ~m;
                    marker.Changed(first, y);
                }
            },
            firstRow, endRow);
    });
}

std::shared_ptr<PixelMap<2>> RangeMap::ToTeriorMap(const WorkMap& map) {
    auto result = std::make_shared<PixelMap<2>>(map.Width(), map.Height());
    // A 2-bit tile (128 x 128 pixels) holds the pixels of two 4-bit tiles (128 x 64) one above
    // the other; a row's 16 words of a 4-bit tile make 8 words of the 2-bit one.
    constexpr std::uint64_t kOutWords = PixelMap<2>::kWordsPerTileRow;
    ForEachTileStretchInBands(map, [&](const Word* w, std::uint64_t first, std::uint64_t, std::uint32_t y) {
        const std::uint64_t tx = first / WorkMap::kWordsPerTileRow;
        PixelMap<2>::Word* out = result->TileWords(tx, y / PixelMap<2>::kTileHeight) + (y % PixelMap<2>::kTileHeight) * kOutWords;
        for (std::uint64_t k = 0; k < kOutWords; ++k) out[k] = ToTwoBits(w[2 * k]) | (ToTwoBits(w[2 * k + 1]) << 16);
        if (y % PixelMap<2>::kTileHeight == 0) result->MarkTileWritten(tx, y / PixelMap<2>::kTileHeight);
    });
    return result;
}

bool RangeMap::Intersect(const WorkMap& a, const WorkMap& b, WorkMap& out) const {
    std::atomic<bool> coherent{true};
    const std::uint64_t words = a.WordsPerRow();
    auto stretch = [&](Word* o, std::uint64_t first, std::uint64_t count, std::uint32_t y) {
        const auto x0 = static_cast<std::uint32_t>(first * kPixelsPerWord);
        const std::uint64_t tx = first / WorkMap::kWordsPerTileRow, offset = (y % WorkMap::kTileHeight) * WorkMap::kWordsPerTileRow;
        const Word* wa = a.TileWords(tx, y / WorkMap::kTileHeight) + offset;
        const Word* wb = b.TileWords(tx, y / WorkMap::kTileHeight) + offset;
        for (std::uint64_t k = 0; k < count; ++k) {
            // Equal words stand; any other word, and every word of unknown pixels, is rebuilt.
            const Word w = wa[k] == wb[k] ? wa[k] : 0;
            if ((w & (first + k + 1 == words ? a.LastWordMask() : WorkMap::Layout::kFullWordMask)) != 0) {
                o[k] = w;
                continue;
            }
            Word rebuilt = 0;
            ForEachLane(first + k, a.Width(), [&](std::uint32_t x) {
                const unsigned lane = (x - x0) % kPixelsPerWord;
                const Word ca = WorkMap::PixelOfWord(wa[k], lane) & 3, cb = WorkMap::PixelOfWord(wb[k], lane) & 3;
                Word code;
                if (ca == kExterior || cb == kExterior) code = kExterior;
                else if (ca == kUnknownTerior && cb == kUnknownTerior) code = kUnknownTerior;
                else if (ca == kInterior && cb == kInterior) code = kInterior;
                else code = kBoundary;
                if ((cb & 2) != 0 && (ca & 2) == 0) coherent.store(false, std::memory_order_relaxed);
                rebuilt = WorkMap::WithPixel(rebuilt, lane, code);
            });
            o[k] = rebuilt;
        }
    };
    ForTileRowBands(out.TilesAcross(), out.TilesDown(), [&](std::uint64_t firstRow, std::uint64_t endRow) {
        TileMarker marker(out);
        out.ForEachTileStretch(
            [&](Word* o, std::uint64_t first, std::uint64_t count, std::uint32_t y) {
                stretch(o, first, count, y);
                marker.Changed(first, y);
            },
            firstRow, endRow);
    });
    return coherent.load();
}

RangeMap::Boxes RangeMap::ComputeBoundaryBoxes(const WorkMap& map) const {
    auto empty = [] {
        return Boxes{{kInfinity, -kInfinity}, {-kInfinity, kInfinity}, {kInfinity, -kInfinity}, {-kInfinity, kInfinity}};
    };
    Boxes boxes = empty();
    std::mutex lock;
    ForTileRowBands(map.TilesAcross(), map.TilesDown(), [&](std::uint64_t firstRow, std::uint64_t endRow) {
        Boxes band = empty();
        // Pixels beyond the width hold 0, no boundary.
        map.ForEachTileStretch(
            [&](const Word* w, std::uint64_t first, std::uint64_t count, std::uint32_t y) {
                for (std::uint64_t k = 0; k < count; ++k) {
                    if (!HasBoundaryNibble(w[k])) continue;
                    ForEachLane(first + k, map.Width(), [&](std::uint32_t x) {
                        const auto code = map.GetPixel(x, y);
                        if ((code & 3) != kBoundary) return;
                        for (const Vector2 corner : {Vector2(-1.5, -1.5), Vector2(1.5, -1.5), Vector2(-1.5, 1.5), Vector2(1.5, 1.5)}) {
                            const Vector2 p = PixelToPlane(Vector2(x, y) + corner);
                            Grow(band.allTopLeft, band.allBottomRight, p);
                            if (code == kPathBoundary) Grow(band.pathTopLeft, band.pathBottomRight, p);
                        }
                    });
                }
            },
            firstRow, endRow);
        const std::lock_guard<std::mutex> hold(lock);
        Merge(boxes.allTopLeft, boxes.allBottomRight, band.allTopLeft, band.allBottomRight);
        Merge(boxes.pathTopLeft, boxes.pathBottomRight, band.pathTopLeft, band.pathBottomRight);
    });
    return boxes;
}

// ---- Deciding regions ----

Terior RangeMap::TestCentre(std::uint32_t column, std::uint32_t row, bool bounded, const SharedUserPath& userPath) {
    const Vector2 q = PixelToPlane(Vector2(column, row));
    const Spherical s = Inverse(q, bounded);
    if (!Spherical::IsValid(s)) return kExterior;
    // How far the round trip lands from the pixel: within half a pixel decides, beyond one and a
    // half pixels is off the range, and between the two the pixel is left for later (it may lie
    // on a fold or a seam).
    const double d2 = (PlaneToPixel(Forward(s, bounded)) - Vector2(column, row)).LengthSquared();
    if (!(d2 <= 2.25)) return kExterior;
    if (d2 > 0.25) return kUnknownTerior;
    return IsForwardDefined(s, bounded) && InsidePath(userPath, s) ? kInterior : kExterior;
}

bool RangeMap::ClassifyAndFill(WorkMap& map, const Rect2& rectangle, bool bounded, const SharedUserPath& userPath,
                               std::uint32_t column, std::uint32_t row) {
    Terior code;
    if (!HasNaN(rectangle)) {
        const Vector2 q = PixelToPlane(Vector2(column, row));
        code = Between(rectangle.x0, q.x, rectangle.x1) && Between(rectangle.y0, q.y, rectangle.y1) ? kInterior : kExterior;
    } else {
        code = TestCentre(column, row, bounded, userPath);
        if (code == kUnknownTerior) return false;
    }
    map.FloodFill(code, column, row);
    return true;
}

void RangeMap::SettleGridLinePixels(WorkMap& map, bool bounded, const SharedUserPath& userPath, const Rect2& rectangle) {
    // The notes serve this one pass; the finished map keeps none of them.
    struct Release {
        RangeMap& map;
        ~Release() {
            std::vector<Seed>().swap(map.fCrossedPixels);
            std::vector<Seed>().swap(map.fBesideGridLines);
        }
    } release{*this};
    if (fBesideGridLines.empty()) return;
    std::sort(fCrossedPixels.begin(), fCrossedPixels.end());
    std::sort(fBesideGridLines.begin(), fBesideGridLines.end());
    fBesideGridLines.erase(std::unique(fBesideGridLines.begin(), fBesideGridLines.end()), fBesideGridLines.end());
    for (const Seed& pixel : fBesideGridLines) {
        if (pixel.first < 0 || pixel.second < 0 || std::uint32_t(pixel.first) >= map.Width() ||
            std::uint32_t(pixel.second) >= map.Height())
            continue;
        const auto x = std::uint32_t(pixel.first), y = std::uint32_t(pixel.second);
        if (map.GetPixel(x, y) != kBoundary || std::binary_search(fCrossedPixels.begin(), fCrossedPixels.end(), pixel))
            continue;
        Terior code = TestCentre(x, y, bounded, userPath);
        if (code == kUnknownTerior) continue;
        if (code == kInterior && !HasNaN(rectangle)) {
            const Vector2 q = PixelToPlane(Vector2(x, y));
            if (!(Between(rectangle.x0, q.x, rectangle.x1) && Between(rectangle.y0, q.y, rectangle.y1))) code = kExterior;
        }
        map.SetPixel(code, x, y);
    }
}

void RangeMap::FillUnknown(WorkMap& map, const SharedUserPath& userPath, bool bounded, const Rect2& rectangle) {
    const std::uint32_t w = map.Width(), h = map.Height();
    if (w == 0 || h == 0) return;
    auto allNeighboursUnknown = [&](std::uint32_t x, std::uint32_t y) {
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const std::int64_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                if (map.GetPixel(std::uint32_t(nx), std::uint32_t(ny)) != kUnknownTerior) return false;
            }
        return true;
    };
    // The centre first: most maps are one big region around it.
    const std::uint32_t cx = w / 2, cy = h / 2;
    if (map.GetPixel(cx, cy) == kUnknownTerior && allNeighboursUnknown(cx, cy))
        ClassifyAndFill(map, rectangle, bounded, userPath, cx, cy);

    // First the pixels deep inside an unknown region, then every pixel still unknown.
    const std::uint64_t words = map.WordsPerRow();
    // Fills only ever decide pixels: a tile without unknown pixels now has none later.
    std::vector<char> tiles;
    for (int pass = 0; pass < 2; ++pass) {
        tiles = TilesWhere(map, 0xF, [](Word w) { return HasZeroNibble(w); }, pass == 0 ? nullptr : &tiles);
        for (std::uint32_t y = 0; y < h; ++y) {
            // The words are read as the fills leave them.
            ForEachWordInFlaggedTiles(map, tiles, y, [&](const Word& word, std::uint64_t index) {
                if (!HasZeroNibble(MaskedWord(word, index + 1 == words, map.LastWordMask(), 0xF))) return;
                ForEachLane(index, w, [&](std::uint32_t x) {
                    if (map.GetPixel(x, y) != kUnknownTerior) return;
                    if (pass == 0 && !allNeighboursUnknown(x, y)) return;
                    ClassifyAndFill(map, rectangle, bounded, userPath, x, y);
                });
            });
        }
    }
}

void RangeMap::ThinBoundary(WorkMap& map, const SharedUserPath& userPath, bool bounded, bool includePath) {
    const std::uint32_t w = map.Width(), h = map.Height();
    const bool testCorners = bounded && !IsWholeGlobe(userPath);
    // Whether a corner of the pixel shows a point of the globe inside the user path.
    auto anyCornerInside = [&](std::uint32_t x, std::uint32_t y) {
        for (const Vector2 corner : {Vector2(-0.5, -0.5), Vector2(0.5, -0.5), Vector2(-0.5, 0.5), Vector2(0.5, 0.5)}) {
            const Vector2 q = PixelToPlane(Vector2(x, y) + corner);
            if (std::isnan(q.x) || std::isnan(q.y)) continue;
            const Spherical s = Inverse(q, bounded);
            if (Spherical::IsValid(s) && InsidePath(userPath, s)) return true;
        }
        return false;
    };
    bool changed = true;
    // Thinning only ever removes boundary pixels: a tile without one has none later.
    std::vector<char> tiles;
    for (bool first = true; changed; first = false) {
        changed = false;
        tiles = TilesWhere(map, 0, [](Word w) { return HasBoundaryNibble(w); }, first ? nullptr : &tiles);
        for (std::uint32_t y = 0; y < h; ++y) {
            ForEachWordInFlaggedTiles(map, tiles, y, [&](const Word& word, std::uint64_t index) {
                if (!HasBoundaryNibble(word)) return;
                ForEachLane(index, w, [&](std::uint32_t x) {
                    const auto v = map.GetPixel(x, y);
                    if (v != kBoundary && !(includePath && v == kPathBoundary)) return;
                    int interior = 0, boundary = 0, unknown = 0;
                    for (std::int64_t dy = -1; dy <= 1; ++dy)
                        for (std::int64_t dx = -1; dx <= 1; ++dx) {
                            const std::int64_t nx = std::int64_t(x) + dx, ny = std::int64_t(y) + dy;
                            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                            const auto n = map.GetPixel(std::uint32_t(nx), std::uint32_t(ny)) & 3;
                            interior += n == kInterior;
                            boundary += n == kBoundary;
                            unknown += n == kUnknownTerior;
                        }
                    const int exterior = 8 - interior - boundary - unknown;
                    if (interior == 0 && boundary <= 2) {
                        map.SetPixel(kExterior, x, y);  // separates nothing
                        changed = true;
                    } else if (testCorners && v == kBoundary && interior == 0 && !anyCornerInside(x, y)) {
                        map.SetPixel(kExterior, x, y);  // wholly outside the user path
                        changed = true;
                    } else if (unknown == 0 && exterior == 0 && x > 0 && y > 0 && x + 1 < w && y + 1 < h) {
                        map.SetPixel(kInterior, x, y);  // enclosed by the map
                        changed = true;
                    }
                });
            });
        }
    }
}

// ---- Tracing ----

namespace {

// A pixel-coordinate value this close to a half-integer lies on a grid line.
constexpr double kOnGridLine = 1e-7;

// The grid line (pixel edge, index j for the edge at j + 0.5) that both values lie on, or none.
std::optional<std::int64_t> CommonGridLine(double a, double b) noexcept {
    const double j = std::nearbyint(a - 0.5);
    if (std::fabs(a - (j + 0.5)) < kOnGridLine && std::fabs(b - (j + 0.5)) < kOnGridLine && std::fabs(j) < 4e9)
        return static_cast<std::int64_t>(j);
    return std::nullopt;
}

}  // namespace

void RangeMap::TraceOutline(WorkMap& map, const IProjection::Boundary& outline, RangeXYCurve& curve, bool mirrored) {
    if (!outline) return;
    for (const auto& path : *outline) {
        if (!path) continue;
        const auto end = path->End();
        for (auto it = path->Begin(); !it->Equals(*end); it->Next()) {
            curve.SetCurve(it->Current());
            FlattenedCurve flattened;
            flattened.Flatten(curve);
            const auto polylines = flattened.ToPointPaths();
            std::vector<Seed> midpoints;
            CollectMidpoints(*polylines, midpoints);
            MarkPixels(map, midpoints, kBoundary, true);
            const IBoundingPixels::PolylineList crossing = NoteGridLineSegments(map, *polylines);
            fAccumulator->Add(crossing.cbegin(), crossing.cend(), !mirrored, 0);
        }
    }
}

IBoundingPixels::PolylineList RangeMap::NoteGridLineSegments(WorkMap& map, const IBoundingPixels::PolylineList& polylines) {
    // The flattened polylines break at every pixel edge, so a segment lies in one pixel's closed
    // square: it crosses that pixel unless it runs along one of its edges, where it touches the
    // pixels either side and crosses neither. Both of those are marked, so that no fill leaks
    // along the line, and are decided once the map is done (SettleGridLinePixels); such segments
    // cover nothing of either pixel and are left out of the coverage's polylines, which would
    // otherwise write a pixel's coverage as all or nothing over what the crossing segments found.
    std::vector<Seed> beside;
    IBoundingPixels::PolylineList crossing;
    for (const auto& polyline : polylines) {
        if (!polyline) continue;
        auto part = std::make_shared<IBoundingPixels::Polyline>();
        const auto endPart = [&] {
            if (part->size() >= 2) crossing.push_back(part);
            part = std::make_shared<IBoundingPixels::Polyline>();
        };
        for (std::size_t k = 1; k < polyline->size(); ++k) {
            const Vector2 a = (*polyline)[k - 1], b = (*polyline)[k];
            const Vector2 mid = (a + b) * 0.5;
            const Seed centre(RoundedSeed(mid.x), RoundedSeed(mid.y));
            std::optional<std::int64_t> row, column;
            if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y) &&
                centre.first != kNaNSeed && centre.second != kNaNSeed && !(a.x == b.x && a.y == b.y)) {
                row = CommonGridLine(a.y, b.y);
                if (!row) column = CommonGridLine(a.x, b.x);
                if (!row && !column) fCrossedPixels.push_back(centre);
            }
            if (row && *row >= INT32_MIN && *row < INT32_MAX) {
                beside.emplace_back(centre.first, std::int32_t(*row));
                beside.emplace_back(centre.first, std::int32_t(*row + 1));
            } else if (column && *column >= INT32_MIN && *column < INT32_MAX) {
                beside.emplace_back(std::int32_t(*column), centre.second);
                beside.emplace_back(std::int32_t(*column + 1), centre.second);
            }
            if (row || column) {
                endPart();
                continue;
            }
            if (part->empty()) part->push_back(a);
            part->push_back(b);
        }
        endPart();
    }
    MarkPixels(map, beside, kBoundary, true);
    fBesideGridLines.insert(fBesideGridLines.end(), beside.begin(), beside.end());
    return crossing;
}

void RangeMap::TraceUserPath(WorkMap* map, const SharedUserPath& userPath, RangeCurve& curve,
                             IProjectionBase* projection) {
    if (IsWholeGlobe(userPath)) return;
    std::vector<Seed> interiorSeeds;
    for (const auto& path : userPath->GetPaths()) {
        if (!path) continue;
        for (const SmallCircle& arc : path->GetSegments()) {
            curve.SetArc(arc);
            FlattenedCurve flattened;
            flattened.Flatten(curve);
            const auto polylines = flattened.ToPointPaths();
            std::vector<Seed> midpoints;
            CollectMidpoints(*polylines, midpoints);
            if (projection && map) {
                bool orientation;
                {
                    const RangeTestOn rangeTest(projection);
                    orientation = FindInteriorSeeds(*projection, *userPath, *polylines, interiorSeeds);
                }
                fAccumulator->Add(polylines->cbegin(), polylines->cend(), orientation, 1);
            }
            if (map) MarkPixels(*map, midpoints, kPathBoundary, false);
        }
    }
    if (!map) return;
    for (const Seed& seed : interiorSeeds) {
        if (seed.first < 0 || seed.second < 0 || std::uint32_t(seed.first) >= map->Width() ||
            std::uint32_t(seed.second) >= map->Height())
            continue;
        if (map->GetPixel(std::uint32_t(seed.first), std::uint32_t(seed.second)) == kUnknownTerior)
            map->FloodFill(kInterior, std::uint32_t(seed.first), std::uint32_t(seed.second));
    }
}

bool RangeMap::FindInteriorSeeds(IProjectionBase& projection, const UserPath& userPath,
                                 const IBoundingPixels::PolylineList& polylines, std::vector<Seed>& seeds) const {
    const Matrix22 toMap = Matrix(2, true).Linear(), toPixels = Matrix(2, false).Linear();
    auto sphericalAt = [&](Vector2 pixel) { return projection.Inverse(PixelToPlane(pixel)); };
    auto insideAt = [&](Vector2 pixel) {
        const Spherical s = sphericalAt(pixel);
        return Spherical::IsValid(s) && userPath.Contains(s);
    };
    bool orientation = true, found = false;
    for (const auto& polyline : polylines) {
        if (!polyline || polyline->size() < 2) continue;
        const std::size_t n = polyline->size();
        for (std::size_t k = 5 * n / 16; k + 1 < n; ++k) {
            const Vector2 a = (*polyline)[k], b = (*polyline)[k + 1];
            const Vector2 along = (b - a) * toMap;
            const double length = along.Length();
            if (!(length > 0)) continue;
            Vector2 d = along / length;
            Vector2 normal(d.y, -d.x);  // on the right of d, y up
            bool passed = false;
            Vector2 candidate;
            Spherical s;
            for (int side = 0; side < 2 && !passed; ++side) {
                if (side == 1) {
                    d = -d;
                    normal = -normal;
                }
                candidate = a + normal * toPixels;
                s = sphericalAt(candidate);
                passed = Spherical::IsValid(s) && userPath.Contains(s) &&
                         (PlaneToPixel(projection.Forward(s)) - candidate).LengthSquared() < 1;
            }
            if (!passed) continue;
            const Vector2 alongPoint = candidate + d * toPixels, beyondPoint = candidate + normal * toPixels;
            if (!insideAt(alongPoint) || !insideAt(beyondPoint)) continue;
            seeds.emplace_back(RoundedSeed(candidate.x), RoundedSeed(candidate.y));
            if (!found) {
                found = true;
                // The turning sense of the three points on a polar stereographic plane about the
                // seed's pole (as seen from outside the globe) against that of their
                // projection-plane images.
                const double sign = s.latitude < 0 ? -1.0 : 1.0;
                auto stereographic = [&](const Spherical& p) {
                    const double r = std::tan(0.7853981633974483 - sign * p.latitude / 2);
                    return Vector2(r * std::sin(p.longitude), -sign * r * std::cos(p.longitude));
                };
                auto turnsLeft = [](Vector2 p, Vector2 q, Vector2 r) {
                    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x) >= 0;
                };
                const bool onGlobe = turnsLeft(stereographic(s), stereographic(sphericalAt(alongPoint)),
                                               stereographic(sphericalAt(beyondPoint)));
                const bool onPlane = turnsLeft(PixelToPlane(candidate), PixelToPlane(alongPoint), PixelToPlane(beyondPoint));
                orientation = onGlobe == onPlane;
            }
            break;
        }
    }
    return orientation;
}

void RangeMap::ClipToProjectionRectangle(SharedWorkMap& holder, const IFullProjection& projection, RangeXYCurve& curve) {
    const Rect2 clip = CropRectangle(projection);
    if (HasNaN(clip)) return;
    const auto path = IPlanePath::NewWritable();
    const Vector2 corners[] = {{clip.x0, clip.y0}, {clip.x1, clip.y0}, {clip.x1, clip.y1}, {clip.x0, clip.y1}};
    for (int k = 0; k < 4; ++k) path->AddCurve(LineCurve::Create(corners[k], corners[(k + 1) % 4]));
    path->Finish();
    const auto outline = std::make_shared<IPlanePath::ReadableList>(1, path);

    const SharedWorkMap rectangle = NewWorkMap();
    TraceOutline(*rectangle, outline, curve, projection.IsMirrored());
    FillUnknown(*rectangle, nullptr, false, clip);
    const SharedWorkMap clipped = NewWorkMap();
    Intersect(*holder, *rectangle, *clipped);
    holder = clipped;
}

}  // namespace IRangeMap
