// The Albers-Lambert homotopy: its worked examples from both ends, its end weights (the registered
// Albers conic and Lambert azimuthal maps), the round trip's halves, the area scale at every
// weight, the weights it refuses and its outlines, which close with or without a pole line.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "numerics/geometry/IntRange.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projections/pseudoconic/PseudoconicBlends.h"

#include <gtest/gtest.h>

namespace {

using namespace AzimuthalTest;

enum Mode : std::uint16_t { kFromAlbers = 0, kFromLambert = 1, kRoundTrip = 2 };

std::shared_ptr<IProjection> Homotopy(Mode mode, double weight, double phi1 = 29.5, double phi2 = 45.5) {
    auto parameters = Parameters("Albers-Lambert homotopy",
                                 {{"Weight of terminal projection", weight}, {"Standard parallel 1", phi1}, {"Standard parallel 2", phi2}});
    dynamic_cast<EnumerationParameterValue&>(*parameters->Value(0)).SetSelection(mode);
    return FactoryOf("Albers-Lambert homotopy")->Create(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), parameters);
}

// The homotopy's own class over a weight that no filter guards.
std::shared_ptr<IProjection> Unfiltered(Mode mode, double weight) {
    auto parameters = Parameters("Albers-Lambert homotopy", {});
    dynamic_cast<EnumerationParameterValue&>(*parameters->Value(0)).SetSelection(mode);
    auto raw = std::make_shared<ProjectionParameterArray>();
    raw->Append(parameters->Value(0), 1, 1);
    raw->Append(std::make_shared<RealParameterValue>(UTF8String("Weight of terminal projection"), weight), 1, 1);
    raw->Append(parameters->Value(2), 1, 1);
    raw->Append(parameters->Value(3), 1, 1);
    return std::make_shared<::AlbersLambertHomotopy>(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), raw, Projection::kEqualArea);
}

// The parallel whose sine is the mean of the default parallels' sines, in degrees.
double MeanSine() { return std::asin((std::sin(45.5 * kDegree) + std::sin(29.5 * kDegree)) / 2) / kDegree; }
// The same in radians, as the projection computes it.
double MeanSineRadians() { return lum::Asin((lum::Sin(45.5 * kDegree) + lum::Sin(29.5 * kDegree)) / 2).ToScalar(); }

// The registered Lambert azimuthal equal-area map as a full projection centred at (latitude, 0).
Vector2 LambertAt(double latitude, const Spherical& p) {
    return Full("Lambert azimuthal equal-area", ProjectionCenter(latitude, 0, 0), Parameters("Lambert azimuthal equal-area", {}))->Forward(p);
}

struct Example {
    Mode mode;
    double weight, latitude, longitude, x, y;
};

TEST(AlbersLambertHomotopy, WorkedExamples) {
    const Example examples[] = {
        {kFromAlbers, 0.5, 0, 0, 0, -0.8052667},
        {kFromAlbers, 0.5, 45, 90, 0.9255783, 0.4707095},
        {kFromAlbers, 0.5, 90, 0, 0, 0.5078628},
        {kFromAlbers, 0.5, -60, -150, -2.3191595, 0.6249148},
        {kFromAlbers, 0.25, 0, 0, 0, -0.9634245},
        {kFromAlbers, 0.25, 45, 90, 0.9482949, 0.2983870},
        {kFromLambert, 0.5, 0, 0, 0, -0.6258986},
        {kFromLambert, 0.5, 45, 90, 0.9067160, 0.6459810},
        {kFromLambert, 0.5, 90, 0, 0, 0.8150071},
        {kFromLambert, 0.5, 90, 123, 0, 0.8150071},
        {kFromLambert, 0.5, -60, -150, -1.4413150, -1.2507842},
        {kFromLambert, 1, 0, 0, 0, -0.6174685},
        {kFromLambert, 1, 45, 90, 0.9507552, 0.6264699},
        {kFromLambert, 1, 90, 0, 0, 0.6779294},
        {kRoundTrip, 0.25, 45, 90, 0.9255783, 0.4707095},
        {kRoundTrip, 0.75, 45, 90, 0.9067160, 0.6459810},
    };
    for (const Example& e : examples) {
        const Vector2 got = Homotopy(e.mode, e.weight)->Forward({e.latitude * kDegree, e.longitude * kDegree, 0});
        EXPECT_NEAR(got.x, e.x, 6e-8) << e.mode << " " << e.weight << " at " << e.latitude << ", " << e.longitude;
        EXPECT_NEAR(got.y, e.y, 6e-8) << e.mode << " " << e.weight << " at " << e.latitude << ", " << e.longitude;
    }
}

// Albers at weight 0 from the Albers end and at weight 1 from the Lambert end (origin on the
// mean-sine parallel u, so the round trip ends where it starts); the Lambert map centred at u at
// weight 0 from the Lambert end, to rounding, and within the root search's tolerance at weight 1 from
// the Albers end; the round trip's halves are the two ends' blends at twice the weight.
TEST(AlbersLambertHomotopy, EndsAreTheRegisteredProjections) {
    const double u = MeanSine();
    const auto albers = Make("Albers equal-area conic", {{"Latitude of origin", u}, {"Standard parallel 1", 29.5}, {"Standard parallel 2", 45.5}});
    const auto fromAlbers0 = Homotopy(kFromAlbers, 0), fromAlbers1 = Homotopy(kFromAlbers, 1);
    const auto fromLambert0 = Homotopy(kFromLambert, 0), fromLambert1 = Homotopy(kFromLambert, 1);
    const auto fromLambertTiny = Homotopy(kFromLambert, 1e-17);
    const auto fromAlbersHalf = Homotopy(kFromAlbers, 0.5), fromLambertHalf = Homotopy(kFromLambert, 0.5);
    const std::pair<std::shared_ptr<IProjection>, std::shared_ptr<IProjection>> halves[] = {
        {Homotopy(kRoundTrip, 0), fromAlbers0},      {Homotopy(kRoundTrip, 0.25), fromAlbersHalf}, {Homotopy(kRoundTrip, 0.5), fromAlbers1},
        {Homotopy(kRoundTrip, 0.75), fromLambertHalf}, {Homotopy(kRoundTrip, 1), fromLambert1}};
    double worstLambert = 0;
    for (double lat = -90; lat <= 90; lat += 11.25)
        for (double lon = -180; lon <= 180; lon += 22.5) {
            const Spherical p{lat * kDegree, lon * kDegree, 0};
            const auto same = [&](const Vector2& a, const Vector2& b, const char* what, double tolerance = 0) {
                if (std::isnan(a.x) && std::isnan(b.x)) return;
                EXPECT_NEAR(a.x, b.x, tolerance) << what << " " << lat << " " << lon;
                EXPECT_NEAR(a.y, b.y, tolerance) << what << " " << lat << " " << lon;
            };
            // The registered map's origin is the C library's arc sine of the mean sine, the
            // homotopy's its own: a unit of the last place apart, which moves y by a few.
            const double unit = 1e-15 * std::fmax(1.0, std::fabs(albers->Forward(p).y));
            same(fromAlbers0->Forward(p), albers->Forward(p), "from Albers, weight 0", unit);
            same(fromLambert1->Forward(p), albers->Forward(p), "from Lambert, weight 1", unit);
            // The full projection turns the point its own way: the same map to rounding.
            same(fromLambert0->Forward(p), LambertAt(MeanSineRadians(), p), "from Lambert, weight 0", 4e-15);
            same(fromLambertTiny->Forward(p), fromLambert0->Forward(p), "from Lambert, weight below 1e-16");
            for (const auto& [trip, end] : halves) same(trip->Forward(p), end->Forward(p), "round trip");
            const Vector2 a = fromAlbers1->Forward(p), b = LambertAt(MeanSineRadians(), p);
            if (!std::isnan(a.x)) worstLambert = std::fmax(worstLambert, std::hypot(a.x - b.x, a.y - b.y));
        }
    EXPECT_LT(worstLambert, 1e-8);
    // Next to the Lambert end the closed form approaches the Lambert map; the centre is the origin.
    const Spherical p{45 * kDegree, 90 * kDegree, 0};
    const Vector2 a = Homotopy(kFromLambert, 1e-12)->Forward(p), b = LambertAt(MeanSineRadians(), p);
    EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 1e-5);
    for (double weight : {0.0, 1e-6, 0.3, 0.5, 1.0}) {
        const Vector2 centre = Homotopy(kFromLambert, weight)->Forward({u * kDegree, 0, 0});
        EXPECT_NEAR(centre.x, 0, 1e-15) << weight;
        // Rounding of the parallel's radius, enlarged by 1/w.
        EXPECT_NEAR(centre.y, 0, weight == 1e-6 ? 1e-12 : 1e-14) << weight;
    }
}

// Every member keeps the area scale |x_phi y_lambda - x_lambda y_phi| / cos phi at 1 within 1e-9
// relative (five-point differences over the world), southern cones and the cylindrical case included.
// The grid stops 8 degrees short of the seam: next to the antipode of the Lambert map's centre its
// inverse (an arc sine of a number near 1) leaves differences of 1e-13 that the stencil turns into
// 2e-9 of area.
TEST(AlbersLambertHomotopy, EveryWeightIsEqualArea) {
    struct Case {
        Mode mode;
        double weight, phi1, phi2;
    };
    const Case cases[] = {{kFromAlbers, 0.5, 29.5, 45.5},   {kFromAlbers, 0.25, 29.5, 45.5}, {kFromAlbers, 0.9, 29.5, 45.5},
                          {kFromAlbers, 0.5, -29.5, -45.5}, {kFromAlbers, 0.5, -30, 30},     {kFromLambert, 0.5, 29.5, 45.5},
                          {kFromLambert, 0.1, 29.5, 45.5},  {kFromLambert, 0.8, -20, -60},   {kRoundTrip, 0.6, 10, 70}};
    for (const Case& c : cases) {
        const auto map = Homotopy(c.mode, c.weight, c.phi1, c.phi2);
        double worst = 0;
        int counted = 0;
        for (double lat = -81.3; lat <= 82; lat += 7.1)
            for (double lon = -171.7 + 10.9; lon <= 172 - 10.9; lon += 10.9) {
                const double phi = lat * kDegree;
                const MapPartials d = FivePointPartials(*map, phi, lon * kDegree, 1e-4);
                const double area = std::fabs(d.phi.x * d.lambda.y - d.lambda.x * d.phi.y) / std::cos(phi);
                if (area == area) {
                    worst = std::fmax(worst, std::fabs(area - 1));
                    ++counted;
                }
            }
        EXPECT_GT(counted, 250) << c.mode << " " << c.weight;
        EXPECT_LT(worst, 1e-9) << c.mode << " " << c.weight << " " << c.phi1 << " " << c.phi2;
    }
}

TEST(AlbersLambertHomotopy, RefusesWeightsOutsideTheUnitInterval) {
    for (Mode mode : {kFromAlbers, kFromLambert, kRoundTrip}) {
        for (const auto& [weight, code] : {std::pair{-0.1, 0}, std::pair{1.2, 1}}) {
            try {
                Unfiltered(mode, weight);
                ADD_FAILURE() << mode << " accepted " << weight;
            } catch (const IntRangeError& e) {
                EXPECT_EQ(e.GetCode(), code) << mode << " " << weight;
            }
        }
        EXPECT_NO_THROW(Unfiltered(mode, 1));
    }
}

// Parallels symmetric about the equator: no cone between the ends from the Lambert side, a
// cylinder from the Albers side.
TEST(AlbersLambertHomotopy, SymmetricParallels) {
    const Spherical p{45 * kDegree, 90 * kDegree, 0};
    EXPECT_TRUE(std::isnan(Homotopy(kFromLambert, 0.5, -30, 30)->Forward(p).x));
    EXPECT_TRUE(std::isfinite(Homotopy(kFromLambert, 0, -30, 30)->Forward(p).x));
    EXPECT_TRUE(std::isfinite(Homotopy(kFromLambert, 1, -30, 30)->Forward(p).x));
    const Vector2 cylinder = Homotopy(kFromAlbers, 0.5, -30, 30)->Forward(p);
    EXPECT_TRUE(std::isfinite(cylinder.x) && std::isfinite(cylinder.y));
    const Vector2 equator = Homotopy(kFromAlbers, 0.5, -30, 30)->Forward({0, 0, 0});
    EXPECT_NEAR(equator.y, 0, 1e-12);
}

// The outlines close (a gap fails construction) through finite points; from the Lambert end at
// weight 0.5 the cap covers the north pole, whose line joins the halves, and not the south pole.
TEST(AlbersLambertHomotopy, OutlinesClose) {
    struct Case {
        Mode mode;
        double weight;
        int poleLines;
    };
    for (const Case& c : {Case{kFromAlbers, 0, 0}, Case{kFromAlbers, 0.5, 0}, Case{kFromAlbers, 1, 0}, Case{kFromLambert, 0, 0},
                          Case{kFromLambert, 0.5, 1}, Case{kFromLambert, 0.95, 2}, Case{kFromLambert, 1, 0}, Case{kRoundTrip, 0.7, 1}}) {
        const auto map = Homotopy(c.mode, c.weight);
        const auto outline = map->GetBoundary();
        ASSERT_TRUE(outline);
        ASSERT_EQ(outline->size(), 1u);
        const auto pieces = PiecesOf(*outline->front());
        int poles = 0;
        for (const auto& piece : pieces) {
            poles += dynamic_cast<const PseudoconicFamily::AlbersPole*>(piece.get()) != nullptr;
            for (double t = 0; t <= 1; t += 1.0 / 64) {
                const Vector2 q = piece->Evaluate(t);
                EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << c.mode << " " << c.weight << " at " << t;
            }
        }
        EXPECT_EQ(poles, c.poleLines) << c.mode << " " << c.weight;
        const Vector2 first = pieces.front()->Evaluate(0), last = pieces.back()->Evaluate(1);
        EXPECT_LT(std::hypot(first.x - last.x, first.y - last.y), 1e-9) << c.mode << " " << c.weight;
    }
    // The pole line is the Albers image of the pole, shrunk by its divisor.
    const auto albers = Make("Albers equal-area conic", {{"Latitude of origin", 0}, {"Standard parallel 1", 29.5}, {"Standard parallel 2", 45.5}});
    const PseudoconicFamily::AlbersPole north(albers, 2, true), south(albers, 1, false);
    const Vector2 a = albers->Forward({kHalfPi, -kPi, 0}), b = north.Evaluate(0), c = south.Evaluate(0), d = albers->Forward({-kHalfPi, kPi, 0});
    EXPECT_EQ(b.x, a.x / 2);
    EXPECT_EQ(b.y, a.y / 2);
    EXPECT_EQ(c.x, d.x);
    EXPECT_EQ(c.y, d.y);
}

TEST(AlbersLambertHomotopy, CloneMapsAlike) {
    for (const auto& map : {Homotopy(kFromAlbers, 0.5), Homotopy(kFromLambert, 0.3), Homotopy(kFromLambert, 0)}) {
        const auto copy = map->Clone();
        for (double lat = -80; lat <= 80; lat += 20)
            for (double lon = -170; lon <= 170; lon += 34) {
                const Spherical p{lat * kDegree, lon * kDegree, 0};
                const Vector2 a = map->Forward(p), b = copy->Forward(p);
                if (std::isnan(a.x)) {
                    EXPECT_TRUE(std::isnan(b.x));
                    continue;
                }
                EXPECT_EQ(a.x, b.x);
                EXPECT_EQ(a.y, b.y);
            }
        EXPECT_FALSE(map->HasInverse());
        EXPECT_TRUE(map->IsEqualArea());
    }
}

}  // namespace
