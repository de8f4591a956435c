// The interruption presets: their lobe lists, globe gores, the kind codes both ways, what every
// preset does to a class with x = longitude, Goode's continental scheme over the sinusoidal
// against PROJ's interrupted Goode homolosine, and the outlines of the equatorial presets.

#include "evaluation/interruption/Equatorial.h"
#include "evaluation/interruption/Philbrick.h"
#include "evaluation/interruption/Presets.h"
#include "evaluation/interruption/Rosette.h"

#include "InterruptionTestSupport.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace InterruptionTest;
using IInterruption::Equatorial;
using IInterruption::Kind;
using IInterruption::LongitudePairs;

using Maker = std::shared_ptr<IInterruption::Base> (*)();
using Pairs = std::vector<std::pair<double, double>>;

// Pairing each lobe's west edge with its centre turns a lobe list into plain doubles, so that a
// test can compare two lists with one exact EXPECT_EQ. The order of the lobes counts in that
// comparison.
Pairs AsPairs(const LongitudePairs& lobes) {
    Pairs pairs;
    for (const auto& lobe : lobes) pairs.emplace_back(lobe.west.ToScalar(), lobe.center.ToScalar());
    return pairs;
}

// One row of the preset table. A pair in north or south holds a lobe's west edge and its central
// longitude in degrees; the lobe ends where the next begins, and the last one ends at 180. The
// field center is the central longitude the scheme must report, also in degrees.
struct Preset {
    const char* name;
    Maker make;
    Kind kind;
    Pairs north;
    Pairs south;
    bool fixesCenter;
    double center;
};

// Shared by the Boggs, legacy and Goode continental rows. A centre need not be the middle of its
// lobe: the third lobe runs from -20 to 80, whose middle is 30, but it is centred on 20.
const Pairs kBoggsSouth = {{-180, -160}, {-100, -60}, {-20, 20}, {80, 140}};

// Boggs, legacy and Goode continental differ here only in the centre of the second northern lobe:
// 60, 20 and 30. Exact comparison of the lists is therefore what tells them apart.
const std::vector<Preset>& Presets() {
    // Built on the first call and then shared, so the references the loops hold stay valid for the
    // whole run.
    static const std::vector<Preset> presets = {
        {"Boggs", IInterruption::MakeBoggs, IInterruption::kBoggs, {{-180, -100}, {-40, 60}}, kBoggsSouth, true, 0},
        {"legacy", IInterruption::MakeLegacyPreset, IInterruption::kNone, {{-180, -100}, {-40, 20}}, kBoggsSouth, true, 0},
        {"Goode continental", IInterruption::MakeGoodeContinental, IInterruption::kGoodeContinental,
         {{-180, -100}, {-40, 30}}, kBoggsSouth, true, 0},
        {"Goode oceanic", IInterruption::MakeGoodeOceanic, IInterruption::kGoodeOceanic,
         {{-180, -140}, {-100, -10}, {60, 130}}, {{-180, -110}, {-60, 20}, {100, 140}}, true, -160},
        {"McBryde", IInterruption::MakeMcBryde, IInterruption::kMcBryde, {{-180, -140}, {-80, 20}, {80, 140}},
         {{-180, -100}, {-40, 20}, {110, 160}}, true, -180},
        {"hemispheric", IInterruption::MakeHemispheric, IInterruption::kHemispheric, {{-180, -90}, {0, 90}},
         {{-180, -90}, {0, 90}}, false, 0},
        {"segmented", IInterruption::MakeSegmented, IInterruption::kSegmented, {{-180, -90}, {-20, 20}, {60, 130}},
         {{-180, -90}, {-20, 20}, {60, 130}}, true, 0},
        {"sinoidal", IInterruption::MakeSinoidal, IInterruption::kSinoidal, {{-180, -120}, {-60, 60}},
         {{-180, -60}, {60, 120}}, true, 0},
    };
    return presets;
}

// Every scheme a user can pick that lays its lobes side by side.
std::vector<std::pair<std::string, std::shared_ptr<IInterruption::Base>>> SideBySideSchemes() {
    // Yields 52 schemes: the 8 presets, 43 sets of gores (3 to 45) and Philbrick. Rosettes do not
    // belong here, because they turn their lobes about the poles, and x would no longer equal the
    // longitude.
    std::vector<std::pair<std::string, std::shared_ptr<IInterruption::Base>>> schemes;
    for (const Preset& p : Presets()) schemes.emplace_back(p.name, p.make());
    for (std::uint32_t n = 3; n <= 45; ++n) schemes.emplace_back("gores " + std::to_string(n), IInterruption::MakeGlobeGores(n));
    // The name is more than a label for messages: the outline test compares with it to pass over
    // this scheme, so the two strings must stay the same.
    schemes.emplace_back("Philbrick", IInterruption::MakePhilbrick());
    return schemes;
}

TEST(InterruptionPresets, LobeListsCentresAndFlags) {
    for (const Preset& p : Presets()) {
        const auto scheme = p.make();
        // The cast is to a reference, so a maker that returned a scheme of another type would end
        // the test with std::bad_cast instead of going on with a null pointer.
        const auto& equatorial = dynamic_cast<const Equatorial&>(*scheme);
        EXPECT_EQ(AsPairs(equatorial.GetNorthLobes()), p.north) << p.name;
        EXPECT_EQ(AsPairs(equatorial.GetSouthLobes()), p.south) << p.name;
        EXPECT_EQ(equatorial.FixesCenter(), p.fixesCenter) << p.name;
        EXPECT_EQ(equatorial.GetCenterLongitude().ToScalar(), p.center) << p.name;
        ProjectionCenter center;
        // The hemispheric row expects false here, and the centre is compared even then: after the
        // call it must still equal (0, 0, 0).
        EXPECT_EQ(scheme->GetFixedCenter(center), p.fixesCenter) << p.name;
        EXPECT_TRUE(center.Equals(ProjectionCenter::FromDegrees(0, p.center, 0))) << p.name;
    }
}

// The edges are compared exactly, so the loop has to repeat the maker's arithmetic step by step:
// start at -180 and add the width once per lobe. For 12 gores the width is 30, which gives edges
// -180, -150, -120 and centres -165, -135, -105.
TEST(InterruptionPresets, GlobeGoresAreARunningSum) {
    for (std::uint32_t n : {3u, 7u, 12u, 45u}) {
        const auto gores = IInterruption::MakeGlobeGores(n);
        const auto& equatorial = dynamic_cast<const Equatorial&>(*gores);
        // An ASSERT, because the loop below indexes the list up to n and would read past the end
        // of a shorter one.
        ASSERT_EQ(equatorial.GetNorthLobes().size(), n);
        const double width = 360.0 / n;
        double edge = -180;
        for (std::uint32_t k = 0; k < n; ++k) {
            EXPECT_EQ(equatorial.GetNorthLobes()[k].west.ToScalar(), edge) << n << ' ' << k;
            EXPECT_EQ(equatorial.GetNorthLobes()[k].center.ToScalar(), edge + width * 0.5) << n << ' ' << k;
            edge += width;
        }
        EXPECT_EQ(AsPairs(equatorial.GetSouthLobes()), AsPairs(equatorial.GetNorthLobes()));
        EXPECT_FALSE(equatorial.FixesCenter());
        EXPECT_EQ(equatorial.GetCenterLongitude().ToScalar(), 0);
    }
    // The sum drifts from -180 + k w: 7 gores end their sixth lobe a unit in the last place away,
    // which is why the classification must make gores the same way.
    const auto& seven = dynamic_cast<const Equatorial&>(*IInterruption::MakeGlobeGores(7));
    // One lobe whose summed edge differs from the multiplied one is enough, so the flag gathers
    // the seven exact comparisons.
    bool drifted = false;
    for (std::uint32_t k = 0; k < 7; ++k) drifted |= seven.GetNorthLobes()[k].west.ToScalar() != -180 + k * (360.0 / 7);
    EXPECT_TRUE(drifted);

    // 2 and 46 are the nearest counts on either side of the accepted range.
    for (std::uint32_t bad : {0u, 2u, 46u, 1000u})
        EXPECT_EQ(TextOf([&] { IInterruption::MakeGlobeGores(bad); }), "IInterruption: Gore count must be between 3 and 45") << bad;
}

// With x equal to longitude, the shift into a lobe's own longitudes and the offset that sets the
// lobe in its place must cancel. An error in either one shows directly as a difference in x,
// whatever the lobe layout.
TEST(InterruptionPresets, AClassWithXEqualToLongitudeIsUnchanged) {
    const auto plateCarree = std::make_shared<TestProjections::PlateCarree>();
    for (const auto& [name, scheme] : SideBySideSchemes()) {
        const auto full = Interrupted(plateCarree, *scheme);
        double worst = 0;
        // Both steps, 2.5 and 1.25, are exact in binary, so the loops reach 90 and 180 without
        // drift, and the grid includes the poles, both ends of the longitude range and many lobe
        // edges.
        for (double lat = -90; lat <= 90; lat += 2.5) {
            for (double lon = -180; lon <= 180; lon += 1.25) {
                const Spherical p = Deg(lat, lon);
                const Vector2 v = full->Forward(p);
                // Latitude must come through bit for bit, since the lobes shift longitudes only; x
                // is allowed rounding and is judged once per scheme.
                ASSERT_EQ(v.y, p.latitude) << name << ' ' << lat << ' ' << lon;
                worst = std::max(worst, std::fabs(v.x - p.longitude));
            }
        }
        // The offsets are summed lobe by lobe: with 45 gores a few units in the last place.
        EXPECT_LT(worst, 2e-14) << name;
    }
}

TEST(InterruptionPresets, GoodeContinentalOverTheSinusoidalMatchesPROJ) {
    // Rows of `proj +proj=igh +R=1` within 40 degrees of the equator, where the homolosine is
    // the sinusoidal, and away from lobe edges (data/make_goode_table.py).
    const std::vector<std::string> lines = ReferenceTable::Lines(std::string(LUM_TEST_DATA_DIR) + "/goode_igh.txt");
    // An empty table stops the test here and names the file, before a loop that would compare
    // nothing.
    ASSERT_FALSE(lines.empty()) << "goode_igh.txt";
    const TestProjections::Sinusoidal sinusoidal;
    const auto goode = IInterruption::MakeGoodeContinental();
    // The interceptor is called directly, without a full projection around it, so the results are
    // in units of the sphere's radius and compare with a table made for radius 1.
    const auto func = goode->MakeForwardInterceptor(sinusoidal);
    std::size_t rows = 0;
    double worst = 0;
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        double lat, lon, x, y;
        // A row with fewer than four readable numbers fails and is printed, so that leftover
        // values are not compared.
        ASSERT_TRUE(fields >> lat >> lon >> x >> y) << line;
        const Vector2 v = func->Forward(Deg(lat, lon), sinusoidal);
        // Updated before the assertion, which leaves the function at the first row that is off by
        // 1e-12 or more; the summary below is printed only when every row agrees.
        worst = std::max({worst, std::fabs(v.x - x), std::fabs(v.y - y)});
        ASSERT_LT(std::max(std::fabs(v.x - x), std::fabs(v.y - y)), 1e-12) << line;
        ++rows;
    }
    // Guards against a shortened table, whose remaining rows could all match.
    EXPECT_EQ(rows, 1600u);
    std::printf("Goode continental over the sinusoidal against PROJ igh: %zu points, largest difference %.3g\n", rows, worst);
    RecordProperty("goode_igh_rows", static_cast<int>(rows));
}

// The two classes differ at the poles: the sinusoidal shrinks a pole to a point, while x equal to
// longitude stretches it into a line. The joins between lobes are thus tried in both situations.
TEST(InterruptionPresets, EveryOutlineJoinsEndToStart) {
    const std::shared_ptr<const IProjection> classes[] = {std::make_shared<TestProjections::Sinusoidal>(),
                                                          std::make_shared<TestProjections::PlateCarree>()};
    for (const auto& projectionClass : classes) {
        for (const auto& [name, scheme] : SideBySideSchemes()) {
            if (name == "Philbrick") continue;  // its outline needs the junction latitude: its own test
            const auto full = Interrupted(projectionClass, *scheme);  // the outline's curves refer to it
            const auto outline = scheme->BuildBoundary(*full);
            ASSERT_NE(outline, nullptr) << name;
            // All the lobes, north and south, are traced by a single path. This and the null check
            // must stay assertions, because front() below depends on them.
            ASSERT_EQ(outline->size(), 1u) << name;
            const Joins joins = JoinsOf(*outline->front());
            EXPECT_TRUE(joins.closed) << name;
            EXPECT_LT(joins.widestGap, 1e-9) << name;
            EXPECT_LT(joins.closingGap, 1e-9) << name;
        }
    }
}

// Each row gives a scheme and the three results expected of Classify: the kind and its two output
// arguments. Schemes other than gores and rosettes report a count of 1 and no symmetry. Note that
// kNone does not mean uninterrupted: the legacy preset and custom lobe lists get it as well as
// nil.
TEST(InterruptionPresets, ClassifyRecognisesEachKind) {
    struct Case {
        const char* what;
        std::shared_ptr<IInterruption::Base> scheme;
        Kind kind;
        std::uint32_t count;
        bool symmetric;
    };
    const auto lobes = [](const Pairs& pairs) {
        LongitudePairs list;
        for (const auto& [west, center] : pairs) list.push_back({DegreesLongitude(west), DegreesLongitude(center)});
        return list;
    };
    // Both lists are exactly what the gore maker gives for their length: four gores are 90 wide
    // with centres at -135, -45, 45 and 135, and three are 120 wide. The mixed case below is
    // therefore refused only because north and south differ.
    const LongitudePairs four = lobes({{-180, -135}, {-90, -45}, {0, 45}, {90, 135}});
    const LongitudePairs three = lobes({{-180, -120}, {-60, 0}, {60, 120}});
    // Holds the scheme alive, since the reference taken on the next line points into it.
    const auto twelve = IInterruption::MakeGlobeGores(12);
    const auto& gores = dynamic_cast<const Equatorial&>(*twelve);
    const Case cases[] = {
        {"nil", IInterruption::MakeNil(), IInterruption::kNone, 1, false},
        {"McBryde", IInterruption::MakeMcBryde(), IInterruption::kMcBryde, 1, false},
        {"Boggs", IInterruption::MakeBoggs(), IInterruption::kBoggs, 1, false},
        {"Goode continental", IInterruption::MakeGoodeContinental(), IInterruption::kGoodeContinental, 1, false},
        {"Goode oceanic", IInterruption::MakeGoodeOceanic(), IInterruption::kGoodeOceanic, 1, false},
        {"segmented", IInterruption::MakeSegmented(), IInterruption::kSegmented, 1, false},
        {"sinoidal", IInterruption::MakeSinoidal(), IInterruption::kSinoidal, 1, false},
        {"hemispheric", IInterruption::MakeHemispheric(), IInterruption::kHemispheric, 1, false},
        {"legacy", IInterruption::MakeLegacyPreset(), IInterruption::kNone, 1, false},
        {"3 gores", IInterruption::MakeGlobeGores(3), IInterruption::kGlobeGores, 3, false},
        {"12 gores", IInterruption::MakeGlobeGores(12), IInterruption::kGlobeGores, 12, false},
        {"45 gores", IInterruption::MakeGlobeGores(45), IInterruption::kGlobeGores, 45, false},
        {"12 gores fixing the centre", IInterruption::MakeEquatorial(gores.GetNorthLobes(), gores.GetSouthLobes(), true, 0),
         IInterruption::kNone, 1, false},
        {"four lobes north, three south", IInterruption::MakeEquatorial(four, three, false, 0), IInterruption::kNone, 1, false},
        {"four lobes each way, not gores", IInterruption::MakeEquatorial(four, lobes({{-180, -130}, {-90, -45}, {0, 45}, {90, 135}}), false, 0),
         IInterruption::kNone, 1, false},
        {"Philbrick", IInterruption::MakePhilbrick(), IInterruption::kPhilbrick, 1, false},
        {"rosette of 2", IInterruption::MakeRosette(2, false), IInterruption::kRosette, 2, false},
        {"symmetric rosette of 45", IInterruption::MakeRosette(45, true), IInterruption::kRosette, 45, true},
    };
    for (const Case& c : cases) {
        // 99 is a count that no row expects, and the flag starts as true although nearly every row
        // expects false, so a result that Classify failed to write would be noticed.
        std::uint32_t count = 99;
        bool symmetric = true;
        EXPECT_EQ(IInterruption::Classify(*c.scheme, count, symmetric), c.kind) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(symmetric, c.symmetric) << c.what;
    }
}

TEST(InterruptionPresets, ClassifyRaisesTheGoreCountOfListsOfEqualLength) {
    // Equal lists of a length outside 3 to 45 that match no preset are compared with that many
    // gores, whose maker refuses the count.
    const auto lobes = [](std::size_t n) {
        // Lobes one degree wide, starting at -180: lobe k has its west edge at -180 + k and its
        // centre half a degree further east. With n = 0 the list is empty, and two empty lists
        // still count as equal.
        LongitudePairs list;
        for (std::size_t k = 0; k < n; ++k) list.push_back({DegreesLongitude(-180.0 + k), DegreesLongitude(-179.5 + k)});
        return list;
    };
    for (std::size_t n : {0u, 1u, 2u, 46u}) {
        // Building such a scheme succeeds. The error comes from Classify alone, so code that
        // classifies a custom scheme must be ready for an exception.
        const auto scheme = IInterruption::MakeEquatorial(lobes(n), lobes(n), false, 0);
        std::uint32_t count = 0;
        bool symmetric = false;
        EXPECT_EQ(TextOf([&] { IInterruption::Classify(*scheme, count, symmetric); }),
                  "IInterruption: Gore count must be between 3 and 45")
            << n;
    }
}

// The round trip from a code to a scheme and back must return the same code, count and flag. The
// codes are written as numbers on purpose of the check: renumbering a kind would make a row fail.
// Codes that take no count use 1, which is what Classify reports for them.
TEST(InterruptionPresets, MakeFromKindMakesWhatClassifyNames) {
    struct Case {
        std::int32_t code;
        std::uint32_t count;
        bool symmetric;
    };
    const Case cases[] = {{0, 1, false}, {1, 1, false}, {2, 1, false}, {3, 1, false}, {4, 12, false},
                          {4, 45, false}, {5, 1, false}, {6, 1, false}, {7, 1, false}, {8, 2, false},
                          {8, 17, true}, {9, 1, false}, {10, 1, false}};
    for (const Case& c : cases) {
        const auto scheme = IInterruption::MakeFromKind(c.code, c.count, c.symmetric);
        std::uint32_t count = 0;
        // Starts as the opposite of the expected value, so the comparison can only pass if
        // Classify writes it.
        bool symmetric = !c.symmetric;
        EXPECT_EQ(IInterruption::Classify(*scheme, count, symmetric), c.code) << c.code;
        EXPECT_EQ(count, c.count) << c.code;
        EXPECT_EQ(symmetric, c.symmetric) << c.code;
    }
    EXPECT_TRUE(IInterruption::MakeFromKind(0, 12, true)->IsNil());
    // Counts serve only gores and rosettes; the symmetric flag only rosettes.
    EXPECT_TRUE(IInterruption::MakeFromKind(1, 0, true)->IsSameKind(*IInterruption::MakeBoggs()));

    struct Refusal {
        std::int32_t code;
        std::uint32_t count;
        const char* text;
    };
    // Three codes just outside or far from 0 to 10, then the counts next to each range. The lower
    // limits differ: a count of 2 is refused for code 4 but accepted for code 8 in the table
    // above.
    const Refusal refusals[] = {
        {11, 12, "IInterruption::Error: unknown error"},
        {-1, 12, "IInterruption::Error: unknown error"},
        {1000, 12, "IInterruption::Error: unknown error"},
        {4, 2, "IInterruption: Gore count must be between 3 and 45"},
        {4, 46, "IInterruption: Gore count must be between 3 and 45"},
        {8, 1, "IInterruption: Gore count must be between 2 and 45"},
        {8, 46, "IInterruption: Gore count must be between 2 and 45"},
    };
    // Each refusal is provoked twice, once for its text and once for its numeric code. An
    // exception of another type would pass the catch clause and fail the test.
    for (const Refusal& r : refusals) {
        EXPECT_EQ(TextOf([&] { IInterruption::MakeFromKind(r.code, r.count, false); }), r.text) << r.code << ' ' << r.count;
        try {
            IInterruption::MakeFromKind(r.code, r.count, false);
        } catch (const IInterruption::Error& e) {
            // The codes set the causes apart: 1 for a gore count, 2 for a rosette count, 3 for an
            // unknown kind.
            EXPECT_EQ(e.GetCode(), r.code == 4 ? 1 : r.code == 8 ? 2 : 3);
        }
    }
}

}  // namespace
