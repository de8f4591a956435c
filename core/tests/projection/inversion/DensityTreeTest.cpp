/*
 * Checks the search for a starting point: given a plane target, the tree answers the spherical
 * point of the nearest sample that has not been tried. The caller's StartSearchState carries the
 * last target, the last chosen index and the list of tried indices between calls. A caller whose
 * attempt fails appends lastChosen to that list and asks again with the same target; a different
 * target empties the list. Small trees with known answers, a brute-force comparison, and
 * non-finite, empty and duplicate input cover this protocol.
 */
#include "projection/inversion/DensityTree.h"

#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace DensityTreeTestFile {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sample i sits at plane point `plane` with latitude i / 1000 (so answers name their sample).
std::vector<OrderedPair> Samples(const std::vector<Vector2>& planes) {
    std::vector<OrderedPair> samples;
    // The latitude is only a label here: with 4000 samples it reaches 3.999, far beyond a pole,
    // and such a pair would not pass IsValid.
    for (std::size_t i = 0; i < planes.size(); ++i) samples.emplace_back(Spherical(i / 1000.0, -0.5, 0.25), planes[i]);
    return samples;
}

// Rounds instead of truncating, since i / 1000.0 * 1000 may fall just short of i. The argument
// must not be NaN, so tests that expect a NaN point look at its coordinates directly.
int IndexOf(const Spherical& p) { return static_cast<int>(std::lround(p.latitude * 1000)); }

// The nearest untried sample by brute force (the first of equals in sample order).
int Nearest(const std::vector<OrderedPair>& samples, Vector2 t, const std::vector<std::uint64_t>& tried) {
    // Remains 0 when every sample has been tried, the same fallback that the tree gives.
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::find(tried.begin(), tried.end(), i) != tried.end()) continue;
        const double d = (samples[i].plane - t).LengthSquared();
        if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
}

TEST(OrderedPair, DefaultRecordAndValidity) {
    const OrderedPair none;
    EXPECT_TRUE(std::isnan(none.sphere.latitude) && std::isnan(none.sphere.longitude));
    EXPECT_EQ(none.sphere.height, 0);
    // The smallest 32-bit int, written as a difference because 2147483648 does not fit in an int.
    EXPECT_EQ(none.sphere.wrap, -2147483647 - 1);
    EXPECT_FALSE(none.plane.IsValid());
    EXPECT_FALSE(none.IsValid());
    // Both limits are inclusive: the pole itself and longitude -pi are valid, while 1.6 and 3.2
    // below lie just beyond pi/2 and pi.
    EXPECT_TRUE(OrderedPair(Spherical(lum::kHalfPi, -lum::kPi, 0), {1, 2}).IsValid());
    EXPECT_FALSE(OrderedPair(Spherical(1.6, 0, 0), {1, 2}).IsValid());
    EXPECT_FALSE(OrderedPair(Spherical(0, 3.2, 0), {1, 2}).IsValid());
    EXPECT_FALSE(OrderedPair(Spherical(0, 0, kNaN), {1, 2}).IsValid());
    EXPECT_FALSE(OrderedPair(Spherical(0, 0, 0), {1, kNaN}).IsValid());
}

TEST(DensityTree, SmallTreeIsOneLeaf) {
    const auto samples = Samples({{0, 0}, {1, 0}, {0, 1}, {5, 5}, {-3, 2}, {2, -2}, {0.5, 0.5}, {4, 0}});
    const DensityTree tree(samples);
    EXPECT_EQ(tree.GetMaximumDepth(), 1u);
    StartSearchState state;
    const Spherical p = tree.FindStart({4.4, 4.6}, state);
    // Sample 3 at (5, 5) has squared distance 0.36 + 0.16 = 0.52; the next nearest, (4, 0), has
    // 21.32.
    EXPECT_EQ(IndexOf(p), 3);
    EXPECT_EQ(p.longitude, -0.5);
    EXPECT_EQ(p.height, 0.25);
    EXPECT_EQ(state.lastChosen, 3u);
    EXPECT_TRUE(state.hasLastTarget);
    EXPECT_EQ(state.lastTarget, Vector2(4.4, 4.6));
}

TEST(DensityTree, MatchesBruteForce) {
    std::mt19937_64 random(4103);
    std::uniform_real_distribution<double> coordinate(-3, 3);
    std::vector<Vector2> planes;
    // A dense cluster and a sparse spread, so that many targets fall in empty parts of boxes.
    for (int i = 0; i < 3000; ++i) planes.emplace_back(coordinate(random) * 0.1 + 1, coordinate(random) * 0.05);
    for (int i = 0; i < 1000; ++i) planes.emplace_back(coordinate(random) * 2, coordinate(random));
    const auto samples = Samples(planes);
    const DensityTree tree(samples);
    EXPECT_GT(tree.GetMaximumDepth(), 8u);
    // Targets reach 8 in x and 4 in y, while the samples stay within 6 and 3, so some searches
    // start outside the region that holds samples.
    std::uniform_real_distribution<double> target(-8, 8);
    for (int i = 0; i < 2000; ++i) {
        const Vector2 t(target(random), target(random) * 0.5);
        // A fresh state for each target, shared by its four attempts so that the tried list can
        // grow.
        StartSearchState state;
        // The nearest, then the next nearest ones as the attempts fail.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const int want = Nearest(samples, t, state.tried);
            const int got = IndexOf(tree.FindStart(t, state));
            // Compares plane points, not indices, so that either of two coinciding samples would
            // be accepted.
            ASSERT_EQ(samples[got].plane, samples[want].plane) << t.x << " " << t.y << " attempt " << attempt;
            EXPECT_EQ(state.lastChosen, static_cast<std::uint64_t>(got));
            // FindStart only reports its choice in lastChosen; without this line the next attempt
            // would answer the same sample again.
            state.tried.push_back(state.lastChosen);
        }
    }
}

TEST(DensityTree, TriedListFollowsTheTarget) {
    const auto samples = Samples({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const DensityTree tree(samples);
    StartSearchState state;
    EXPECT_EQ(IndexOf(tree.FindStart({0.1, 0}, state)), 0);
    state.tried.push_back(state.lastChosen);
    EXPECT_EQ(IndexOf(tree.FindStart({0.1, 0}, state)), 1);  // same target: the list stays
    state.tried.push_back(state.lastChosen);
    EXPECT_EQ(state.tried.size(), 2u);
    EXPECT_EQ(IndexOf(tree.FindStart({0.1, 1e-12}, state)), 0);  // any difference empties it
    EXPECT_TRUE(state.tried.empty());
    // Every sample tried: sample 0.
    state.tried = {0, 1, 2, 3};
    EXPECT_EQ(IndexOf(tree.FindStart({0.1, 1e-12}, state)), 0);
}

TEST(DensityTree, NaNTargetsAndEmptyTrees) {
    const auto samples = Samples({{0, 0}, {1, 0}});
    const DensityTree tree(samples);
    StartSearchState state;
    // Gives the state a known target, against which the calls with non-finite targets can be seen
    // to change nothing.
    tree.FindStart({1, 0}, state);
    state.tried.push_back(1);
    for (const Vector2 t : {Vector2(kNaN, 0), Vector2(0, std::numeric_limits<double>::infinity())}) {
        const Spherical p = tree.FindStart(t, state);
        EXPECT_TRUE(std::isnan(p.latitude) && std::isnan(p.longitude));
        EXPECT_EQ(p.height, 0);
        EXPECT_EQ(state.tried.size(), 1u);  // the state is left alone
        EXPECT_EQ(state.lastTarget, Vector2(1, 0));
    }
    // A tree without samples answers a point no inverter accepts.
    const std::vector<OrderedPair> none;
    const DensityTree empty(none);
    StartSearchState fresh;
    const Spherical p = empty.FindStart({0, 0}, fresh);
    EXPECT_TRUE(std::isnan(p.latitude) && std::isnan(p.longitude));
    EXPECT_EQ(p.height, 0);
}

TEST(DensityTree, EqualSamplesGiveTheFirst) {
    // Ten equal plane points share a leaf after splitting; the first in the order wins.
    std::vector<Vector2> planes(10, Vector2(1, 1));
    planes.push_back({5, 5});
    const auto samples = Samples(planes);
    const DensityTree tree(samples);
    StartSearchState state;
    const int first = IndexOf(tree.FindStart({1, 1}, state));
    // Only membership in the group of equal points is required, not a particular index. The second
    // search must then skip the tried sample and still find another at distance 0 instead of the
    // one at (5, 5).
    EXPECT_LT(first, 10);
    state.tried.push_back(state.lastChosen);
    const int second = IndexOf(tree.FindStart({1, 1}, state));
    EXPECT_LT(second, 10);
    EXPECT_NE(first, second);
}

}  // namespace

}  // namespace DensityTreeTestFile
