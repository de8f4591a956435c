// The partials map: its tiled array, the choice of Newton windows, the inverse grid against
// per-pixel inverses, neighbour substitution at the map's edge, the antimeridian, the poles, and
// cancellation. PartialsMapThreads.* run several threads (ThreadSanitizer list).

#include "DistortionTestSupport.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/thread_base.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace {

using namespace DistortionTest;
using lum::kPi;

TEST(TiledArray, EveryCellHasItsOwnPlaceAndTheRowCursorWalksAcrossTiles) {
    struct Cell {
        std::uint32_t column, row;
    };
    TiledArray<Cell> array(37, 25);  // partial tiles on the right and at the bottom
    for (std::uint32_t r = 0; r < 25; ++r)
        for (std::uint32_t c = 0; c < 37; ++c) EXPECT_EQ(array.At(c, r)->column + array.At(c, r)->row, 0u);  // zeroed
    for (std::uint32_t r = 0; r < 25; ++r) {
        TiledArray<Cell>::RowCursor cursor(array, 0, r);
        for (std::uint32_t c = 0; c < 37; ++c, ++cursor) {
            ASSERT_EQ(&*cursor, array.At(c, r)) << c << ", " << r;
            *cursor = Cell{c, r};
        }
    }
    for (std::uint32_t r = 0; r < 25; ++r)
        for (std::uint32_t c = 0; c < 37; ++c) {
            EXPECT_EQ(array.Get(c, r).column, c);
            EXPECT_EQ(array.Get(c, r).row, r);
        }
    // Neighbours in a row share a tile except across every eleventh column.
    EXPECT_NE(array.At(10, 3) + 1, array.At(11, 3));
    EXPECT_EQ(array.At(9, 3) + 1, array.At(10, 3));
}

TEST(PartialsMap, AGridTooLargeForMemoryCannotBeMade) {
    try {
        PartialsMap::Create(nullptr, nullptr, nullptr, GraphicsMatrix(), 1, {0, 0}, {0, 0}, 0xffffffffu, 0xffffffffu, nullptr);
        FAIL() << "no error";
    } catch (const IPartialsMap::PartialsMapError& e) {
        EXPECT_EQ(e.Code(), 0);
        EXPECT_EQ(std::string(e.what()), "PartialsMapError: cannotAllocate");
    }
    EXPECT_EQ(std::string(TiledArrayError(1).what()), "TiledArrayError: CantAllocate");
    EXPECT_EQ(std::string(IPartialsMap::PartialsMapError(3).what()), "PartialsMapError: unknown error");
}

TEST(PartialsMap, NewtonWindowsAreTheRunOfUpToFiveValidCellsAroundTheCentre) {
    struct Case {
        const char* cells;  // 'o' valid, '.' not
        int centre;
        int first, last;
    };
    const Case cases[] = {
        {"ooooooooo", 4, 2, 6},  // five cells, centred
        {"ooooooooo", 0, 0, 4},  // the first column: columns 0 .. 4
        {"ooooooooo", 1, 0, 4},
        {"ooooooooo", 8, 4, 8},  // the last column: the last five
        {"ooooooooo", 7, 4, 8},
        {"oo.oooo", 3, 3, 6},    // a gap just left of the centre: the run on its right
        {"oooo.oo", 3, 0, 3},    // a gap just right: the run on its left
        {"oooo.o.oo", 5, 5, 5},  // an isolated valid cell: itself alone (derivative 0)
        {".o.", 1, 1, 1},
        {"oo", 1, 0, 1},         // a grid of two
        {"o", 0, 0, 0},
        {"ooo.ooooooooo", 5, 4, 8},
    };
    for (const Case& c : cases) {
        const std::string cells = c.cells;
        std::int64_t first = -1, last = -1;
        PartialsMap::ChooseWindow(c.centre, static_cast<std::int64_t>(cells.size()),
                                  [&](std::int64_t i) { return cells.at(static_cast<std::size_t>(i)) == 'o'; }, first, last);
        EXPECT_EQ(first, c.first) << cells << " at " << c.centre;
        EXPECT_EQ(last, c.last) << cells << " at " << c.centre;
    }
}

TEST(PartialsMapThreads, TheInverseGridIsThePerPixelInverseAndEveryPixelIsPlacedOnce) {
    // An oblique plate carree (inverses through a rotation) whose rectangle lies inside the grid:
    // interior, boundary and exterior pixels.
    const Map map = MakeMap(RangeMapTest::Make(RangeMapTest::Subjects()[0], true, true), 40, 300, 160);
    const auto recorder = RecordPartials(map);
    const auto context = map.rangeMap->NewContext();
    double worst = 0;
    std::size_t onMap = 0, substituted = 0, without = 0;
    for (std::uint32_t row = 0; row < map.height; ++row)
        for (std::uint32_t column = 0; column < map.width; ++column) {
            const Record& r = recorder->At(column, row);
            ASSERT_EQ(r.calls, 1) << column << ", " << row;
            const Vector2 centre(column + 0.5 - map.width / 2.0, map.height / 2.0 - row - 0.5);
            EXPECT_EQ(r.gridPoint.x, centre.x);
            EXPECT_EQ(r.gridPoint.y, centre.y);
            EXPECT_EQ(r.coverage, map.rangeMap->Coverage(column, row));
            Spherical own;
            const bool valid = map.rangeMap->PointToSpherical(*context, centre, &own) && Spherical::IsValid(own);
            if (valid) {
                // The projection's own inverse of the plane point under the pixel centre.
                const Spherical p = map.projection->Inverse(centre / map.scale);
                worst = std::max({worst, std::fabs(r.point.latitude - p.latitude),
                                  std::fabs(std::remainder(r.point.longitude - p.longitude, 2 * kPi))});
                ++onMap;
            } else if (Spherical::IsValid(r.point)) {
                // A pixel off the map takes a neighbour's point and partials, but keeps its coverage.
                bool neighbour = false;
                for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, -1}, {0, 1}}) {
                    const std::int64_t c = std::int64_t{column} + dc, w = std::int64_t{row} + dr;
                    if (c < 0 || w < 0 || c >= map.width || w >= map.height) continue;
                    const Record& n = recorder->At(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(w));
                    if (n.point.latitude == r.point.latitude && n.point.longitude == r.point.longitude &&
                        n.jacobian == r.jacobian)
                        neighbour = true;
                }
                EXPECT_TRUE(neighbour) << column << ", " << row;
                ++substituted;
            } else {
                // No valid neighbour: NaN partials, marked inverse, and the pixel's own point.
                EXPECT_TRUE(r.inverse);
                EXPECT_TRUE(std::isnan(r.jacobian[0].x) && std::isnan(r.jacobian[1].y));
                ++without;
            }
        }
    EXPECT_LT(worst, 1e-10);
    EXPECT_GT(onMap, 20000u);
    EXPECT_GT(substituted, 100u);
    EXPECT_GT(without, 1000u);
}

TEST(PartialsMap, LongitudesAcrossTheAntimeridianAreUnwrapped) {
    // Plate carree centred on 180 degrees: the antimeridian runs down the middle of the map.
    const Map map = MakeMap(RangeMapTest::Catalogue("plate carr\u00e9e", RangeMapTest::Sphere(), ProjectionCenter(0, kPi, 0)),
                            50, 100, 60);
    const auto recorder = RecordPartials(map);
    double worst = 0;
    bool crosses = false;
    for (const Record& r : recorder->records) {
        ASSERT_TRUE(r.inverse);
        // d(lambda)/dX is one fiftieth of a radian a pixel everywhere, however the window lies.
        worst = std::max(worst, std::fabs(r.jacobian[0].x - 1.0 / 50));
        crosses |= r.point.longitude > 3.1;
    }
    EXPECT_TRUE(crosses);
    EXPECT_LT(worst, 1e-12);
}

TEST(PartialsMap, NearThePolesTheAnalyzerPartialsIgnoreTheMatrixTranslation) {
    const auto projection = RangeMapTest::Catalogue("plate carr\u00e9e", RangeMapTest::Sphere());
    const Map map = MakeMap(projection, 40, 240, 124);  // rows within three pixels of both poles
    const auto plain = RecordPartials(map);
    Map moved = map;
    moved.matrix = GraphicsMatrix(40, 0, 0, 40, 1234.5, -77);
    const auto translated = RecordPartials(moved);
    std::size_t nearPoles = 0;
    for (std::size_t k = 0; k < plain->records.size(); ++k) {
        const Record &a = plain->records[k], &b = translated->records[k];
        EXPECT_EQ(a.inverse, b.inverse);
        if (a.inverse) continue;
        ++nearPoles;
        EXPECT_EQ(a.jacobian, b.jacobian);
        // Forward partials in map-plane units per radian: x = lambda, y = phi, 40 a unit.
        EXPECT_EQ(a.jacobian, Matrix22(40, 0, 0, 40));
        EXPECT_GT(40 * (kPi / 2) - 40 * std::fabs(a.point.latitude), 0);
        EXPECT_LT(40 * (kPi / 2 - std::fabs(a.point.latitude)), 3);
    }
    EXPECT_EQ(nearPoles, 2 * 2 * 240u);  // two rows at each pole
}

// A callback that lets the first `kFree` points through and then holds every call until the
// task that makes it is cancelled, so that the computation is still running when the test cancels
// it however the threads are scheduled. A minute without a cancel ends the hold, so that a
// computation that never notices its cancel fails the test rather than hanging it.
class Held final : public PartialsCallbackGenerator {
public:
    static constexpr int kFree = 50;

    std::shared_ptr<PartialsCallback> MakeCallback(const std::shared_ptr<IFullProjection>&) override {
        struct Callback final : PartialsCallback {
            explicit Callback(std::atomic<int>& placed) : fPlaced(placed) {}
            void Place(double, std::uint32_t, std::uint32_t, const Matrix22&, const Spherical&, Vector2,
                       const Spherical&, bool) override {
                if (++fPlaced <= kFree) return;
                const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                while (!CancelRequested() && std::chrono::steady_clock::now() < limit)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::atomic<int>& fPlaced;
        };
        return std::make_shared<Callback>(placed);
    }
    // Whether a call has come to the hold.
    bool Reached() const { return placed.load() > kFree; }

    std::atomic<int> placed{0};
};

TEST(PartialsMapThreads, CancellingTheComputingThreadEndsTheComputation) {
    const Map map = MakeMap(RangeMapTest::Catalogue("Mercator", RangeMapTest::Sphere()), 50, 200, 150);
    for (const unsigned workers : {1u, 3u}) {
        SCOPED_TRACE(workers);
        thread_pool pool(workers);
        auto generator = std::make_shared<Held>();
        std::atomic<bool> cancelled{false}, finished{false};
        const auto thread = MakeFunctionalThread([&] {
            const auto partials = PartialsMap::Create(map.projection, map.projection, nullptr, map.matrix,
                                                      map.scale * kDegree, {0, 0}, {0, 0}, map.width, map.height,
                                                      map.rangeMap);
            try {
                partials->Compute(generator, pool);
                finished = true;
            } catch (const cancel_exception&) {
                cancelled = true;
            }
        });
        thread->Start();
        while (!generator->Reached()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        thread->Cancel();
        thread->Join();
        EXPECT_TRUE(cancelled.load());
        EXPECT_FALSE(finished.load());
        EXPECT_LT(generator->placed.load(), static_cast<int>(map.width * map.height));
    }
}

}  // namespace
