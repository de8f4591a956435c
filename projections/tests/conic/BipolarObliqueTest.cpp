// The bipolar oblique conic conformal projection: its constants and worked images, the ray test
// of its domain against the fixed outline, the outline of ten great-circle edges closing on its
// first vertex, and the forward against PROJ (bipc +ns) outside the junction band, from the
// committed table of data/make_conic_tables.py.

#include "ConicTestSupport.h"

#include "projections/conic/BipolarOblique.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace ConicTest;

// Checks one projection, made by its catalogue name, from the inside out: first the constants of
// its formulas, then single images, the domain, the outline and at last a whole table of reference
// points. Most tests see it through the projection interface, while Formulas reaches the constants
// and the outline's edges behind it. Points are written in degrees and converted at the call, but
// the constants are in radians.
std::shared_ptr<IProjection> MakeBipolar() { return Make("bipolar oblique conic conformal"); }

// The cast throws std::bad_cast if the catalogue name makes another class. Keep the projection
// alive for as long as the reference is used, as the tests do with a local p.
const ConicFamily::Bipolar& Formulas(const std::shared_ptr<IProjection>& p) { return dynamic_cast<const BipolarOblique&>(*p).GetFormulas(); }

TEST(BipolarOblique, Constants) {
    const auto p = MakeBipolar();
    const auto& f = Formulas(p);
    EXPECT_NEAR(f.lonB, -0.3489497672625066, 1e-15);
    EXPECT_NEAR(f.n, 0.630558448812747, 1e-15);
    EXPECT_NEAR(f.F0, 1.8337596639720486, 1e-14);
    EXPECT_NEAR(f.k0, 1.034621637147936, 1e-14);
    // The expected values hang together: F = k0 * F0 (1.0346216 * 1.8337597 = 1.8972474) and rhoC
    // = F * T / 2 (1.8972474 * 1.2724658 / 2 = 1.2070912). Changing one of them means changing
    // those derived from it.
    EXPECT_NEAR(f.F, 1.89724742567461, 1e-14);
    EXPECT_NEAR(f.T, 1.27246578267089, 1e-14);
    EXPECT_NEAR(f.rhoC, 1.207091215215687, 1e-14);
    EXPECT_NEAR(f.azAB, 0.8165004367468637, 1e-15);
    EXPECT_NEAR(f.azBA, 1.8226184385618591, 1e-15);
    EXPECT_NEAR(f.zC, 0.9082497253912654, 1e-15);
    EXPECT_NEAR(f.latC, 0.30149814225993476, 1e-15);
    EXPECT_NEAR(f.azC, 0.7997092789932706, 1e-15);
    EXPECT_NEAR(f.sinAzC, 0.7171535133114362, 1e-15);
    EXPECT_NEAR(f.cosAzC, 0.6969152303867837, 1e-15);
}

TEST(BipolarOblique, WorkedImagesAndCentre) {
    const auto p = MakeBipolar();
    struct Case {
        double lat, lon, x, y;
    };
    // The images are given to seven decimals, so the bound of 5e-8 is half a unit of the last one.
    for (const Case& c : {Case{0, -70, 0.0529187, -0.2912187}, Case{40, -100, -0.3507799, 0.4229441}, Case{-30, -60, 0.2392519, -0.7925153}}) {
        const Vector2 v = p->Forward({c.lat * kDegree, c.lon * kDegree, 0});
        EXPECT_NEAR(v.x, c.x, 5e-8) << c.lat << ", " << c.lon;
        EXPECT_NEAR(v.y, c.y, 5e-8) << c.lat << ", " << c.lon;
    }
    // The centre C maps next to the origin.
    const auto& f = Formulas(p);
    // The sine rule in the triangle of the north pole, the cone's pole on the meridian -110 and C
    // gives the longitude difference, about 37 degrees, and so C near 73° W. The arcsine is enough
    // because that difference is below 90 degrees.
    const double lonC = std::asin(std::sin(f.zC) * std::sin(f.azAB) / std::cos(f.latC)) - 110 * kDegree;
    const Vector2 centre = p->Forward({f.latC, lonC, 0});
    EXPECT_LT(std::hypot(centre.x, centre.y), 7e-4);
    EXPECT_TRUE(p->IsConformal());
    EXPECT_FALSE(p->HasInverse());
    // The numeric inverse finds the points back.
    for (const Spherical q : {Spherical{0.7, -1.7, 0}, Spherical{-0.5, -1.05, 0}, Spherical{0.1, -1.3, 0}}) {
        // The projection itself has no inverse, so the round trip needs the full map, given the
        // same centre as the catalogue row.
        const auto full = Full("bipolar oblique conic conformal", ProjectionCenter(0.30102527537159085, -1.274729018895347, 0),
                               FactoryOf("bipolar oblique conic conformal")->GetDefaultValues());
        EXPECT_LT(AngularError(full->Inverse(full->Forward(q)), q), 1e-12);
    }
}

TEST(BipolarOblique, DomainIsTheOutline) {
    const auto p = MakeBipolar();
    struct Case {
        double lat, lon;
        bool inside;
    };
    for (const Case& c : {Case{40, -100, true}, Case{10, -60, true}, Case{-30, -60, true}, Case{45, -175, true}, Case{10, 0, false},
                          Case{30, 100, false}, Case{-70, -60, false}, Case{89.5, 0, false}}) {
        EXPECT_EQ(p->IsForwardDefined({c.lat * kDegree, c.lon * kDegree, 0}), c.inside) << c.lat << ", " << c.lon;
    }
    EXPECT_FALSE(p->IsForwardDefined({lum::kNaN, -1, 0}));
}

TEST(BipolarOblique, OutlineIsTenGeodesicEdgesClosing) {
    const auto p = MakeBipolar();
    const auto& edges = Formulas(p).outline.edges;
    ASSERT_EQ(edges.size(), 10u);
    EXPECT_NEAR(edges.front().start.latitude, 60 * kDegree, 1e-14);
    EXPECT_NEAR(edges.front().start.longitude, -15 * kDegree, 1e-14);
    // The last edge ends on the first vertex itself, so the ring closes without an added segment.
    EXPECT_NEAR(edges.back().end.latitude, 60 * kDegree, 1e-14);
    EXPECT_NEAR(edges.back().end.longitude, -15 * kDegree, 1e-14);
    EXPECT_FALSE(Formulas(p).outline.open);
    const auto outline = p->GetBoundary();
    ASSERT_EQ(outline->size(), 1u);
    EXPECT_TRUE(outline->front()->IsClosed());
    std::size_t count = 0;
    // One segment per edge is expected; a separate closing segment would make eleven.
    for (auto it = outline->front()->Begin(); !it->Equals(*outline->front()->End()); it->Next()) ++count;
    EXPECT_EQ(count, 10u);
}

TEST(BipolarOblique, AgainstPROJOutsideTheJunctionBand) {
    const auto rows = LoadTable(LUM_TEST_DATA_DIR, "bipc.csv");
    EXPECT_GT(rows.size(), 2000u);
    const auto p = MakeBipolar();
    double worst = 0;
    for (const ReferenceRow& row : rows) {
        const Vector2 got = p->Forward(row.Point());
        // The error is absolute within radius 1 of the origin and relative beyond it, so small
        // images do not inflate it.
        const double error = std::hypot(got.x - row.values[0], got.y - row.values[1]) / std::fmax(1.0, std::hypot(got.x, got.y));
        EXPECT_LE(error, 1e-9) << row.latitude << ", " << row.longitude;
        // fmax would drop a NaN, so a NaN error counts as 1.0 and shows in the printed worst.
        worst = std::fmax(worst, error != error ? 1.0 : error);
    }
    std::printf("bipc.csv   %6zu rows  forward %.2e\n", rows.size(), worst);
}

}  // namespace
