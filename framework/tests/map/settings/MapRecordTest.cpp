// The map settings record: the rebuild's layout, the size request, keeping the extent of a copy,
// and the boundary that moves with the centre.

#include "framework/tests/support/map/MapTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include "AllocationProbe.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using MapTest::Built;
using MapTest::Record;
using Descriptor = MapPageItemChurnDescriptor::Class;

TEST(MapRecord, ARebuildLaysTheMapOutAtItsScale) {
    const Descriptor map = Built("Mercator", 2, 1, nullptr, std::make_shared<CornersUserPathSpec>(60, -60, -90, 90));
    // 180 degrees of longitude at 2 pixels a degree, margins taken off.
    EXPECT_NEAR(map.fWidth, 360, 4);
    EXPECT_EQ(map.fRangeWidth - map.fWidth, map.fRangeHeight - map.fHeight);
    EXPECT_GT(map.fRangeWidth, map.fWidth);
    EXPECT_NEAR(map.fMatrixPixelsPerDegree, 2, 1e-12);
    EXPECT_TRUE(map.HasExtent());
    EXPECT_FALSE(std::isnan(map.fImageOrigin.x));
    EXPECT_NE(map.fRangeMap, nullptr);
    EXPECT_NE(map.fFullProjection, nullptr);
    EXPECT_EQ(map.fRangeMap->Width(), map.fRangeWidth);
}

TEST(MapRecord, ASizeRequestRescalesWithinTwoPassesAndIsConsumed) {
    struct Case {
        double requested;
        bool fit;
    };
    const Descriptor base = Built("Mercator", 2, 1, nullptr, std::make_shared<CornersUserPathSpec>(60, -60, -90, 90));
    for (const Case c : {Case{2.0 * base.fWidth, true}, Case{base.fWidth + 1.0, true}, Case{3.0 * base.fWidth, false}}) {
        Descriptor map = base;
        map.fRequestedSize = Vector2(c.requested, 17);
        map.fFitToRequestedSize = c.fit;
        map.Rebuild();
        EXPECT_FALSE(map.fFitToRequestedSize);
        if (!c.fit) {
            EXPECT_EQ(map.fScale, base.fScale);
            EXPECT_EQ(map.fWidth, base.fWidth);
        } else {
            EXPECT_LT(std::fabs(map.fWidth - c.requested), 2) << c.requested;
            EXPECT_NEAR(map.fScale / base.fScale, c.requested / base.fWidth, 0.01) << c.requested;
        }
    }
}

TEST(MapRecord, AFitRequestOnARecordNeverLaidOutReachesTheWidth) {
    Descriptor map = Record("Mercator", 1, 1, nullptr, std::make_shared<CornersUserPathSpec>(60, -60, -90, 90));
    map.fRequestedSize = Vector2(720, 0);
    map.fFitToRequestedSize = true;
    map.Rebuild();
    // The first pass lays it out, the second fits it: no third pass.
    EXPECT_LT(std::fabs(map.fWidth - 720.0), 0.02 * 720);
    EXPECT_NEAR(map.fScale, 4, 0.1);
}

TEST(MapRecord, ACopyRebuiltKeepsTheSourcesExtent) {
    const Descriptor source = Built("Lambert azimuthal equal-area", 3);
    Descriptor shifted = source;
    // A stored extent wider than the range: a copy keeps it rather than measuring anew.
    shifted.fExtentMin = source.fExtentMin - Vector2(40, -40);
    shifted.fExtentMax = source.fExtentMax + Vector2(40, -40);
    for (const Descriptor* s : {&source, static_cast<const Descriptor*>(&shifted)}) {
        const auto copy = Descriptor::CopyAndRebuild(*s);
        EXPECT_FALSE(copy->fRebuilding);
        EXPECT_EQ(copy->fExtentMin.x, s->fExtentMin.x);
        EXPECT_EQ(copy->fExtentMin.y, s->fExtentMin.y);
        EXPECT_EQ(copy->fExtentMax.x, s->fExtentMax.x);
        EXPECT_EQ(copy->fExtentMax.y, s->fExtentMax.y);
        EXPECT_EQ(copy->fImageOrigin.x, s->fImageOrigin.x);
        EXPECT_EQ(copy->fImageOrigin.y, s->fImageOrigin.y);
    }
    const auto same = Descriptor::CopyAndRebuild(source);
    EXPECT_EQ(same->fWidth, source.fWidth);
    EXPECT_EQ(same->fHeight, source.fHeight);
    EXPECT_EQ(same->fRangeWidth, source.fRangeWidth);
    const auto wide = Descriptor::CopyAndRebuild(shifted);
    EXPECT_GE(wide->fRangeWidth, source.fRangeWidth + 70);
}

// What a renderer draws from: switching its projections' range tests leaves the source's (and
// its range map's) alone, and with the same switch they project as the source's.
TEST(MapRecord, ACopyOwningItsProjectionsProjectsAsTheSourceWithoutSharingThem) {
    const Descriptor maps[] = {Built("Lambert azimuthal equal-area", 3), Built("sinusoidal", 1.5),
                               Built("Mercator", 2, 1, nullptr, std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(10, 20), 30))};
    for (const Descriptor& source : maps) {
        SCOPED_TRACE(source.fProjectionName.s);
        const auto copy = Descriptor::CopyOwningProjections(source);
        EXPECT_NE(copy->fFullProjection, source.fFullProjection);
        EXPECT_NE(copy->fBaseProjection, source.fBaseProjection);

        const bool before = source.fFullProjection->GetRangeTest();
        copy->fFullProjection->SetRangeTest(!before);
        copy->fBaseProjection->SetRangeTest(!before);
        EXPECT_EQ(source.fFullProjection->GetRangeTest(), before);
        EXPECT_EQ(source.fBaseProjection->GetRangeTest(), before);
        // With the same switch the copy projects as the source, in both states (the capped map
        // refuses what lies beyond its cap only with the test on).
        for (const bool test : {false, true}) {
            source.fFullProjection->SetRangeTest(test);
            copy->fFullProjection->SetRangeTest(test);
            for (int i = 0; i < 200; ++i) {
                const Spherical point((i % 20 * 9 - 85) * lum::kRadiansPerDegree, (i / 20 * 36 - 178) * lum::kRadiansPerDegree, 0);
                const Vector2 a = source.fFullProjection->Forward(point), b = copy->fFullProjection->Forward(point);
                EXPECT_TRUE(a == b || (std::isnan(a.x) && std::isnan(b.x))) << test << " " << i;
            }
        }
        source.fFullProjection->SetRangeTest(before);
    }
    // A record never built has nothing to copy.
    Descriptor bare = Record("Mercator");
    bare.OwnProjections();
    EXPECT_EQ(bare.fFullProjection, nullptr);
}

TEST(MapRecord, AnExtentWithANaNIsMeasuredAnewEvenWhenKept) {
    const Descriptor source = Built("Lambert azimuthal equal-area", 3);
    Descriptor broken = source;
    broken.fExtentMin = source.fExtentMin - Vector2(40, -40);
    broken.fExtentMax.y = std::nan("");
    broken.RebuildKeepingExtent();
    EXPECT_EQ(broken.fExtentMin.x, source.fExtentMin.x);
    EXPECT_EQ(broken.fExtentMax.y, source.fExtentMax.y);
    EXPECT_EQ(broken.fWidth, source.fWidth);
}

TEST(MapRecord, ABoundaryGivenAboutTheCentreMovesWithIt) {
    const auto cap = std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(0, 0), 20);
    for (const std::int32_t policy : {0, 1}) {
        Descriptor map = Record("Mercator", 2, 1, nullptr, cap);
        map.fBoundaryPolicy = policy;
        map.Rebuild();
        const std::uint32_t before = map.fWidth;
        const Vector2 originBefore = map.fImageOrigin;
        map.fCenter = ProjectionCenter(0, 40 * lum::kRadiansPerDegree, 0);
        map.Rebuild();
        EXPECT_NEAR(map.fWidth, before, 2) << policy;
        // The cap's image is measured on the plane: with the policy it keeps its place relative to
        // the centre, without it it moves 40 degrees west.
        if (policy == 1)
            EXPECT_NEAR(map.fImageOrigin.x, originBefore.x, 1e-6);
        else
            EXPECT_LT(map.fImageOrigin.x, originBefore.x - 0.5);
    }
}

// A perspective conic with standard parallels 30 and 60 degrees over the region between -60 and
// 60 degrees of latitude and `west` to `east` of longitude, at `scale` pixels a degree. The map
// stops at 40 degrees south; below it the cone's radius runs to infinity at 45 degrees south.
Descriptor PerspectiveConicRegion(double scale, double west, double east) {
    Descriptor map = Record("perspective conic", scale, 1, nullptr, std::make_shared<CornersUserPathSpec>(60, -60, west, east));
    auto parameters = std::make_shared<ProjectionParameterArray>(*map.fParameters);
    for (const auto& [index, degrees] : {std::pair{1, 30.0}, std::pair{2, 60.0}}) {
        const auto parallel = std::dynamic_pointer_cast<DegreesAngleParameterValue>(parameters->Value(index));
        if (parallel) parallel->SetValue(degrees);
    }
    map.fParameters = parameters;
    return map;
}

// The child's side: 0 when the western half of the band builds half as wide as the whole band
// and as high.
[[noreturn]] void BuildHalfBandUnderAMemoryLimit() {
    constexpr rlim_t kLimit = rlim_t{4} << 30;
    const rlimit limit{kLimit, kLimit};
    setrlimit(RLIMIT_AS, &limit);
    Descriptor half = PerspectiveConicRegion(0.25, -180, 0);
    half.Rebuild();
    Descriptor whole = PerspectiveConicRegion(0.25, -180, 180);
    whole.Rebuild();
    const bool halved = half.fWidth * 2 + 2 >= whole.fWidth && half.fWidth * 2 <= whole.fWidth + 2 && half.fHeight == whole.fHeight;
    std::exit(halved ? 0 : 3);
}

// The sides of the region's meridians run through the far parallels towards the singularity;
// they were flattened pixel by pixel along an image without end (more than 13 GB before the
// process died). Built under an address-space limit, in a child process.
TEST(MapRecord, ARegionWhoseEdgesRunTowardsASingularityBuildsInBoundedMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BuildHalfBandUnderAMemoryLimit(), testing::ExitedWithCode(0), "");
}

// The same region too large for the pixel limit is refused before its grid exists.
TEST(MapRecord, TheSameRegionBeyondThePixelLimitIsRefusedBeforeItsGridIsAllocated) {
    Descriptor map = PerspectiveConicRegion(60, -180, 0);
    std::string error = "no error";
    const std::size_t largest = AllocationProbe::LargestDuring([&] {
        try {
            map.Rebuild();
        } catch (const IRangeMap::Error& e) {
            error = e.what();
        }
    });
    EXPECT_EQ(error, "IRangeMapError: The map is too big");
    EXPECT_LT(largest, std::size_t{64} << 20);
}

}  // namespace
