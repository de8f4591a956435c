// The retroazimuthal maps' formulas: the worked values of the Hammer hemispheres, Littrow (with its
// closed-form inverse and its fixed extent) and Craig (its corner longitudes, fold and limit), and
// the outlines each builds.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "projections/retroazimuthal/Retroazimuthal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace AzimuthalTest;

const char* kBack = "Hammer retroazimuthal back hemisphere";
const char* kFront = "Hammer retroazimuthal front hemisphere";

Vector2 At(const IProjection& p, double latDeg, double lonDeg) { return p.Forward({latDeg * kDegree, lonDeg * kDegree, 0}); }

bool IsNoImage(const Vector2& v) { return std::isnan(v.x) && std::isnan(v.y); }

// The start of each curve of each path of an outline, and whether each path closes.
std::vector<std::vector<Vector2>> Starts(const IProjection& p) {
    std::vector<std::vector<Vector2>> out;
    for (const auto& path : *p.GetBoundary()) {
        std::vector<Vector2> starts;
        for (const auto& curve : PiecesOf(*path)) starts.push_back(curve->Evaluate(0.0));
        out.push_back(starts);
    }
    return out;
}

TEST(HammerRetroazimuthal, TargetAndHemispheres) {
    const auto back = Make(kBack), front = Make(kFront);
    const Vector2 target = At(*front, 45, 0);
    EXPECT_NEAR(target.x, 0, 1e-15);
    EXPECT_NEAR(target.y, 0, 1e-15);
    EXPECT_TRUE(IsNoImage(At(*back, 45, 0)));
    EXPECT_FALSE(back->IsForwardDefined({45 * kDegree, 0, 0}));
    // Longitude +-90 belongs to both, with the same image.
    for (double lon : {-90.0, 90.0})
        for (double lat : {-60.0, 0.0, 30.0}) {
            const Vector2 b = At(*back, lat, lon), f = At(*front, lat, lon);
            EXPECT_EQ(b.x, f.x);
            EXPECT_EQ(b.y, f.y);
        }
    EXPECT_TRUE(IsNoImage(At(*front, 10, 91)));
    EXPECT_TRUE(IsNoImage(At(*back, 10, 89)));
    EXPECT_TRUE(IsNoImage(front->Forward({0, 0, std::nan("")})));
}

TEST(HammerRetroazimuthal, AntimeridianAndSeries) {
    const auto back = Make(kBack);
    // On -pi exactly: y = 5 pi / 4 less a turn, the general formula's limit from the east.
    const Vector2 v = back->Forward({0, -kPi, 0});
    EXPECT_NEAR(v.y, -3 * kPi / 4, 1e-15);
    const Vector2 east = back->Forward({0, -kPi + 1e-9, 0});
    EXPECT_NEAR(east.y, v.y, 1e-8);
    // 90 degrees from the target the plane distance is pi/2 (the series at c = 0, and beside it).
    const auto front = Make(kFront);
    const Vector2 q = At(*front, -45, 0);
    EXPECT_NEAR(std::hypot(q.x, q.y), kHalfPi, 1e-15);
    for (double lat : {-44.95, -45.05}) {
        const Spherical p{lat * kDegree, 0, 0};
        const Vector2 w = front->Forward(p);
        const double z = std::acos(std::cos(45 * kDegree) * std::cos(p.latitude) + std::sin(45 * kDegree) * std::sin(p.latitude));
        EXPECT_NEAR(std::hypot(w.x, w.y), z, 1e-14) << lat;
    }
}

TEST(HammerRetroazimuthal, DistanceToTheTargetIsThePlaneDistance) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (double target : {45.0, -30.0, 10.0}) {
        const auto front = Make(kFront, {{"Latitude of origin", target}}), back = Make(kBack, {{"Latitude of origin", target}});
        const double t = target * kDegree;
        for (int i = 0; i < 2000; ++i) {
            const Spherical p{std::asin(u(random)), kPi * u(random), 0};
            const Vector2 v = (std::fabs(p.longitude) <= kHalfPi ? front : back)->Forward(p);
            const double z = std::acos(std::clamp(std::cos(t) * std::cos(p.latitude) * std::cos(p.longitude) + std::sin(t) * std::sin(p.latitude), -1.0, 1.0));
            ASSERT_NEAR(std::hypot(v.x, v.y), z, 2e-8) << p.latitude << " " << p.longitude;
        }
    }
}

TEST(HammerRetroazimuthal, OutlinesOfBothSigns) {
    const auto front = Make(kFront), back = Make(kBack);
    // Front, 45 degrees: through (+-pi/4, 0) and (+-3 pi/4, 0).
    const auto f = Starts(*front);
    ASSERT_EQ(f.size(), 1u);
    ASSERT_EQ(f[0].size(), 4u);
    EXPECT_NEAR(f[0][1].x, -kPi / 4, 1e-12);
    EXPECT_NEAR(f[0][3].x, 3 * kPi / 4, 1e-9);
    const auto& frontPath = (*front->GetBoundary())[0];
    EXPECT_TRUE(frontPath->IsClosed());
    const auto b = Starts(*back);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].size(), 1u);
    EXPECT_EQ(b[1].size(), 4u);
    EXPECT_TRUE((*back->GetBoundary())[0]->IsClosed());
    EXPECT_TRUE((*back->GetBoundary())[1]->IsClosed());
    EXPECT_FALSE((*back->GetBoundary())[2]->IsClosed());
    EXPECT_NEAR(b[1][0].x, 3 * kPi / 4, 1e-12);
    EXPECT_NEAR(b[1][2].x, -kPi / 4, 1e-12);
    // A southern target mirrors them: the pole parallel is the north pole's, eastward.
    const auto southFront = Make(kFront, {{"Latitude of origin", -45}});
    const auto s = Starts(*southFront);
    EXPECT_NEAR(s[0][1].x, kPi / 4, 1e-12);
    EXPECT_TRUE((*southFront->GetBoundary())[0]->IsClosed());
    EXPECT_TRUE((*Make(kBack, {{"Latitude of origin", -45}})->GetBoundary())[1]->IsClosed());
}

TEST(Littrow, WorkedValuesAndDomain) {
    const auto map = Make("Littrow");
    struct Case {
        double lat, lon, x, y;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{45, 0, 0, 1}, Case{0, 90, 1, 0}, Case{0, -90, -1, 0}, Case{30, 30, std::tan(30 * kDegree), 0.5}}) {
        const Vector2 v = At(*map, c.lat, c.lon);
        EXPECT_NEAR(v.x, c.x, 1e-15) << c.lat << " " << c.lon;
        EXPECT_NEAR(v.y, c.y, 1e-15) << c.lat << " " << c.lon;
    }
    EXPECT_TRUE(IsNoImage(At(*map, 0, 90.0000001)));
    EXPECT_TRUE(IsNoImage(map->Forward({kHalfPi, 0, 0})));
    EXPECT_TRUE(IsNoImage(map->Forward({-kHalfPi, 0, 0})));
    // 270 degrees is -90 degrees.
    EXPECT_NEAR(map->Forward({0, 270 * kDegree, 0}).x, -1, 1e-15);
    EXPECT_TRUE(map->IsForwardDefined({0, 270 * kDegree, 0}));
    const Spherical nearPole{0.9999999999995 * kHalfPi, 0, 0};
    EXPECT_FALSE(std::isnan(map->Forward(nearPole).y));
    EXPECT_FALSE(map->IsForwardDefined(nearPole));
    EXPECT_FALSE(map->IsForwardDefined({std::nan(""), 0, 0}));
    EXPECT_TRUE(map->IsConformal());
    EXPECT_TRUE(map->HasInverse());
}

TEST(Littrow, InverseTakesTheSmallerRoot) {
    const auto map = Make("Littrow");
    const Spherical p = map->Inverse({std::tan(30 * kDegree), 0.5});
    EXPECT_NEAR(p.latitude, 30 * kDegree, 1e-15);
    EXPECT_NEAR(p.longitude, 30 * kDegree, 1e-15);
    const Spherical axis = map->Inverse({0.5, 0});
    EXPECT_NEAR(axis.latitude, 0, 1e-15);
    EXPECT_NEAR(axis.longitude, 30 * kDegree, 1e-15);
    // The central meridian: (atan y, 0).
    const Spherical central = map->Inverse({0, 1});
    EXPECT_NEAR(central.latitude, lum::kQuarterPi, 1e-15);
    EXPECT_EQ(central.longitude, 0);
}

TEST(Littrow, RoundTripsOverTheFrontHemisphere) {
    const auto map = Make("Littrow");
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> lat(-89, 89), lon(-89.9, 89.9);
    double worst = 0;
    for (int i = 0; i < 5000; ++i) {
        const Spherical p{lat(random) * kDegree, lon(random) * kDegree, 0};
        const Spherical q = map->Inverse(map->Forward(p));
        worst = std::fmax(worst, std::fmax(std::fabs(q.latitude - p.latitude), std::fabs(q.longitude - p.longitude)));
    }
    EXPECT_LT(worst, 1e-9);
    // Every plane point off the central meridian has a preimage.
    std::uniform_real_distribution<double> plane(-50, 50);
    for (int i = 0; i < 2000; ++i) {
        const Vector2 v{plane(random), plane(random)};
        const Spherical q = map->Inverse(v);
        ASSERT_FALSE(std::isnan(q.latitude)) << v.x << " " << v.y;
        const Vector2 w = map->Forward(q);
        ASSERT_NEAR(w.x, v.x, 1e-9 * std::fmax(1, std::fabs(v.x)));
        ASSERT_NEAR(w.y, v.y, 1e-9 * std::fmax(1, std::fabs(v.y)));
    }
}

TEST(Littrow, ExtentIsTheFixedBoundaryText) {
    const auto factory = FactoryOf("Littrow");
    const auto* xml = dynamic_cast<const XMLUserPathSpec*>(factory->GetExtentSpec().get());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->XML().s.size(), 824u);
    EXPECT_EQ(std::count(xml->XML().s.begin(), xml->XML().s.end(), '\n'), 12);
    EXPECT_NE(XMLUserPathSpec::ReadBoundaryXML(xml->XML()), nullptr);
}

TEST(Craig, CornerLongitudesFoldAndLimit) {
    const auto map = Make("Craig retroazimuthal");
    const auto* craig = dynamic_cast<const CraigEquatorial*>(map.get());
    ASSERT_NE(craig, nullptr);
    const auto& f = craig->GetFormulas();
    EXPECT_NEAR(f.phi1, 0.3737913481354523, 1e-16);
    EXPECT_NEAR(f.yLimit, -2.9903307850836183, 1e-15);
    EXPECT_NEAR(f.l1, 2.45432, 1e-5);
    EXPECT_NEAR(f.l2, 2.40343, 1e-5);
    EXPECT_NEAR(f.bound->FoldLatitude(f.l2) / kDegree, 62.06, 0.005);
    // L1: the pole line lambda / tan lambda reaches yL; L2: the fold envelope does.
    EXPECT_NEAR(f.l1 / std::tan(f.l1), f.yLimit, 1e-10);
    const Vector2 envelope = f.bound->Evaluate(0.0);
    EXPECT_NEAR(envelope.x, f.l2, 1e-15);
    EXPECT_NEAR(envelope.y, f.yLimit, 1e-10);
    // The cut lines at y = yL between +-L2 and +-L1.
    const auto starts = Starts(*map);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(starts[0].size(), 4u);
    EXPECT_NEAR(starts[0][1].x, f.l1, 1e-12);
    EXPECT_NEAR(starts[0][1].y, f.yLimit, 1e-9);
    EXPECT_NEAR(starts[0][3].x, -f.l2, 1e-12);
    EXPECT_NEAR(starts[0][3].y, f.yLimit, 1e-9);
    EXPECT_TRUE((*map->GetBoundary())[0]->IsClosed());
}

TEST(Craig, TargetCentralMeridianFoldAndSigns) {
    const auto map = Make("Craig retroazimuthal");
    const double t = std::tan(0.3737913481354523);
    const Vector2 target = map->Forward({0.3737913481354523, 0, 0});
    EXPECT_NEAR(target.x, 0, 1e-16);
    EXPECT_NEAR(target.y, 0, 1e-15);
    for (double lat : {-60.0, 0.0, 80.0}) {
        const Vector2 v = At(*map, lat, 0);
        EXPECT_EQ(v.x, 0);
        EXPECT_NEAR(v.y, std::sin(lat * kDegree) - std::cos(lat * kDegree) * t, 1e-15);
    }
    // The series and the quotient meet.
    const Vector2 inside = map->Forward({0.4, 1e-3, 0}), outside = map->Forward({0.4, 3e-3, 0});
    EXPECT_NEAR(inside.y, (std::sin(0.4) * std::cos(1e-3) - std::cos(0.4) * t) * 1e-3 / std::sin(1e-3), 1e-15);
    EXPECT_NEAR(outside.y, (std::sin(0.4) * std::cos(3e-3) - std::cos(0.4) * t) * 3e-3 / std::sin(3e-3), 1e-15);
    // Below the fold: no image.
    EXPECT_TRUE(IsNoImage(At(*map, -80, 150)));
    EXPECT_TRUE(IsNoImage(At(*map, 0, 178)));
    EXPECT_FALSE(map->IsForwardDefined({0, 178 * kDegree, 0}));
    // 45 degrees: the limit is -2 pi; a southern target flips the limit and the side.
    const auto* c45 = dynamic_cast<const CraigEquatorial*>(Make("Craig retroazimuthal", {{"Latitude of origin", 45}}).get());
    EXPECT_NEAR(c45->GetFormulas().yLimit, -2 * kPi, 1e-15);
    const auto south = Make("Craig retroazimuthal", {{"Latitude of origin", -21.416666666666668}});
    const Vector2 n = At(*map, 30, 40), s = At(*south, -30, 40);
    EXPECT_NEAR(n.x, s.x, 1e-15);
    EXPECT_NEAR(n.y, -s.y, 1e-15);
    EXPECT_TRUE((*south->GetBoundary())[0]->IsClosed());
}

TEST(Craig, TargetOnTheEquatorKeepsTheCentralHemisphere) {
    const auto map = Make("Craig retroazimuthal", {{"Latitude of origin", 0}});
    EXPECT_FALSE(IsNoImage(At(*map, 50, 60)));
    EXPECT_FALSE(IsNoImage(At(*map, -89, -90)));
    EXPECT_TRUE(IsNoImage(At(*map, 10, 120)));
    EXPECT_EQ(Starts(*map)[0].size(), 2u);
    EXPECT_TRUE((*map->GetBoundary())[0]->IsClosed());
}

// The Craig outline is the edge of the map's image: for targets north, south and on the equator,
// the images of random points of the sphere lie inside it, each outline point has images within a
// hair of it, and the map's full projection takes each image back to its point (where the full
// projection cannot, the drawn map is missing that point and falls short of its outline).
TEST(Craig, TheOutlineHoldsAndHugsTheImagesOfRandomPoints) {
    for (const double target : {21.416666666666668, -40.0, 0.0}) {
        SCOPED_TRACE("target latitude " + std::to_string(target));
        const Settings settings = {{"Latitude of origin", target}};
        const auto map = Make("Craig retroazimuthal", settings);
        const auto full = Full("Craig retroazimuthal", FactoryOf("Craig retroazimuthal")->GetDefaultCenter(),
                               Parameters("Craig retroazimuthal", settings));
        // The outline as a polygon of 4000 points a curve.
        std::vector<Vector2> outline;
        for (const auto& curve : PiecesOf(*(*map->GetBoundary())[0]))
            for (int k = 0; k < 4000; ++k) outline.push_back(curve->Evaluate(k / 4000.0));
        // Even-odd over the edges (j, i), each filed under the horizontal bands its ends span, so
        // that a point asks only its band's edges: an edge that crosses the point's line spans it.
        double low = INFINITY, high = -INFINITY;
        for (const Vector2& v : outline) low = std::min(low, v.y), high = std::max(high, v.y);
        constexpr std::size_t kBands = 2048;
        const auto band = [&](double y) {
            const double f = (y - low) / (high - low) * kBands;
            return f <= 0 ? std::size_t{0} : f >= kBands - 1 ? kBands - 1 : static_cast<std::size_t>(f);
        };
        std::vector<std::vector<std::uint32_t>> bands(kBands);
        for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            const std::size_t a = band(outline[i].y), b = band(outline[j].y);
            for (std::size_t k = std::min(a, b); k <= std::max(a, b); ++k) bands[k].push_back(static_cast<std::uint32_t>(i));
        }
        const auto inside = [&](const Vector2& v) {
            bool in = false;
            if (!(v.y >= low && v.y <= high)) return in;
            for (const std::size_t i : bands[band(v.y)]) {
                const std::size_t j = i == 0 ? outline.size() - 1 : i - 1;
                if ((outline[i].y > v.y) != (outline[j].y > v.y) &&
                    v.x < (outline[j].x - outline[i].x) * (v.y - outline[i].y) / (outline[j].y - outline[i].y) + outline[i].x)
                    in = !in;
            }
            return in;
        };
        std::mt19937_64 random(60);
        std::uniform_real_distribution<double> unit(-1, 1);
        std::vector<Vector2> images;
        std::size_t outside = 0, lost = 0;
        for (int n = 0; n < 200000; ++n) {
            // Uniform in latitude, so that the pole line, which a small cap spreads along the
            // whole top of the map, gets its share of images.
            const Spherical p(kHalfPi * unit(random), kPi * unit(random), 0);
            const Vector2 v = map->Forward(p);
            if (IsNoImage(v)) continue;
            images.push_back(v);
            // On the fold envelope itself an image may lie a hair outside the polygon's chords.
            if (!inside(v)) {
                double nearest = INFINITY;
                for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
                    const Vector2 edge = outline[i] - outline[j], off = v - outline[j];
                    const double t = std::clamp((off.x * edge.x + off.y * edge.y) / (edge.x * edge.x + edge.y * edge.y), 0.0, 1.0);
                    nearest = std::min(nearest, (off - edge * t).Length());
                }
                outside += nearest > 1e-6;
            }
            if (n % 20 == 0) {
                const double error = AngularError(full->Inverse(v), p);
                if (!(error < 1e-6)) {
                    if (lost < 5) ADD_FAILURE() << "(" << p.latitude / kDegree << ", " << p.longitude / kDegree << ") comes back "
                                                << error / kDegree << " degrees away";
                    ++lost;
                }
            }
        }
        EXPECT_GT(images.size(), 20000u);
        EXPECT_EQ(outside, 0u);
        EXPECT_EQ(lost, 0u);
        // Hugging: every 50th outline point has an image within 0.03 (the map is 2 pi wide).
        double farthest = 0;
        for (std::size_t i = 0; i < outline.size(); i += 50) {
            // The nearest distance as the root of the least square (the root keeps the order).
            double nearest = INFINITY;
            for (const Vector2& v : images) nearest = std::min(nearest, (v - outline[i]).LengthSquared());
            farthest = std::max(farthest, std::sqrt(nearest));
        }
        EXPECT_LT(farthest, 0.03);
    }
}

}  // namespace
