/*
 * Checks the state that a projection shares with its copies: a sample of the projection over a
 * grid, held in a DensityTree, which the numeric inverse uses to find a starting point. The sample
 * is built on the first request, by running clones of the projection that asks, and then serves
 * the original and all its copies. The tests follow that life: built once, left unbuilt by an
 * error or a cancellation and built by the next request, and usable after the original is gone.
 * The last group asks from several threads at once.
 */
#include "core/tests/projection/support/TestProjections.h"
#include "DrainedErrorQueue.h"
#include "projection/object/ProjectionShared.h"
#include "projectionbase/ProjectionError.h"
#include "runtime/threads/Cancellation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace TestProjections;

// A copy holds a client that points to another state, possibly a client again, so the chain is
// followed until a state that is not a client. If that is not a ProjectionSharedImpl, the
// reference cast throws std::bad_cast and the test fails. The reference owns nothing, so `p` must
// outlive its use.
const ProjectionSharedImpl& Impl(const Projection& p) {
    const ProjectionShared* state = p.GetShared().get();
    while (const auto* client = dynamic_cast<const ProjectionSharedClient*>(state)) state = client->GetState().get();
    return dynamic_cast<const ProjectionSharedImpl&>(*state);
}

TEST(ProjectionShared, TheGridSample) {
    const PlateCarree plate;
    ProjectionShared& shared = *plate.GetShared();
    EXPECT_EQ(Impl(plate).GetSampleCount(), 0u);
    const long outline = plate.evaluations;  // the outline's curves, joined at construction
    const DensityTree* tree = shared.GetDensityTree(plate);
    ASSERT_NE(tree, nullptr);
    // 16200 is 90 x 180, one sample for every two degrees of latitude and longitude.
    EXPECT_EQ(tree->GetSampleCount(), 16200u);
    EXPECT_EQ(Impl(plate).GetSampleCount(), 16200u);
    EXPECT_EQ(shared.GetDensityTree(plate), tree);
    // The owner is named but never sampled: the asker's clones are.
    EXPECT_EQ(Impl(plate).GetOwner(), static_cast<const IProjection*>(&plate));
    EXPECT_EQ(plate.evaluations, outline);
    // The nearest sample of a point is the grid point whose image is nearest.
    StartSearchState state;
    // The point (0.30, 0.52) is about 17.2 degrees of longitude and 29.8 of latitude. The samples
    // lie at odd degrees, so the nearest is 17 and 29, not 17 and 31.
    const Spherical start = tree->FindStart({0.30, 0.52}, state);
    EXPECT_NEAR(start.latitude * 180 / kPi, 29, 1e-12);
    EXPECT_NEAR(start.longitude * 180 / kPi, 17, 1e-12);
    EXPECT_EQ(start.height, 0);
}

TEST(ProjectionShared, TheSouthernNaNClassKeepsTheNorthernPairs) {
    const NorthOnly north;
    // Half of the full 16200: samples without a usable image are left out of the tree and do not
    // make the build fail.
    EXPECT_EQ(north.GetShared()->GetDensityTree(north)->GetSampleCount(), 8100u);
}

TEST(ProjectionShared, CopiesOfCopiesReachTheFirstState) {
    const auto first = std::make_shared<Sinusoidal>();
    const auto second = first->Clone();
    const auto third = second->Clone();
    const auto& p3 = dynamic_cast<const Projection&>(*third);
    EXPECT_EQ(&Impl(p3), &Impl(*first));
    // The tree is first asked for through the copy of a copy. That the first object then returns
    // the same pointer shows that the build went into the common state and not into the copy's
    // own.
    const DensityTree* tree = p3.GetShared()->GetDensityTree(p3);
    EXPECT_EQ(first->GetShared()->GetDensityTree(*first), tree);
}

// A sinusoidal whose copies fail (or are cancelled) in Forward while `fail` is set; the object
// itself and the flag are shared by all copies.
class Failing final : public Cloned<Failing> {
public:
    enum Mode { kWorks, kThrows, kCancels };
    Failing() : Cloned(Sphere(), {0, 0, 0}, 0), mode(std::make_shared<std::atomic<int>>(kWorks)) { BuildBoundary(); }
    // IProjection is a virtual base, so this class must initialise it itself; without the entry it
    // would not be copied from `source`. `mode` and `fIsCopy` are set before BuildBoundary runs,
    // so a copy already obeys the mode while its boundary is built.
    Failing(const Failing& source) : IProjection(source), Cloned(source), mode(source.mode), fIsCopy(true) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override {
        if (fIsCopy && *mode == kThrows) throw std::runtime_error("no map");
        if (fIsCopy && *mode == kCancels) ThrowCancelled();
        return {lambda * std::cos(phi), phi};
    }
    // Shared, so setting it on one object reaches the clones made later, and atomic, because they
    // may read it on other threads. Being a pointer, it can also be switched through a const
    // projection.
    std::shared_ptr<std::atomic<int>> mode;

private:
    bool fIsCopy = false;
};

class ProjectionSharedFailures : public DrainedErrorQueue {};

TEST_F(ProjectionSharedFailures, AFailedTaskIsACalculationError) {
    const Failing projection;
    *projection.mode = Failing::kThrows;
    try {
        projection.GetShared()->GetDensityTree(projection);
        ADD_FAILURE() << "no error";
    } catch (const ProjectionError& error) {
        // The task's own std::runtime_error does not come through; the caller sees a
        // ProjectionError with code 3 in its place.
        EXPECT_EQ(error.Code(), 3);
        EXPECT_STREQ(error.what(), "ProjectionError: The projection calculation failed.");
    }
    EXPECT_EQ(Impl(projection).GetSampleCount(), 0u);
    // The inverse passes the error on and tries again next time.
    EXPECT_THROW(projection.Inverse({0.5, 0.5}), ProjectionError);
    *projection.mode = Failing::kWorks;
    // Map is called on the original, which never fails, so only the inverse depends on the mode.
    // Its success shows that the earlier failure was not remembered.
    const Spherical s = projection.Inverse(projection.Map(0.5, 1.0));
    EXPECT_NEAR(s.latitude, 0.5, 1e-10);
    EXPECT_EQ(Impl(projection).GetSampleCount(), 16200u);
}

TEST_F(ProjectionSharedFailures, ACancelledTaskCancelsTheBuild) {
    const Failing projection;
    *projection.mode = Failing::kCancels;
    // A cancellation keeps its own type and is not turned into a ProjectionError, so callers can
    // tell it from a failed calculation.
    EXPECT_THROW(projection.GetShared()->GetDensityTree(projection), cancel_exception);
    EXPECT_EQ(Impl(projection).GetSampleCount(), 0u);
    *projection.mode = Failing::kWorks;
    EXPECT_EQ(projection.GetShared()->GetDensityTree(projection)->GetSampleCount(), 16200u);
}

TEST(ProjectionShared, ACancelledRequestLeavesTheStateUnbuilt) {
    const Sinusoidal projection;
    CancelFlag cancelled{1};
    {
        // Binds the flag only for this block, so the inverse further down runs without it.
        const ScopedCancelFlag bind(&cancelled);
        EXPECT_THROW(projection.Inverse({0.5, 0.5}), cancel_exception);
        EXPECT_EQ(cancelled.load(), 0);  // the cancellation consumed the request
    }
    EXPECT_EQ(Impl(projection).GetSampleCount(), 0u);
    const Spherical s = projection.Inverse(projection.Map(-0.3, 2.0));
    EXPECT_NEAR(s.latitude, -0.3, 1e-10);
    EXPECT_NEAR(s.longitude, 2.0, 1e-10);
    EXPECT_EQ(Impl(projection).GetSampleCount(), 16200u);
}

TEST(ProjectionShared, ACopyOutlivesItsOriginal) {
    auto original = std::make_shared<WinkelTripel>();
    const std::shared_ptr<IProjection> copy = original->Clone();
    // Nothing has asked for the sample yet, so the copy must have it built after the original is
    // destroyed.
    original.reset();
    const WinkelTripel reference;
    for (const Vector2 target : {reference.Map(0.3, -1.0), reference.Map(-1.2, 2.9), reference.Map(0, 0)}) {
        const Spherical s = copy->Inverse(target);
        const Vector2 back = reference.Map(s.latitude, s.longitude);
        EXPECT_LT(std::hypot(back.x - target.x, back.y - target.y), 1e-9);
    }
}

// ---- threads ----

TEST(ProjectionThreads, TwoCopiesAskingAtOnceGetOneBuild) {
    // Each round starts from a new original, because only a state not yet built can show the race.
    for (int round = 0; round < 3; ++round) {
        const auto original = std::make_shared<WinkelTripel>();
        const std::shared_ptr<IProjection> copies[2] = {original->Clone(), original->Clone()};
        const DensityTree* trees[2] = {};
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&, i] {
                const auto& p = dynamic_cast<const Projection&>(*copies[i]);
                ready.fetch_add(1);
                // Holds each thread until both have started, so that the two requests fall as
                // close together as possible.
                while (ready.load() < 2) {}
                trees[i] = p.GetShared()->GetDensityTree(p);
            });
        }
        for (auto& thread : threads) thread.join();
        ASSERT_NE(trees[0], nullptr);
        EXPECT_EQ(trees[0], trees[1]);
        EXPECT_EQ(original->GetShared()->GetDensityTree(*original), trees[0]);
        // Each build clones the asker once per worker: had both built, the samples would have
        // been taken twice and the trees would differ.
        EXPECT_EQ(trees[0]->GetSampleCount(), 16200u);
    }
}

TEST(ProjectionThreads, ConcurrentInversesOnOneObject) {
    const WinkelTripel projection;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                const double phi = -1.4 + 0.047 * i, lambda = -3.0 + 1.5 * t + 0.01 * i;
                const Vector2 target = projection.Map(phi, lambda);
                const Spherical s = projection.Inverse(target);
                const Vector2 back = projection.Map(s.latitude, s.longitude);
                // Written as a negated "less than" so that a NaN distance counts as wrong; a plain
                // "greater than" would let it pass.
                if (!(std::hypot(back.x - target.x, back.y - target.y) < 1e-9)) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(ProjectionThreads, CopiesInvertInParallel) {
    const auto original = std::make_shared<Sinusoidal>(WGS84());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Cloned inside the thread, so copying one original from four threads at once is
            // tested as well.
            const std::shared_ptr<IProjection> copy = original->Clone();
            const auto& sinusoidal = dynamic_cast<const Sinusoidal&>(*copy);
            for (int i = 0; i < 50; ++i) {
                const double phi = -1.5 + 0.06 * i, lambda = 3.1 - 1.5 * t - 0.02 * i;
                const Spherical s = copy->Inverse(sinusoidal.Map(phi, lambda));
                if (!(std::fabs(s.latitude - phi) < 1e-9 && std::fabs(s.longitude - lambda) < 1e-9)) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    // All of them used the original's one sample.
    EXPECT_EQ(Impl(*original).GetSampleCount(), 16200u);
}

TEST(ProjectionThreads, TheAnalyzerIsMadeOnce) {
    const Mercator projection(WGS84());
    std::shared_ptr<IProjectionAnalyzer> seen[4];
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and the slots are read after the joins, so the array
    // needs no lock.
    for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { seen[t] = projection.GetAnalyzer(); });
    for (auto& thread : threads) thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (const auto& analyzer : seen) EXPECT_EQ(analyzer, seen[0]);
}

}  // namespace
