// The rosette interruption: lobes around the poles, their turns and mirror, the two outline
// paths, and the stored form with its two layouts and refused counts.

#include "evaluation/interruption/Presets.h"
#include "evaluation/interruption/Rosette.h"
#include "runtime/math/Constants.h"

#include "AllocationProbe.h"
#include "InterruptionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace InterruptionTest;
using IInterruption::Rosette;
using IInterruption::RosetteFunc;

using lum::kPi;
// The maker and the reader of stored rosettes must both refuse a count with this text. Rosettes
// start at 2 lobes, whereas the gores' message says 3.
const char* const kCountText = "IInterruption: Gore count must be between 2 and 45";

// Where the class puts p turned about c by `angle`, counterclockwise.
Vector2 Turned(Vector2 p, Vector2 c, double angle) {
    // Works on the offset from c, so that c itself stays fixed. About the origin, a quarter turn
    // takes (1, 0) to (0, 1), up to rounding.
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * std::cos(angle) - dy * std::sin(angle), c.y + dx * std::sin(angle) + dy * std::cos(angle)};
}

// A lobe owns its west edge but not its east edge, so each longitude belongs to exactly one lobe.
// With four lobes the mapped longitude runs from -45 degrees up to, but not including, 45: a point
// at 45 goes to the lobe on 90 and becomes 45 - 90 = -45.
TEST(RosetteInterruption, LobesAreHalfOpenAboutTheirCentralLongitudes) {
    const TestProjections::PlateCarree plateCarree;
    const RosetteFunc four(plateCarree, 4, false);  // lobes of a quarter turn, centred on 0, 90, 180, -90
    struct Case {
        const char* what;
        double longitude;  // radians
        double mapped;
    };
    const Case cases[] = {
        {"the centre of the first lobe", 0, 0},
        {"the first lobe's west edge", -kPi / 4, -kPi / 4},
        {"the first lobe's east edge begins the next lobe", kPi / 4, -kPi / 4},
        {"inside the lobe on 90 E", 2.0, 2.0 - kPi / 2},
        {"+180 in the lobe on 180", kPi, 0},
        {"-180 in the lobe on 180", -kPi, 0},
        {"the west edge of the lobe on 90 W", -3 * kPi / 4, -kPi / 4},
    };
    // The lobe on 180 straddles the date line, so both +180 and -180 have to come out as 0.
    for (const Case& c : cases) {
        const Spherical mapped = four.MapToLobe({0.5, c.longitude, 0.0});
        EXPECT_NEAR(mapped.longitude, c.mapped, 1e-15) << c.what;
        EXPECT_EQ(mapped.latitude, 0.5) << c.what;
    }
    // Height and wrap count are not carried over.
    Spherical high(0.5, 0.1, 0.25);
    high.wrap = 3;
    EXPECT_EQ(four.MapToLobe(high).height, 0);
    EXPECT_EQ(four.MapToLobe(high).wrap, 0);
    // Invalid points are unmappable.
    for (const Spherical& p : {Spherical(kNaN, 0, 0), Spherical(0, 3.2, 0), Spherical(1.6, 0, 0), Spherical(0, 0, kNaN)}) {
        // The four points are a NaN latitude, a longitude just above pi, a latitude just above pi
        // / 2 and a NaN height. The height is checked although it is otherwise dropped, and both
        // mapped coordinates become NaN, which Forward passes on.
        const Spherical mapped = four.MapToLobe(p);
        EXPECT_TRUE(std::isnan(mapped.latitude) && std::isnan(mapped.longitude));
        const Vector2 v = four.Forward(p, plateCarree);
        EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y));
    }
}

TEST(RosetteInterruption, LobesTurnAboutThePoles) {
    const TestProjections::Sinusoidal sinusoidal;
    // The lobes turn about the images of the poles, not the poles' coordinates, so these points
    // are taken from the class itself. For the sinusoidal they are (0, pi / 2) and (0, -pi / 2).
    const Vector2 north = sinusoidal.Forward({kPi / 2, 0, 0});
    const Vector2 south = sinusoidal.Forward({-kPi / 2, 0, 0});
    const Vector2 origin = sinusoidal.Forward({0, 0, 0});

    // Two lobes: 100 degrees lies in the lobe on 180 and is turned half a turn about the pole.
    const RosetteFunc two(sinusoidal, 2, false);
    // Two lobes are 180 degrees wide, so 100 lies past the edge at 90 and becomes 100 - 180 = -80.
    // The half turn about the north pole then carries the point to the far side, at a y of 5 pi /
    // 6, above the pole's image.
    const Spherical p = Deg(30, 100);
    EXPECT_NEAR(two.MapToLobe(p).longitude, -80 * kDegree, 1e-15);
    const Vector2 expected = Turned(sinusoidal.Forward(Deg(30, -80)), north, kPi);
    EXPECT_NEAR(two.Forward(p, sinusoidal).x, expected.x, 1e-15);
    EXPECT_NEAR(two.Forward(p, sinusoidal).y, expected.y, 1e-15);

    // Not symmetric: the south lobes turn the other way about the south pole's image.
    const RosetteFunc five(sinusoidal, 5, false);
    // Five lobes are 72 degrees wide, and the one on 144 covers 108 to 180, so 150 becomes 6. The
    // turn is by the lobe's central longitude, with a minus sign in the south.
    const Spherical q = Deg(-40, 150);  // in the lobe on 144
    const Vector2 turnedSouth = Turned(sinusoidal.Forward(Deg(-40, 6)), south, -144 * kDegree);
    EXPECT_NEAR(five.Forward(q, sinusoidal).x, turnedSouth.x, 1e-14);
    EXPECT_NEAR(five.Forward(q, sinusoidal).y, turnedSouth.y, 1e-14);

    // Symmetric: a southern point lands at the mirror, across the line through the image of
    // (0, 0), of where its mirrored northern point lands.
    const RosetteFunc mirrored(sinusoidal, 5, true);
    // One ordinary point, one barely south of the equator and one near the pole, to cover both
    // ends of the mirrored half.
    for (const auto& [lat, lon] : {std::pair(-40.0, 150.0), std::pair(-0.5, -3.0), std::pair(-89.0, 71.0)}) {
        const Vector2 southern = mirrored.Forward(Deg(lat, lon), sinusoidal);
        const Vector2 northern = mirrored.Forward(Deg(-lat, lon), sinusoidal);
        EXPECT_NEAR(southern.x, northern.x, 1e-15);
        EXPECT_NEAR(southern.y, 2 * origin.y - northern.y, 1e-15);
        // For a symmetric rosette MapToLobe already returns the northern latitude; the reflection
        // back to the south is left to Forward.
        EXPECT_EQ(mirrored.MapToLobe(Deg(lat, lon)).latitude, Deg(-lat, lon).latitude);
    }
    // The equator is northern.
    EXPECT_EQ(mirrored.Forward(Deg(0, 10), sinusoidal).y, five.Forward(Deg(0, 10), sinusoidal).y);

    const auto copy = mirrored.Clone();
    EXPECT_EQ(copy->Forward(Deg(-20, 100), sinusoidal).x, mirrored.Forward(Deg(-20, 100), sinusoidal).x);
    EXPECT_FALSE(copy->AltersProperties());
    // Stays false even here, where the southern half is drawn as a reflection.
    EXPECT_FALSE(copy->IsMirrored());
}

TEST(RosetteInterruption, CountsKindsAndCentre) {
    EXPECT_EQ(IInterruption::MakeRosette(2, true)->GetVersion(), 1);
    EXPECT_NO_THROW(IInterruption::MakeRosette(45, false));
    // 65536 + 4 would turn into a valid 4 if it were cut to 16 bits, the width of the stored
    // count, so the range must be checked on the full 32-bit argument.
    for (std::uint32_t bad : {0u, 1u, 46u, 65535u, 65536u + 4u})
        EXPECT_EQ(TextOf([&] { IInterruption::MakeRosette(bad, false); }), kCountText) << bad;

    const auto rosette = IInterruption::MakeRosette(6, true);
    const auto& typed = dynamic_cast<const Rosette&>(*rosette);
    EXPECT_EQ(typed.GetLobeCount(), 6u);
    EXPECT_TRUE(typed.IsSymmetric());
    EXPECT_EQ(std::string(rosette->GetName()), "IInterruption::Rosette");
    EXPECT_FALSE(rosette->IsNil());
    struct Case {
        std::uint32_t count;
        bool symmetric;
        bool same;
    };
    // Both the count and the flag take part in the comparison; changing either one alone makes a
    // different scheme.
    for (const Case& c : {Case{6, true, true}, Case{6, false, false}, Case{7, true, false}})
        EXPECT_EQ(rosette->IsSameKind(*IInterruption::MakeRosette(c.count, c.symmetric)), c.same) << c.count << c.symmetric;
    EXPECT_FALSE(rosette->IsSameKind(*IInterruption::MakeNil()));
    // Six gores have the same number of lobes, but an equal count does not make them the same
    // kind.
    EXPECT_FALSE(rosette->IsSameKind(*IInterruption::MakeGlobeGores(6)));
    EXPECT_TRUE(rosette->Clone()->IsSameKind(*rosette));

    ProjectionCenter center;
    EXPECT_TRUE(rosette->GetFixedCenter(center));
    EXPECT_TRUE(center.Equals(ProjectionCenter(0, 0, 0)));
}

TEST(RosetteInterruption, OutlinesCloseAroundEachPole) {
    const auto sinusoidal = std::make_shared<TestProjections::Sinusoidal>();
    for (std::uint32_t count : {2u, 3u, 45u}) {
        for (bool symmetric : {false, true}) {
            const auto rosette = IInterruption::MakeRosette(count, symmetric);
            const auto full = Interrupted(sinusoidal, *rosette);
            const auto outline = rosette->BuildBoundary(*full);
            ASSERT_NE(outline, nullptr);
            // One closed path for each pole, the northern first. The front() and back() calls
            // below rely on that order.
            ASSERT_EQ(outline->size(), 2u);
            for (const auto& path : *outline) {
                const Joins joins = JoinsOf(*path);
                // Each lobe adds three curves to a path, so 2 lobes give 6 and 45 give 135.
                EXPECT_EQ(joins.curves, 3 * count) << count << symmetric;
                EXPECT_TRUE(joins.closed) << count << symmetric;
                EXPECT_LT(joins.widestGap, 1e-9) << count << symmetric;
                EXPECT_LT(joins.closingGap, 1e-9) << count << symmetric;
            }
            // The north path starts at the north pole's image, the south path at the south pole's
            // (mirrored for a symmetric rosette).
            const Vector2 northStart = outline->front()->Begin()->Current()->Evaluate(0);
            const Vector2 southStart = outline->back()->Begin()->Current()->Evaluate(0);
            EXPECT_NEAR(northStart.y, kPi / 2, 1e-15);
            EXPECT_NEAR(southStart.y, -kPi / 2, 1e-15);
        }
    }
    // Each lobe's edges stop 64 * 2^-53 rad short of the equator, that far inside the lobe.
    const auto rosette = IInterruption::MakeRosette(4, false);
    const auto full = Interrupted(sinusoidal, *rosette);
    const auto first = rosette->BuildBoundary(*full)->front()->Begin()->Current();
    // This is 2^-47, about 7.1e-15. The tolerances below are smaller than that, so an edge that
    // ran right up to the equator would fail.
    const double inset = 64 * std::ldexp(1.0, -53);
    EXPECT_NEAR(first->Evaluate(1).y, inset, 3e-16);
    EXPECT_NEAR(first->Evaluate(1).x, kPi / 4 - inset, 1e-15);
}

// ---- the stored form ----

Fixture RosetteBytes(std::uint32_t version, std::uint16_t count) {
    // The flag is left out, because the earlier layout has none; callers testing the current
    // layout append it themselves.
    Fixture f;
    f.Scheme("IInterruption::Rosette").Version(version).U16(count);
    return f;
}

TEST(RosetteInterruption, StoredByteForByte) {
    const auto rosette = IInterruption::MakeRosette(4, false);
    const Bytes written = Written(*rosette);
    EXPECT_EQ(written.size(), 44u);
    EXPECT_EQ(written, RosetteBytes(0x3000002, 4).Bool(false).bytes());
    EXPECT_EQ(written, Committed(LUM_TEST_DATA_DIR "/rosette.bin", written));
    bool atEnd = false;
    const auto back = Read(Committed(LUM_TEST_DATA_DIR "/rosette.bin", written), &atEnd);
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(back->IsSameKind(*rosette));

    // The earlier layout stored the count alone: such rosettes are symmetric.
    const auto old = Read(RosetteBytes(0x3000001, 7).bytes(), &atEnd);
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(old->IsSameKind(*IInterruption::MakeRosette(7, true)));
}

TEST(RosetteInterruption, StoredCountsOutsideTheRangeAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
    };
    std::vector<Case> cases;
    // Both layouts are tried with each count, since both must apply the same limits. 65535 is the
    // largest value the stored field can hold.
    for (std::uint16_t count : {0, 1, 46, 65535}) {
        cases.push_back({"count", RosetteBytes(0x3000002, count).Bool(true).bytes(), kCountText});
        cases.push_back({"count, earlier layout", RosetteBytes(0x3000001, count).bytes(), kCountText});
    }
    cases.push_back({"the first layout", RosetteBytes(0x3000000, 4).bytes(),
                     "Found unexpected object version 3.0.0.0.  You may need a newer version of Lumora to read this data."});
    cases.push_back({"a later layout", RosetteBytes(0x3000003, 4).Bool(true).bytes(),
                     "Found unexpected object version 3.0.0.3.  You may need a newer version of Lumora to read this data."});
    // The stream tags its values with their types, so a wider integer is refused for its type even
    // though 4 is a valid count.
    cases.push_back({"a 32-bit count", Fixture().Scheme("IInterruption::Rosette").Version(0x3000002).Tag(10).Raw(std::uint32_t{4}).Bool(true).bytes(),
                     "Error reading object stream.  Found type(uint32_t) but expected type(uint16_t)."});
    // In the current layout a missing flag is an error; it does not fall back to symmetric as the
    // earlier layout does.
    cases.push_back({"no flag", RosetteBytes(0x3000002, 4).bytes(), "Read past end of memory stream"});
    for (const Case& c : cases) {
        std::string error;
        // The text is assigned to a variable outside the lambda, so one read yields both the error
        // and the largest allocation. The limit of 4096 makes sure that a count such as 65535 is
        // refused before memory is reserved for it.
        const std::size_t largest = AllocationProbe::LargestDuring([&] { error = ErrorOf(c.bytes); });
        EXPECT_EQ(error, c.text) << c.what;
        EXPECT_LT(largest, 4096u) << c.what;
    }
}

}  // namespace
