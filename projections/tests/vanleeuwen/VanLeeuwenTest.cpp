// The van Leeuwen net: the worked values of its three face maps, equal area everywhere, the seams
// and the face corners every variant shares, the outline, and the presets' fixed variant.

#include "../lenticular/LenticularTestSupport.h"

#include "projectionbase/ProjectionFactoryError.h"
#include "projections/vanleeuwen/VanLeeuwen.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace VanLeeuwenTestFile {
namespace {

using namespace LenticularTest;

const double kK = 0.777560150778107;
const double kVertex = std::asin(1.0 / 3);

std::shared_ptr<IProjection> Variant(int variant) { return Map("van Leeuwen", {{"Variant", double(variant)}}); }

Vector2 At(const IProjection& p, double lat, double lon) { return p.Forward({lat, lon, 0}); }

TEST(VanLeeuwen, FaceCornersCoincideInEveryVariant) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        const auto map = Variant(variant);
        struct Case {
            double lat, lon, x, y;
        };
        for (const Case& c : {Case{kVertex, kPi / 3, std::sqrt(3.0) * kK, -kK}, Case{kVertex, -kPi / 3, -std::sqrt(3.0) * kK, -kK},
                              Case{kVertex, kPi, 0, 2 * kK}}) {
            const Vector2 v = At(*map, c.lat, c.lon);
            EXPECT_NEAR(v.x, c.x, 2e-6) << c.lon;
            EXPECT_NEAR(v.y, c.y, 2e-6) << c.lon;
        }
        // The North Pole is the centre in every variant, and finite.
        const Vector2 pole = At(*map, kHalfPi, 0.3);
        EXPECT_NEAR(pole.x, 0, 1e-7);
        EXPECT_NEAR(pole.y, 0, 1e-7);
        // The centre of face 3 at the bottom of the net.
        const Vector2 bottom = At(*map, -kVertex, 0);
        EXPECT_NEAR(bottom.x, 0, 1e-7);
        EXPECT_NEAR(bottom.y, -2 * kK, 1e-7);
    }
}

TEST(VanLeeuwen, WorkedValuesOfTheThreeMaps) {
    const Vector2 small = At(*Variant(0), 10 * kDegree, 30 * kDegree), mirror = At(*Variant(0), 10 * kDegree, -30 * kDegree);
    EXPECT_NEAR(small.x, 0.663439, 1e-6);
    EXPECT_NEAR(small.y, -1.044913, 1e-6);
    EXPECT_EQ(mirror.x, -small.x);
    EXPECT_EQ(mirror.y, small.y);
    struct Case {
        int variant;
        double x, y;
    };
    for (const Case& c : {Case{0, 1.268296, 0.238359}, Case{1, 1.266287, 0.235534}, Case{2, 1.269559, 0.215098}}) {
        const Vector2 v = At(*Variant(c.variant), 0, 100 * kDegree);
        EXPECT_NEAR(v.x, c.x, 1e-6) << c.variant;
        EXPECT_NEAR(v.y, c.y, 1e-6) << c.variant;
    }
}

TEST(VanLeeuwen, SeamsSendTheirSidesApart) {
    for (int variant = 0; variant < 3; ++variant) {
        const auto map = Variant(variant);
        const Vector2 east = At(*map, -30 * kDegree, kPi), west = At(*map, -30 * kDegree, -kPi);
        EXPECT_NEAR(east.x, -west.x, 1e-12) << variant;
        EXPECT_NEAR(east.y, west.y, 1e-12) << variant;
        EXPECT_GT(std::fabs(east.x), 0.5) << variant;
        // +60 degrees goes with face 2 (east), -60 degrees with face 3 (below).
        const Vector2 plus = At(*map, -50 * kDegree, kPi / 3), plusEast = At(*map, -50 * kDegree, kPi / 3 + 1e-9);
        EXPECT_NEAR(plus.x, plusEast.x, 1e-7);
        EXPECT_NEAR(plus.y, plusEast.y, 1e-7);
        const Vector2 minus = At(*map, -50 * kDegree, -kPi / 3), minusEast = At(*map, -50 * kDegree, -kPi / 3 + 1e-9);
        EXPECT_NEAR(minus.x, minusEast.x, 1e-7);
        EXPECT_NEAR(minus.y, minusEast.y, 1e-7);
    }
}

// |det J| over cos phi by central differences, and every image inside the net's triangle.
TEST(VanLeeuwen, EqualAreaAndInsideTheNet) {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> u(-1, 1);
    const double b = 2 * kK, a = b * std::sqrt(3.0);
    for (int variant = 0; variant < 3; ++variant) {
        const auto map = Variant(variant);
        double worst = 0;
        for (int i = 0; i < 3000; ++i) {
            const double phi = std::asin(0.995 * u(random)), lambda = kPi * 0.999 * u(random);
            const double h = 1e-6;
            const Vector2 n = At(*map, phi + h, lambda), s = At(*map, phi - h, lambda), e = At(*map, phi, lambda + h), w = At(*map, phi, lambda - h);
            const Vector2 v = At(*map, phi, lambda);
            ASSERT_LE(v.y, b + 1e-9);
            ASSERT_LE(std::fabs(v.x), (v.y + 2 * b) / (3 * b) * a + 1e-9);
            // Points whose differences straddle a seam or a face edge are left out.
            const double span = std::hypot(n.x - s.x, n.y - s.y) + std::hypot(e.x - w.x, e.y - w.y);
            if (span > 20 * h) continue;
            const double det = ((n.x - s.x) * (e.y - w.y) - (n.y - s.y) * (e.x - w.x)) / (4 * h * h);
            worst = std::fmax(worst, std::fabs(std::fabs(det) / std::cos(phi) - 1));
        }
        EXPECT_LT(worst, 1e-6) << variant;
    }
}

TEST(VanLeeuwen, OutlineIsTheNetsTriangle) {
    const auto map = Variant(1);
    const auto boundary = map->GetBoundary();
    ASSERT_EQ(boundary->size(), 1u);
    EXPECT_TRUE((*boundary)[0]->IsClosed());
    const auto pieces = PiecesOf(*(*boundary)[0]);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NEAR(pieces[0]->Evaluate(0.0).y, -4 * kK, 1e-15);
    EXPECT_NEAR(pieces[1]->Evaluate(0.0).x, -2 * std::sqrt(3.0) * kK, 1e-15);
    EXPECT_NEAR(pieces[2]->Evaluate(0.0).x, 2 * std::sqrt(3.0) * kK, 1e-15);
    EXPECT_TRUE(map->IsEqualArea());
    EXPECT_FALSE(map->HasInverse());
}

TEST(VanLeeuwen, NumericInverseRoundTrips) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int variant = 0; variant < 3; ++variant) {
        const auto map = Variant(variant);
        double worst = 0;
        for (int i = 0; i < 300; ++i) {
            const Spherical p{std::asin(0.95 * u(random)), 0.97 * kPi * u(random), 0};
            const Spherical q = map->Inverse(map->Forward(p));
            worst = std::fmax(worst, AngularError(p, q));
        }
        EXPECT_LT(worst, 1e-9) << variant;
    }
}

// Next to the North Pole, the centre of the central face, the small-circle net against the
// construction at 40 digits (make_vanleeuwen_mp.py): within 1e-8 rad of the pole the slice's
// radicand once lost every digit, so those points all had the image (0, 0).
TEST(VanLeeuwen, SmallCircleNetNextToThePoleAgreesWithFortyDigits) {
    const auto map = Variant(0);
    const auto rows = ReferenceTable::Read(std::string(LUM_TEST_DATA_DIR) + "/small_circle_pole_mp.csv", 1);
    ASSERT_EQ(rows.size(), 276u);
    double worstNear = 0, worst = 0;
    for (const auto& cells : rows) {
        const std::vector<double> r = ReferenceTable::Numbers(cells);
        const Vector2 v = At(*map, r[0], r[1]);
        const double error = std::hypot(v.x - r[2], v.y - r[3]), size = std::hypot(r[2], r[3]);
        // Within 0.01 rad of the pole (the series) only the point's distance from the face
        // centre, rounded to 2e-16 rad in the face frame, is off; beyond it the formula's
        // radicand keeps 1e-16 absolute, which the square root spreads over the image's size.
        const bool series = size < 0.0125;
        EXPECT_LE(error, series ? 1e-15 + 1e-14 * size : 1e-15 / size) << r[0] << " " << r[1];
        (series ? worstNear : worst) = std::fmax(series ? worstNear : worst, error);
    }
    std::printf("small-circle net against mpmath: worst %.3g within 0.01 rad of the pole, %.3g beyond\n", worstNear, worst);
}

// The points next to the pole come back from the numeric inverse: their images are distinct.
TEST(VanLeeuwen, SmallCircleNetInvertsNextToThePole) {
    const auto map = Variant(0);
    for (const double distance : {0.0, 1e-15, 1e-12, 1e-9, 1e-6})
        for (const double lambda : {0.0, 0.7, -2.0, kPi, -kPi + 1e-12}) {
            const Spherical p{kHalfPi - distance, lambda, 0};
            EXPECT_LT(AngularError(p, map->Inverse(map->Forward(p))), 1e-14) << distance << " " << lambda;
        }
}

int ErrorCode(const std::function<void()>& make) {
    try {
        make();
    } catch (const ProjectionFactoryError& e) {
        return e.Code();
    }
    return -1;
}

TEST(VanLeeuwenPresets, FixTheVariantAndTheCentreButItsLongitude) {
    struct Preset {
        const char* name;
        int variant;
    };
    for (const Preset& preset : {Preset{"Snyder equal-area tetrahedron", 2}, Preset{"small circle equal-area tetrahedron", 0},
                                 Preset{"great circle equal-area tetrahedron", 1}}) {
        SCOPED_TRACE(preset.name);
        const auto factory = FactoryOf(preset.name);
        const auto defaults = factory->GetDefaultValues();
        EXPECT_EQ(dynamic_cast<const EnumerationParameterValue&>(*defaults->Value(0)).GetSelection(), preset.variant);
        const ProjectionCenter own = factory->GetDefaultCenter();
        const auto made = factory->Create(Sphere(), own, own, defaults->Clone());
        const Vector2 v = At(*made, 0, 100 * kDegree), w = At(*Variant(preset.variant), 0, 100 * kDegree);
        EXPECT_EQ(v.x, w.x);
        EXPECT_EQ(v.y, w.y);
        const ProjectionCenter moved(own.GetLatitude(), 1.2, own.GetRotation());
        EXPECT_NO_THROW(factory->Create(Sphere(), moved, moved, defaults->Clone()));
        const auto other = Configured(preset.name, {{"Variant", double((preset.variant + 1) % 3)}});
        EXPECT_EQ(ErrorCode([&] { factory->Create(Sphere(), own, own, other); }), 5);
        EXPECT_EQ(ErrorCode([&] { factory->Create(WGS84(), own, own, defaults->Clone()); }), 6);
        const ProjectionCenter lower(1.0, own.GetLongitude(), own.GetRotation()), turned(own.GetLatitude(), own.GetLongitude(), 0.2);
        EXPECT_EQ(ErrorCode([&] { factory->Create(Sphere(), lower, lower, defaults->Clone()); }), 7);
        EXPECT_EQ(ErrorCode([&] { factory->Create(Sphere(), turned, turned, defaults->Clone()); }), 7);
    }
}

}  // namespace

}  // namespace VanLeeuwenTestFile
