// Projections that map axis by axis (the normal cylindrics that say so) answer their forward and
// inverse exactly, bit for bit, as their two halves put together (no point where a half is NaN),
// on their own and inside a full projection, whose halves are the class's taken onto the globe's
// edges; a full projection whose inverse is such a class and a turn answers exactly as the turn
// of those halves' sines and cosines. A grid walker takes the halves once per row and column
// on the strength of this, so nothing short of the same bits passes. Chains that add anything
// else say they do not map by axes.

#include "boundaries/transforms/CoordinateRotation.h"
#include "boundaries/transforms/PlaneTransforms.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "numerics/geometry/UnitVector.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace AxisHalvesTestFile {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;

bool Bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// The same bits, or both NaN (no point, whatever NaN says so).
bool Same(double a, double b) { return Bits(a, b) || (a != a && b != b); }

std::shared_ptr<IFullProjection> Full(const char* name, const Datum& datum = Datum::DefaultSphere()) {
    const auto shared = std::make_shared<const Datum>(datum);
    return FullProjection::Create(ProjectionManager::CreateByName(UTF8String(name), shared, nullptr), shared);
}

// Random values over several scales, with the values that edges are made of.
std::vector<double> Values(std::mt19937_64& random, double scale) {
    std::vector<double> values = {0.0, -0.0, kPi, -kPi, kPi / 2, -kPi / 2, 1e-300, -1e-300, 1e300, kInf, -kInf, kNaN};
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 300; ++i) values.push_back(scale * unit(random) * (i % 10 == 0 ? 50 : 1));
    return values;
}

// Inverse(v) against the halves of a projection that says InvertsValidByAxes: a valid point
// exactly where both halves are valid angles, and then the halves to the bit. The number of
// points compared goes to `compared`, of valid ones to `valid`; the wrong ones are returned.
std::uint32_t ValidInversesAgainstHalves(const IProjection& p, const std::vector<double>& planes, std::uint32_t& compared,
                                         std::uint32_t& valid) {
    std::uint32_t wrong = 0;
    for (const double y : planes)
        for (const double x : planes) {
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            const Spherical point = p.Inverse(Vector2(x, y));
            const double latitude = p.InverseLatitude(y), longitude = p.InverseLongitude(x);
            const bool halves = Latitude::IsValid(latitude) && Longitude::IsValid(longitude);
            wrong += Spherical::IsValid(point) != halves ||
                     (halves && (!Bits(point.latitude, latitude) || !Bits(point.longitude, longitude) || !Bits(point.height, 0.0)));
            valid += halves;
            ++compared;
        }
    return wrong;
}

// Edge values of the plate carrée's inverse: within its tolerance of an edge and beyond it.
void AddInverseEdges(std::vector<double>& planes) {
    for (const double edge : {kPi / 2, kPi, -kPi / 2, -kPi})
        for (const double step : {0.0, 1e-16, 0.5e-12, 0.99e-12, 1e-12, 1.01e-12, 1e-9})
            for (const double at : {edge + step, edge - step, std::nextafter(edge + step, 0.0), std::nextafter(edge + step, 2 * edge)})
                planes.push_back(at);
}

TEST(AxisHalves, ByAxesClassesAnswerExactlyAsTheirHalvesPutTogether) {
    std::mt19937_64 random(36);
    const std::vector<double> latitudes = Values(random, kPi / 2), longitudes = Values(random, kPi);
    std::vector<double> planes = Values(random, 3);
    AddInverseEdges(planes);
    // The plate carrée's inverse clamps each coordinate onto its edge and gives no point where
    // either lies too far out: its halves vouch only for the points it gives.
    const struct {
        const char* name;
        Datum datum;
        bool forwardByAxes, inverseByAxes, validInverseByAxes;
    } cases[] = {
        {"Mercator", Datum::DefaultSphere(), true, true, true},
        {"plate carrée", Datum::DefaultSphere(), true, false, true},
        {"Miller cylindric", Datum::DefaultSphere(), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto full = Full(c.name, c.datum);
        const auto projectionClass = full->GetProjectionClass();
        for (const IProjection* p : {static_cast<const IProjection*>(projectionClass.get()), static_cast<const IProjection*>(full.get())}) {
            EXPECT_EQ(p->ForwardsByAxes(), c.forwardByAxes);
            EXPECT_EQ(p->InvertsByAxes(), c.inverseByAxes);
            EXPECT_EQ(p->InvertsValidByAxes(), c.validInverseByAxes);
            std::uint32_t wrong = 0, compared = 0;
            if (p->ForwardsByAxes())
                for (const double latitude : latitudes)
                    for (const double longitude : longitudes)
                        for (const std::int32_t wrap : {0, 1, 3}) {
                            Spherical point(latitude, longitude, 0);
                            point.wrap = wrap;
                            if (!std::isfinite(latitude) || !std::isfinite(longitude)) continue;
                            const Vector2 image = p->Forward(point);
                            wrong += !Bits(image.x, p->ForwardX(point)) || !Bits(image.y, p->ForwardY(latitude));
                            ++compared;
                        }
            if (p->InvertsByAxes())
                for (const double y : planes)
                    for (const double x : planes) {
                        if (!std::isfinite(x) || !std::isfinite(y)) continue;
                        const Spherical point = p->Inverse(Vector2(x, y));
                        const double latitude = p->InverseLatitude(y), longitude = p->InverseLongitude(x);
                        if (latitude == latitude && longitude == longitude)
                            wrong += !Bits(point.latitude, latitude) || !Bits(point.longitude, longitude) || !Bits(point.height, 0.0);
                        else
                            wrong += !(std::isnan(point.latitude) && std::isnan(point.longitude));
                        ++compared;
                    }
            std::uint32_t valid = 0;
            if (p->InvertsValidByAxes()) wrong += ValidInversesAgainstHalves(*p, planes, compared, valid);
            if (c.validInverseByAxes) { EXPECT_GT(valid, 1000u); }
            EXPECT_EQ(wrong, 0u) << "of " << compared;
        }
    }
}

TEST(AxisHalves, AByAxesClassTurnedAnswersAsTheTurnOfItsHalves) {
    std::mt19937_64 random(3636);
    const std::vector<double> planes = Values(random, 4);
    for (const auto& angles : std::vector<std::array<double, 3>>{{0, kPi / 2, 0}, {0.3, -1.1, 2.5}, {-2, 0.01, 0}}) {
        auto full = Full("Mercator");
        full->SetPreTransform(std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(angles[0], angles[1], angles[2])));
        const auto inverse = std::make_shared<const InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(angles[0], angles[1], angles[2]));
        full->SetInversePreTransform(inverse);
        EXPECT_FALSE(full->ForwardsByAxes());
        EXPECT_FALSE(full->InvertsByAxes());
        const RotationTransform* turn = full->InverseTurnAfterAxes();
        ASSERT_EQ(turn, inverse.get());
        std::uint32_t wrong = 0;
        for (const double y : planes)
            for (const double x : planes) {
                if (!std::isfinite(x) || !std::isfinite(y)) continue;
                double sinPhi, cosPhi, sinLambda, cosLambda;
                lum::SinCos(full->ClassInverseLatitude(y), sinPhi, cosPhi);
                lum::SinCos(full->ClassInverseLongitude(x), sinLambda, cosLambda);
                const Spherical want = turn->TurnSinCos(sinPhi, cosPhi, sinLambda, cosLambda);
                const Spherical got = full->Inverse(Vector2(x, y));
                wrong += !Same(got.latitude, want.latitude) || !Same(got.longitude, want.longitude) || !Bits(got.height, want.height);
            }
        EXPECT_EQ(wrong, 0u);
    }
}

// A raster whose west edge is not the antimeridian turns the longitudes of its plate carrée's
// inverse about the polar axis: the valid inverses still go by axes, the longitude turned.
TEST(AxisHalves, AfterATurnAboutTheAxisValidInversesStillGoByAxes) {
    std::mt19937_64 random(363);
    std::vector<double> planes = Values(random, 3.5);
    AddInverseEdges(planes);
    for (const char* name : {"plate carrée", "Mercator"})
        for (const double turn : {0.0, 0.5, -2.9, kPi}) {
            SCOPED_TRACE(std::string(name) + " turned by " + std::to_string(turn));
            auto full = Full(name);
            full->SetInversePreTransform(std::make_shared<const InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(turn, 0, 0)));
            EXPECT_FALSE(full->InvertsByAxes());
            ASSERT_TRUE(full->InvertsValidByAxes());
            std::uint32_t compared = 0, valid = 0;
            EXPECT_EQ(ValidInversesAgainstHalves(*full, planes, compared, valid), 0u) << "of " << compared;
            EXPECT_GT(valid, 1000u);
        }
    // A turn by the matrix moves both angles: no halves.
    auto oblique = Full("plate carrée");
    oblique->SetInversePreTransform(std::make_shared<const InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(0, 0.3, 0)));
    EXPECT_FALSE(oblique->InvertsValidByAxes());
}

TEST(AxisHalves, ChainsThatAddAnythingElseDoNotMapByAxes) {
    // A turn about the polar axis alone moves the longitudes without the sines.
    auto polar = Full("Mercator");
    polar->SetInversePreTransform(std::make_shared<const InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(0.5, 0, 0)));
    EXPECT_FALSE(polar->InvertsByAxes());
    EXPECT_EQ(polar->InverseTurnAfterAxes(), nullptr);
    // A plane transform before the inverse.
    auto scaled = Full("Mercator");
    scaled->SetInversePostTransform(std::make_shared<const ScaleTransform>(0.5));
    scaled->SetInversePreTransform(std::make_shared<const InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(0, 1, 0)));
    EXPECT_FALSE(scaled->InvertsByAxes());
    EXPECT_EQ(scaled->InverseTurnAfterAxes(), nullptr);
    // The forward's pre-transform.
    auto turned = Full("Mercator");
    turned->SetPreTransform(std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(0, 1, 0)));
    EXPECT_FALSE(turned->ForwardsByAxes());
    EXPECT_TRUE(turned->InvertsByAxes());
    // A range test switched on may refuse points by both angles at once.
    auto tested = Full("Mercator");
    EXPECT_TRUE(tested->ForwardsByAxes());
    tested->SetRangeTest(true);
    EXPECT_FALSE(tested->ForwardsByAxes());
    EXPECT_TRUE(tested->InvertsByAxes());
    // A class without halves: no turn after them either.
    auto orthographic = Full("orthographic");
    orthographic->SetInversePreTransform(std::make_shared<const InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(0, 1, 0)));
    EXPECT_EQ(orthographic->InverseTurnAfterAxes(), nullptr);
}

}  // namespace

}  // namespace AxisHalvesTestFile
