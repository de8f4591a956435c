// Converting a previous-generation map: every old setting onto the current record, current
// defaults for the rest, the boundary about the old centre or as corners, the bare ellipsoid,
// the pruned graticule, the placement, and the databases looked up again (reported and left out
// when missing or unrecognised).

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/pageitem/PreviousGenerationMap.h"

#include "core/tests/support/TestRoot.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "earth/Datum.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using PreviousGenerationMaps::FromPreviousGenerationMap;
using PreviousGenerationMaps::PreviousGenerationMap;

// Pops until Pop returns false, so a call returns the waiting messages in the order they come off
// the queue and leaves it empty. The fixture calls it only for that emptying, while the database
// test also reads the texts.
std::vector<std::string> PostedErrors() {
    std::vector<std::string> texts;
    UTF8String text;
    while (ErrorMessages::Pop(text)) texts.push_back(text.s);
    return texts;
}

// The valid starting record that each test changes in a few fields. The static Mercator is built
// once, and its parameters and interruption are handed to every record made here.
PreviousGenerationMap OldMercator() {
    static const MapPageItemChurnDescriptor::Class current = MapTest::Built("Mercator");
    PreviousGenerationMap old;
    old.projectionName = UTF8String("Mercator");
    old.scale = 1;
    old.parameters = current.fParameters;
    old.interruption = current.fInterruption;
    // Mercator's northing grows without bound towards the poles, so the region stops 10 degrees
    // short of each.
    old.north = 80;
    old.south = -80;
    old.semimajorMeters = 6378137;
    // About 21 km shorter than the other semi-axis, so the datum must come out as an ellipsoid and
    // not a sphere.
    old.semiminorMeters = 6356752.314245;
    return old;
}

// ErrorMessages is reached through static calls, so messages left by one test would be popped by
// the next. Draining on both sides keeps the exact count in the database test true. The root
// member lives longer than both calls, because gtest constructs the fixture before SetUp and
// destroys it after TearDown.
class OldMap : public testing::Test {
protected:
    void SetUp() override { PostedErrors(); }
    void TearDown() override { PostedErrors(); }
    TestRoot root;
};

TEST_F(OldMap, SettingsCarryOverAndDefaultsFillTheRest) {
    PreviousGenerationMap old = OldMercator();
    old.xScale = 2;
    old.pruneNorth = true;
    old.pruningLatitude = 70;
    old.centerLongitude = 20;
    old.showTissotNetwork = true;
    old.draft = true;
    // Code 3 is tried here; the table in the next test has 0, 1, 2, 4 and 5.
    old.auxiliaryLatitudeCode = 3;
    const auto map = FromPreviousGenerationMap(old);

    EXPECT_EQ(map->fKind, MapPageItemChurnDescriptor::kRasterDatabases);
    EXPECT_EQ(map->fProjectionName.s, "Mercator");
    EXPECT_EQ(map->fResolution, 1);
    EXPECT_EQ(map->fParameters, old.parameters);
    EXPECT_EQ(map->fRenderQuality, 0);
    EXPECT_EQ(map->fShowTissotNetwork, 1);
    EXPECT_EQ(map->fAuxiliaryLatitude, ProjectionSpec::kRectifying);
    EXPECT_EQ(map->fGeneralizationKind, kDouglasPeucker);
    EXPECT_EQ(map->fGeneralizationLevel, 1);
    EXPECT_FALSE(map->fConvertToBezier || map->fHasUndistortedLocation || map->fCropping);
    // The old record holds degrees and the current one radians: 20 degrees arrives as about 0.349.
    EXPECT_NEAR(map->fCenter.GetLongitude(), 20 * lum::kRadiansPerDegree, 1e-12);
    // The x scale goes into a and c, the y scale into b and d.
    EXPECT_EQ(map->fAffineTransformation[0].x, 2);
    // The test leaves the y scale alone, so 1 is what an unset scale gives; only x was doubled.
    EXPECT_EQ(map->fAffineTransformation[1].y, 1);
    EXPECT_TRUE(map->fDatum->IsEllipsoid());
    std::uint32_t count = 0;
    double degrees = 0;
    // The return value tells whether the pole is pruned, and the two arguments receive the
    // details, so they are compared only after this assertion holds.
    ASSERT_TRUE(map->fGraticule->GetNorthPrimaryPruning(count, degrees));
    // The test sets a flag and a latitude but no count; only the 70 below can be traced to its
    // input.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(degrees, 70);
    // One old latitude serves both poles, each with its own flag: pruning the north must not prune
    // the south.
    EXPECT_FALSE(map->fGraticule->GetSouthPrimaryPruning(count, degrees));
    EXPECT_TRUE(map->fDistortionSpec->Equals(DistortionSpec(2, 2, 17, 0, 0, lum::kPi, 1, INFINITY)));
    ASSERT_TRUE(map->fRangeMap);
    EXPECT_GT(map->fWidth, 300u);
    // Without boundaryRelativeToCenter the extents become corners. The cast gives null for another
    // kind of path, which fails the check.
    EXPECT_TRUE(dynamic_cast<const CornersUserPathSpec*>(map->fUserPathSpec.get()));
    EXPECT_TRUE(map->fDatabases.empty());
}

TEST_F(OldMap, FlagsAndCodesMapOntoTheirCurrentValues) {
    // Draft lowers the render quality from 2 to 0, and the Tissot flag becomes the number 1. The
    // codes differ from row to row, so the code printed on failure is enough to identify the row.
    const struct {
        bool draft;
        bool tissot;
        std::int32_t code;
        std::uint16_t quality;
        std::uint16_t network;
        std::int32_t auxiliary;
    } cases[] = {
        {false, false, 0, 2, 0, ProjectionSpec::kNone},       {true, true, 1, 0, 1, ProjectionSpec::kConformal},
        {false, false, 2, 2, 0, ProjectionSpec::kAuthalic},   {false, false, 4, 2, 0, ProjectionSpec::kParametric},
        {false, false, 5, 2, 0, ProjectionSpec::kGeocentric},
    };
    for (const auto& c : cases) {
        PreviousGenerationMap old = OldMercator();
        old.draft = c.draft;
        old.showTissotNetwork = c.tissot;
        old.auxiliaryLatitudeCode = c.code;
        const auto map = FromPreviousGenerationMap(old);
        EXPECT_EQ(map->fRenderQuality, c.quality) << c.code;
        EXPECT_EQ(map->fShowTissotNetwork, c.network) << c.code;
        EXPECT_EQ(map->fAuxiliaryLatitude, c.auxiliary) << c.code;
    }
}

// The extents are offsets from the old centre: with that centre at longitude 30, the eastern edge
// of 90 lands at 120 and the inside point at (0, 30).
TEST_F(OldMap, ABoundaryAboutTheOldCentreBecomesBoundaryXml) {
    PreviousGenerationMap old = OldMercator();
    old.boundaryRelativeToCenter = true;
    old.boundaryCenterLongitude = 30;
    old.north = 60;
    old.south = -60;
    old.west = -90;
    old.east = 90;
    const auto map = FromPreviousGenerationMap(old);
    EXPECT_EQ(map->fBoundaryPolicy, MapParameters::kMovesWithCenter);
    // A plain pointer into the path that map owns, so map has to stay alive while the text is
    // examined.
    const auto* xml = dynamic_cast<const XMLUserPathSpec*>(map->fUserPathSpec.get());
    ASSERT_TRUE(xml);
    // The rectangle carried 30 degrees east: its inside point and its eastern edge.
    const std::string& text = xml->XML().s;
    const std::size_t inside = text.find("inside='");
    ASSERT_NE(inside, std::string::npos) << text;
    const std::size_t comma = text.find(',', inside);
    // The 8 is the length of "inside='". With the attribute at position 10 and the value "0,30",
    // the latitude starts at 18, the comma is at 19, and the length is 19 - 10 - 8 = 1.
    EXPECT_NEAR(std::stod(text.substr(inside + 8, comma - inside - 8)), 0, 1e-9) << text;
    // stod stops at the first character that cannot belong to a number, so the closing quote needs
    // no trimming.
    EXPECT_NEAR(std::stod(text.substr(comma + 1)), 30, 1e-9) << text;
    // The edge is computed in floating point and printed just under 120, hence the run of nines.
    // The leading comma restricts the match to the second number of a pair, the longitude.
    EXPECT_NE(text.find(",119.99999999999"), std::string::npos) << text;
}

TEST_F(OldMap, DatabasesAreFoundAgainOrReported) {
    const fs::path user(File::GetFolderPath(File::kUserDatabasesFolder).s);
    fs::create_directories(user / "Images");
    // Stored one folder down and with other capitals than the old path's "earth.jpg", so finding
    // it takes a search that enters subfolders and ignores case. copy_file throws if the source
    // image is not installed.
    fs::copy_file("/usr/share/xplanet/images/earth.jpg", user / "Images" / "Earth.JPG");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the conversion opens the file.
    std::ofstream(user / "junk.tif") << "not an image";
    PreviousGenerationMap old = OldMercator();
    // One path for each outcome: found and readable, not found, and found but not an image. The
    // last two leave one message each, in this order.
    old.databasePaths = {UTF8String("Disk:Maps:earth.jpg"), UTF8String("Disk:Maps:gone.vdb"), UTF8String("Disk:junk.tif")};
    const auto map = FromPreviousGenerationMap(old);
    ASSERT_EQ(map->fDatabases.size(), 1u);
    EXPECT_EQ(map->fDatabases[0].fKind, DatabaseAttr::kRasterImage);
    const std::vector<std::string> errors = PostedErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Couldn't find old database Disk:Maps:gone.vdb");
    // rfind with position 0 can match only at the start, so this is a prefix test. The reason
    // after the last newline is left unchecked.
    EXPECT_EQ(errors[1].rfind("Couldn't add old database Disk:junk.tif\nnew database " + (user / "junk.tif").string() + "\n", 0), 0u)
        << errors[1];
}

// Each case starts from a fresh valid record, so only its own fault can cause the throw: a pruning
// latitude beyond 90 degrees, a polar semi-axis twice the equatorial one, or an unknown name. The
// exception's type is left open.
TEST_F(OldMap, ErrorsOfTheParts) {
    PreviousGenerationMap old = OldMercator();
    old.pruneSouth = true;
    old.pruningLatitude = 180;
    EXPECT_ANY_THROW(FromPreviousGenerationMap(old));
    old = OldMercator();
    old.semiminorMeters = 2 * old.semimajorMeters;
    EXPECT_ANY_THROW(FromPreviousGenerationMap(old));
    old = OldMercator();
    old.projectionName = UTF8String("No such projection");
    EXPECT_ANY_THROW(FromPreviousGenerationMap(old));
}

}  // namespace
