// Finished range maps answer many threads at once, each through its own context. Run under
// ThreadSanitizer as well.

#include "RangeMapTestSupport.h"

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

}  // namespace
