/*
 * Exercises copies between tiled images and plain pixel buffers, checking how a rectangle is cut
 * into kernel runs, which tiles are taken, marked and let go, and which pixels arrive. Most tests
 * write through one TiledImageUtils entry point, read back through another and compare with an
 * array held in memory. Where the handling of tiles matters, a forwarding wrapper sits around a
 * real swapped image and keeps a balance of tiles taken and released, which has to be zero after
 * the transfer. Where the cutting matters, RecordRun stands in for the pixel kernel and reports to
 * RunsOf through two global pointers, so those calls cannot overlap. The random generators have
 * fixed seeds, so a failing round can be repeated.
 */
#include "tiles/transfer/TiledImageUtils.h"

#include "tiles/image/SwappedTiledImage.h"

#include "../TilesTestSupport.h"

#include "ExceptionText.h"

#include "imaging/pixelmap/PixelMap.h"
#include "imaging/tiling/ImageTiling.h"
#include "numerics/random/SmallPRNG.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace TransferTestFile {
namespace {

// A swapped image that counts the tiles it has locked and not yet unlocked.
class CountingImage final : public ForwardingTiledImage {
public:
    using ForwardingTiledImage::ForwardingTiledImage;
    // A retained tile needs a release of its own, so this raises `held` but neither `locks` nor
    // `overwrites`, which count the two ways of getting a tile.
    void RetainTile(void* tile) override { ++held, fInner->RetainTile(tile); }
    // The comma operators run left to right and the last operand is the result, so the counters
    // change first and the inner image's tile is returned.
    void* GetTile(std::uint32_t index) override { return ++held, ++locks, fInner->GetTile(index); }
    void* GetTileForOverwrite(std::uint32_t index) override {
        return ++held, ++overwrites, fInner->GetTileForOverwrite(index);
    }
    void ReleaseTile(void* tile) override { --held, fInner->ReleaseTile(tile); }
    int held = 0;
    int locks = 0;
    int overwrites = 0;
};

// A swapped image whose runs of ready tiles stop before the tiles in `misses`, as the cache's
// runs stop before a tile it must read in; it counts the tiles held and how they were taken.
class RunStoppingImage final : public ForwardingTiledImage, public UniformTiles {
public:
    // `inner` is copied into the base rather than moved, because the cast next to it still reads
    // it. fUniform is a plain pointer into the same object, so the inner image has to implement
    // UniformTiles: the forwarding methods use the pointer without testing it for null.
    RunStoppingImage(std::shared_ptr<ITiledImage> inner, std::vector<std::uint32_t> misses)
        : ForwardingTiledImage(inner), fUniform(dynamic_cast<UniformTiles*>(inner.get())), fMisses(std::move(misses)) {}
    TileUniform StoreUniformTile(std::uint32_t index, std::uint64_t word) override {
        return fUniform->StoreUniformTile(index, word);
    }
    bool PeekUniformTile(std::uint32_t index, std::uint64_t& word) override { return fUniform->PeekUniformTile(index, word); }
    void* GetTileCopying(std::uint32_t index, const void* pixels) override {
        return ++held, fUniform->GetTileCopying(index, pixels);
    }
    // A null result means the tile is uniform and its value is in `word`; nothing is held then, so
    // `held` stays as it is. `alone` rises on every call, whatever the result.
    void* GetTileUnlessUniform(std::uint32_t index, std::uint64_t& word) override {
        ++alone;
        void* tile = fUniform->GetTileUnlessUniform(index, word);
        held += tile != nullptr;
        return tile;
    }
    // Asks the inner image for a shorter run when a miss lies in the range. With misses {5, 6, 7},
    // index 3 and count 16, the loop stops at i = 2 and tiles 3 and 4 are requested. A miss at
    // `index` itself leaves a count of 0, and the caller has to take that tile by another call.
    std::uint32_t GetTilesUnlessUniform(std::uint32_t index, std::uint32_t count, void** tiles, std::uint64_t* words) override {
        // Lowering `count` to i also ends the loop, so the first miss in the range decides the
        // length.
        for (std::uint32_t i = 0; i < count; ++i)
            if (std::find(fMisses.begin(), fMisses.end(), index + i) != fMisses.end()) count = i;
        const std::uint32_t got = fUniform->GetTilesUnlessUniform(index, count, tiles, words);
        // Just the first `got` entries are looked at, since the inner image may stop earlier than
        // asked. A null entry is a uniform tile given as a word, with nothing to release later.
        for (std::uint32_t i = 0; i < got; ++i) held += tiles[i] != nullptr;
        ++runs;
        return got;
    }
    // Takes the array as GetTilesUnlessUniform filled it, null entries included; skipping them
    // here mirrors the count there and keeps `held` balanced.
    void ReleaseTiles(void* const* tiles, std::uint32_t count) override {
        for (std::uint32_t i = 0; i < count; ++i) held -= tiles[i] != nullptr;
        fUniform->ReleaseTiles(tiles, count);
    }
    void* GetTile(std::uint32_t index) override { return ++held, fInner->GetTile(index); }
    void* GetTileForOverwrite(std::uint32_t index) override { return ++held, fInner->GetTileForOverwrite(index); }
    void ReleaseTile(void* tile) override { --held, fInner->ReleaseTile(tile); }
    int held = 0;
    int alone = 0;
    int runs = 0;

private:
    UniformTiles* fUniform;
    std::vector<std::uint32_t> fMisses;
};

// The size of a pixel is bytesPerSample * samples, so (1, 4) and (2, 2) both give pixels of 4
// bytes. The tile size follows from the format: the tests below expect 32 x 32 for (1, 4) and 64 x
// 32 for (1, 2).
std::shared_ptr<ITiledImage> NewImage(std::uint32_t bytesPerSample, std::uint32_t samples, std::uint32_t w, std::uint32_t h) {
    return MakeTemporaryTiledImageFactory()(bytesPerSample, samples, w, h);
}

// One call of the kernel. The defaulted comparison lets whole lists of runs be compared with
// EXPECT_EQ.
struct KernelRun {
    std::ptrdiff_t buffer;  // from the buffer's start
    std::uint32_t pixels;
    bool operator==(const KernelRun&) const = default;
};

// The kernel is a plain function with no argument for a context, so its results go through these
// globals. gRuns points at a local of RunsOf and is valid only while that call runs.
std::vector<KernelRun>* gRuns = nullptr;
unsigned char* gBufferStart = nullptr;

// Moves no pixels: the buffer's address gives the offset, and the tile's address is ignored.
void RecordRun(unsigned char* buffer, unsigned char*, std::uint32_t pixels) { gRuns->push_back({buffer - gBufferStart, pixels}); }

// Returns the kernel calls for one rectangle, ordered by buffer offset. `origin` moves the address
// of the first row into the buffer, so that a negative stride stays inside it; the offsets still
// count from the buffer's start. The 4 is the size of a pixel in bytes, so the image must have a
// format of that size.
std::vector<KernelRun> RunsOf(ITiledImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                        std::int32_t cbotnr, std::vector<unsigned char>& buffer, std::ptrdiff_t origin = 0) {
    std::vector<KernelRun> runs;
    gRuns = &runs;
    gBufferStart = buffer.data();
    TiledImageUtils::TransferRectImpl(image, x, y, w, h, buffer.data() + origin, cbotnr, 4, RecordRun, false);
    gRuns = nullptr;
    // Sorting makes the result independent of the order in which tiles are visited, which the
    // tests leave open.
    std::sort(runs.begin(), runs.end(), [](const KernelRun& a, const KernelRun& b) { return a.buffer < b.buffer; });
    return runs;
}

TEST(Transfers, RunsEndAtTileBoundaries) {
    auto image = NewImage(1, 4, 200, 70);  // tiles of 32 x 32
    std::vector<unsigned char> buffer(1 << 20);
    // The first case covers x = 30 to 129: 2 pixels up to the tile edge at 32, three whole tiles
    // up to 128, then 2 more. The third has its rows 31 and 32 in different tile rows, yet each is
    // cut alike. The last spans the full width, where the seventh tile holds just 200 - 192 = 8
    // pixels.
    const struct {
        std::uint32_t x, y, w, h;
        std::vector<std::uint32_t> runsPerRow;
    } cases[] = {
        {30, 0, 100, 1, {2, 32, 32, 32, 2}},
        {33, 5, 20, 2, {20}},  // inside one tile: one run a row
        {0, 31, 64, 2, {32, 32}},
        {199, 69, 1, 1, {1}},
        {0, 0, 200, 1, {32, 32, 32, 32, 32, 32, 8}},
    };
    for (const auto& c : cases) {
        // Has to exceed the longest row, 200 * 4 = 800 bytes. Then the rows do not overlap in the
        // buffer, and the sorted runs come row by row, as `expected` is built.
        const std::int32_t stride = 1000;
        const std::vector<KernelRun> runs = RunsOf(*image, c.x, c.y, c.w, c.h, stride, buffer);
        std::vector<KernelRun> expected;
        for (std::uint32_t row = 0; row < c.h; ++row) {
            std::ptrdiff_t at = std::ptrdiff_t{row} * stride;
            // Runs of one row are adjacent in the buffer: the first case starts them at 0, 8, 136,
            // 264 and 392.
            for (std::uint32_t n : c.runsPerRow) expected.push_back({at, n}), at += 4 * n;
        }
        EXPECT_EQ(runs, expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST(Transfers, RowStridesNegativeAndZero) {
    auto image = NewImage(1, 4, 64, 64);
    std::vector<unsigned char> buffer(1 << 16);
    // Bottom-up: the first rectangle row at the given address, each further one 256 bytes lower.
    const std::vector<KernelRun> up = RunsOf(*image, 0, 0, 2, 3, -256, buffer, 4096);
    // Sorting by offset puts the last rectangle row first: 3584, 3840, 4096.
    EXPECT_EQ(up, (std::vector<KernelRun>{{4096 - 512, 2}, {4096 - 256, 2}, {4096, 2}}));
    // Stride 0 writes one buffer row into every rectangle row.
    std::vector<unsigned char> row(4 * 40);
    // The row's 160 bytes all differ, so a pixel that lands in the wrong place shows in the
    // comparison.
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i);
    // The rectangle spans x = 10 to 49 and y = 20 to 49, so the repeated row crosses tile edges in
    // both directions.
    TiledImageUtils::CopyTile(image, 10, 20, 40, 30, row.data(), 0);
    std::vector<unsigned char> out(4 * 40 * 30);
    TiledImageUtils::GetRect(image, 10, 20, 40, 30, out.data(), 4 * 40);
    for (std::uint32_t y = 0; y < 30; ++y) EXPECT_EQ(0, std::memcmp(out.data() + 4 * 40 * y, row.data(), row.size())) << y;
}

TEST(Transfers, EmptyRectanglesLockNothingAndOutsideOnesThrowFirst) {
    auto counting = std::make_shared<CountingImage>(NewImage(2, 2, 100, 50));
    std::vector<unsigned char> buffer(4096);
    TiledImageUtils::CopyTile(counting, 5, 5, 0, 10, buffer.data(), 400);
    TiledImageUtils::GetRect(counting, 5, 5, 10, 0, buffer.data(), 400);
    // An empty rectangle may start at the corner just past the last pixel, because 100 + 0 and 50
    // + 0 do not exceed the image's size.
    TiledImageUtils::GetRect(counting, 100, 50, 0, 0, buffer.data(), 400);
    EXPECT_EQ(counting->locks, 0);
    // Here x + width is 101 in an image 100 wide. The text repeats the arguments as given, the
    // negative stride included, and cbpp is 2 samples of 2 bytes.
    EXPECT_EQ(TextOf([&] { TiledImageUtils::CopyTile(counting, 1, 2, 100, 3, buffer.data(), -400); }),
              "Error: TransferRectImpl (x=1, y=2, width=100, height=3, cbotnr=-400, cbpp=4, d=true) image pixelsWide=100 "
              "pixelsHigh=50");
    // Here y + height is 51 of 50. cbpp is 8 although the image's own pixels have 4 bytes, as this
    // entry point delivers four 16-bit channels.
    EXPECT_EQ(TextOf([&] { TiledImageUtils::TransferRectSetC(counting, 0, 40, 1, 11, buffer.data(), 8); }),
              "Error: TransferRectImpl (x=0, y=40, width=1, height=11, cbotnr=8, cbpp=8, d=false) image pixelsWide=100 "
              "pixelsHigh=50");
    // A width that would wrap around 32 bits is outside too.
    EXPECT_THROW(TiledImageUtils::GetRect(counting, 10, 0, 0xFFFFFFFFu, 1, buffer.data(), 0), Formatting::Exception);
    // The last width wraps, 10 + 0xFFFFFFFF being 9 in 32 bits, so a 32-bit sum would pass as
    // inside. That `locks` is still 0 shows the bounds are checked before GetTile is called.
    EXPECT_EQ(counting->locks, 0);
}

TEST(Transfers, OnlyWrittenTilesAreMarked) {
    auto image = NewImage(1, 2, 300, 100);  // tiles of 64 x 32: 5 x 4
    std::vector<unsigned char> buffer(2 * 300 * 100, 7);
    // Takes away any marks the new image already has, so that the next check sees those of the
    // read alone.
    image->TakeChangedTiles();
    TiledImageUtils::GetRect(image, 0, 0, 300, 100, buffer.data(), 600);
    EXPECT_TRUE(image->TakeChangedTiles()->none());
    // Columns 60..130 are tiles 0..2, rows 30..33 tile rows 0 and 1.
    TiledImageUtils::CopyTile(image, 60, 30, 71, 4, buffer.data(), 600);
    const auto marked = image->TakeChangedTiles();
    std::vector<std::size_t> bits;
    // Bits are visited in ascending order, so the list can be compared as it is.
    for (std::size_t b = marked->find_first(); b != ChangedTileSet::npos; b = marked->find_next(b)) bits.push_back(b);
    // Tiles are numbered row by row, 5 to a row, so columns 0 to 2 of tile row 1 are 5, 6 and 7.
    EXPECT_EQ(bits, (std::vector<std::size_t>{0, 1, 2, 5, 6, 7}));
}

// Only replacing writes take a tile for overwriting, and only a tile that the rectangle covers
// whole; every other tile, the image's partial edge tiles included, is brought in first.
TEST(Transfers, OnlyTilesCoveredWholeByAReplacingWriteAreTakenForOverwriting) {
    enum Entry { kCopy, kCopyOver, kComposite, kGet };
    // The two counts together are the tiles touched. {kCopy, 1, 0, 64, 32} covers x = 1 to 64 and
    // so touches tiles 0, 1 and 2, but fills just tile 1: one overwrite, two locks. The whole
    // image has 4 x 3 tiles, of which 3 x 2 are complete, which gives 6 and 6. The corner case at
    // 96, 64 writes every pixel the image has in its tile and still counts as a lock.
    const struct {
        Entry entry;
        std::uint32_t x, y, w, h;
        int overwrites, locks;
    } cases[] = {
        // An RGBA8 image of 100 x 70 pixels: tiles 32 x 32, the last column 4 wide, the last row 6 high.
        {kCopy, 0, 0, 64, 32, 2, 0},     {kCopy, 0, 0, 64, 31, 0, 2},    {kCopy, 0, 1, 64, 32, 0, 4},
        {kCopy, 1, 0, 64, 32, 1, 2},     {kCopy, 96, 64, 4, 6, 0, 1},    {kCopy, 0, 0, 100, 70, 6, 6},
        {kCopyOver, 32, 32, 32, 32, 1, 0}, {kComposite, 32, 32, 32, 32, 0, 1}, {kGet, 0, 0, 64, 64, 0, 4},
    };
    for (const auto& c : cases) {
        // A new image for each case starts the counters at zero.
        auto counting = std::make_shared<CountingImage>(NewImage(1, 4, 100, 70));
        const std::shared_ptr<ITiledImage> image = counting;
        std::vector<unsigned char> buffer(std::size_t{c.w} * c.h * 4, 0x55);
        const auto stride = static_cast<std::int32_t>(c.w * 4);
        switch (c.entry) {
        case kCopy: TiledImageUtils::CopyTile(image, c.x, c.y, c.w, c.h, buffer.data(), stride); break;
        case kCopyOver: TiledImageUtils::CopyTileOver(image, c.x, c.y, c.w, c.h, buffer.data(), stride); break;
        case kComposite: TiledImageUtils::CompositeTile(image, c.x, c.y, c.w, c.h, buffer.data(), stride); break;
        case kGet: TiledImageUtils::GetRect(image, c.x, c.y, c.w, c.h, buffer.data(), stride); break;
        }
        EXPECT_EQ(counting->overwrites, c.overwrites) << c.entry << " " << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(counting->locks, c.locks) << c.entry << " " << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(counting->held, 0);
    }
}

// Rectangles of 16 MiB and more are read with stores past the caches: the pixels are those of
// the plain kernels, into buffers at every alignment of a pixel and off it, with odd widths that
// leave runs of every length.
TEST(Transfers, LargeRectanglesReadAsSmallOnes) {
    // The size is 2053 * 2049 * 4 = 16,826,388 bytes against the limit of 16,777,216. Both sides
    // leave a remainder over 32, so the last tile column is 5 pixels wide and the last tile row 1
    // high.
    const std::uint32_t w = 2053, h = 2049;  // a little over 16 MiB of RGBA8
    auto image = NewImage(1, 4, w, h);
    std::vector<unsigned char> pixels(std::size_t{w} * h * 4);
    SmallPRNG random(3);
    random.Fill(pixels.data(), pixels.size());
    TiledImageUtils::CopyTile(image, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * 4));
    std::vector<unsigned char> swapped(pixels);
    // TransferRectSetA delivers BGRA, so the expected bytes have channels 0 and 2 exchanged.
    for (std::size_t i = 0; i < swapped.size(); i += 4) std::swap(swapped[i], swapped[i + 2]);
    // The 4 extra bytes make the stride 8216, which is 8 more than a multiple of 16, so
    // neighbouring rows start at different alignments within one read.
    const std::size_t bytes = pixels.size(), stride = std::size_t{w} * 4 + 4;
    // The 32 spare bytes cover the start: at most 15 to reach alignment and at most 12 of shift.
    std::vector<unsigned char> out(stride * h + 32);
    for (const std::size_t shift : {0, 4, 8, 12, 1, 6}) {
        // Rounds the address up to a multiple of 16, then adds the shift. An address 5 past a
        // multiple moves by 11; one already aligned moves by 0, which is what the outer % 16 is
        // for.
        unsigned char* first = out.data() + (16 - reinterpret_cast<std::uintptr_t>(out.data()) % 16) % 16 + shift;
        // A failed ASSERT returns from this lambda and not from the test, so the checks after it
        // still run.
        const auto compare = [&](const std::vector<unsigned char>& expected, const char* what) {
            for (std::uint32_t r = 0; r < h; ++r)
                ASSERT_EQ(0, std::memcmp(first + r * stride, &expected[std::size_t{r} * w * 4], std::size_t{w} * 4))
                    << what << " row " << r << " shift " << shift;
        };
        TiledImageUtils::GetRect(image, 0, 0, w, h, first, static_cast<std::int32_t>(stride));
        compare(pixels, "GetRect");
        TiledImageUtils::TransferRectSetA(image, 0, 0, w, h, first, static_cast<std::int32_t>(stride));
        compare(swapped, "TransferRectSetA");
    }
    // Guards the test's purpose: with a smaller w or h the reads above would no longer reach the
    // limit for large rectangles.
    ASSERT_GE(bytes, std::size_t{16} << 20);
}

TEST(Transfers, KernelSetsConvertAsSpecified) {
    auto rgba16 = NewImage(2, 4, 3, 3);
    const std::uint16_t pixel[4] = {0x1234, 0x5678, 0x9abc, 0xdef0};
    TiledImageUtils::CopyTile(rgba16, 1, 1, 1, 1, pixel, 8);
    unsigned char bgra[4];
    TiledImageUtils::TransferRectSetA(rgba16, 1, 1, 1, 1, bgra, 4);
    // Each expected byte is the high byte of a 16-bit sample, in the order blue, green, red,
    // alpha: 0x9abc gives 0x9a first.
    EXPECT_EQ(std::vector<unsigned char>(bgra, bgra + 4), (std::vector<unsigned char>{0x9a, 0x56, 0x12, 0xde}));
    unsigned char rgba[4];
    TiledImageUtils::TransferRectSetB(rgba16, 1, 1, 1, 1, rgba, 4);
    EXPECT_EQ(std::vector<unsigned char>(rgba, rgba + 4), (std::vector<unsigned char>{0x12, 0x56, 0x9a, 0xde}));

    auto ga8 = NewImage(1, 2, 3, 3);
    const unsigned char blueGreenRedAlpha[4] = {10, 20, 30, 40};
    TiledImageUtils::CopyTileOver(ga8, 0, 0, 1, 1, blueGreenRedAlpha, 4);
    unsigned char ga[2];
    TiledImageUtils::GetRect(ga8, 0, 0, 1, 1, ga, 2);
    // Grey is the green channel taken as it is, 20, and not a mix of the three colours; alpha is
    // carried over.
    EXPECT_EQ(ga[0], 20);
    EXPECT_EQ(ga[1], 40);
    const unsigned char white[2] = {0xff, 0xff};
    TiledImageUtils::CopyTile(ga8, 1, 0, 1, 1, white, 2);
    std::uint16_t wide[4];
    TiledImageUtils::TransferRectSetC(ga8, 1, 0, 1, 1, wide, 8);
    // Grey is repeated in all three colour channels, and 0xff widens to 0xffff rather than 0xff00,
    // so full white stays full.
    EXPECT_EQ(std::vector<std::uint16_t>(wide, wide + 4), (std::vector<std::uint16_t>{0xffff, 0xffff, 0xffff, 0xffff}));

    // Compositing: black at half alpha over opaque white.
    auto rgba8 = NewImage(1, 4, 2, 1);
    const unsigned char opaqueWhite[4] = {255, 255, 255, 255}, halfBlack[4] = {0, 0, 0, 128};
    TiledImageUtils::CopyTile(rgba8, 0, 0, 1, 1, opaqueWhite, 4);
    TiledImageUtils::CompositeTile(rgba8, 0, 0, 1, 1, halfBlack, 4);
    TiledImageUtils::GetRect(rgba8, 0, 0, 1, 1, rgba, 4);
    // The white keeps 255 - 128 = 127 of its 255, and alpha becomes 128 + 127 = 255. Black and
    // white look the same in RGBA and BGRA order, so this checks the blending alone.
    EXPECT_EQ(std::vector<unsigned char>(rgba, rgba + 4), (std::vector<unsigned char>{127, 127, 127, 255}));
}

TEST(Transfers, OtherFormatsAreRefusedByEveryEntryPoint) {
    for (std::uint32_t samples : {1u, 3u}) {
        auto map = std::make_shared<PixelMap<24>>(10, 10);
        std::shared_ptr<ITiledImage> image = ImageTiling::MakeForImage<24>(samples, map);
        unsigned char buffer[1024] = {};
        using Entry = void (*)(const std::shared_ptr<ITiledImage>&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                               void*, std::int32_t);
        // Reads and writes need separate lists, because the buffer parameter is const for writes
        // and the function types therefore differ.
        const Entry reads[] = {TiledImageUtils::GetRect, TiledImageUtils::TransferRectSetA, TiledImageUtils::TransferRectSetB,
                               TiledImageUtils::TransferRectSetC};
        for (Entry entry : reads) {
            const auto texts = FailedChecksDuring([&] { entry(image, 0, 0, 2, 2, buffer, 64); });
            EXPECT_TRUE(Mentions(texts, "Unsupported format")) << samples;
        }
        using WriteEntry = void (*)(const std::shared_ptr<ITiledImage>&, std::uint32_t, std::uint32_t, std::uint32_t,
                                    std::uint32_t, const void*, std::int32_t);
        for (WriteEntry entry : {TiledImageUtils::CopyTile, TiledImageUtils::CopyTileOver, TiledImageUtils::CompositeTile}) {
            const auto texts = FailedChecksDuring([&] { entry(image, 0, 0, 2, 2, buffer, 64); });
            EXPECT_TRUE(Mentions(texts, "Unsupported format")) << samples;
        }
        // A refused write must not leave any tile marked as changed.
        EXPECT_TRUE(image->TakeChangedTiles()->none());
    }
}

TEST(Transfers, CancellationReleasesEveryLock) {
    auto counting = std::make_shared<CountingImage>(NewImage(1, 4, 100, 100));
    std::vector<unsigned char> buffer(4 * 100 * 100);
    // The flag is already set when the copy starts, so the request is pending from the first
    // moment. It is declared before the object that holds its address and so outlives it.
    CancelFlag flag{1};
    ScopedCancelFlag bound(&flag);
    EXPECT_THROW(TiledImageUtils::CopyTile(counting, 0, 0, 100, 100, buffer.data(), 400), cancel_exception);
    // The exception may leave the transfer while tiles are held, and each of them has to be given
    // back on the way out.
    EXPECT_EQ(counting->held, 0);
    // Throwing uses up the request: the flag is back at 0, so later work is not cancelled by it.
    EXPECT_EQ(flag.load(), 0);
}

// A read takes each row's tiles in runs (up to 16) that stop before a tile the cache must read
// in; that tile is taken alone and the run goes on after it. Whatever the runs, the pixels are
// the image's, clear tiles read as their word, and every tile is let go.
TEST(Transfers, ReadsInRunsThatStopAtMissesGiveEveryPixel) {
    const std::uint32_t w = 40 * 32 + 5, h = 70;  // 41 tiles across, 3 down; the last ones partial
    auto inner = NewImage(1, 4, w, h);
    std::vector<unsigned char> pixels(std::size_t{w} * h * 4);
    SmallPRNG random(3);
    random.Fill(pixels.data(), pixels.size());
    // Tile columns 8 to 12 are never written: the file keeps them as its fill word, 0.
    for (std::uint32_t y = 0; y < h; ++y) std::memset(&pixels[(std::size_t{y} * w + 8 * 32) * 4], 0, 5 * 32 * 4);
    TiledImageUtils::CopyTile(inner, 0, 0, 8 * 32, h, pixels.data(), static_cast<std::int32_t>(w * 4));
    TiledImageUtils::CopyTile(inner, 13 * 32, 0, w - 13 * 32, h, &pixels[13 * 32 * 4], static_cast<std::int32_t>(w * 4));
    // Starts at a value other than the expected 0, so the check below proves that the call stored
    // the word.
    std::uint64_t word = 1;
    // Tile 9 lies in the unwritten columns. If it were not uniform here, the cases below would not
    // test clear tiles at all.
    ASSERT_TRUE(dynamic_cast<UniformTiles&>(*inner).PeekUniformTile(9, word));
    ASSERT_EQ(word, 0u);
    const std::uint32_t across = inner->TilesAcross();
    struct Case { std::vector<std::uint32_t> misses; std::uint32_t x, y, rw, rh; };
    // Misses are tile numbers, 41 to a row. The second case has them at the start of a row (0 and
    // 2 * across), side by side (0 and 1) and at a row's end (40). In the third, across + 9 is a
    // clear tile that counts as a miss. The last reads one pixel at 100, 33, in column 3 of tile
    // row 1, so the sole tile it needs is a miss and its run comes back empty.
    const Case cases[] = {
        {{}, 0, 0, w, h},
        {{0, 1, 17, 40, across + 16, 2 * across}, 0, 0, w, h},
        {{5, 6, 7, across + 9}, 37, 3, w - 40, h - 9},
        {{across + 3}, 100, 33, 1, 1},
    };
    for (const Case& c : cases) {
        auto image = std::make_shared<RunStoppingImage>(inner, c.misses);
        // The filler is not 0, so a clear tile that was skipped differs from one that was read as
        // zeros.
        std::vector<unsigned char> read(std::size_t{c.rw} * c.rh * 4, 0xEE);
        TiledImageUtils::GetRect(image, c.x, c.y, c.rw, c.rh, read.data(), static_cast<std::int32_t>(c.rw * 4));
        for (std::uint32_t r = 0; r < c.rh; ++r)
            ASSERT_EQ(0, std::memcmp(&read[std::size_t{r} * c.rw * 4], &pixels[(std::size_t{c.y + r} * w + c.x) * 4], std::size_t{c.rw} * 4))
                << "row " << r << " of the case at " << c.x << "," << c.y;
        EXPECT_EQ(image->held, 0);
        // Shows that the read went through the runs and not through GetTile.
        EXPECT_GT(image->runs, 0);
        // Tiles are taken alone exactly when the case has misses; without any, the runs have to
        // cover the whole read.
        EXPECT_EQ(c.misses.empty(), image->alone == 0);
    }
}

// Random rectangles written and read in every format agree with a plain array image, and the
// swapped image agrees with an in-memory image of the same format tile for tile.
TEST(Transfers, RandomRectanglesAgreeWithAPlainImage) {
    SmallPRNG random(11);
    for (const auto& [bytesPerSample, samples] : {std::pair{1u, 2u}, {1u, 4u}, {2u, 2u}, {2u, 4u}}) {
        // 150 and 77 are multiples of neither 32 nor 64, so partial tiles at the right and bottom
        // edges take part.
        const std::uint32_t w = 150, h = 77, pixelBytes = bytesPerSample * samples;
        auto image = NewImage(bytesPerSample, samples, w, h);
        // Zeros match a new image, so areas not yet written compare equal too.
        std::vector<unsigned char> plain(std::size_t{w} * h * pixelBytes, 0);
        for (int round = 0; round < 60; ++round) {
            const std::uint32_t x = random.Next() % w, y = random.Next() % h;
            // The + 1 lets a rectangle reach the image's edge exactly, and also be empty; it
            // cannot pass the edge, as the largest remainder is w - x or h - y.
            const std::uint32_t rw = random.Next() % (w - x + 1), rh = random.Next() % (h - y + 1);
            // The extra byte keeps the vector from being empty when rw or rh is 0, so that data()
            // and the index expressions below remain valid.
            std::vector<unsigned char> pixels(std::size_t{rw} * rh * pixelBytes + 1);
            random.Fill(pixels.data(), pixels.size());
            // Even rounds write to the image and to the plain copy, odd ones read. The random
            // bytes already in `pixels` make a read that leaves some of them untouched fail.
            if (round % 2 == 0) {
                TiledImageUtils::CopyTile(image, x, y, rw, rh, pixels.data(), static_cast<std::int32_t>(rw * pixelBytes));
                for (std::uint32_t r = 0; r < rh; ++r)
                    std::memcpy(&plain[(std::size_t{y + r} * w + x) * pixelBytes], &pixels[std::size_t{r} * rw * pixelBytes],
                                std::size_t{rw} * pixelBytes);
            } else {
                TiledImageUtils::GetRect(image, x, y, rw, rh, pixels.data(), static_cast<std::int32_t>(rw * pixelBytes));
                for (std::uint32_t r = 0; r < rh; ++r)
                    ASSERT_EQ(0, std::memcmp(&plain[(std::size_t{y + r} * w + x) * pixelBytes],
                                             &pixels[std::size_t{r} * rw * pixelBytes], std::size_t{rw} * pixelBytes))
                        << bytesPerSample << "x" << samples << " round " << round;
            }
        }
    }
}

// Clear pixels replacing whole tiles are kept as blank tiles without a slot, and blank tiles are
// read from their word: neither may show in the pixels. Writes of random and of clear pixels,
// snapped to the tile grid half the time, are read back as a plain image holds them.
TEST(Transfers, ClearTilesReadAndWriteAsAPlainImage) {
    SmallPRNG random(5);
    for (const auto& [bytesPerSample, samples] : {std::pair{1u, 2u}, {1u, 4u}, {2u, 2u}, {2u, 4u}}) {
        const std::uint32_t w = 150, h = 77, pixelBytes = bytesPerSample * samples;
        auto image = NewImage(bytesPerSample, samples, w, h);
        const std::uint32_t tw = image->TileWidth(), th = image->TileHeight();
        const std::uint32_t across = image->TilesAcross(), down = image->TilesDown();
        // Clearing a new image changes only the partial edge tiles, which are locked as before.
        std::vector<unsigned char> clear(std::size_t{w} * h * 4, 0);
        // CopyTileOver takes BGRA8 whatever the image's format, hence 4 bytes a pixel here and not
        // pixelBytes.
        TiledImageUtils::CopyTileOver(image, 0, 0, w, h, clear.data(), static_cast<std::int32_t>(w * 4));
        const auto marked = image->TakeChangedTiles();
        // With tiles of 64 x 32 the image has 3 x 3 tiles: 2, 5, 6, 7 and 8 are marked, being in
        // the last column or row, while 0, 1, 3 and 4 are not.
        for (std::uint32_t t = 0; t < across * down; ++t)
            EXPECT_EQ(marked->test(t), t % across == across - 1 || t / across == down - 1) << "tile " << t;
        std::vector<unsigned char> plain(std::size_t{w} * h * pixelBytes, 0);
        for (int round = 0; round < 120; ++round) {
            std::uint32_t x = random.Next() % w, y = random.Next() % h;
            std::uint32_t rw = random.Next() % (w - x + 1), rh = random.Next() % (h - y + 1);
            if (round % 2 == 0) {
                // The corner has to be snapped first, since the size is limited by the new x and
                // y.
                x -= x % tw, y -= y % th;
                // Extends to whole tiles, cut off at the image's edge. With tiles 64 wide, x = 70
                // and rw = 30 become 64 and 64; x = 140 becomes 128 and the width min(22, 64) =
                // 22. An empty width grows to a tile.
                rw = std::min(w - x, (rw / tw + 1) * tw), rh = std::min(h - y, (rh / th + 1) * th);
            }
            std::vector<unsigned char> pixels(std::size_t{rw} * rh * pixelBytes + 1, 0);
            const int kind = random.Next() % 3;  // random pixels, clear ones, clear BGRA8 ones
            // Kinds 1 and 2 leave `pixels` zero. For kind 2 this is what the plain copy needs,
            // because clear BGRA8 is expected to become zeros in each of the formats.
            if (kind == 0) random.Fill(pixels.data(), pixels.size());
            if (kind == 2) {
                std::vector<unsigned char> bgra(std::size_t{rw} * rh * 4 + 1, 0);
                TiledImageUtils::CopyTileOver(image, x, y, rw, rh, bgra.data(), static_cast<std::int32_t>(rw * 4));
            } else {
                TiledImageUtils::CopyTile(image, x, y, rw, rh, pixels.data(), static_cast<std::int32_t>(rw * pixelBytes));
            }
            for (std::uint32_t r = 0; r < rh; ++r)
                std::memcpy(&plain[(std::size_t{y + r} * w + x) * pixelBytes], &pixels[std::size_t{r} * rw * pixelBytes],
                            std::size_t{rw} * pixelBytes);
            std::vector<unsigned char> all(plain.size(), 0xEE);
            // Reads the whole image after every write, so damage outside the written rectangle is
            // found as well, in the round that caused it.
            TiledImageUtils::GetRect(image, 0, 0, w, h, all.data(), static_cast<std::int32_t>(w * pixelBytes));
            ASSERT_EQ(all, plain) << bytesPerSample << "x" << samples << " round " << round;
        }
    }
}

}  // namespace

}  // namespace TransferTestFile
