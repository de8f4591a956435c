// The composite maps: their ends (and the joints of the morphs) against PROJ from the committed
// tables of data/make_composite_tables.py, the partial equatorial interruption's lobes, offsets and
// band, the weight's rule, clones, outlines and the numeric inverse.

#include "projections/composites/Composites.h"

#include "projections/tests/cylindric/CylindricTestSupport.h"

#include "ReferenceTable.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "runtime/persist/PersistMemIOBuffer.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace CompositesTestFile {
namespace {

using namespace CylindricTest;
using lum::kHalfPi;
using lum::kPi;
using IInterruption::LongitudePairs;

// Serves as a weight, a height and a limit that no rule can accept. NaN equals nothing, itself
// included, which the same-kind test relies on.
constexpr double kCompositeNaN = std::numeric_limits<double>::quiet_NaN();
const std::string kDataFolder = std::string(LUM_TEST_DATA_DIR) + "/";

// Builds a composite of class C on the sphere with both centres at the origin. The weight goes in
// as the first value of a fresh parameter array, where the composites look for it, so two maps
// made here share no parameters.
template <class C>
std::shared_ptr<C> Composite(double p) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("Parametric p"), p), 1, 1);
    return std::make_shared<C>(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), parameters, 0);
}

// Each pair is a lobe's western edge and its central meridian, in degrees. No eastern edge is
// given: a lobe runs to the next pair's western edge, and the last one to 180, so the pairs must
// be listed from west to east.
LongitudePairs Pairs(std::initializer_list<std::pair<double, double>> pairs) {
    LongitudePairs lobes;
    for (const auto& [west, center] : pairs) lobes.push_back({DegreesLongitude(west), DegreesLongitude(center)});
    return lobes;
}
// Lobe 0 covers -180 to -40 about -100, lobe 1 covers -40 to 180 about 30. The farthest any point
// lies from its centre is 150 degrees (180 from 30), so lobe-relative longitudes stay within half
// a turn.
const LongitudePairs kNGS5North = Pairs({{-180, -100}, {-40, 30}});
// The southern edges differ from the northern ones, so the same longitude can fall in lobes of
// different index: -100 is in lobe 0 north of the equator and opens lobe 1 south of it.
const LongitudePairs kNGS5South = Pairs({{-180, -160}, {-100, -60}, {-20, 20}, {80, 140}});

// Arguments are degrees and the result holds radians at height 0; the maps take radians only.
Spherical Degrees(double latitude, double longitude) { return Spherical(latitude * kDegree, longitude * kDegree, 0); }

// One map against one table. The map is made by a function so that it is built only when its case
// runs; `inside` takes degrees, as the tables do, and by default keeps each row.
struct ReferenceCase {
    const char* label;
    std::function<std::shared_ptr<IProjection>()> make;
    const char* table;
    std::function<bool(double latitude)> inside = [](double) { return true; };
};

// Table rows hold latitude and longitude in degrees, then the x and y to expect. A weight at a
// joint must give the pure projection there, so both neighbouring stages have to meet in it.
TEST(Composites, EndsAndJointsAgreeWithTheToolWithin1e9) {
    const auto north = [](double latitude) { return latitude >= 0; };
    const auto kAwayFromPoles = [](double latitude) { return std::fabs(latitude) < 90 - 2e-6; };
    // NGS3 has three stages, with joints at 1/3 and 2/3; NGS4 has two, with its joint at 0.5. NGS2
    // reaches from the equator at weight 0 to the south pole at weight 1, and its half-way case is
    // compared down to 45 S only.
    const ReferenceCase cases[] = {
        {"NGS1 p=0", [] { return Composite<NGS1Polar>(0); }, "ortho_n.csv", north},
        {"NGS1 p=1", [] { return Composite<NGS1Polar>(1); }, "laea_n.csv", north},
        {"NGS2 p=1", [] { return Composite<NGS2Polar>(1); }, "laea_n.csv"},
        {"NGS2 p=0.5", [] { return Composite<NGS2Polar>(0.5); }, "laea_n.csv", [](double latitude) { return latitude > -45; }},
        {"NGS3 p=0", [] { return Composite<NGS3Equatorial>(0); }, "laea_e.csv"},
        {"NGS3 p=1/3", [] { return Composite<NGS3Equatorial>(1.0 / 3); }, "poly.csv"},
        {"NGS3 p=2/3", [] { return Composite<NGS3Equatorial>(2.0 / 3); }, "mill.csv"},
        {"NGS3 p=1", [] { return Composite<NGS3Equatorial>(1); }, "merc.csv"},
        {"NGS4 p=0", [] { return Composite<NGS4Equatorial>(0); }, "merc.csv"},
        {"NGS4 p=0.5", [] { return Composite<NGS4Equatorial>(0.5); }, "mill.csv"},
        // The tool's Mollweide stops its iteration short within 2e-6 degrees of the poles (ours is
        // the registry's, checked bit for bit below).
        {"NGS4 p=1", [] { return Composite<NGS4Equatorial>(1); }, "moll.csv", kAwayFromPoles},
        {"NGS5 p=0", [] { return Composite<NGS5Equatorial>(0); }, "moll.csv", kAwayFromPoles},
        {"NGS6 p=0", [] { return Composite<NGS6Equatorial>(0); }, "moll.csv", kAwayFromPoles},
    };
    for (const ReferenceCase& c : cases) {
        const auto map = c.make();
        const auto rows = ReferenceTable::Read(kDataFolder + c.table);
        // A truncated table would leave the loop below with little to compare, and the case would
        // pass without having tested much.
        ASSERT_GT(rows.size(), 2000u) << c.table;
        int compared = 0;
        double worst = 0;
        for (const auto& cells : rows) {
            const auto v = ReferenceTable::Numbers(cells);
            if (!c.inside(v[0])) continue;
            const Spherical point = Degrees(v[0], v[1]);
            // The tables can hold points that a map leaves out, such as those poleward of
            // Mercator's cut at about 79.17 degrees; they are skipped, not counted as misses.
            if (!map->IsForwardDefined(point)) continue;
            // The antipode of the equatorial equal-area map is its whole rim: no one image.
            if (std::string(c.table) == "laea_e.csv" && std::fabs(v[0]) < 1e-6 && std::fabs(std::fabs(v[1]) - 180) < 1e-5) continue;
            const Vector2 image = map->Forward(point);
            const double error = std::hypot(image.x - v[2], image.y - v[3]);
            // fmax drops a NaN argument, so a NaN error would vanish from the printed worst value;
            // 1e300 keeps it visible. The expectation below fails on NaN by itself, as no
            // comparison with NaN is true.
            worst = std::fmax(worst, std::isnan(error) ? 1e300 : error);
            EXPECT_LT(error, 1e-9) << c.label << " at " << v[0] << ", " << v[1] << ": " << image.x << ", " << image.y;
            ++compared;
        }
        // Counts what is left after the three skips above, so a domain that wrongly shrank to
        // almost nothing fails here.
        EXPECT_GT(compared, 1000) << c.label;
        std::printf("%-12s %5d points, worst %.3g\n", c.label, compared, worst);
    }
}

// Exact equality is meant: with weight 0 the interruption must hand the point straight to
// Mollweide. Shifting it by a lobe's centre and back would agree only to rounding.
TEST(Composites, WithoutInterruptionTheInterruptedMollweidesAreMollweideBitForBit) {
    const auto mollweide = Make("Mollweide");
    std::mt19937_64 random(78);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const auto& map : {std::shared_ptr<IProjection>(Composite<NGS5Equatorial>(0)), std::shared_ptr<IProjection>(Composite<NGS6Equatorial>(0))}) {
        for (int i = 0; i < 2000; ++i) {
            // The arcsine of a uniform number spreads the points evenly over the sphere's area; a
            // uniform latitude would crowd them at the poles. The fixed seed repeats the same
            // points on each run.
            const Spherical p(std::asin(u(random)), kPi * u(random), 0);
            EXPECT_EQ(map->Forward(p).x, mollweide->Forward(p).x);
            EXPECT_EQ(map->Forward(p).y, mollweide->Forward(p).y);
        }
    }
}

// The weight is not clamped to the nearer end: 1.5 gives the map of 0, not that of 1. NaN takes
// the same path, so the maps stay usable.
TEST(Composites, AWeightOutsideZeroToOneCountsAsZero) {
    const Spherical points[] = {Degrees(30, 40), Degrees(-60, -170), Degrees(75, 5)};
    for (double p : {1.5, -0.2, kCompositeNaN}) {
        const auto nowhere = Composite<NGS4Equatorial>(p);
        const auto zero = Composite<NGS4Equatorial>(0);
        const auto ngs1 = Composite<NGS1Polar>(p);
        const auto ngs1Zero = Composite<NGS1Polar>(0);
        for (const Spherical& q : points) {
            EXPECT_EQ(nowhere->Forward(q).y, zero->Forward(q).y) << p;
            // NGS1 maps the northern hemisphere alone. At 60 S both images are NaN, and NaN never
            // equals NaN, so that point would fail although the two maps agree.
            if (q.latitude >= 0) { EXPECT_EQ(ngs1->Forward(q).x, ngs1Zero->Forward(q).x) << p; }
        }
    }
    // Without a real first value the composite is not made.
    auto empty = std::make_shared<ProjectionParameterArray>();
    // A missing weight is treated differently from one out of range: the constructor throws
    // instead of falling back to 0.
    EXPECT_THROW(NGS4Equatorial(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), empty, 0), ProjectionFactoryError);
}

// Pins which edges belong to the domain. NGS1 includes the equator, while NGS2 excludes its own
// limit: the equator at weight 0 and the south pole at weight 1.
TEST(Composites, PolarCompositesKeepTheirHemispheresAndCircles) {
    const auto ngs1 = Composite<NGS1Polar>(0.3);
    EXPECT_TRUE(std::isnan(ngs1->Forward(Spherical(-1e-12, 0.4, 0)).x));
    EXPECT_FALSE(ngs1->IsForwardDefined(Spherical(-1e-12, 0.4, 0)));
    EXPECT_TRUE(std::isfinite(ngs1->Forward(Spherical(0, 0.4, 0)).x));
    EXPECT_TRUE(ngs1->IsForwardDefined(Spherical(0, 0.4, 0)));
    // Its outline: the circle about the pole through the image of (1e-10, 90 E): radius
    // 0.7 + 0.3 sqrt 2 there.
    const auto outline = ngs1->GetBoundary();
    ASSERT_EQ(outline->size(), 1u);
    EXPECT_TRUE((*outline)[0]->IsClosed());
    // The curve's start gives the radius, and a quarter of the way round it the distance from the
    // origin must be the same, which a circle about any other centre would not give.
    const Vector2 start = (*(*outline)[0]->Begin()->Current()).Evaluate(0);
    const Vector2 quarter = (*(*outline)[0]->Begin()->Current()).Evaluate(0.25);
    // On the equator the orthographic radius is 1 and the equal-area one 2 sin 45 degrees = sqrt
    // 2, so weight 0.3 gives 0.7 + 0.4243 = 1.1243. The outline is drawn through latitude 1e-10,
    // hence the looser 1e-9.
    EXPECT_NEAR(start.x, 0.7 + 0.3 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(std::hypot(quarter.x, quarter.y), start.x, 1e-12);

    const auto reachEquator = Composite<NGS2Polar>(0);
    EXPECT_FALSE(reachEquator->IsForwardDefined(Spherical(0, 1, 0)));
    EXPECT_TRUE(reachEquator->IsForwardDefined(Spherical(1e-12, 1, 0)));
    const auto reachAll = Composite<NGS2Polar>(1);
    EXPECT_FALSE(reachAll->IsForwardDefined(Spherical(-kHalfPi, 1, 0)));
    EXPECT_TRUE(reachAll->IsForwardDefined(Spherical(-kHalfPi + 1e-9, 1, 0)));
    const Vector2 rim = (*(*reachAll->GetBoundary())[0]->Begin()->Current()).Evaluate(0);
    // The equal-area radius at the opposite pole is 2 sin 90 degrees = 2.
    EXPECT_NEAR(rim.x, 2, 1e-15);
}

// Mercator's ordinate asinh(tan latitude) grows without bound towards the pole. Setting it to 3 pi
// / 4 = 2.3562 gives latitude atan(sinh 2.3562) = 1.3818 rad, about 79.17 degrees.
TEST(Composites, MercatorStagesAreCutWhereTheOrdinateIs3PiOver4) {
    const double cut = Composites::MercatorCutLatitude();
    EXPECT_NEAR(cut, 1.3818004626805416, 1e-15);
    for (const auto& map : {std::shared_ptr<IProjection>(Composite<NGS3Equatorial>(1)), std::shared_ptr<IProjection>(Composite<NGS4Equatorial>(0))}) {
        EXPECT_NEAR(map->Forward(Spherical(cut, 0.5, 0)).y, 3 * kPi / 4, 1e-14);
        EXPECT_TRUE(map->IsForwardDefined(Spherical(cut, 0.5, 0)));
        // The next double above the cut is already outside, so the cut itself is the last latitude
        // that belongs to the map.
        EXPECT_FALSE(map->IsForwardDefined(Spherical(std::nextafter(cut, 2.0), 0.5, 0)));
    }
    // Half way along the Miller-to-Mercator stage the cut lies half way from the pole.
    const auto half = Composite<NGS4Equatorial>(0.25);
    // Weight 0.25 is half way to the Miller joint at 0.5. The pole is 0.18900 rad from the cut, so
    // the limit lies at 1.57080 - 0.09450 = 1.47630 rad, about 84.59 degrees.
    EXPECT_TRUE(half->IsForwardDefined(Spherical(kHalfPi - (kHalfPi - cut) * 0.5, 0, 0)));
    EXPECT_FALSE(half->IsForwardDefined(Spherical(kHalfPi - (kHalfPi - cut) * 0.5 + 1e-12, 0, 0)));
    // x is the longitude, a longitude past the side wrapped.
    EXPECT_EQ(Composites::MillerToMercator(Spherical(0.3, kPi, 0), 0.5, 1).x, kPi);
    // Wrapping must leave exactly pi alone, as the check above asks: turning it into -pi would
    // throw the map's eastern side over to the western one.
    EXPECT_NEAR(Composites::MillerToMercator(Spherical(0.3, 190 * kDegree, 0), 0.5, 1).x, -170 * kDegree, 1e-15);
}

TEST(Composites, PolarBlendGoesTheShortWayAroundTheNegativeXAxis) {
    // Two images just either side of the negative x axis: the blend stays on that side.
    const Vector2 blend = Composites::PolarBlend(Vector2{-2, 1e-3}, Vector2{-2, -1e-3}, 0.5);
    // The images' angles are about +179.97 and -179.97 degrees. Their plain mean is 0, which would
    // put the blend at x = +2; the short way round gives 180. The kept radius is sqrt(4 + 1e-6) =
    // 2.00000025, hence a tolerance of 1e-6 here.
    EXPECT_NEAR(blend.x, -2, 1e-6);
    EXPECT_NEAR(blend.y, 0, 1e-12);
    // Weight 0 and 1 give the ends.
    const Vector2 a{0.3, -1.7}, b{-2.5, 0.4};
    EXPECT_NEAR(Composites::PolarBlend(a, b, 0).x, a.x, 1e-14);
    EXPECT_NEAR(Composites::PolarBlend(a, b, 1).y, b.y, 1e-14);
    // On the morphs: the equator at -180 stays at x = -pi all the way from polyconic to Miller.
    for (double p : {0.4, 0.5, 0.6}) {
        // These weights lie between the joints 1/3 and 2/3. Just south of the equator at -180 both
        // images lie a hair below the negative x axis, where a change in the sign of y turns the
        // angle by a full circle.
        const Vector2 west = Composite<NGS3Equatorial>(p)->Forward(Spherical(-1e-12, -kPi, 0));
        EXPECT_NEAR(west.x, -kPi, 1e-9) << p;
    }
}

// ---- the partial equatorial interruption ----

std::shared_ptr<IInterruption::PartialEquatorialFunc> Interceptor(const IInterruption::PartialEquatorial& scheme,
                                                                   const IProjection& projection) {
    // The cast is unchecked and holds because the parameter is a PartialEquatorial, whose
    // interceptor is a PartialEquatorialFunc. Tests need that type to reach the lookup, the
    // offsets and the lobe-relative point.
    return std::static_pointer_cast<IInterruption::PartialEquatorialFunc>(scheme.MakeForwardInterceptor(projection));
}

// A western edge belongs to the lobe it opens, and 180 to the last lobe. Limit 0 leaves only the
// equator as the band, so the lookup can be tested on both sides of it.
TEST(PartialEquatorial, LobeLookupFollowsTheTable) {
    const auto mollweide = Make("Mollweide");
    const IInterruption::PartialEquatorial scheme(kNGS5North, kNGS5South, 0, 0);
    const auto func = Interceptor(scheme, *mollweide);
    struct Row {
        double latitude, longitude;
        int lobe;
        bool north;
    };
    const Row rows[] = {
        {10, -180, 0, true}, {10, -40.000001, 0, true}, {10, -40, 1, true}, {10, 180, 1, true},
        {0, -100, 0, true},  // the equator belongs to the north
        {-1e-9, -100, 1, false}, {-10, -180, 0, false}, {-10, -20, 2, false}, {-10, 79.99, 2, false},
        {-10, 80, 3, false}, {-80, 180, 3, false},
    };
    for (const Row& r : rows) {
        const auto lobe = func->Find(Degrees(r.latitude, r.longitude));
        EXPECT_EQ(lobe.index, r.lobe) << r.latitude << ", " << r.longitude;
        EXPECT_EQ(lobe.north, r.north) << r.latitude << ", " << r.longitude;
    }
    // Index -1 means no lobe. A longitude past pi is not wrapped first, not even by 1e-12.
    EXPECT_EQ(func->Find(Spherical(0.1, kPi + 1e-12, 0)).index, -1);
    // The height plays no part in choosing a lobe, yet a NaN there makes the whole point invalid.
    EXPECT_EQ(func->Find(Spherical(0.1, 0.2, kCompositeNaN)).index, -1);
    // The lobe-relative point keeps latitude and height.
    const Spherical mapped = func->MapToLobe(Spherical(0.5, 100 * kDegree, 0.25));
    EXPECT_EQ(mapped.latitude, 0.5);
    // 100 E falls in the northern lobe centred on 30 E, so the relative longitude is 100 - 30 = 70
    // degrees.
    EXPECT_NEAR(mapped.longitude, 70 * kDegree, 1e-15);
    EXPECT_EQ(mapped.height, 0.25);
}

// A point in a lobe is projected at its longitude less the lobe's centre, then moved by the lobe's
// offset. At the limit, 100 E becomes the x of 70 degrees plus the x of 30, which is the x of 100,
// as x is linear there.
TEST(PartialEquatorial, OffsetsContinueTheBandAndKeepTheAnchorLobeInPlace) {
    const auto mollweide = Make("Mollweide");
    for (double limit : {0.0, 30.0, 45.0, 72.5}) {
        const IInterruption::PartialEquatorial scheme(kNGS5North, kNGS5South, 0, limit);
        const auto func = Interceptor(scheme, *mollweide);
        const double phi = limit * kDegree;
        // Mollweide's x is proportional to longitude along a parallel, so each lobe's offset is
        // the x of its central meridian at the limit: the anchor (holding 0) sits as unshifted.
        for (std::size_t k = 0; k < kNGS5North.size(); ++k)
            EXPECT_NEAR(func->GetNorthOffsets()[k], mollweide->Forward(Spherical(phi, kNGS5North[k].center.ToScalar() * kDegree, 0)).x, 1e-14);
        // Southern offsets are taken at minus the limit, where the southern lobes meet the band.
        for (std::size_t k = 0; k < kNGS5South.size(); ++k)
            EXPECT_NEAR(func->GetSouthOffsets()[k], mollweide->Forward(Spherical(-phi, kNGS5South[k].center.ToScalar() * kDegree, 0)).x, 1e-14);
        // Along the limit and just poleward of it the map is Mollweide's (continuous).
        for (double longitude = -180; longitude <= 180; longitude += 7.5) {
            for (double latitude : {phi, -phi}) {
                const Spherical at(latitude, longitude * kDegree, 0);
                // The limit itself counts as part of the band, so the point goes through without a
                // shift and equality is exact.
                EXPECT_EQ(func->Forward(at, *mollweide).x, mollweide->Forward(at).x);
                const Spherical beyond(latitude + (latitude >= 0 ? 1e-9 : -1e-9), longitude * kDegree, 0);
                // Past the limit the lobe's sum takes over. Moving 1e-9 rad in latitude changes x
                // by about that much, so 1e-8 leaves room for it while a jump between band and
                // lobe would show.
                EXPECT_NEAR(func->Forward(beyond, *mollweide).x, mollweide->Forward(at).x, 1e-8) << limit << " " << longitude;
            }
        }
    }
}

// A limit of 90 makes the whole world the band, poles included, and a limit of 0 only the equator.
TEST(PartialEquatorial, TheBandPassesStraightThroughAndOnlyTheBand) {
    const auto mollweide = Make("Mollweide");
    const IInterruption::PartialEquatorial whole(kNGS5North, kNGS5South, 0, 90);
    const auto through = Interceptor(whole, *mollweide);
    const IInterruption::PartialEquatorial cut(kNGS5North, kNGS5South, 0, 0);
    const auto lobed = Interceptor(cut, *mollweide);
    const Spherical points[] = {Degrees(90, 120), Degrees(-90, -3), Degrees(0, 170), Degrees(41, -150), Degrees(-70, 100)};
    for (const Spherical& p : points) {
        EXPECT_EQ(through->Forward(p, *mollweide).x, mollweide->Forward(p).x);
        EXPECT_EQ(through->MapToLobe(p).longitude, p.longitude);
    }
    // With limit 0 the equator passes, anything off it is shifted by its lobe.
    EXPECT_EQ(lobed->Forward(Degrees(0, 170), *mollweide).x, mollweide->Forward(Degrees(0, 170)).x);
    // The lobe's offset is the x of 30 degrees at the equator, where parallels are longest. At 40
    // N the same 30 degrees span less, so the sum for 170 E exceeds Mollweide's own x.
    EXPECT_NE(lobed->Forward(Degrees(40, 170), *mollweide).x, mollweide->Forward(Degrees(40, 170)).x);
    // A lobe wider than half a turn west of its centre: the relative longitude leaves the world.
    const IInterruption::PartialEquatorial wide(Pairs({{-180, 90}}), Pairs({{-180, 0}}), 0, 10);
    const auto wideFunc = Interceptor(wide, *mollweide);
    // The northern lobe covers the whole turn about 90 E, so 170 W lies at -170 - 90 = -260
    // degrees from its centre, beyond the -180 that a projection accepts. Longitude 0 lies at -90
    // and projects.
    EXPECT_TRUE(std::isnan(wideFunc->Forward(Degrees(20, -170), *mollweide).x));
    EXPECT_TRUE(std::isfinite(wideFunc->Forward(Degrees(20, 0), *mollweide).x));
    EXPECT_NEAR(wideFunc->MapToLobe(Degrees(20, -170)).longitude, -260 * kDegree, 1e-14);  // mapped, not valid
    EXPECT_TRUE(std::isfinite(wideFunc->Forward(Degrees(5, -170), *mollweide).x));      // inside the band
}

// The constructor takes the northern lobes, the southern ones, the centre's longitude and the
// limit, the last two in degrees. A change in any one of them must make the kinds differ.
TEST(PartialEquatorial, SameKindNeedsTheSameLobesLimitAndCentre) {
    const IInterruption::PartialEquatorial a(kNGS5North, kNGS5South, 0, 45);
    EXPECT_TRUE(a.IsSameKind(IInterruption::PartialEquatorial(kNGS5North, kNGS5South, 0, 45)));
    EXPECT_FALSE(a.IsSameKind(IInterruption::PartialEquatorial(kNGS5North, kNGS5South, 0, 44)));
    EXPECT_FALSE(a.IsSameKind(IInterruption::PartialEquatorial(kNGS5North, kNGS5South, 10, 45)));
    // The two lists are compared each with its own hemisphere, so the same lobes exchanged make
    // another scheme.
    EXPECT_FALSE(a.IsSameKind(IInterruption::PartialEquatorial(kNGS5South, kNGS5North, 0, 45)));
    // The plain equatorial scheme has the same lobes and centre but another class, which alone
    // must set them apart.
    EXPECT_FALSE(a.IsSameKind(IInterruption::Equatorial(kNGS5North, kNGS5South, DegreesLongitude(0), true)));
    const IInterruption::PartialEquatorial unknown(kNGS5North, kNGS5South, 0, kCompositeNaN);
    // A NaN limit differs even from itself, so such a scheme is never taken for a match.
    EXPECT_FALSE(unknown.IsSameKind(unknown));
    ProjectionCenter centre;
    EXPECT_TRUE(IInterruption::PartialEquatorial(kNGS5North, kNGS5South, -160, 0).GetFixedCenter(centre));
    EXPECT_NEAR(centre.GetLongitude(), -160 * kDegree, 1e-15);
    // Wrapping one side in a string compares the text of the identifiers, not the addresses of two
    // arrays.
    EXPECT_NE(std::string(IInterruption::PartialEquatorial::kClassID), IInterruption::Equatorial::kClassID);
}

// The limit must be the last thing written, after all that the plain scheme stores, since the
// checks below find it by counting back from the end.
TEST(PartialEquatorial, RecordIsThePlainLayoutFollowedByTheLimitUnderItsOwnName) {
    const IInterruption::PartialEquatorial scheme(kNGS5North, kNGS5South, 12.5, 37.25);
    for (bool typed : {false, true}) {
        PersistMemIOBuffer buffer;
        {
            // The stream has a block of its own, so it is gone before the buffer's bytes are
            // examined.
            PersistMemOStream out(buffer);
            out.fTyped = typed;
            scheme.WriteWithClassID(out);
        }
        const std::vector<std::uint8_t>& bytes = buffer.fBytes;
        // The untyped record has no tags, so its length is fixed by the lobes: 37 + 4 + 26 + 120 +
        // 8 + 1 + 8 = 204 bytes. A field added or dropped shows here at once.
        if (!typed) {
            // Identifier 4 + 1 + 32, version 4, two list headers of 4 + 8 + 1, six lobes of 4 + 16,
            // the centre 8, the flag 1 and the limit 8.
            EXPECT_EQ(bytes.size(), 37u + 4 + 2 * 13 + 6 * 20 + 8 + 1 + 8);
        } else {
            // The limit is tagged as a latitude in degrees (tag 32).
            std::uint16_t tag = 0;
            // In a typed record the two-byte tag stands right before its eight-byte value, so it
            // starts ten bytes from the end.
            std::memcpy(&tag, bytes.data() + bytes.size() - 10, 2);
            EXPECT_EQ(tag, 32);
        }
        double limit = 0;
        // Copying the bytes avoids reading a double from an address that may not be aligned. 37.25
        // is exact in binary, so it must come back equal.
        std::memcpy(&limit, bytes.data() + bytes.size() - 8, 8);
        EXPECT_EQ(limit, 37.25) << typed;
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find(IInterruption::PartialEquatorial::kClassID), std::string::npos);
    }
}

// ---- the composites as maps ----

std::vector<std::pair<const char*, std::shared_ptr<IProjection>>> AllComposites() {
    // The weights reach each stage: 0.2, 0.5 and 0.9 lie in NGS3's three, 0.25 and 0.75 on either
    // side of NGS4's joint. New maps are built on each call, so the tests using them share no
    // state.
    return {{"NGS1 0.4", Composite<NGS1Polar>(0.4)},           {"NGS2 0.6", Composite<NGS2Polar>(0.6)},
            {"NGS3 0", Composite<NGS3Equatorial>(0)},          {"NGS3 0.2", Composite<NGS3Equatorial>(0.2)},
            {"NGS3 0.5", Composite<NGS3Equatorial>(0.5)},      {"NGS3 0.9", Composite<NGS3Equatorial>(0.9)},
            {"NGS4 0.25", Composite<NGS4Equatorial>(0.25)},    {"NGS4 0.75", Composite<NGS4Equatorial>(0.75)},
            {"NGS5 0", Composite<NGS5Equatorial>(0)},          {"NGS5 0.5", Composite<NGS5Equatorial>(0.5)},
            {"NGS5 1", Composite<NGS5Equatorial>(1)},          {"NGS6 0.7", Composite<NGS6Equatorial>(0.7)},
            {"MollweideOrtho 0.5", Composite<MollweideOrtho>(0.5)}, {"NGS7 0.3", Composite<NGS7Equatorial>(0.3)}};
}

// Checks the promise other code can lean on: where IsForwardDefined says yes, Forward gives finite
// coordinates.
TEST(Composites, OutlinesCloseAndTheDomainHasNoNaN) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const auto& [label, map] : AllComposites()) {
        const auto outline = map->GetBoundary();
        ASSERT_TRUE(outline) << label;
        ASSERT_EQ(outline->size(), 1u) << label;
        EXPECT_TRUE((*outline)[0]->IsClosed()) << label;
        int inside = 0;
        for (int i = 0; i < 3000; ++i) {
            const Spherical p(std::asin(u(random)), kPi * u(random), 0);
            if (!map->IsForwardDefined(p)) continue;
            ++inside;
            const Vector2 v = map->Forward(p);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << label << " at " << p.latitude << ", " << p.longitude;
        }
        // Even a map of one hemisphere should keep about 1500 of the 3000 points, so fewer than
        // 1000 means that the domain is too small.
        EXPECT_GT(inside, 1000) << label;
    }
}

TEST(Composites, InverseRoundTripsInteriorPointsWithin1e9) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const auto& [label, map] : AllComposites()) {
        int tried = 0;
        double worst = 0;
        // The second bound ends the loop if a map's domain refuses most draws.
        for (int i = 0; tried < 150 && i < 2000; ++i) {
            // The factor 0.97 keeps latitudes within asin 0.97, about 75.9 degrees, short of
            // Mercator's cut at 79.17, and longitudes within 174.6 degrees.
            const Spherical p(std::asin(0.97 * u(random)), 0.97 * kPi * u(random), 0);
            if (!map->IsForwardDefined(p)) continue;
            // Interior: a lobe edge, the band's limit or the cut is at least 0.01 rad away.
            ++tried;
            const Spherical back = map->Inverse(map->Forward(p));
            // Longitudes are compared without wrapping, as the points stay off the 180 meridian:
            // an answer a full turn away counts as a miss.
            const double error = std::fmax(std::fabs(back.latitude - p.latitude), std::fabs(back.longitude - p.longitude));
            worst = std::fmax(worst, std::isnan(error) ? 1e300 : error);
        }
        EXPECT_LT(worst, 1e-9) << label;
        std::printf("%-20s %d round trips, worst %.3g rad\n", label, tried, worst);
    }
}

// Different pointers show that the clone copied its components instead of sharing them, so
// changing one map cannot reach the other. Equal images then show that the copies carry the same
// settings.
TEST(Composites, ClonesProjectAlikeWithComponentsOfTheirOwn) {
    const auto ngs3 = Composite<NGS3Equatorial>(0.2);
    // Clone returns a base pointer; the cast back also proves that the copy kept its class, and
    // the assertion stops the test before a null is used.
    const auto clone3 = std::dynamic_pointer_cast<NGS3Equatorial>(ngs3->Clone());
    ASSERT_TRUE(clone3);
    EXPECT_NE(clone3->GetFormulas().polyconic, ngs3->GetFormulas().polyconic);
    EXPECT_NE(clone3->GetFormulas().equalArea, ngs3->GetFormulas().equalArea);
    const auto ngs7 = Composite<NGS7Equatorial>(0.4);
    const auto clone7 = std::dynamic_pointer_cast<NGS7Equatorial>(ngs7->Clone());
    ASSERT_TRUE(clone7);
    EXPECT_NE(clone7->GetFormulas().inner, ngs7->GetFormulas().inner);
    EXPECT_NE(clone7->GetFormulas().interruption, ngs7->GetFormulas().interruption);
    EXPECT_NE(clone7->GetBoundary(), ngs7->GetBoundary());
    for (const Spherical& p : {Degrees(20, 30), Degrees(-50, 170), Degrees(80, -100)}) {
        EXPECT_EQ(clone3->Forward(p).x, ngs3->Forward(p).x);
        EXPECT_EQ(clone7->Forward(p).y, ngs7->Forward(p).y);
    }
}

TEST(Composites, MollweideOrthoRunsFromTheInterruptedMollweideToTheDoubledOrthographic) {
    // At weight 1 the map reaches 2 to either side and 1 up and down, twice as wide as it is high;
    // at the poles each longitude has the same y.
    const auto ortho = Composite<MollweideOrtho>(1);
    EXPECT_NEAR(ortho->Forward(Degrees(0, 180)).x, 2, 1e-15);
    EXPECT_NEAR(ortho->Forward(Degrees(0, -180)).x, -2, 1e-15);
    EXPECT_NEAR(ortho->Forward(Degrees(90, 40)).y, 1, 1e-15);
    EXPECT_NEAR(ortho->Forward(Degrees(-90, 40)).y, -1, 1e-15);
    const auto none = Composite<MollweideOrtho>(0);
    const auto lobed = Composite<NGS6Equatorial>(1);
    // At weight 0 the map must be NGS6 with its interruption complete, to the last bit. The points
    // include one on the equator, where the band and not a lobe decides.
    for (const Spherical& p : {Degrees(20, 30), Degrees(-50, 170), Degrees(80, -100), Degrees(0, -120)}) {
        EXPECT_EQ(none->Forward(p).x, lobed->Forward(p).x);
        EXPECT_EQ(none->Forward(p).y, lobed->Forward(p).y);
    }
    // NGS7 leaves the equator to its MollweideOrtho.
    const auto ngs7 = Composite<NGS7Equatorial>(0.6);
    // Both maps take the same weight, so on the equator NGS7's own interruption must add nothing
    // to x, the two ends at -180 and 180 included.
    const auto inner = Composite<MollweideOrtho>(0.6);
    for (double longitude : {-180.0, -95.0, 0.0, 61.0, 180.0})
        EXPECT_EQ(ngs7->Forward(Degrees(0, longitude)).x, inner->Forward(Degrees(0, longitude)).x) << longitude;
}

}  // namespace

}  // namespace CompositesTestFile
