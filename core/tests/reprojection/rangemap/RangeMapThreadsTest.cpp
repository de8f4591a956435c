// Finished range maps answer many threads at once, each through its own context. Run under
// ThreadSanitizer as well.

#include "RangeMapTestSupport.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace IRangeMap;
using namespace RangeMapTest;

// What one thread finds for every pixel of a map.
struct Answers {
    std::vector<int> codes;
    std::vector<double> coverages;
    std::vector<Spherical> points;
    std::vector<char> onMap;

    bool operator==(const Answers& o) const {
        if (codes != o.codes || coverages != o.coverages || onMap != o.onMap) return false;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const Spherical &a = points[k], &b = o.points[k];
            const bool same = (a.latitude == b.latitude || (std::isnan(a.latitude) && std::isnan(b.latitude))) &&
                              (a.longitude == b.longitude || (std::isnan(a.longitude) && std::isnan(b.longitude)));
            if (!same) return false;
        }
        return true;
    }
};

Answers Ask(const Class& map, Context& context) {
    Answers answers;
    for (std::uint32_t row = 0; row < map.Height(); ++row)
        for (std::uint32_t column = 0; column < map.Width(); ++column) {
            answers.codes.push_back(map.Classify(column, row));
            answers.coverages.push_back(map.Coverage(column, row));
            Spherical s;
            answers.onMap.push_back(map.PixelToSpherical(context, column, row, &s, true));
            answers.points.push_back(s);
            Vector2 point;
            if (map.PixelToPoint(context, column, row, point)) answers.onMap.back() |= 2 * map.PointToSpherical(context, point, nullptr);
        }
    return answers;
}

TEST(RangeMapThreads, ThreadsClassifyAndInvertThroughTheirOwnContexts) {
    // An oblique map (inverses through a rotation) bounded by a user boundary: boundary pixels
    // take exact tests through the bounded projection and its region map.
    const auto base = Make(Subjects()[2], true, true);
    const auto bounded = base->CloneFull();
    const auto path = Circle(10, 30, 35);
    bounded->SetUserBoundary(path);
    Vector2 topLeft, bottomRight;
    const auto map = IRangeMap::RangeMap::MakeForProjection(base, bounded, path, Matrix22(40, 0, 0, 40), topLeft, bottomRight);
    ASSERT_GT(map->Width() * map->Height(), 1000u);

    const Answers alone = Ask(*map, *map->NewContext());
    constexpr int kThreads = 4;
    std::vector<Answers> answers(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const auto context = t % 2 == 0 ? map->NewContext() : map->NewContext(bounded);
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();  // all at once
            answers[t] = Ask(*map, *context);
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(answers[t] == alone) << "thread " << t;

    // The answers themselves: interior pixels lie in the circle, boundary pixels answer true.
    int interior = 0, boundary = 0;
    for (std::size_t k = 0; k < alone.codes.size(); ++k) {
        if (alone.codes[k] == kInterior) {
            ++interior;
            EXPECT_TRUE(path->Contains(alone.points[k]));
        }
        if (alone.codes[k] == kBoundary) {
            ++boundary;
            EXPECT_TRUE(alone.onMap[k] & 1);
        }
    }
    EXPECT_GT(interior, 500);
    EXPECT_GT(boundary, 50);
}

TEST(RangeMapThreads, LargeMapsAreBuiltOnTheWorkers) {
    // Large enough (over 512 tiles of the work map) that the whole-map passes run in bands on the
    // worker pool: plate carree's rectangle x in [-pi, pi], y in [-pi/2, pi/2], 600 pixels a
    // unit, on an odd grid that cuts through tiles and words, its top and bottom rows inside.
    const auto projection = Make(Subjects()[0], true, false);
    const double s = 600;
    const Vector2 topLeft(-2000.3, 600.7), bottomRight(2000.6, -600.2);
    const auto map = IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr,
                                                           GraphicsMatrix(s, 0, 0, s, topLeft.x, topLeft.y), topLeft, bottomRight);
    ASSERT_GT(map->Width() * map->Height(), 512u * 128 * 64);
    const GraphicsMatrix toPlane = map->GetMatrix(1, true);
    const double xEdge = lum::kPi * s, yEdge = lum::kHalfPi * s;  // in pixels of the plane
    std::uint64_t wrong = 0, boundary = 0;
    for (std::uint32_t row = 0; row < map->Height(); ++row)
        for (std::uint32_t column = 0; column < map->Width(); ++column) {
            // The pixel's extent in the plane, scaled to pixels: where the rectangle's edges fall.
            const Vector2 a = Vector2(column - 0.5, row - 0.5) * toPlane * s, b = Vector2(column + 0.5, row + 0.5) * toPlane * s;
            const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
            const bool outside = x1 <= -xEdge || x0 >= xEdge || y1 <= -yEdge || y0 >= yEdge;
            const bool inside = x0 >= -xEdge && x1 <= xEdge && y0 >= -yEdge && y1 <= yEdge;
            const Terior code = map->Classify(column, row);
            boundary += code == kBoundary;
            // An edge within a hair of a pixel's edge may be called either way.
            const bool near = std::fabs(std::fabs(x0) - xEdge) < 1e-6 || std::fabs(std::fabs(x1) - xEdge) < 1e-6 ||
                              std::fabs(std::fabs(y0) - yEdge) < 1e-6 || std::fabs(std::fabs(y1) - yEdge) < 1e-6;
            if (near) continue;
            if ((inside && code != kInterior) || (outside && code != kExterior) || (!inside && !outside && code != kBoundary))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(boundary, 2u * map->Height());  // a column at each side
}

}  // namespace
