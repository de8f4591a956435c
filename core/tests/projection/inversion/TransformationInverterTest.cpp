#include "core/tests/projection/support/TestProjections.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "projection/inversion/TransformationInverter.h"
#include "projection/object/ProjectionShared.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace TransformationInverterTestFile {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;
using lum::kHalfPi;

using TestProjections::Cloned;
using TestProjections::Counted;
using TestProjections::NorthOnly;
using TestProjections::Sinusoidal;
using TestProjections::Sphere;
using TestProjections::WinkelTripel;

// Undefined everywhere: its sample is empty.
class Nowhere final : public Cloned<Nowhere> {
public:
    Nowhere() : Cloned(Sphere(), {0, 0, 0}, 0) { BuildBoundary(); }
    Nowhere(const Nowhere& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double, double) const override { return {}; }
};

// The stereographic of the north pole, rho = 2 tan((pi/2 - phi) / 2): the south pole at
// infinity, its neighbourhood far beyond every sample's image.
class NorthStereographic final : public Cloned<NorthStereographic> {
public:
    NorthStereographic() : Cloned(Sphere(), {0, 0, 0}, 0) { BuildBoundary(); }
    NorthStereographic(const NorthStereographic& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override {
        const double rho = 2 * std::tan((kHalfPi - phi) / 2);
        return {rho * std::sin(lambda), -rho * std::cos(lambda)};
    }
};

// The plate carree with the equator drawn apart from both its sides: the northern hemisphere
// moved north by 0.5 and the southern south by as much, the equator itself left in place, so that
// no other point maps next to the equator's image.
class EquatorApart final : public Cloned<EquatorApart> {
public:
    EquatorApart() : Cloned(Sphere(), {0, 0, 0}, 0) { BuildBoundary(); }
    EquatorApart(const EquatorApart& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override { return {lambda, phi + (phi > 0 ? 0.5 : phi < 0 ? -0.5 : 0)}; }
};

// A map that folds the two hemispheres onto each other along the equator: y = phi^2.
class EquatorFold final : public Cloned<EquatorFold> {
public:
    EquatorFold() : Cloned(Sphere(), {0, 0, 0}, 0) { BuildBoundary(); }
    EquatorFold(const EquatorFold& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override { return {lambda, phi * phi}; }
};

// A map that sends the north pole to a vertex of its outline, as a conformal map sends a pole
// to a corner: the image is the fourth root of the distance from the pole, in the direction of a
// quarter of the longitude. Within 1e-15 rad of the pole its image still moves by 1e-4 a unit.
class PoleVertex final : public Cloned<PoleVertex> {
public:
    PoleVertex() : Cloned(Sphere(), {0, 0, 0}, 0) { BuildBoundary(); }
    PoleVertex(const PoleVertex& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override {
        // The distance from the pole, with the part of pi/2 that kHalfPi leaves out.
        const double r = std::pow((kHalfPi - phi) + lum::kTwoPiTail / 4, 0.25);
        return {r * std::sin(lambda / 4), r * std::cos(lambda / 4)};
    }
};

// The plate carree of a frame turned to another centre, (x, y) = (lambda', phi') of the turned
// point: its own north pole, at the frame's pole, is the line y = pi/2, which a point 1e-15 rad
// from that pole reaches at an x set by its direction from it.
const CoordinateRotation kTurn = CoordinateRotation::FromAngles(0.4, -0.7, 0.3);
class TurnedPoleLine final : public Cloned<TurnedPoleLine> {
public:
    TurnedPoleLine() : Cloned(Sphere(), {0, 0, 0}, 0) { BuildBoundary(); }
    TurnedPoleLine(const TurnedPoleLine& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override {
        const Spherical own = kTurn.Apply(Spherical(phi, lambda, 0));
        return {own.longitude, own.latitude};
    }
};

// The same map taken in its own frame's latitude and longitude.
class OwnPlateCarree final : public ForwardTransformation {
public:
    Vector2 Forward(const Spherical& point) const override { return {point.longitude, point.latitude}; }
};

// The start points a projection's own inverter uses: its shared sample.
std::shared_ptr<DTFactory> TreeOf(const Projection& projection) {
    return std::make_shared<DTFactory>(projection.GetShared(), projection);
}

std::size_t SampleCount(const Projection& projection) { return TreeOf(projection)->GetTree()->GetSampleCount(); }

class NoTree final : public DensityTreeFactory {
public:
    const DensityTree* GetTree() const override { return nullptr; }
};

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

struct Sweep {
    double worstPlaneError = 0;
    double evaluationsPerInverse = 0;
    int failures = 0;
};

Sweep Invert(const Counted& projection, const std::vector<Target>& targets) {
    auto factory = TreeOf(projection);
    const auto inverter = TransformationInverter::Create(projection, factory);
    projection.evaluations = 0;
    Sweep sweep;
    for (const Target& t : targets) {
        const Spherical s = inverter->Inverse(t.plane);
        if (std::isnan(s.latitude)) {
            ++sweep.failures;
            continue;
        }
        EXPECT_EQ(s.height, 0);
        const Vector2 back = projection.Map(s.latitude, s.longitude);
        sweep.worstPlaneError = std::max(sweep.worstPlaneError, std::hypot(back.x - t.plane.x, back.y - t.plane.y));
    }
    sweep.evaluationsPerInverse = static_cast<double>(projection.evaluations) / targets.size();
    return sweep;
}

TEST(TransformationInverter, InvertsAlongRowsAndAtScatteredPoints) {
    const Sinusoidal sinusoidal;
    const WinkelTripel winkel;
    for (const Counted* projection : {static_cast<const Counted*>(&sinusoidal), static_cast<const Counted*>(&winkel)}) {
        std::vector<Target> targets = RasterTargets(*projection, 61, 125);
        const Sweep rows = Invert(*projection, targets);
        EXPECT_EQ(rows.failures, 0);
        EXPECT_LT(rows.worstPlaneError, 1e-9);
        std::shuffle(targets.begin(), targets.end(), std::mt19937_64(4102));
        const Sweep scattered = Invert(*projection, targets);
        EXPECT_EQ(scattered.failures, 0);
        EXPECT_LT(scattered.worstPlaneError, 1e-9);
        // The warm start along rows costs no more than a search from the nearest sample (taken in
        // latitude and longitude as chart coordinates it would cost several times as much).
        EXPECT_LT(rows.evaluationsPerInverse, 14);
        EXPECT_LT(scattered.evaluationsPerInverse, 14);
        std::printf("[ inverse ] %s: rows %.1f, scattered %.1f forward evaluations per inverse; worst %.2g, %.2g\n",
                    projection == &winkel ? "Winkel tripel" : "sinusoidal", rows.evaluationsPerInverse,
                    scattered.evaluationsPerInverse, rows.worstPlaneError, scattered.worstPlaneError);
    }
}

TEST(TransformationInverter, WarmStartCostsLittleAlongARow) {
    // One row of the sinusoidal: after two answers each query continues the line of the last two.
    const Sinusoidal projection;
    auto factory = TreeOf(projection);
    const auto inverter = TransformationInverter::Create(projection, factory);
    std::vector<Vector2> row;
    for (int j = 0; j < 200; ++j) row.push_back(projection.Map(0.7, -3.0 + 6.0 * j / 199));
    inverter->Inverse(row[0]);
    inverter->Inverse(row[1]);
    projection.evaluations = 0;
    for (std::size_t j = 2; j < row.size(); ++j) {
        const Spherical s = inverter->Inverse(row[j]);
        EXPECT_NEAR(s.latitude, 0.7, 1e-9);
    }
    EXPECT_LT(static_cast<double>(projection.evaluations) / (row.size() - 2), 14);
    // On a smooth row the prediction needs no evaluation of its own: the last answer's Jacobian
    // serves it, and the final polish reuses the Jacobian of the step before. A query costs one
    // measured step (three evaluations), the polish and its check.
    EXPECT_LE(static_cast<double>(projection.evaluations) / (row.size() - 2), 5.5);
}

TEST(TransformationInverter, FindsTheOrigin) {
    const WinkelTripel winkel;
    const Sinusoidal sinusoidal;
    for (const Counted* projection : {static_cast<const Counted*>(&winkel), static_cast<const Counted*>(&sinusoidal)}) {
        auto factory = TreeOf(*projection);
        const auto inverter = TransformationInverter::Create(*projection, factory);
        const Spherical s = inverter->Inverse({0, 0});
        EXPECT_NEAR(s.latitude, 0, 1e-9);
        EXPECT_NEAR(s.longitude, 0, 1e-9);
        const Vector2 back = projection->Map(s.latitude, s.longitude);
        EXPECT_LT(std::hypot(back.x, back.y), 1e-9);
    }
}

TEST(TransformationInverter, PointsOffTheMap) {
    const Sinusoidal sinusoidal;
    const WinkelTripel winkel;
    for (const Counted* projection : {static_cast<const Counted*>(&sinusoidal), static_cast<const Counted*>(&winkel)}) {
        auto factory = TreeOf(*projection);
        const auto inverter = TransformationInverter::Create(*projection, factory);
        for (const Vector2 t : {Vector2(3.5, 0), Vector2(0, 2), Vector2(-3, 1.4), Vector2(2.9, 1.2)}) {
            const Spherical s = inverter->Inverse(t);
            EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << t << " -> " << s;
            EXPECT_EQ(s.height, 0);
        }
        // Next to the rim (the meridians +-pi): the rim's own images come back, while the same
        // points pushed outwards by 1e-6 of their length, whose nearest point of the map the search
        // finds to a relative error of 1e-13, are refused.
        for (const double phi : {-1.3, -0.6, 0.0, 0.4, 1.2}) {
            for (const double lambda : {-kPi, kPi}) {
                const Vector2 rim = projection->Map(phi, lambda);
                const Spherical back = inverter->Inverse(rim);
                ASSERT_FALSE(std::isnan(back.latitude)) << phi << " " << lambda;
                const Vector2 image = projection->Map(back.latitude, back.longitude);
                EXPECT_LE(std::hypot(image.x - rim.x, image.y - rim.y), 1e-12) << phi << " " << lambda;
                const Spherical off = inverter->Inverse(rim * (1 + 1e-6));
                EXPECT_TRUE(std::isnan(off.latitude) && std::isnan(off.longitude)) << phi << " " << lambda << " -> " << off;
            }
        }
    }
}

// A row of eight points of latitude 0.5 from longitude `from` by 0.01, with the target `off` (off
// the map) before every third: both inverters answer each point of the row alike, to the bit.
void ExpectTheSameRow(const Sinusoidal& projection, double from, const TransformationInverter& covered,
                      const TransformationInverter& searching, const Vector2& off) {
    std::vector<Vector2> row;
    for (int i = 0; i < 8; ++i) row.push_back(projection.Map(0.5, from + 0.01 * i));
    for (const TransformationInverter* inverter : {&covered, &searching}) inverter->Inverse(row[0]);
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (i % 3 == 0) {
            for (const TransformationInverter* inverter : {&covered, &searching}) EXPECT_TRUE(std::isnan(inverter->Inverse(off).latitude));
        }
        const Spherical a = covered.Inverse(row[i]), b = searching.Inverse(row[i]);
        EXPECT_EQ(a.latitude, b.latitude) << i;
        EXPECT_EQ(a.longitude, b.longitude) << i;
        EXPECT_NEAR(a.latitude, 0.5, 1e-12) << i;
    }
}

// After its first refusal an inverter refuses targets far off the map without evaluating the map,
// and leaves its history as a search's refusal does: a row of answers interleaved with such
// targets is the same, to the bit, whether they were searched for or refused at once.
TEST(TransformationInverter, AfterARefusalFarTargetsCostNoSearch) {
    const Sinusoidal projection;
    auto factory = TreeOf(projection);
    const auto covered = TransformationInverter::Create(projection, factory);
    EXPECT_TRUE(std::isnan(covered->Inverse({3.5, 0}).latitude));  // a search, then the cover
    for (const Vector2 t : {Vector2(3.0, 1.2), Vector2(0, 1.9), Vector2(-3.5, -0.4), Vector2(1e9, 1e9)}) {
        projection.evaluations = 0;
        const Spherical s = covered->Inverse(t);
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << t;
        EXPECT_EQ(projection.evaluations, 0) << t;
    }
    // Another object of the same map, whose inverter has no cover yet: the first of the off
    // targets is searched for by `searching` and refused at once by `covered`.
    const Sinusoidal other;
    const auto searching = TransformationInverter::Create(other, TreeOf(other));
    const Vector2 off(2.9, 1.25);
    ExpectTheSameRow(projection, -1.0, *covered, *searching, off);
}

// The copies of a projection invert the same map and share one cover: once one copy's inverter
// has made it, another copy's inverter refuses a far target from its first query on, without
// evaluating its map, and makes no cover of its own.
TEST(TransformationInverter, CopiesShareOneCover) {
    const Sinusoidal projection;
    const Sinusoidal copy(projection);
    EXPECT_TRUE(std::isnan(projection.Inverse({3.5, 0}).latitude));  // a search, then the cover
    const long before = copy.evaluations;
    for (const Vector2 t : {Vector2(3.0, 1.2), Vector2(0, 1.9), Vector2(-3.5, -0.4)})
        EXPECT_TRUE(std::isnan(copy.Inverse(t).latitude)) << t;
    EXPECT_EQ(copy.evaluations, before);
    // A map of its own (another object, not a copy) has no cover yet: its first refusal searches.
    const Sinusoidal other;
    EXPECT_TRUE(std::isnan(other.Inverse({3.0, 1.2}).latitude));
    EXPECT_GT(other.evaluations, 100);
}

// Targets just beyond the rim lie in the cover's buckets: once the cover is made, the first failed
// attempt hands them to its cells cut finer, which refuse them without the restarts' search, and
// the history is left as a search's refusal leaves it: a row of answers interleaved with such
// targets is the same, to the bit, whether they were searched for or refused by the cells.
TEST(TransformationInverter, TargetsJustBeyondTheRimCostNoRestarts) {
    const Sinusoidal projection;
    auto factory = TreeOf(projection);
    const auto covered = TransformationInverter::Create(projection, factory);
    EXPECT_TRUE(std::isnan(covered->Inverse({3.5, 0}).latitude));  // a search, then the cover
    for (const double phi : {-1.3, -0.6, 0.0, 0.4, 1.1})
        for (const double push : {1e-3, 1e-2}) {
            const Vector2 t = projection.Map(phi, kPi - 1e-9) * (1 + push);
            projection.evaluations = 0;
            const Spherical s = covered->Inverse(t);
            EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << t;
            // The restarts alone took some 1,000 evaluations.
            EXPECT_LT(projection.evaluations, 600) << t;
        }
    // The first of the off targets is searched for by `searching` (another object of the same map,
    // without a cover yet) and refused by the cells of `covered`.
    const Sinusoidal other;
    const auto searching = TransformationInverter::Create(other, TreeOf(other));
    const Vector2 off = projection.Map(0.5, kPi - 1e-9) * 1.002;
    ExpectTheSameRow(projection, 2.0, *covered, *searching, off);
}

// Targets some 1e8 out next to the point a map sends to infinity: the nearest sample's image is a
// million times shorter, and a plain Newton step from it overshoots far past the answer.
TEST(TransformationInverter, TargetsFarOutNextToAPointAtInfinity) {
    const NorthStereographic projection;
    auto factory = TreeOf(projection);
    const auto inverter = TransformationInverter::Create(projection, factory);
    for (const Spherical p : {Spherical(-kHalfPi + 1e-8, 3.0, 0), Spherical(-kHalfPi + 1e-8, kPi - 1e-9, 0),
                              Spherical(-kHalfPi + 1e-6, -0.5, 0), Spherical(-kHalfPi + 1e-4, 1.0, 0)}) {
        const Vector2 t = projection.Map(p.latitude, p.longitude);
        projection.evaluations = 0;
        const Spherical s = inverter->Inverse(t);
        ASSERT_FALSE(std::isnan(s.latitude)) << p.latitude << " " << p.longitude;
        // The answer's distance from the south pole, and its direction, to about 1e-7 of that
        // distance (the latitude itself carries no more digits there).
        const double gap = s.latitude + kHalfPi, expected = p.latitude + kHalfPi;
        EXPECT_NEAR(gap, expected, 1e-7 * expected);
        EXPECT_NEAR(std::remainder(s.longitude - p.longitude, 2 * kPi), 0, 1e-7);
        EXPECT_LT(projection.evaluations, 120);
    }
}

// Points on the equator of maps that fold their hemispheres onto each other there or draw the
// equator apart from both its sides: the chart's search ends beside the line, or finds nothing.
TEST(TransformationInverter, PointsOnALineTheMapTreatsApart) {
    const EquatorApart apart;
    const EquatorFold fold;
    for (const Counted* projection : {static_cast<const Counted*>(&apart), static_cast<const Counted*>(&fold)}) {
        auto factory = TreeOf(*projection);
        const auto inverter = TransformationInverter::Create(*projection, factory);
        for (const double lambda : {1.0, -2.5, 0.3}) {
            const Spherical s = inverter->Inverse(projection->Map(0, lambda));
            EXPECT_NEAR(s.latitude, 0, 1e-12) << lambda;
            EXPECT_NEAR(s.longitude, lambda, 1e-12) << lambda;
        }
    }
}

TEST(TransformationInverter, PointsNextToAPoleSentToAVertex) {
    // The chart's steps stall next to such a pole; the answer is the point itself (its image
    // resolves the point to far below 1e-12 rad), and plane points beyond the vertex are refused.
    const PoleVertex projection;
    auto factory = TreeOf(projection);
    const auto inverter = TransformationInverter::Create(projection, factory);
    for (const double phi : {kHalfPi, kHalfPi - 1e-15, kHalfPi - 1e-12, kHalfPi - 1e-9}) {
        for (const double lambda : {0.0, 0.7, -2.0, 3.1}) {
            const Vector2 target = projection.Map(phi, lambda);
            const Spherical s = inverter->Inverse(target);
            ASSERT_FALSE(std::isnan(s.latitude)) << phi << " " << lambda;
            const double gap = kHalfPi - phi;
            EXPECT_NEAR(s.latitude, phi, 1e-12 + gap * 1e-6) << lambda;
            if (gap > 0) {
                EXPECT_NEAR(s.longitude, lambda, 1e-6) << phi;
            }
            const Vector2 back = projection.Map(s.latitude, s.longitude);
            EXPECT_NEAR(back.x, target.x, 1e-12) << phi << " " << lambda;
            EXPECT_NEAR(back.y, target.y, 1e-12) << phi << " " << lambda;
        }
    }
    // Past the vertex, outside the quarter the map covers.
    EXPECT_TRUE(std::isnan(inverter->Inverse({0, -0.001}).latitude));
}

TEST(TransformationInverter, PointsNextToATurnedPoleLineComeBackThroughTheOwnFrame) {
    // Through the sphere a point 1e-15 rad from the turned pole keeps its direction from it only
    // to the turn's rounding, so the image of every double about it jumps along the line; the
    // search in the own frame, then among those doubles by their images, finds the point itself.
    const TurnedPoleLine projection;
    const auto inverter = TransformationInverter::Create(projection, TreeOf(projection));
    const auto frame = std::make_shared<InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(0.4, -0.7, 0.3));
    inverter->SetPoleFrame(frame, std::make_shared<OwnPlateCarree>());
    for (const double pole : {kHalfPi, -kHalfPi}) {
        const Spherical own = frame->Apply(Spherical(pole, 0, 0));
        ASSERT_NEAR(std::fabs(kTurn.Apply(own).latitude), kHalfPi, 1e-7);
        for (const double distance : {1e-15, 1e-11, 1e-8}) {
            for (const double azimuth : {0.0, 1.0, 2.5, -2.0}) {
                // The point `distance` from the pole towards `azimuth`.
                const double phi = std::asin(std::sin(own.latitude) * std::cos(distance) +
                                             std::cos(own.latitude) * std::sin(distance) * std::cos(azimuth));
                const double lambda = own.longitude + std::atan2(std::sin(azimuth) * std::sin(distance) * std::cos(own.latitude),
                                                                 std::cos(distance) - std::sin(own.latitude) * std::sin(phi));
                const Spherical p(phi, lambda, 0);
                const Vector2 target = projection.Map(p.latitude, p.longitude);
                const Spherical s = inverter->Inverse(target);
                ASSERT_FALSE(std::isnan(s.latitude)) << pole << " " << distance << " " << azimuth;
                // The point itself within 1e-12 rad; 1e-11 rad from the pole and farther, where the
                // doubles resolve the direction from it to 1e-5 rad, its image too.
                const double separation = 2 * std::asin(std::sqrt(std::pow(std::sin((s.latitude - phi) / 2), 2) +
                                                                   std::cos(phi) * std::cos(s.latitude) *
                                                                       std::pow(std::sin((s.longitude - lambda) / 2), 2)));
                EXPECT_LE(separation, 1e-12) << pole << " " << distance << " " << azimuth;
                if (distance < 1e-11) continue;
                const Vector2 back = projection.Map(s.latitude, s.longitude);
                EXPECT_NEAR(back.x, target.x, 1e-12) << pole << " " << distance << " " << azimuth;
                EXPECT_NEAR(back.y, target.y, 1e-12) << pole << " " << distance << " " << azimuth;
            }
        }
    }
}

TEST(TransformationInverter, NaNTargetsAnswerAtOnceAndLeaveTheHistory) {
    const Sinusoidal projection;
    auto factory = TreeOf(projection);
    const Vector2 a = projection.Map(0.3, 1.0), b = projection.Map(0.3, 1.01), c = projection.Map(0.3, 1.02);
    const auto plain = TransformationInverter::Create(projection, factory);
    plain->Inverse(a);
    plain->Inverse(b);
    projection.evaluations = 0;
    const Spherical expected = plain->Inverse(c);
    const long continued = projection.evaluations;

    const auto interrupted = TransformationInverter::Create(projection, factory);
    interrupted->Inverse(a);
    interrupted->Inverse(b);
    projection.evaluations = 0;
    for (const Vector2 bad : {Vector2(kNaN, 0), Vector2(0, std::numeric_limits<double>::infinity()),
                              Vector2(-std::numeric_limits<double>::infinity(), kNaN)}) {
        const Spherical s = interrupted->Inverse(bad);
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude));
        EXPECT_EQ(s.height, 0);
    }
    EXPECT_EQ(projection.evaluations, 0);
    // The warm start still follows a and b: the same evaluations and the very same answer.
    const Spherical s = interrupted->Inverse(c);
    EXPECT_EQ(projection.evaluations, continued);
    EXPECT_EQ(s.latitude, expected.latitude);
    EXPECT_EQ(s.longitude, expected.longitude);
    EXPECT_NEAR(s.longitude, 1.02, 1e-9);
}

TEST(TransformationInverter, WithoutSamplesEverythingIsNaN) {
    const Nowhere nowhere;
    auto empty = TreeOf(nowhere);
    EXPECT_EQ(SampleCount(nowhere), 0u);
    const Sinusoidal sinusoidal;
    for (const auto& [projection, factory] :
         {std::pair<const Counted*, std::shared_ptr<const DensityTreeFactory>>{&nowhere, empty},
          {&sinusoidal, std::make_shared<NoTree>()}}) {
        const auto inverter = TransformationInverter::Create(*projection, factory);
        const Spherical s = inverter->Inverse({0.5, 0.5});
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude));
        EXPECT_EQ(s.height, 0);
    }
}

TEST(TransformationInverter, AnswersMapToTheirTargetsAtTheEdgeOfTheDomain) {
    // Targets on the equator of a map undefined south of it: the Newton iteration closes in on
    // the edge and may step over it. An answer must be a point the map takes to the target, never
    // the stray point whose image is NaN.
    const NorthOnly projection;
    auto factory = TreeOf(projection);
    EXPECT_EQ(SampleCount(projection), 8100u);
    const auto inverter = TransformationInverter::Create(projection, factory);
    std::mt19937_64 random(18);
    std::uniform_real_distribution<double> lon(-3.1, 3.1), tiny(0, 1e-9);
    int answered = 0;
    for (int i = 0; i < 500; ++i) {
        const Vector2 t(lon(random), i % 2 ? 0.0 : tiny(random));
        const Spherical s = inverter->Inverse(t);
        if (std::isnan(s.latitude)) continue;
        ++answered;
        const Vector2 back = projection.Map(s.latitude, s.longitude);
        ASSERT_TRUE(back.IsValid()) << t.x << " " << t.y << " -> " << s.latitude;
        EXPECT_LT(NumericInversion::RelativeError(back, t), 1e-7);
    }
    EXPECT_GT(answered, 450);
}

TEST(TransformationInverter, ConcurrentQueriesOnOneInverter) {
    const WinkelTripel projection;
    auto factory = TreeOf(projection);
    const auto inverter = TransformationInverter::Create(projection, factory);
    const std::vector<Target> targets = RasterTargets(projection, 13, 25);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = t; i < targets.size(); i += 2) {
                const Spherical s = inverter->Inverse(targets[i].plane);
                const Vector2 back = projection.Map(s.latitude, s.longitude);
                if (!(std::hypot(back.x - targets[i].plane.x, back.y - targets[i].plane.y) < 1e-9)) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(TransformationInverter, AMappingWithARangeTestIsCalledWithTheTestOff) {
    // The inverter calls ForwardChecked with the test off, never Forward.
    class Checked final : public CheckedForwardTransformation {
    public:
        Vector2 Forward(const Spherical&) const override {
            ++forward;
            return {};
        }
        Vector2 ForwardChecked(const Spherical& p, bool test) const override {
            (test ? tested : untested)++;
            return {p.longitude * std::cos(p.latitude), p.latitude};
        }
        mutable std::atomic<int> forward{0}, tested{0}, untested{0};
    } checked;
    const Sinusoidal sinusoidal;
    const auto inverter = TransformationInverter::Create(checked, TreeOf(sinusoidal));
    const Spherical s = inverter->Inverse(sinusoidal.Map(0.2, 0.3));
    EXPECT_NEAR(s.latitude, 0.2, 1e-10);
    EXPECT_NEAR(s.longitude, 0.3, 1e-10);
    EXPECT_EQ(checked.forward, 0);
    EXPECT_EQ(checked.tested, 0);
    EXPECT_GT(checked.untested, 0);

    FullProxy proxy(checked);
    EXPECT_FALSE(proxy.GetTestFlag());
    proxy.SetTestFlag(true);
    EXPECT_TRUE(proxy.GetTestFlag());
    proxy.Forward(Spherical(0, 0, 0));
    EXPECT_EQ(checked.tested, 1);
    BaseProxy base(sinusoidal);
    base.SetTestFlag(true);
    EXPECT_FALSE(base.GetTestFlag());
}

TEST(SimpleTransformationInverter, FromOneStart) {
    const WinkelTripel projection;
    const auto inverter = SimpleTransformationInverter::Create(projection, Spherical(0.5, 1.0, 0));
    const Vector2 target = projection.Map(0.6, 1.2);
    const Spherical s = inverter->Inverse(target);
    EXPECT_NEAR(s.latitude, 0.6, 1e-10);
    EXPECT_NEAR(s.longitude, 1.2, 1e-10);
    EXPECT_TRUE(std::isnan(inverter->Inverse({kNaN, 0}).latitude));
    EXPECT_TRUE(std::isnan(inverter->Inverse({0, std::numeric_limits<double>::infinity()}).latitude));
    // An invalid start answers NaN.
    const auto invalid = SimpleTransformationInverter::Create(projection, Spherical(2.0, 0, 0));
    const Spherical n = invalid->Inverse(target);
    EXPECT_TRUE(std::isnan(n.latitude) && std::isnan(n.longitude));
    EXPECT_EQ(n.height, 0);
    // A start whose image is NaN.
    const NorthOnly north;
    EXPECT_TRUE(std::isnan(SimpleTransformationInverter::Create(north, Spherical(-0.5, 0, 0))->Inverse({0, 0.5}).latitude));
}

TEST(SimpleTransformationInverter, AStartThatIsAlreadyTheAnswer) {
    // The first step cannot lower an error of 0; the exact start is the answer, not NaN.
    const Sinusoidal projection;
    const auto inverter = SimpleTransformationInverter::Create(projection, Spherical(0.25, 0.5, 0));
    const Spherical s = inverter->Inverse(projection.Map(0.25, 0.5));
    EXPECT_EQ(s.latitude, 0.25);
    EXPECT_EQ(s.longitude, 0.5);
}

TEST(Stereographic, ChartOfEachHemisphere) {
    const Stereographic north(1), south(-1);
    const Vector2 pole = north.Forward(Spherical(kHalfPi, 0.3, 0));
    EXPECT_NEAR(pole.x, 0, 1e-16);
    EXPECT_NEAR(pole.y, 0, 1e-16);
    const Vector2 equator = north.Forward(Spherical(0, kHalfPi, 0));
    EXPECT_NEAR(equator.x, 1, 1e-15);
    EXPECT_NEAR(equator.y, 0, 1e-15);
    EXPECT_NEAR(south.Forward(Spherical(0.3, 0, 0)).LengthSquared(), north.Forward(Spherical(-0.3, 0, 0)).LengthSquared(), 1e-15);
    // Next to both poles the series agrees with the closed form, and the chart inverts.
    for (double phi : {kHalfPi - 1e-4, -kHalfPi + 1e-4, 0.3, -1.2, kHalfPi - 0.00099, -kHalfPi + 0.00101}) {
        for (const Stereographic* chart : {&north, &south}) {
            const Vector2 u = chart->Forward(Spherical(phi, -2.0, 0));
            const double c = std::cos(phi), t = chart->GetSign() * std::sin(phi);
            const double rho = t >= 0 ? c / (1 + t) : (1 - t) / c;  // without cancellation
            EXPECT_NEAR(std::hypot(u.x, u.y), rho, 1e-9 * rho) << phi;  // the closed form cancels just outside the series
            const Spherical back = chart->Inverse(u);
            EXPECT_NEAR(back.latitude, phi, 1e-12) << phi;
            EXPECT_NEAR(back.longitude, -2.0, 1e-12) << phi;
            EXPECT_EQ(back.height, 0);
        }
    }
    // Radius 8 lies about 165.75 degrees from the chart's pole.
    EXPECT_NEAR((kHalfPi - north.Inverse({0, 8}).latitude) * 180 / kPi, 165.75, 0.01);
}

TEST(NumericInversion, DifferenceStepsMoveThePointAsTheChartDoes) {
    // A mapping that is the chart itself has the identity as its Jacobian in the chart, so the
    // differences show whether each moved point is the chart's inverse of the moved chart point:
    // taken by small increments of latitude and longitude, or in full next to the chart's pole.
    // The longitudes handed to the mapping stay within [-pi, pi], also across the chart's -y axis.
    for (const double sign : {1.0, -1.0}) {
        const Stereographic chart(sign);
        class ChartItself final : public ForwardTransformation {
        public:
            explicit ChartItself(const Stereographic& c) : chart(c) {}
            Vector2 Forward(const Spherical& p) const override {
                if (!(std::fabs(p.longitude) <= kPi) || !(std::fabs(p.latitude) <= kHalfPi)) ++outOfRange;
                return chart.Forward(p);
            }
            const Stereographic& chart;
            mutable int outOfRange = 0;
        } map(chart);
        std::mt19937_64 random(4102);
        std::uniform_real_distribution<double> coordinate(-7.5, 7.5);
        std::vector<Vector2> points = {{0, 0}, {1e-7, 0}, {3e-6, -2e-6}, {0, -0.7}, {-1e-9, -0.7}, {1e-9, -0.7}, {-4e-6, -3},
                                       {0.6, 0.8}, {5.6, -5.6}, {-7.9, 0.1}};
        for (int i = 0; i < 200; ++i) points.emplace_back(coordinate(random), coordinate(random));
        for (const Vector2& u : points) {
            for (const double d : {1e-5, -1e-5}) {
                const Spherical p = chart.Inverse(u);
                NumericInversion::ChartJacobian j{};
                ASSERT_TRUE(NumericInversion::Differentiate(u, p, map.Forward(p), d, d, map, chart, j));
                EXPECT_NEAR(j.a, 1, 1e-8) << u.x << " " << u.y;
                EXPECT_NEAR(j.g, 1, 1e-8) << u.x << " " << u.y;
                EXPECT_NEAR(j.b, 0, 1e-8) << u.x << " " << u.y;
                EXPECT_NEAR(j.c, 0, 1e-8) << u.x << " " << u.y;
            }
        }
        EXPECT_EQ(map.outOfRange, 0);
    }
}

TEST(NumericInversion, RelativeErrorAndNewtonStep) {
    EXPECT_EQ(NumericInversion::RelativeError({1, 2}, {1, 2}), 0);
    EXPECT_DOUBLE_EQ(NumericInversion::RelativeError({1, 0}, {3, 0}), 0.25);
    EXPECT_DOUBLE_EQ(NumericInversion::RelativeError({0.001, 0}, {0, 0}), 1e-6);  // about the origin: |f|^2
    // A target within rounding of the origin is measured the same way, so it can be met.
    EXPECT_DOUBLE_EQ(NumericInversion::RelativeError({0.001, 0}, {1.1e-16, -0.0}), (0.001 - 1.1e-16) * (0.001 - 1.1e-16));
    EXPECT_LT(NumericInversion::RelativeError({1.2e-16, 0}, {1.1e-16, -0.0}), 1e-30);
    EXPECT_DOUBLE_EQ(NumericInversion::RelativeError({3e-12, 0}, {1e-12, 0}), 0.25);  // beyond it: relative
    EXPECT_TRUE(std::isnan(NumericInversion::RelativeError({kNaN, 0}, {1, 0})));
    // On a map that is linear in the chart the step lands on the target.
    class ChartItself final : public ForwardTransformation {
    public:
        Vector2 Forward(const Spherical& p) const override { return Stereographic(1).Forward(p); }
    } chartMap;
    const Stereographic chart(1);
    const Vector2 next = NumericInversion::NewtonStep({0.2, 0.1}, {0.2, 0.1}, {0.3, -0.2}, 1e-5, 1e-5, chartMap, chart);
    EXPECT_NEAR(next.x, 0.3, 1e-9);
    EXPECT_NEAR(next.y, -0.2, 1e-9);
}

}  // namespace

}  // namespace TransformationInverterTestFile
