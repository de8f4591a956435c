#include "FullProjectionTestSupport.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "boundaries/transforms/PlaneTransforms.h"
#include "projection/inversion/TransformationInverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace TestProjections;

struct Target {
    Vector2 plane;
    Spherical sphere;
};

// The images of the grid of latitudes -1.5 .. 1.5 and longitudes -3.1 .. 3.1, row by row.
std::vector<Target> RasterTargets(const ForwardTransformation& f, int rows, int columns) {
    std::vector<Target> targets;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const Spherical s(-1.5 + 3.0 * i / (rows - 1), -3.1 + 6.2 * j / (columns - 1), 0);
            targets.push_back({f.Forward(s), s});
        }
    return targets;
}

// The largest plane distance of Forward(Inverse(v)) from v; every inverse must be a number.
double WorstRoundTrip(const IProjection& projection, const std::vector<Target>& targets) {
    double worst = 0;
    for (const Target& t : targets) {
        const Spherical s = projection.Inverse(t.plane);
        EXPECT_FALSE(std::isnan(s.latitude)) << t.sphere.latitude << " " << t.sphere.longitude;
        const Vector2 back = projection.Forward(s);
        worst = std::max(worst, std::hypot(back.x - t.plane.x, back.y - t.plane.y));
    }
    return worst;
}

TEST(FullProjectionInverse, InvertsTheGridAlongRowsAndScattered) {
    const std::shared_ptr<const IProjection> classes[] = {std::make_shared<Sinusoidal>(), std::make_shared<WinkelTripel>()};
    for (const std::shared_ptr<const IProjection>& projectionClass : classes) {
        const auto full = FullProjection::Create(projectionClass, Sphere());
        ASSERT_FALSE(full->HasInverse());
        // The full projection inverts its chain; the class (through Projection) inverts itself.
        std::vector<Target> targets = RasterTargets(*full, 31, 63);
        EXPECT_LT(WorstRoundTrip(*full, targets), 1e-9);
        EXPECT_LT(WorstRoundTrip(*projectionClass, targets), 1e-9);
        std::shuffle(targets.begin(), targets.end(), std::mt19937_64(4101));
        EXPECT_LT(WorstRoundTrip(*full, targets), 1e-9);
        EXPECT_LT(WorstRoundTrip(*projectionClass, targets), 1e-9);
        // The origin is found.
        const Spherical origin = full->Inverse({0, 0});
        EXPECT_NEAR(origin.latitude, 0, 1e-9);
        EXPECT_NEAR(origin.longitude, 0, 1e-9);
    }
}

TEST(FullProjectionInverse, AWholeChainWithoutInverses) {
    // Rotated, interrupted and placed: only the forward chain is known.
    const auto full = FullProjection::Create(std::make_shared<WinkelTripel>(), Sphere());
    full->SetPreTransform(std::make_shared<CoordinateRotation>(ProjectionCenter(0, 0, 0), ProjectionCenter(0.3, 0.5, 0.2)));
    full->SetForwardInterceptor(std::make_shared<NullForwardInterceptor>());
    full->SetPostTransform(TransformChain::MakeFrame(GraphicsMatrix::FromElements(3, 1, -1, 3, 7, -2)));
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> lat(-1.5, 1.5), lon(-3.1, 3.1);
    for (int i = 0; i < 200; ++i) {
        const Vector2 target = full->Forward(Spherical(lat(random), lon(random), 0));
        const Vector2 back = full->Forward(full->Inverse(target));
        EXPECT_LT(std::hypot(back.x - target.x, back.y - target.y), 1e-8 * 3);  // plane units scaled by about 3
    }
}

// Copies share what the numeric inverse learns of the map (its sample and the cover with which it
// refuses targets off the map) only while they map alike: a copy drawn at twice the size answers
// the points of its larger map after the original has refused them as off its own.
TEST(FullProjectionInverse, ACopyThatChangesItsMapSharesNoCover) {
    const auto full = FullProjection::Create(std::make_shared<WinkelTripel>(), Sphere());
    full->SetForwardInterceptor(std::make_shared<NullForwardInterceptor>());
    const auto larger = std::dynamic_pointer_cast<IFullProjection>(full->Clone());
    ASSERT_TRUE(larger);
    larger->SetPostTransform(std::make_shared<const ScaleTransform>(2.0));
    for (const Spherical& p : {Spherical(0.3, 3.0, 0), Spherical(-1.2, -2.9, 0), Spherical(1.0, 0.5, 0)}) {
        const Vector2 target = larger->Forward(p);
        if (p.latitude != 1.0) { EXPECT_TRUE(std::isnan(full->Inverse(target).latitude)) << target; }  // off the smaller map
        const Spherical back = larger->Inverse(target);
        EXPECT_NEAR(back.latitude, p.latitude, 1e-12) << target;
        EXPECT_NEAR(back.longitude, p.longitude, 1e-12) << target;
    }
}

TEST(FullProjectionInverse, PointsOffTheMapAndAcrossTheJump) {
    const auto winkel = FullProjection::Create(std::make_shared<WinkelTripel>(), Sphere());
    const auto jump = FullProjection::Create(std::make_shared<Jump>(), Sphere());
    const Vector2 offWinkel[] = {{3.5, 0}, {0, 2}, {-3, 1.4}, {2.9, 1.2}};
    // In the gap between the two halves of the split map, and beyond its edges.
    const Vector2 offJump[] = {{0.1, 0.3}, {-0.2, -1.0}, {0.0, 0.0}, {3.6, 0.2}, {0.5, 1.7}};
    for (const auto& [full, targets] : {std::pair{winkel, std::vector<Vector2>(std::begin(offWinkel), std::end(offWinkel))},
                                        std::pair{jump, std::vector<Vector2>(std::begin(offJump), std::end(offJump))}}) {
        for (const Vector2 t : targets) {
            const Spherical s = full->Inverse(t);
            if (std::isnan(s.latitude)) {
                EXPECT_TRUE(std::isnan(s.longitude));
                EXPECT_EQ(s.height, 0);
            } else {
                EXPECT_LT(NumericInversion::RelativeError(full->Forward(s), t), 1e-5) << t.x << " " << t.y;
            }
        }
    }
    // Points on either half of the jump are found, however near the gap.
    for (const double lambda : {-1.0, -1e-6, 1e-6, 2.0}) {
        const Vector2 t = jump->Forward({0.4, lambda, 0});
        const Spherical s = jump->Inverse(t);
        EXPECT_NEAR(s.latitude, 0.4, 1e-9) << lambda;
        EXPECT_NEAR(s.longitude, lambda, 1e-9) << lambda;
    }
    // On the very edge the iteration straddles the jump and stops once the error no longer
    // falls, having passed the success threshold.
    const Vector2 edge = jump->Forward({0.4, 0.0, 0});
    EXPECT_LT(NumericInversion::RelativeError(jump->Forward(jump->Inverse(edge)), edge), 1e-7);
}

// A frame's scale and its inverse round: the image of a pole or of the seam, scaled and scaled
// back, may come to the class a unit in the last place beyond the class's own image of it, which
// the class refuses. The full projection still finds the point; a point truly beyond the outline
// (by a millionth) is still refused.
TEST(FullProjectionInverse, TheOutlineComesBackThroughAScaledFrame) {
    const std::shared_ptr<const IProjection> classes[] = {std::make_shared<PlateCarree>(), std::make_shared<CylindricEqualArea>()};
    // The authalic sphere's radius on WGS 84 over the semimajor axis, and scales of no meaning.
    const double scales[] = {0.99777194, 1.0 / 0.99777194, 0.3, 1.7, 2.9e-3, 6378137.0};
    const double edges[][2] = {{kHalfPi, 0.7}, {-kHalfPi, -2.0}, {kHalfPi, kPi}, {-kHalfPi, -kPi}, {0.4, kPi}, {-1.2, -kPi}};
    int reachedOnlyInside = 0;
    for (const auto& projectionClass : classes) {
        for (const double scale : scales) {
            const auto full = FullProjection::Create(projectionClass, Sphere());
            full->SetPostTransform(std::make_shared<ScaleTransform>(scale));
            full->SetInversePostTransform(std::make_shared<ScaleTransform>(1 / scale));
            for (const auto& edge : edges) {
                const Spherical p(edge[0], edge[1], 0);
                const Vector2 v = full->Forward(p);
                const Vector2 q = ScaleTransform(1 / scale).Apply(v);
                if (!Spherical::IsValid(projectionClass->Inverse(q))) ++reachedOnlyInside;
                const Spherical back = full->Inverse(v);
                ASSERT_TRUE(Spherical::IsValid(back)) << scale << " at " << p.latitude << ", " << p.longitude;
                // The poles of both are lines: the longitude is x's.
                EXPECT_NEAR(back.longitude, p.longitude, 1e-13) << scale;
                const Vector2 again = full->Forward(back);
                EXPECT_LE(std::hypot(again.x - v.x, again.y - v.y), 1e-14 * std::fabs(scale) * 4);
                // Beyond the outline by a millionth of its size: no point.
                const Vector2 beyond{v.x * (1 + 1e-6), v.y * (1 + 1e-6)};
                if (std::fabs(p.latitude) == kHalfPi || std::fabs(p.longitude) == kPi) {
                    EXPECT_FALSE(Spherical::IsValid(full->Inverse(beyond))) << scale << " at " << p.latitude << ", " << p.longitude;
                }
            }
        }
    }
    // The sweep does meet the rounding it is about.
    EXPECT_GT(reachedOnlyInside, 0);
}

TEST(FullProjectionInverse, NaNAndInfiniteTargetsAnswerAtOnce) {
    const auto projectionClass = std::make_shared<Sinusoidal>();
    const auto full = FullProjection::Create(projectionClass, Sphere());
    full->Inverse({0.5, 0.5});  // the inverter and the sample exist from here on
    const long before = projectionClass->evaluations;
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const Vector2 bad : {Vector2(nan, 0), Vector2(0, inf), Vector2(-inf, nan)}) {
        const Spherical s = full->Inverse(bad);
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude));
        EXPECT_EQ(s.height, 0);
    }
    EXPECT_EQ(projectionClass->evaluations, before);
}

TEST(FullProjectionInverse, ACloneOutlivesItsOriginal) {
    auto original = FullProjection::Create(std::make_shared<WinkelTripel>(), Sphere());
    original->SetPostTransform(std::make_shared<ScaleTransform>(2));
    const auto clone = original->CloneFull();
    original.reset();
    const std::vector<Target> targets = RasterTargets(*clone, 7, 13);
    EXPECT_LT(WorstRoundTrip(*clone, targets), 2e-9);
}

// ---- threads ----

TEST(FullProjectionThreads, TwoClonesBuildOneTreeAndOneInverterEach) {
    const auto original = FullProjection::Create(std::make_shared<WinkelTripel>(), Sphere());
    const std::shared_ptr<IFullProjection> clones[2] = {original->CloneFull(), original->CloneFull()};
    std::atomic<int> ready{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < 2) {}
            const IFullProjection& clone = *clones[i];
            for (int k = 0; k < 40; ++k) {
                const Vector2 target = clone.Forward({-1.2 + 0.06 * k, 2.5 - 2.5 * i - 0.05 * k, 0});
                const Vector2 back = clone.Forward(clone.Inverse(target));
                if (!(std::hypot(back.x - target.x, back.y - target.y) < 1e-9)) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    const auto& a = dynamic_cast<const FullProjection&>(*clones[0]);
    const auto& b = dynamic_cast<const FullProjection&>(*clones[1]);
    const DensityTree* tree = a.GetShared()->GetDensityTree(a);
    EXPECT_EQ(b.GetShared()->GetDensityTree(b), tree);
    const auto& o = dynamic_cast<const FullProjection&>(*original);
    EXPECT_EQ(o.GetShared()->GetDensityTree(o), tree);
    ASSERT_NE(a.GetInverter(), nullptr);
    ASSERT_NE(b.GetInverter(), nullptr);
    EXPECT_NE(a.GetInverter(), b.GetInverter());
    EXPECT_EQ(o.GetInverter(), nullptr);
}

TEST(FullProjectionThreads, ConcurrentInversesOnOneObject) {
    const auto full = FullProjection::Create(std::make_shared<Sinusoidal>(WGS84()), WGS84());
    full->SetPostTransform(std::make_shared<RotateTransform>(0.6, 0.8));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < 50; ++k) {
                const Vector2 target = full->Forward({1.4 - 0.055 * k, -3.0 + 1.5 * t + 0.01 * k, 0});
                const Vector2 back = full->Forward(full->Inverse(target));
                if (!(std::hypot(back.x - target.x, back.y - target.y) < 1e-9)) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(FullProjectionThreads, TheAnalyzerIsMadeOnce) {
    const auto full = FullProjection::Create(std::make_shared<Mercator>(), Sphere());
    full->SetPostTransform(std::make_shared<ScaleTransform>(2));
    std::shared_ptr<IProjectionAnalyzer> seen[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { seen[t] = full->GetAnalyzer(); });
    for (auto& thread : threads) thread.join();
    for (const auto& analyzer : seen) EXPECT_EQ(analyzer, seen[0]);
}

}  // namespace
