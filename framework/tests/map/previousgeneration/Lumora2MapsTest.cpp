// Every old projection code whose entry the catalogue holds opens as a map: a one-map document of
// that code is read and converted into rebuilt settings of that projection, keeping the old
// parameters where the projection takes them; and the record's fields land where the old program
// meant them.

#include "map/previousgeneration/Lumora2Maps.h"
#include "map/previousgeneration/Lumora2Projections.h"

#include "Lumora2DocumentWriter.h"
#include "TestRoot.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/FileAccess.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Lumora2Test::OldMap;

// Writes a document holding just this map and reads it back, so the tests start from real document
// bytes and not from a hand-made record. The byte buffer stays in scope until reading is over, and
// at(0) throws if no map was read.
Lumora2::MapRecord ReadOne(const OldMap& old) {
    const auto bytes = Lumora2Test::Document({old});
    File::ReadOnlyMemFile file(bytes.data(), bytes.data() + bytes.size(), UTF8String("old document"));
    std::vector<Lumora2::MapRecord> maps;
    Lumora2::ReadDocument(file, maps);
    return maps.at(0);
}

// Turns the registry's unknown-name exception into false. Other exceptions pass through and fail
// the calling test.
bool Registered(const UTF8String& name) {
    try {
        ProjectionManager::FindEntry(name);
        return true;
    } catch (const ProjectionManagerError&) {
        return false;
    }
}

// Old reals each projection takes, on a region it shows; every code with parameters or a step
// whose projection is registered.
struct OldProjection {
    std::uint16_t code;
    // A row may list fewer than six reals; aggregate initialization sets the rest to zero, so {30}
    // means 30 followed by five zeros.
    std::array<double, 6> p;
    std::array<double, 4> extents;  // north, south, west, east
};
constexpr std::array<double, 4> kWorld = {60, -60, -60, 60};
// Contains 30 and 60, which code 37 takes as its standard parallels.
constexpr std::array<double, 4> kMidLatitudes = {70, 20, -60, 60};
// Reaches 20 degrees each way, so the two anchors of codes 55 and 56, (0, -20) and (0, 20), lie on
// its western and eastern edges.
constexpr std::array<double, 4> kSmall = {20, -20, -20, 20};
const OldProjection kOldProjections[] = {
    {1, {0.9996}, kWorld},  {5, {30}, kWorld},           {7, {30}, kWorld},          {16, {30}, kWorld},
    {32, {2}, kWorld},      {36, {20}, kWorld},          {37, {30, 60}, kMidLatitudes}, {38, {30, 60}, kMidLatitudes},
    {39, {}, {30, 0, -90, -60}},       {40, {30, 60}, kMidLatitudes}, {41, {45, 90}, kMidLatitudes}, {43, {}, kWorld},
    {44, {30}, kWorld},     {46, {30}, kWorld},          {51, {35786}, kSmall},      {54, {45}, kSmall},
    {55, {0, -20, 0, 20}, kSmall}, {56, {0, -20, 0, 20}, kSmall}, {57, {30, 20}, kSmall}, {59, {20}, kSmall},
    {66, {2}, kWorld},      {67, {0.25}, kWorld},         {69, {10, -20, 10, 20, -20, 0}, kSmall},
    {70, {0, 1000, 10}, kSmall}, {76, {0, 90}, kWorld},  {81, {}, kWorld},           {83, {}, kWorld},
    {85, {45}, kWorld},     {90, {}, kWorld},            {671, {0.5}, kWorld},       {672, {0.8, 0.41421356237309515}, kWorld},  // the scale the stretch implies,
    {682, {30}, kWorld},    {683, {0.5}, kWorld},        {689, {30}, kWorld},        {691, {0, 1.183136, 2.5}, kWorld},
    {692, {30, 60}, kMidLatitudes}, {797, {30, 2}, kWorld}, {798, {30}, kWorld},     {799, {30}, kWorld},
    {896, {45}, kSmall},    {897, {1.5, 2}, kSmall},
};

TEST(Lumora2Maps, OldProjectionsOpenAsMapsKeepingTheirParameters) {
    std::vector<std::uint16_t> notKept;
    for (const OldProjection& row : kOldProjections) {
        // Names the code in each failure below, including those that print no name themselves.
        SCOPED_TRACE(row.code);
        OldMap old;
        old.projectionCode = row.code;
        old.p = row.p;
        old.extents = row.extents;
        // Becomes the map's scale, as the field test below shows.
        old.valueAt214 = 0.25;
        const Lumora2::MapRecord record = ReadOne(old);
        // Checked before converting, so a name the catalogue lacks is reported as such and not as
        // a failed conversion. An ASSERT also ends the whole loop, unlike the catch below.
        ASSERT_TRUE(Registered(record.projectionName)) << record.projectionName.s;
        MapPageItemChurnDescriptor::Shared settings;
        try {
            settings = Lumora2::FromLumora2Record(record);
        } catch (const std::exception& e) {
            ADD_FAILURE() << record.projectionName.s << ": " << e.what();
            // settings is still empty after a throw, so the checks below would dereference null.
            // Moving on also lets the remaining codes run.
            continue;
        }
        // Compares descriptors and not names, since a conversion may return the same projection
        // under another name.
        EXPECT_EQ(ProjectionManager::FindDescriptor(record.projectionName), ProjectionManager::FindDescriptor(settings->fProjectionName))
            << record.projectionName.s << " became " << settings->fProjectionName.s;
        ASSERT_NE(settings->fRangeMap, nullptr);
        // Equals compares contents, so a rebuilt array with the same values counts as kept. Codes
        // that differ are collected, and the final comparison prints them all at once.
        if (!settings->fParameters->Equals(*record.parameters)) notKept.push_back(row.code);
    }
    EXPECT_EQ(notKept, (std::vector<std::uint16_t>{}));
}

// Follows one record through both stages: first into the previous-generation record, whose fields
// are checked, then into current settings. The test above goes straight to settings through
// FromLumora2Record and cannot see the step between.
TEST(Lumora2Maps, FieldsGoWhereTheOldProgramMeantThem) {
    // This test has no fixture, so it makes its own root, declared first and therefore destroyed
    // last.
    const TestRoot root;
    OldMap old;
    old.flags = {true, true, true, false, true, true};
    // Arrives as auxiliaryLatitudeCode 2, which the second conversion would turn into the authalic
    // latitude.
    old.kindCode = 2;
    old.boundaryLatitude = 5;
    old.boundaryLongitude = 30;
    old.boundaryRotation = 0;
    // The spacings differ so that a swap would show: the first must reach the parallels and the
    // second the meridians. The value 60 is the latitude at which the meridians are pruned.
    old.graticuleSpacing1 = 10;
    old.graticuleSpacing2 = 20;
    old.graticuleValue = 60;
    // In the order north, south, west, east. North and east differ in size, so the checks on 40
    // and 60 would notice a mix-up between them.
    old.extents = {40, -40, -60, 60};
    old.centerLongitude = 30;
    old.centerRotation = 0;
    old.xScale = 2;
    old.yScale = 3;
    old.valueAt214 = 0.25;
    // Exists nowhere on purpose: the message posted later quotes it in full, which proves that the
    // name came through both stages unchanged.
    old.databaseNames = {"Old disk:Maps:nowhere.tif"};
    const PreviousGenerationMaps::PreviousGenerationMap map = Lumora2::ToPreviousGenerationMap(ReadOne(old));
    EXPECT_TRUE(map.draft && map.showTissotNetwork && map.pruneNorth && !map.pruneSouth);
    EXPECT_TRUE(map.boundaryRelativeToCenter);
    EXPECT_FALSE(map.boundaryInside);
    EXPECT_EQ(map.pruningLatitude, 60);
    EXPECT_EQ(map.parallelSpacing, 10);
    EXPECT_EQ(map.meridianSpacing, 20);
    EXPECT_EQ(map.north, 40);
    EXPECT_EQ(map.east, 60);
    EXPECT_EQ(map.auxiliaryLatitudeCode, 2);
    EXPECT_EQ(map.scale, 0.25);

    const auto settings = PreviousGenerationMaps::FromPreviousGenerationMap(map);
    // Follows from boundaryRelativeToCenter; without that flag the path would be a
    // CornersUserPathSpec.
    EXPECT_TRUE(dynamic_cast<const XMLUserPathSpec*>(settings->fUserPathSpec.get()));
    std::uint32_t kept = 0;
    double latitude = 0;
    // kept is there because the call needs somewhere to put the count; only the latitude is
    // compared.
    EXPECT_TRUE(settings->fGraticule->GetNorthPrimaryPruning(kept, latitude));
    EXPECT_EQ(latitude, 60);
    EXPECT_EQ(settings->fAffineTransformation[0].x, 2);
    EXPECT_EQ(settings->fAffineTransformation[1].y, 3);
    UTF8String posted;
    // The missing database must be the first message waiting, so an earlier error from the
    // conversion would fail the comparison below.
    ASSERT_TRUE(ErrorMessages::Pop(posted));
    EXPECT_EQ(posted.s, "Couldn't find old database Old disk:Maps:nowhere.tif");
    // Pop does the work in the condition. Emptying the shared queue keeps leftovers from reaching
    // later tests in the same process.
    while (ErrorMessages::Pop(posted)) {
    }
}

}  // namespace
