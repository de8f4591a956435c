// The equatorial interruption: which lobe a point falls in, where the lobes are laid, what the
// outline is made of, how schemes compare, and the stored form with its refusals.

#include "evaluation/interruption/Equatorial.h"
#include "evaluation/interruption/Philbrick.h"
#include "evaluation/interruption/Presets.h"
#include "evaluation/interruption/Rosette.h"
#include "runtime/math/Constants.h"

#include "AllocationProbe.h"
#include "InterruptionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace InterruptionTest;
using IInterruption::Equatorial;
using IInterruption::EquatorialFunc;
using IInterruption::LongitudePairs;

using lum::kPi;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each pair gives a lobe's west edge and its central meridian in degrees. No east edge is stored:
// a lobe ends where the next one begins, and the last one at 180.
LongitudePairs Lobes(std::initializer_list<std::pair<double, double>> lobes) {
    LongitudePairs list;
    for (const auto& [west, center] : lobes) list.push_back({DegreesLongitude(west), DegreesLongitude(center)});
    return list;
}

// In the north the lobes run from -180 to -40 about -100 and from -40 to 180 about 30. The south
// has four, with edges at -180, -100, -20 and 80, so one longitude usually has different centres
// in the two hemispheres.
const LongitudePairs kGoodeNorth = Lobes({{-180, -100}, {-40, 30}});
const LongitudePairs kGoodeSouth = Lobes({{-180, -160}, {-100, -60}, {-20, 20}, {80, 140}});

// The projection class is needed already here, since the offsets that lay the lobes side by side
// are worked out from its map of the equator. The lists are copied into shared ones, which the
// interceptor holds from then on.
std::unique_ptr<EquatorialFunc> Interceptor(const LongitudePairs& north, const LongitudePairs& south,
                                            const ForwardTransformation& projectionClass) {
    return std::make_unique<EquatorialFunc>(std::make_shared<const LongitudePairs>(north),
                                            std::make_shared<const LongitudePairs>(south), projectionClass);
}

// An unmappable point has NaN angles and a height of exactly 0, whatever height came in, so the
// height is part of the check.
bool IsNaNPoint(const Spherical& p) { return std::isnan(p.latitude) && std::isnan(p.longitude) && p.height == 0; }
bool IsNaNPoint(Vector2 v) { return std::isnan(v.x) && std::isnan(v.y); }

// MapToLobe subtracts the lobe's central meridian from the longitude and leaves latitude alone.
// Longitude 10 gives 10 - 30 = -20 in the north and 10 - 20 = -10 in the south.
TEST(EquatorialInterruption, EachPointFallsInItsLobe) {
    const TestProjections::PlateCarree plateCarree;
    const auto func = Interceptor(kGoodeNorth, kGoodeSouth, plateCarree);
    struct Case {
        const char* what;
        Spherical point;
        double lobeLongitude;  // degrees
    };
    // Lobes include their west edge and exclude their east one, apart from the last, which
    // includes 180. In the south -100 belongs to the lobe about -60 and gives -40, while the next
    // double to the west still belongs to the lobe about -160 and gives 60.
    const Case cases[] = {
        {"the equator is northern", Deg(0, 10), -20},
        {"negative zero latitude is northern", {-0.0, 10 * kDegree, 0}, -20},
        {"just south of the equator", {-1e-300, 10 * kDegree, 0}, -10},
        {"a west edge begins its lobe (north)", Deg(10, -40), -70},
        {"a west edge begins its lobe (south)", Deg(-10, -100), -40},
        {"just west of that edge", {-10 * kDegree, std::nextafter(-100 * kDegree, -4.0), 0}, 60},
        {"+180 is in the last lobe (north)", Deg(45, 180), 150},
        {"+180 is in the last lobe (south)", Deg(-45, 180), 40},
        {"-180 is in the first lobe (north)", Deg(45, -180), -80},
        {"-180 is in the first lobe (south)", Deg(-45, -180), -20},
        {"the north pole", Deg(90, 100), 70},
        {"the south pole", Deg(-90, 100), -40},
    };
    for (const Case& c : cases) {
        const Spherical mapped = func->MapToLobe(c.point);
        EXPECT_EQ(mapped.latitude, c.point.latitude) << c.what;
        // The tolerance allows for the rounding of degrees to radians; latitude and height must
        // come through untouched.
        EXPECT_NEAR(mapped.longitude, c.lobeLongitude * kDegree, 1e-15) << c.what;
        EXPECT_EQ(mapped.height, 0) << c.what;
    }
    // Height and wrap count are carried over.
    Spherical high(0.3, 0.5, 0.25);
    high.wrap = 7;
    const Spherical mapped = func->MapToLobe(high);
    EXPECT_EQ(mapped.height, 0.25);
    EXPECT_EQ(mapped.wrap, 7);
    // Longitude 0.5 is about 28.6 degrees and latitude 0.3 is northern, so the lobe about 30 takes
    // the point.
    EXPECT_EQ(mapped.longitude, 0.5 - 30 * kDegree);
}

TEST(EquatorialInterruption, InvalidPointsAndPointsInNoLobeAreUnmappable) {
    const TestProjections::PlateCarree plateCarree;
    const auto goode = Interceptor(kGoodeNorth, kGoodeSouth, plateCarree);
    // Each of the first three points has NaN in another field. The rest are just out of range: 1.6
    // exceeds half pi, 3.2 exceeds pi, and the last longitude is infinite.
    for (const Spherical& p : {Spherical(kNaN, 0, 0), Spherical(0, kNaN, 0), Spherical(0, 0, kNaN),
                               Spherical(1.6, 0, 0), Spherical(0, 3.2, 0), Spherical(0, -kInf, 0)}) {
        EXPECT_TRUE(IsNaNPoint(goode->MapToLobe(p))) << p.latitude << ' ' << p.longitude << ' ' << p.height;
        EXPECT_TRUE(IsNaNPoint(goode->Forward(p, plateCarree)));
    }

    struct Case {
        const char* what;
        LongitudePairs lobes;
        double longitude;
    };
    // A list with a NaN edge maps nothing at all, even a point whose own lobe comes before the bad
    // edge. The second list is sound but starts at -100, so -150 has no lobe to fall in.
    const Case cases[] = {
        {"an empty list", {}, 10},
        {"west of the first edge", Lobes({{-100, -50}, {0, 90}}), -150},
        {"a NaN edge", Lobes({{kNaN, 0}}), 10},
        {"a NaN edge after the point's lobe", Lobes({{-180, 0}, {kNaN, 90}}), 10},
    };
    for (const Case& c : cases) {
        const auto func = Interceptor(c.lobes, c.lobes, plateCarree);
        // The same lists serve both hemispheres, so each case is tried through the northern and
        // the southern branch.
        for (double lat : {20.0, -20.0}) {
            EXPECT_TRUE(IsNaNPoint(func->MapToLobe(Deg(lat, c.longitude)))) << c.what;
            EXPECT_TRUE(IsNaNPoint(func->Forward(Deg(lat, c.longitude), plateCarree))) << c.what;
        }
    }
    // With a single lobe centred on 10, a point at -179 lies 189 degrees from its central
    // meridian: it is mapped, but not projected.
    const auto single = Interceptor(Lobes({{-180, 10}}), Lobes({{-180, 10}}), plateCarree);
    EXPECT_NEAR(single->MapToLobe(Deg(5, -179)).longitude, -189 * kDegree, 1e-15);
    EXPECT_TRUE(IsNaNPoint(single->Forward(Deg(5, -179), plateCarree)));
    // Ten degrees further east the point lies 179 degrees from the central meridian, within the
    // half turn that the class can draw.
    EXPECT_FALSE(IsNaNPoint(single->Forward(Deg(5, -169), plateCarree)));
}

TEST(EquatorialInterruption, LobesMeetAlongTheEquatorAndTheAnchorStaysInPlace) {
    // The Winkel tripel's equator is not linear in longitude, so each join is a real constraint.
    const TestProjections::WinkelTripel winkel;
    // The third list has yet another lobe around longitude 0, from -100 to 60 about -10, so the
    // anchor is tried with a centre west of 0 too.
    const LongitudePairs lists[] = {kGoodeNorth, kGoodeSouth, Lobes({{-180, -140}, {-100, -10}, {60, 130}})};
    for (const LongitudePairs& lobes : lists) {
        const auto func = Interceptor(lobes, lobes, winkel);
        for (std::size_t k = 1; k < lobes.size(); ++k) {
            const double edge = lobes[k].west.ToScalar() * kDegree;
            // Latitude 0 uses the northern list and -1e-300 the southern one, although both are on
            // the equator as far as the map can tell.
            for (double lat : {0.0, -1e-300}) {
                // The next double towards -4, which is below -pi, is the nearest longitude west of
                // the edge and still belongs to the previous lobe. The two images must then meet,
                // or the map would be torn at the join.
                const Vector2 west = func->Forward({lat, std::nextafter(edge, -4.0), 0}, winkel);
                const Vector2 east = func->Forward({lat, edge, 0}, winkel);
                EXPECT_NEAR(west.x, east.x, 1e-14) << k;
                EXPECT_NEAR(west.y, east.y, 1e-14) << k;
            }
        }
        // The central meridian of the lobe holding longitude 0 lands where the class puts it.
        for (std::size_t k = 0; k < lobes.size(); ++k) {
            // The last lobe has no successor to end it, so it is taken to reach 180.
            const double east = k + 1 < lobes.size() ? lobes[k + 1].west.ToScalar() : 180;
            // Skips each lobe that does not hold longitude 0, with the west edge included and the
            // east edge excluded as in the mapping itself.
            if (!(lobes[k].west.ToScalar() <= 0 && east > 0)) continue;
            const Spherical center = Deg(0, lobes[k].center.ToScalar());
            EXPECT_NEAR(func->Forward(center, winkel).x, winkel.Forward(center).x, 1e-15);
        }
    }

    // Offsets over x = lambda are the central meridians; with no lobe holding longitude 0 the
    // last lobe stays unshifted.
    const TestProjections::PlateCarree plateCarree;
    const auto goode = Interceptor(kGoodeNorth, kGoodeSouth, plateCarree);
    ASSERT_EQ(goode->GetNorthOffsets().size(), 2u);
    ASSERT_EQ(goode->GetSouthOffsets().size(), 4u);
    // Traced for the north: the lobe about 30 holds longitude 0 and gets offset 30. Their common
    // edge -40 lies at 30 + (-40 - 30) = -40, and it is 60 east of -100, so the first lobe's
    // offset is -40 - 60 = -100.
    EXPECT_NEAR(goode->GetNorthOffsets()[0], -100 * kDegree, 1e-15);
    EXPECT_NEAR(goode->GetNorthOffsets()[1], 30 * kDegree, 1e-15);
    EXPECT_NEAR(goode->GetSouthOffsets()[3], 140 * kDegree, 1e-15);
    const auto eastOnly = Interceptor(Lobes({{10, 20}, {50, 60}}), {}, plateCarree);
    // The last lobe keeps offset 0, so the edge at 50 lies at 50 - 60 = -10. In the first lobe
    // that edge is 50 - 20 = 30 from the centre, which makes the offset -10 - 30 = -40.
    EXPECT_NEAR(eastOnly->GetNorthOffsets()[0], -40 * kDegree, 1e-15);
    EXPECT_EQ(eastOnly->GetNorthOffsets()[1], 0);
    // Longitude 55 is 5 west of the centre at 60, and the offset 0 adds nothing.
    EXPECT_NEAR(eastOnly->Forward(Deg(10, 55), plateCarree).x, -5 * kDegree, 1e-15);
    // An empty list has no offsets.
    EXPECT_TRUE(eastOnly->GetSouthOffsets().empty());

    // Copies share the lists and keep the offsets.
    const auto copy = goode->Clone();
    // One point in each hemisphere and one on the equator; a copy that had lost its lists or
    // offsets would differ.
    for (const Spherical& p : {Deg(10, -50), Deg(-30, 170), Deg(0, 0)}) {
        EXPECT_EQ(copy->Forward(p, plateCarree).x, goode->Forward(p, plateCarree).x);
        EXPECT_EQ(copy->MapToLobe(p).longitude, goode->MapToLobe(p).longitude);
    }
    EXPECT_FALSE(copy->AltersProperties());
    EXPECT_FALSE(copy->IsMirrored());
}

TEST(EquatorialInterruption, TheInterceptorOutlivesItsScheme) {
    const TestProjections::PlateCarree plateCarree;
    std::shared_ptr<ForwardInterceptor> func;
    {
        // The scheme dies at the end of this block. The interceptor may not refer back to it and
        // must hold the lobe lists itself.
        const auto scheme = IInterruption::MakeGoodeContinental();
        func = scheme->MakeForwardInterceptor(plateCarree);
    }
    // Over x = lambda a lobe's offset equals its central meridian, so what MapToLobe subtracts is
    // added back and longitude -90 lands at x = -90 degrees.
    EXPECT_NEAR(func->Forward(Deg(-10, -90), plateCarree).x, -90 * kDegree, 1e-15);
}

// x = lambda cos phi, y = phi, inverted in closed form: away from the equator its lobes leave
// gaps between them, and each lobe's poles are points. The longitude x / cos phi is answered as
// it comes, beyond the side meridians too (next to a pole their own images come back a little
// beyond them), as formulas answer before the globe's edges are applied.
class ClosedSinusoidal final : public TestProjections::Cloned<ClosedSinusoidal> {
public:
    // The kHasInverse flag announces the closed form below. Without it a scheme makes no inverse
    // interceptor for the class.
    ClosedSinusoidal() : Cloned(TestProjections::Sphere(), {0, 0, 0}, kHasInverse | kEqualArea) { BuildBoundary(); }
    ClosedSinusoidal(const ClosedSinusoidal& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override { return {lambda * std::cos(phi), phi}; }

protected:
    Spherical InverseImpl(const Vector2& v) const override {
        // Written as a negated comparison so that a NaN y is refused along with a y beyond the
        // poles.
        if (!(std::fabs(v.y) <= lum::kHalfPi)) return {kNaN, kNaN, 0};
        // With y at 60 degrees the cosine is one half, so x = 1 gives longitude 2. An x of 0,
        // negative zero included, is answered with 0 and no division.
        return {v.y, v.x == 0 ? 0 : v.x / std::cos(v.y), 0};
    }
    void BuildBoundary() override { StoreBoundary(MakeOutlinePointPoles(*this)); }
};

// The scheme's map over the class inverted through the scheme's inverse interceptor.
std::shared_ptr<IFullProjection> InvertedByLobes(const std::shared_ptr<const IProjection>& projectionClass, const IInterruption::Base& scheme) {
    auto full = Interrupted(projectionClass, scheme);
    auto inverse = scheme.MakeInverseInterceptor(*projectionClass);
    EXPECT_TRUE(inverse);
    // The inverse goes in after the map has been set up for the scheme, because a forward
    // interceptor set later would withdraw it again.
    std::dynamic_pointer_cast<FullProjection>(full)->SetInverseInterceptor(std::move(inverse));
    return full;
}

// The inverse by lobes finds the lobe and then asks the class for the point in it. A class without
// a direct inverse has nothing to offer there, so it gets no interceptor and its maps keep the
// numeric search.
TEST(EquatorialInterruption, AnInverseInterceptorOnlyForAClassThatInvertsDirectly) {
    const auto sinusoidal = std::make_shared<const ClosedSinusoidal>();
    const auto numericOnly = std::make_shared<const TestProjections::Sinusoidal>();
    const auto goode = IInterruption::MakeGoodeContinental();
    EXPECT_TRUE(goode->MakeInverseInterceptor(*sinusoidal));
    EXPECT_FALSE(goode->MakeInverseInterceptor(*numericOnly));
    // The other schemes have none: their maps invert numerically.
    EXPECT_FALSE(IInterruption::MakeNil()->MakeInverseInterceptor(*sinusoidal));
    EXPECT_FALSE(IInterruption::MakePhilbrick()->MakeInverseInterceptor(*sinusoidal));
    EXPECT_FALSE(IInterruption::MakeRosette(4, true)->MakeInverseInterceptor(*sinusoidal));
}

TEST(EquatorialInterruption, TheInverseTakesEveryPointBackThroughItsLobe) {
    const auto sinusoidal = std::make_shared<const ClosedSinusoidal>();
    // The presets, and lobes of uneven widths whose edges lie half a turn from their centres
    // (a longitude on the seam from either side).
    const std::shared_ptr<IInterruption::Base> schemes[] = {
        IInterruption::MakeGoodeContinental(), IInterruption::MakeGoodeOceanic(), IInterruption::MakeGlobeGores(3),
        IInterruption::MakeEquatorial({{DegreesLongitude(-180), DegreesLongitude(-170)}, {DegreesLongitude(-160), DegreesLongitude(20)}},
                                      {{DegreesLongitude(-180), DegreesLongitude(0)}}, false, 0)};
    // Both poles, latitudes a hair away from them, and tiny values on both sides of the equator,
    // where the choice of the list changes.
    const double latitudes[] = {-90, -89.999999, -60, -1e-9, -1e-300, 0, 1e-9, 35, 89.999999, 90};
    for (const auto& scheme : schemes) {
        const auto full = InvertedByLobes(sinusoidal, *scheme);
        const auto& north = dynamic_cast<const IInterruption::Equatorial&>(*scheme).GetNorthLobes();
        const auto& south = dynamic_cast<const IInterruption::Equatorial&>(*scheme).GetSouthLobes();
        for (const double lat : latitudes) {
            std::vector<double> longitudes = {-180, -179.999999, 0, 179.999999, 180};
            // Every lobe's edges from both sides and its centre.
            for (const auto* lobes : {&north, &south})
                for (const auto& lobe : *lobes)
                    for (const double d : {-1e-9, 0.0, 1e-9, 1e-3}) longitudes.push_back(lobe.west.ToScalar() + d), longitudes.push_back(lobe.center.ToScalar() + d);
            for (const double lon : longitudes) {
                // The small steps around the edges at -180 leave the valid range and are dropped.
                if (!(std::fabs(lon) <= 180)) continue;
                const Spherical p = Deg(lat, lon);
                const Vector2 image = full->Forward(p);
                ASSERT_FALSE(std::isnan(image.x)) << lat << ", " << lon;
                const Spherical back = full->Inverse(image);
                const std::string where = std::to_string(lat) + ", " + std::to_string(lon);
                EXPECT_NEAR(back.latitude, p.latitude, 1e-15) << where;
                // Its image is the point's (at a pole, whatever its longitude in the lobe), and
                // away from the poles so is the longitude.
                const Vector2 again = full->Forward(back);
                EXPECT_NEAR(again.x, image.x, 1e-15) << where;
                EXPECT_NEAR(again.y, image.y, 1e-15) << where;
                // Below 89 degrees the cosine is large enough for the division to keep the
                // longitude accurate, so it can be compared directly.
                if (std::fabs(lat) < 89) {
                    EXPECT_NEAR(back.longitude, p.longitude, 2e-15) << where;
                }
            }
        }
    }
}

TEST(EquatorialInterruption, TheInverseAgreesWithTheNumericInverseOnAndOffTheLobes) {
    // On a grid of plane points over the map, its gaps between the lobes and beyond it, the
    // lobes' inverse finds a point exactly where the numeric inverse of the whole forward chain
    // does, the same point.
    const auto sinusoidal = std::make_shared<const ClosedSinusoidal>();
    const auto goode = IInterruption::MakeGoodeContinental();
    const auto numeric = Interrupted(sinusoidal, *goode);
    const auto closed = InvertedByLobes(sinusoidal, *goode);
    // Makes sure that two different methods are compared: one map has only the numeric search, the
    // other an inverse of its own.
    ASSERT_FALSE(numeric->InvertsDirectly());
    ASSERT_TRUE(closed->HasInverse());
    int onMap = 0, offMap = 0;
    // The grid has 55 rows and 106 columns, 5830 points. It reaches past half pi in y and past pi
    // in x, so it also covers points beyond the poles and the side edges.
    for (double y = -1.7; y <= 1.7; y += 0.0625) {
        for (double x = -3.3; x <= 3.3; x += 0.0625) {
            const Vector2 q{x, y};
            const Spherical expected = numeric->Inverse(q), actual = closed->Inverse(q);
            const std::string where = std::to_string(x) + ", " + std::to_string(y);
            // Compared in both directions: the closed form may neither miss a point that the
            // search finds nor answer in a gap where the search finds none. It is an assertion
            // because the comparison below makes no sense once the two disagree.
            ASSERT_EQ(std::isnan(actual.latitude), std::isnan(expected.latitude)) << where;
            if (std::isnan(expected.latitude)) {
                EXPECT_TRUE(std::isnan(actual.longitude)) << where;
                ++offMap;
                continue;
            }
            ++onMap;
            EXPECT_NEAR(actual.latitude, expected.latitude, 1e-9) << where;
            EXPECT_NEAR(actual.longitude, expected.longitude, 1e-9) << where;
        }
    }
    // Both kinds of points were met.
    EXPECT_GT(onMap, 2000);
    EXPECT_GT(offMap, 1000);
}

TEST(EquatorialInterruption, TheInverseAllocatesNothing) {
    const auto sinusoidal = std::make_shared<const ClosedSinusoidal>();
    const auto full = InvertedByLobes(sinusoidal, *IInterruption::MakeGoodeContinental());
    // On the lobes, in the gap between them (-0.75) and beyond them (+-3), where the numeric
    // inverse, made on first use, confirms that there is no point.
    full->Inverse({-0.75, 0.5});
    int found = 0;
    const std::size_t allocations = AllocationProbe::CountDuring([&] {
        // The steps are exact in binary, so the loop visits 25 values of x. The returned latitude
        // is y itself, and a comparison with NaN is false, so only points that were found are
        // added.
        for (double x = -3; x <= 3; x += 0.25) found += full->Inverse({x, 0.5}).latitude == 0.5;
    });
    EXPECT_EQ(allocations, 0u);
    // Of the 25 points three have no preimage, -3, -0.75 and 3, which leaves 22.
    EXPECT_EQ(found, 22);
}

TEST(EquatorialInterruption, OutlineCurves) {
    const auto goode = IInterruption::MakeGoodeContinental();
    struct Case {
        const char* what;
        std::shared_ptr<const IProjection> projectionClass;
        std::size_t curves;
    };
    // Where the poles are lines each lobe has its top or bottom parallel; where they are points
    // the parallels are left out.
    const Case cases[] = {
        {"plate carree", std::make_shared<TestProjections::PlateCarree>(), 18},
        {"sinusoidal", std::make_shared<TestProjections::Sinusoidal>(), 12},
    };
    for (const Case& c : cases) {
        const auto full = Interrupted(c.projectionClass, *goode);
        const auto outline = goode->BuildBoundary(*full);
        ASSERT_NE(outline, nullptr);
        // All the lobes of both hemispheres together form one single path, not one path per lobe.
        ASSERT_EQ(outline->size(), 1u);
        const Joins joins = JoinsOf(*outline->front());
        EXPECT_EQ(joins.curves, c.curves) << c.what;
        EXPECT_TRUE(joins.closed) << c.what;
        // Neighbouring curves need not join to the last bit, since the sides run just inside their
        // edges, but no gap may be wider than 1e-9.
        EXPECT_LT(joins.widestGap, 1e-9) << c.what;
        EXPECT_LT(joins.closingGap, 1e-9) << c.what;
    }
    // The first curve climbs the west edge of the first north lobe from the equator, just inside
    // it, to just below the pole.
    const auto plateCarree = std::make_shared<TestProjections::PlateCarree>();
    const auto full = Interrupted(plateCarree, *goode);
    const auto outline = goode->BuildBoundary(*full);
    const auto first = outline->front()->Begin()->Current();
    EXPECT_EQ(first->Evaluate(0).y, 0);
    EXPECT_NEAR(first->Evaluate(0).x, -kPi, 1e-14);
    // Strictly greater, while the line above allows no more than 1e-14: the start lies inside the
    // lobe by a hair, so it is not taken for a point on the edge itself.
    EXPECT_GT(first->Evaluate(0).x, -kPi);
    // The side stops 16 * 2^-53, about 1.8e-15, short of the pole.
    EXPECT_EQ(first->Evaluate(1).y, kPi / 2 - 16 * std::ldexp(1.0, -53));

    // Empty lists add no curves: the outline is one empty, closed path.
    const Equatorial empty({}, {}, DegreesLongitude(0), false);
    const auto none = empty.BuildBoundary(*Interrupted(plateCarree, empty));
    ASSERT_EQ(none->size(), 1u);
    EXPECT_EQ(JoinsOf(*none->front()).curves, 0u);
    EXPECT_TRUE(none->front()->IsClosed());
    // One empty list: the other's lobes alone, still closed.
    const Equatorial northOnly(kGoodeNorth, {}, DegreesLongitude(0), false);
    const Joins north = JoinsOf(*northOnly.BuildBoundary(*Interrupted(plateCarree, northOnly))->front());
    // Two lobes with three curves each; the empty southern list adds nothing, not even a line
    // along the equator.
    EXPECT_EQ(north.curves, 6u);
}

TEST(EquatorialInterruption, SameKindFixedCentreAndCopies) {
    // Only the northern list, the centre and the flag vary; the southern lobes stay the same, so a
    // difference can come from nothing else.
    const auto make = [](const LongitudePairs& north, double center, bool fixes) {
        return Equatorial(north, kGoodeSouth, DegreesLongitude(center), fixes);
    };
    struct Case {
        const char* what;
        Equatorial a;
        Equatorial b;
        bool same;
    };
    const LongitudePairs shifted = Lobes({{-180, -100}, {-40, 31}});
    const LongitudePairs withNaN = Lobes({{-180, -100}, {-40, kNaN}});
    // The centre counts only if both schemes fix it, and the flags themselves must agree. NaN
    // equals nothing, so a NaN that takes part makes a scheme differ even from an identical one,
    // while a NaN centre that is not fixed is never looked at.
    const Case cases[] = {
        {"identical", make(kGoodeNorth, 0, true), make(kGoodeNorth, 0, true), true},
        {"centres differ, neither fixes", make(kGoodeNorth, 0, false), make(kGoodeNorth, 10, false), true},
        {"centres differ, both fix", make(kGoodeNorth, 0, true), make(kGoodeNorth, 10, true), false},
        {"flags differ", make(kGoodeNorth, 0, true), make(kGoodeNorth, 0, false), false},
        {"a central meridian differs", make(kGoodeNorth, 0, true), make(shifted, 0, true), false},
        {"a list is longer", make(kGoodeNorth, 0, true), make(Lobes({{-180, -100}, {-40, 30}, {100, 120}}), 0, true), false},
        {"NaN in a list", make(withNaN, 0, true), make(withNaN, 0, true), false},
        {"NaN centre, fixed", make(kGoodeNorth, kNaN, true), make(kGoodeNorth, kNaN, true), false},
        {"NaN centre, not fixed", make(kGoodeNorth, kNaN, false), make(kGoodeNorth, kNaN, false), true},
    };
    for (const Case& c : cases) {
        // Asked in both directions, because the comparison must not depend on which scheme is
        // asked.
        EXPECT_EQ(c.a.IsSameKind(c.b), c.same) << c.what;
        EXPECT_EQ(c.b.IsSameKind(c.a), c.same) << c.what;
    }
    const auto goode = IInterruption::MakeGoodeContinental();
    EXPECT_FALSE(goode->IsSameKind(*IInterruption::MakeNil()));
    EXPECT_FALSE(IInterruption::MakeNil()->IsSameKind(*goode));
    EXPECT_TRUE(goode->Clone()->IsSameKind(*goode));
    EXPECT_FALSE(goode->IsNil());
    EXPECT_EQ(goode->GetVersion(), 1);
    EXPECT_EQ(std::string(goode->GetName()), "IInterruption::Equatorial");
    EXPECT_EQ(std::string(goode->GetClassID()), "IInterruption::Equatorial");

    // The centre is written whatever the flag.
    ProjectionCenter center;
    // The result tells whether the scheme fixes the centre, not whether the argument was written.
    // A caller that ignores it would use a centre the scheme does not insist on.
    EXPECT_FALSE(make(kGoodeNorth, -160, false).GetFixedCenter(center));
    EXPECT_TRUE(center.Equals(ProjectionCenter::FromDegrees(0, -160, 0)));
    ProjectionCenter fixed;
    EXPECT_TRUE(make(kGoodeNorth, 25, true).GetFixedCenter(fixed));
    EXPECT_TRUE(fixed.Equals(ProjectionCenter::FromDegrees(0, 25, 0)));

    // MakeEquatorial copies the lists as given, unchecked.
    const LongitudePairs unordered = Lobes({{50, 0}, {-180, 400}});
    const auto made = IInterruption::MakeEquatorial(unordered, {}, true, 12);
    const auto& scheme = dynamic_cast<const Equatorial&>(*made);
    ASSERT_EQ(scheme.GetNorthLobes().size(), 2u);
    EXPECT_EQ(scheme.GetNorthLobes()[1].center.ToScalar(), 400);
    EXPECT_TRUE(scheme.GetSouthLobes().empty());
    EXPECT_EQ(scheme.GetCenterLongitude().ToScalar(), 12);
    EXPECT_TRUE(scheme.FixesCenter());
}

// ---- the stored form ----

Fixture BoggsBytes() {
    Fixture f;
    f.Scheme("IInterruption::Equatorial").Version(0x3000001);
    f.ListHeader(2).Lobe(-180, -100).Lobe(-40, 60);
    f.ListHeader(4).Lobe(-180, -160).Lobe(-100, -60).Lobe(-20, 20).Lobe(80, 140);
    return f.Longitude(0).Bool(true);
}

TEST(EquatorialInterruption, BoggsStoredByteForByte) {
    const auto boggs = IInterruption::MakeBoggs();
    const Bytes written = Written(*boggs);
    EXPECT_EQ(written.size(), 259u);
    // The record is checked twice, against the one spelled out above and against the data file, so
    // a change of the format cannot pass unnoticed.
    EXPECT_EQ(written, BoggsBytes().bytes());
    EXPECT_EQ(written, Committed(LUM_TEST_DATA_DIR "/boggs.bin", written));
    bool atEnd = false;
    const auto back = Read(Committed(LUM_TEST_DATA_DIR "/boggs.bin", written), &atEnd);
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(back->IsSameKind(*boggs));
    std::uint32_t count = 0;
    bool symmetric = true;
    // Classify has to recognise the scheme from the lists just read, which it could not do if
    // reading had altered an edge or a centre.
    EXPECT_EQ(IInterruption::Classify(*back, count, symmetric), IInterruption::kBoggs);
}

TEST(EquatorialInterruption, RoundTripsInTypedAndUntypedStreams) {
    // The values are awkward on purpose: a decimal fraction without exact binary form, an edge of
    // -1e-300, which a detour through text or float could lose, and an empty southern list.
    const Equatorial scheme(Lobes({{-180, -123.456}, {-1e-300, 0.1}}), {}, DegreesLongitude(-7.25), true);
    for (bool typed : {true, false}) {
        PersistMemIOBuffer buffer;
        {
            // The output stream lives in its own block, so writing is over before the buffer is
            // read.
            PersistMemOStream out(buffer);
            out.fTyped = typed;
            scheme.WriteWithClassID(out);
        }
        PersistMemIStream in(buffer);
        // Reader and writer must agree on this setting; a stream written without tags cannot be
        // read as one that has them.
        in.fTyped = typed;
        const auto back = IPersistable::ConstructExpecting<Equatorial>(in, "IInterruption::Equatorial");
        EXPECT_TRUE(in.AtEnd()) << typed;
        EXPECT_TRUE(back->IsSameKind(scheme)) << typed;
        EXPECT_TRUE(back->GetSouthLobes().empty());
    }
    // An untyped stream has no tags at all: identifier 4 + 1 + 25, version 4, two list headers
    // of 4 + 8 + 1, two lobes of 4 + 16, the centre 8 and the flag 1.
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        out.fTyped = false;
        scheme.WriteWithClassID(out);
    }
    // The sum is 109 bytes. The version costs 4 and the two list headers 13 each, including the
    // one of the empty list, which is written all the same.
    EXPECT_EQ(buffer.fBytes.size(), 30u + 4 + 2 * 13 + 2 * 20 + 8 + 1);
}

TEST(EquatorialInterruption, ListsWithUntaggedElementsRead) {
    Fixture f;
    f.Scheme("IInterruption::Equatorial").Version(0x3000001);
    // The second argument 0 says in the list header that the elements carry no tags of their own,
    // so each lobe is just its two longitudes. The reader has to follow that header and not the
    // setting of the whole stream.
    f.ListHeader(2, 0).UntaggedLobe(-180, -90).UntaggedLobe(0, 90);
    f.ListHeader(1, 0).UntaggedLobe(-180, 0);
    f.Longitude(15).Bool(false);
    bool atEnd = false;
    const auto back = Read(f.bytes(), &atEnd);
    EXPECT_TRUE(atEnd);
    const auto& scheme = dynamic_cast<const Equatorial&>(*back);
    EXPECT_TRUE(scheme.IsSameKind(Equatorial(Lobes({{-180, -90}, {0, 90}}), Lobes({{-180, 0}}), DegreesLongitude(15), false)));
    // The stream's tags are back in force after the list: the centre and flag read tagged.
    EXPECT_EQ(scheme.GetCenterLongitude().ToScalar(), 15);
}

TEST(EquatorialInterruption, DamagedRecordsAreRefusedBeforeAllocating) {
    // Puts a damaged northern list into an otherwise sound record with an empty southern list,
    // centre 0 and the flag set, so the refusal can only come from the list under test.
    const auto withNorth = [](const std::function<void(Fixture&)>& north) {
        Fixture f;
        f.Scheme("IInterruption::Equatorial").Version(0x3000001);
        north(f);
        f.ListHeader(0);
        f.Longitude(0).Bool(true);
        return f.bytes();
    };
    const std::string pastEnd = "Read past end of memory stream";
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
    };
    const Case cases[] = {
        {"the largest count", withNorth([](Fixture& f) { f.ListHeader(~std::uint64_t{0}).Lobe(-180, 0); }), pastEnd},
        {"2^40 lobes", withNorth([](Fixture& f) { f.ListHeader(std::uint64_t{1} << 40).Lobe(-180, 0); }), pastEnd},
        {"2^40 untagged lobes", withNorth([](Fixture& f) { f.ListHeader(std::uint64_t{1} << 40, 0).UntaggedLobe(-180, 0); }), pastEnd},
        {"one lobe more than stored", withNorth([](Fixture& f) { f.ListHeader(3).Lobe(-180, 0).Lobe(0, 90); }),
         "Error reading object stream.  Found type(std::vector) but expected type(char)."},
        {"cut short", [] { Bytes b = BoggsBytes().bytes(); b.pop_back(); return b; }(), pastEnd},
        {"the scheme at its first layout",
         [] { Bytes b = BoggsBytes().bytes(); b[34 + 2] = 0; return b; }(),
         "Found unexpected object version 3.0.0.0.  You may need a newer version of Lumora to read this data."},
        {"a list at a later layout", withNorth([](Fixture& f) { f.ListHeader(1, 1, 0x3000001).Lobe(-180, 0); }),
         "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data."},
        {"a lobe at a later layout", withNorth([](Fixture& f) { f.ListHeader(1).Lobe(-180, 0, 0x3000002); }),
         "Found unexpected object version 3.0.0.2.  You may need a newer version of Lumora to read this data."},
        {"a list without its container tag", withNorth([](Fixture& f) { f.Tag(2).Version().Tag(0).Raw(std::uint64_t{0}).Raw(std::uint8_t{1}); }),
         "Error reading object stream.  Found type(std::deque) but expected type(std::vector)."},
        {"a lobe with another tag", withNorth([](Fixture& f) { f.ListHeader(1).Tag(6).Version().Longitude(-180).Longitude(0); }),
         "Error reading object stream.  Found type(unsigned char) but expected type(char)."},
        {"a longitude of another type", withNorth([](Fixture& f) { f.ListHeader(1).Tag(5).Version().Tag(32).Raw(-180.0).Longitude(0); }),
         "Error reading object stream.  Found type(DegreesLatitude) but expected type(DegreesLongitude)."},
    };
    for (const Case& c : cases) {
        std::string error;
        // The message alone would not show whether memory was reserved first. A reader that
        // trusted a count of 2^40 lobes, 16 bytes each, would ask for 16 TiB before noticing the
        // end of the stream.
        const std::size_t largest = AllocationProbe::LargestDuring([&] { error = ErrorOf(c.bytes); });
        EXPECT_EQ(error, c.text) << c.what;
        // Holds for each of the cases, including those that fail on a tag or a version: whatever
        // the count says, no single allocation may reach 4096 bytes.
        EXPECT_LT(largest, 4096u) << c.what;
    }
}

}  // namespace
