/*
 * Checks two portable models behind the Windows boundary dialogs: a helper that turns typed texts,
 * kind changes and mouse drags into a boundary spec and region, and a model that carries a
 * boundary along with the projection centre. The tests drive setters or a StartSelection and
 * DragSelection pair, then read back texts, spec and region. A failed rebuild shows as a null
 * spec, and fChanged is cleared by hand before a step whose notification matters. The last test
 * compares region membership with distances derived from reference projection rows.
 */
#include "win/portable/BoundaryModels.h"

#include "OrthoReference.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "runtime/numbertext/AngleText.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using EarthGLCore::InEverything;

// Takes latitude first, in degrees, and scales both angles to radians, since region lookups work
// in radians. Specs are built from plain degrees instead, so the two must not be mixed: passing 30
// unscaled here would mean 30 radians.
Spherical BoundaryDegrees(double latitude, double longitude) {
    return Spherical(latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree, 0);
}

// Both rotations run from the origin to that same origin, so they add no turn of their own to the
// results. The spec may be null, in which case the test has to choose a kind before it selects
// anything.
std::unique_ptr<CustomBoundariesDialogHelper> MakeBoundaryHelper(const SharedUserPathSpec& spec, int relative = 0) {
    const ProjectionCenter origin(0, 0, 0);
    return std::make_unique<CustomBoundariesDialogHelper>(
        std::make_shared<InEverything>(), spec, std::make_shared<CoordinateRotation>(origin, origin),
        std::make_shared<InverseCoordinateRotation>(origin, origin), relative);
}

TEST(CustomBoundaries, CornersFillTheFieldsWithHemisphereLetters) {
    const auto helper = MakeBoundaryHelper(std::make_shared<CornersUserPathSpec>(30, 10, 20, 40));
    EXPECT_EQ(helper->GetKind(), CustomBoundariesDialogHelper::kCorners);
    EXPECT_EQ(helper->North().s, Formatting::DMSText(30, false, 'N', 'S').s);
    EXPECT_EQ(helper->South().s, Formatting::DMSText(10, false, 'N', 'S').s);
    EXPECT_EQ(helper->West().s, Formatting::DMSText(20, false, 'E', 'W').s);
    EXPECT_EQ(helper->East().s, Formatting::DMSText(40, false, 'E', 'W').s);
    EXPECT_NE(helper->North().s.find('N'), std::string::npos);
    // Both probes sit at latitude 20, inside the 10 to 30 band, so longitude alone decides: 30
    // lies between 20 and 40, 50 does not.
    EXPECT_TRUE(helper->GetRegion()->Contains(BoundaryDegrees(20, 30)));
    EXPECT_FALSE(helper->GetRegion()->Contains(BoundaryDegrees(20, 50)));
}

TEST(CustomBoundaries, AGlobalSpecStartsUnconstrainedWithTheExampleXML) {
    const auto helper = MakeBoundaryHelper(std::make_shared<GlobalUserPathSpec>());
    EXPECT_EQ(helper->GetKind(), CustomBoundariesDialogHelper::kUnconstrained);
    EXPECT_TRUE(dynamic_cast<const GlobalUserPathSpec*>(helper->GetSpec().get()));
    const std::string& xml = helper->CustomXML().s;
    EXPECT_EQ(std::count(xml.begin(), xml.end(), '\n'), 21);  // 22 lines, none after the last
    // The closing tag is 11 characters long, so this also proves that no newline or blank trails
    // it.
    EXPECT_EQ(xml.substr(xml.size() - 11), "</boundary>");
    // The example parses: as the custom kind it gives a boundary.
    helper->SetKind(CustomBoundariesDialogHelper::kCustom);
    ASSERT_TRUE(helper->GetSpec());
    EXPECT_TRUE(helper->GetRegion()->Contains(BoundaryDegrees(80, 0)));
}

TEST(CustomBoundaries, FailedRebuildsLeaveNoBoundaryAndKeepTheTexts) {
    const auto helper = MakeBoundaryHelper(std::make_shared<CornersUserPathSpec>(30, 10, 20, 40));
    helper->fChanged = false;
    helper->SetNorth(helper->South());  // a band of no height
    EXPECT_FALSE(helper->GetSpec());
    // GetRegion still returns an object to query after a failed rebuild; the probe sits on the
    // collapsed band's own latitude and must be outside.
    EXPECT_FALSE(helper->GetRegion()->Contains(BoundaryDegrees(10, 30)));
    EXPECT_TRUE(helper->fChanged);
    EXPECT_EQ(helper->North().s, helper->South().s);
    // Typing into another kind's field only stores it.
    helper->SetNorth(UTF8String("30N"));
    ASSERT_TRUE(helper->GetSpec());
    const auto spec = helper->GetSpec();
    helper->SetCenterLatitude(UTF8String("junk"));
    // Compares pointers, not contents: the very same spec object must survive, which shows that no
    // rebuild took place.
    EXPECT_EQ(helper->GetSpec(), spec);
    EXPECT_EQ(helper->CenterLatitude().s, "junk");

    // Capture starts before the kind changes, so a message from the example XML would be caught
    // too and break the single-occurrence check below.
    testing::internal::CaptureStderr();
    helper->SetKind(CustomBoundariesDialogHelper::kCustom);
    helper->SetCustomXML(UTF8String("<boundary"));
    // (The worker pool may announce itself first when this is the program's first parallel job.)
    const std::string out = testing::internal::GetCapturedStderr();
    const std::string line = "CustomBoundariesDialogHelper squelched exception\n";
    // Only the tail is compared, which tolerates earlier output. The size test keeps the unsigned
    // subtraction from wrapping when the output is shorter than the line.
    EXPECT_EQ(out.substr(out.size() >= line.size() ? out.size() - line.size() : 0), line);
    // Equal first and last positions mean one occurrence; the tail check above has already ruled
    // out that both are npos.
    EXPECT_EQ(out.find(line), out.rfind(line));
    EXPECT_FALSE(helper->GetSpec());
}

TEST(CustomBoundaries, RadiiOutsideTheOpenHalfTurnFailAndAntipodesFlipTheCircle) {
    const auto helper = MakeBoundaryHelper(std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(40, 100, 0), 30));
    EXPECT_EQ(helper->GetKind(), CustomBoundariesDialogHelper::kSmallCircle);
    // The flip keeps the rim and swaps the sides: centre 40, 100 becomes -40, -80 (100 - 180) and
    // radius 30 becomes 150 (180 - 30). The old centre is then 180 degrees from the new one,
    // outside the 150.
    helper->MakeAntipodal();
    EXPECT_EQ(helper->CenterLatitude().s, Formatting::DMSText(-40, false, 'N', 'S').s);
    EXPECT_EQ(helper->CenterLongitude().s, Formatting::DMSText(-80, false, 'E', 'W').s);
    EXPECT_EQ(helper->Radius().s, Formatting::DMSText(150, true, 0, 0).s);
    EXPECT_FALSE(helper->GetRegion()->Contains(BoundaryDegrees(40, 100)));
    EXPECT_TRUE(helper->GetRegion()->Contains(BoundaryDegrees(-40, -80)));
    // Longitudes 0 and -180 go to 180 (east) and 0.
    struct Case {
        const char* longitude;
        double antipode;
    } cases[] = {{"0", 180}, {"180W", 0}};
    for (const Case& c : cases) {
        helper->SetCenterLongitude(UTF8String(c.longitude));
        helper->MakeAntipodal();
        EXPECT_EQ(helper->CenterLongitude().s, Formatting::DMSText(c.antipode, false, 'E', 'W').s) << c.longitude;
    }
    // Both ends of the range are excluded. With no spec to flip, MakeAntipodal must leave the
    // latitude text as it was.
    for (const char* radius : {"180", "0"}) {
        helper->SetRadius(UTF8String(radius));
        EXPECT_FALSE(helper->GetSpec()) << radius;
        const std::string before = helper->CenterLatitude().s;
        helper->MakeAntipodal();
        EXPECT_EQ(helper->CenterLatitude().s, before) << radius;
    }
}

TEST(CustomBoundaries, DragsMakeCornersAndTruncatedRadii) {
    const auto helper = MakeBoundaryHelper(std::make_shared<CornersUserPathSpec>(30, 10, 20, 40));
    helper->StartSelection(BoundaryDegrees(10, 50));
    EXPECT_FALSE(helper->GetSpec());  // South and East are empty until the drag moves
    helper->DragSelection(BoundaryDegrees(30, 40));  // to the west of the anchor
    ASSERT_TRUE(helper->GetSpec());
    // The band runs eastward from the anchor's 50 E around the globe to 40 E.
    EXPECT_TRUE(helper->GetRegion()->Contains(BoundaryDegrees(20, -170)));
    // Longitude 45 falls in the 10 degree gap that the 350 degree wide band leaves open between 40
    // and 50 E.
    EXPECT_FALSE(helper->GetRegion()->Contains(BoundaryDegrees(20, 45)));
    helper->fChanged = false;
    helper->DragSelection(BoundaryDegrees(30, 40));  // the same point: nothing
    EXPECT_FALSE(helper->fChanged);

    helper->SetKind(CustomBoundariesDialogHelper::kSmallCircle);
    helper->StartSelection(BoundaryDegrees(0, 0));
    EXPECT_FALSE(helper->GetSpec());  // radius 0
    // 10.9 must come out as 10, not 11: the radius is cut to whole degrees rather than rounded.
    helper->DragSelection(BoundaryDegrees(10.9, 0));
    EXPECT_EQ(helper->Radius().s, Formatting::DMSText(10, true, 0, 0).s);
    ASSERT_TRUE(helper->GetSpec());
}

// The globe picks whole degrees: a drag that far from the centre is that radius, though the
// distance computed falls a hair short of it.
TEST(CustomBoundaries, ADragAWholeNumberOfDegreesAwayIsThatRadius) {
    // The case from -60, 100 to -60, -80 crosses the pole, 30 degrees up and 30 down, hence 60.
    // The 10.9 case makes sure that tolerance for a hair short does not turn into rounding up.
    const struct {
        double latitude0, longitude0, latitude, longitude, radius;
    } cases[] = {
        {0, 0, 0, 30, 30}, {0, 0, 30, 0, 30}, {0, 0, -45, 0, 45}, {10, 20, 40, 20, 30},
        {0, 0, 0, 1, 1}, {0, 0, 0, 179, 179}, {-60, 100, -60, -80, 60}, {0, 0, 0, 10.9, 10},
    };
    const auto helper = MakeBoundaryHelper(nullptr);
    helper->SetKind(CustomBoundariesDialogHelper::kSmallCircle);
    for (const auto& c : cases) {
        helper->StartSelection(BoundaryDegrees(c.latitude0, c.longitude0));
        helper->DragSelection(BoundaryDegrees(c.latitude, c.longitude));
        EXPECT_EQ(helper->Radius().s, Formatting::DMSText(c.radius, true, 0, 0).s)
            << c.latitude0 << " " << c.longitude0 << " to " << c.latitude << " " << c.longitude;
    }
}

TEST(ProjectionCenterModel, OnlyARelativeBoundaryMovesWithTheCentre) {
    const auto circle = std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(0, 0, 0), 5);
    ProjectionCenterModel fixed(circle, ProjectionCenter(0, 0, 0), 0);
    const auto region = fixed.GetRegion();
    fixed.fChanged = false;
    fixed.SetCenter(ProjectionCenter(30 * lum::kRadiansPerDegree, 0, 0));
    // Pointer equality shows the region was not rebuilt, although the new centre is stored, as the
    // latitude check below confirms.
    EXPECT_EQ(fixed.GetRegion(), region);
    EXPECT_FALSE(fixed.fChanged);
    EXPECT_DOUBLE_EQ(fixed.GetCenter().GetLatitude(), 30 * lum::kRadiansPerDegree);

    ProjectionCenterModel moving(circle, ProjectionCenter(0, 0, 0), 1);
    moving.fChanged = false;
    const ProjectionCenter north30(30 * lum::kRadiansPerDegree, 0, 0);
    moving.SetCenter(north30);
    EXPECT_TRUE(moving.fChanged);
    // The expected place is computed with the rotation itself. The circle's radius is 5 and the
    // centre moves by 30 degrees, so the old position must drop out.
    const CoordinateRotation rotation(north30, ProjectionCenter(0, 0, 0));
    const Spherical movedCentre = rotation.Apply(BoundaryDegrees(0, 0));
    EXPECT_TRUE(moving.GetRegion()->Contains(movedCentre));
    EXPECT_FALSE(moving.GetRegion()->Contains(BoundaryDegrees(0, 0)));
    const auto afterFirst = moving.GetRegion();
    moving.SetCenter(north30);  // the same centre again: no rebuild
    EXPECT_EQ(moving.GetRegion(), afterFirst);

    ProjectionCenterModel global(std::make_shared<GlobalUserPathSpec>(), north30, 1);
    EXPECT_TRUE(global.GetRegion()->Contains(BoundaryDegrees(-60, 120)));
    global.SetRelativeToProjectionCenter(0);
    EXPECT_TRUE(global.GetRegion()->Contains(BoundaryDegrees(-60, 120)));
}

}  // namespace

namespace {

// Against PROJ's orthographic projection about each centre (data/make_ortho_reference.py): a
// small circle of the boundary moving with the centre, placed at the default centre (0, 0), must
// shade exactly the points within its radius of the projection centre, whatever the rotation.
TEST(ProjectionCenterModel, RelativeCirclesAgreeWithOrthographicDistancesFromTheCentre) {
    const std::vector<OrthoReferenceRow> rows = ReadOrthoReference();
    ASSERT_EQ(rows.size(), 2400u) << LUM_TEST_DATA_DIR;
    int compared = 0, inside = 0, mismatches = 0;
    for (double radius : {10.0, 25.0, 60.0}) {
        const auto circle = std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(0, 0, 0), radius);
        std::unique_ptr<ProjectionCenterModel> model;
        // NaN compares unequal to everything, so the first row for each radius builds a model.
        double lastLat = std::nan(""), lastLon = std::nan("");
        for (const OrthoReferenceRow& r : rows) {
            if (r.centerLat != lastLat || r.centerLon != lastLon) {
                model = std::make_unique<ProjectionCenterModel>(
                    circle, ProjectionCenter::FromDegrees(r.centerLat, r.centerLon, r.rotation), 1);
                lastLat = r.centerLat;
                lastLon = r.centerLon;
            }
            // On a unit sphere the orthographic distance from the centre is the sine of the angle,
            // so 0.5 gives 30 degrees. A NaN x counts as 180, beyond each radius tested. The clamp
            // to 1 keeps rounding from pushing asin outside its domain.
            const double distance = std::isnan(r.x) ? 180.0 : std::asin(std::fmin(1.0, std::hypot(r.x, r.y))) * lum::kDegreesPerRadian;
            // Within the circle's quantisation (a step of 0.088 degrees) the answer may go either way.
            if (std::fabs(distance - radius) < 0.25) continue;
            const bool expected = distance < radius;
            ++compared;
            inside += expected;
            if (model->GetRegion()->Contains(BoundaryDegrees(r.lat, r.lon)) != expected) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << compared;
    // These floors keep the zero-mismatch result from passing on too few points, or on points that
    // all lie on one side.
    EXPECT_GT(inside, 300);
    EXPECT_GT(compared - inside, 300);
}

}  // namespace
