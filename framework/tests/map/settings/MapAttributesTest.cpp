// The map attributes: the nominal scale and resolution, the change of projection with its retain
// flags, the automatic auxiliary latitude, the read-only and unknown ids, and the interface that
// applies values to a copy.

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/settings/MapAttributes.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using MapTest::Built;
using MapTest::Record;
using Descriptor = MapPageItemChurnDescriptor::Class;
using lum::kRadiansPerDegree;

// Compares by Datum::Equals rather than by a stored name, so a datum built elsewhere is still
// recognised. The first match in the list wins, and a datum outside the three gives "another",
// which shows up readably in a failed expectation.
std::string NameOf(const Datum& datum) {
    for (const char* name : {"GRS 1980", "Sphere: GRS 1980 authalic", "WGS 84"})
        if (datum.Equals(Datum::FromName(UTF8String(name)))) return name;
    return "another";
}

// A registered projection whose default aspect asks for datum kind `kind` and whose default
// centre is (0, 0, 0), and that fixes no centre.
std::string ProjectionWithDatumKind(std::int32_t kind) {
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    for (const auto& entry : entries) {
        // An entry with no aspects must be passed over before front() is called on that list
        // below, which would be undefined on an empty vector.
        if (entry->aspects.empty() || !entry->descriptor->GetAspectList()) continue;
        const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
        if (!factory || factory->GetAspectFlags().CenterFixed()) continue;
        const ProjectionCenter c = factory->GetDefaultCenter();
        // The zero default centre matters to the kept-centre test: there a result of (0, 0, 0)
        // means the default was taken, while (0, 20 degrees, 0) means the old centre survived.
        if (factory->GetAspect()->GetAspectDatum()->GetKind() == kind && c.Equals(ProjectionCenter(0, 0, 0)) &&
            factory->GetAspect()->GetKind() == Aspect::kEquatorial)
            return entry->name.s;
    }
    // No match gives an empty string, which the datum test asserts against before it uses the
    // name.
    return {};
}

TEST(MapAttributes, TheNominalScaleFollowsScaleResolutionAndAxis) {
    Descriptor map = Record("Mercator", 1, 1, MapTest::WGS84());
    map.SetNominalScale(1e-7);
    // 1e-7 x 6378137 m x 2 pi x (72 / 25.4) px/mm / 0.36.
    EXPECT_NEAR(map.fScale, 1e-7 * 6378137 * 2 * lum::kPi * (72 / 25.4) / 0.36, 1e-12);
    // Traced by hand: 0.6378137 x 2 pi is 4.0075, times 2.83465 is 11.3598, divided by 0.36 is
    // 31.555. That lies just inside the 0.005 allowed around 31.56, so a slip shared by the code
    // and the formula above would still show here.
    EXPECT_NEAR(map.fScale, 31.56, 0.005);
    EXPECT_NEAR(map.GetNominalScale(), 1e-7, 1e-20);
    EXPECT_EQ(std::any_cast<double>(map.GetAttribute(MapAttribute::kSemiMajorAxis)), 6378137);
    // Changing the resolution rescales fScale with it, here from about 31.56 to 63.11, so that the
    // nominal scale stays at 1e-7. Writing fResolution directly would bypass that.
    const double before = map.fScale;
    EXPECT_TRUE(map.SetAttribute(MapAttribute::kResolution, 2.0));
    EXPECT_DOUBLE_EQ(map.fScale, 2 * before);
    EXPECT_EQ(map.fResolution, 2);
    EXPECT_NEAR(std::any_cast<double>(map.GetAttribute(MapAttribute::kNominalScale)), 1e-7, 1e-20);
}

TEST(MapAttributes, ReadOnlyUnknownAndMistypedIds) {
    Descriptor map = Built("Mercator");
    const double scale = map.fScale;
    // A read-only id is refused by returning false, not by throwing. Id 26 holds a Vector2, yet
    // the double passed here raises no bad_any_cast, so the refusal does not depend on the type of
    // the value.
    for (const int id : {2, 16, 17, 19, 26}) EXPECT_FALSE(map.SetAttribute(id, 3.0)) << id;
    EXPECT_EQ(map.fScale, scale);
    const std::string unknown = "MapPageItem::Get() -- Map attribute hasn't been added to switch.";
    // The known ids run from 1 to 31, so -1 and 32 lie outside on either side. Unlike a read-only
    // id, an unknown one throws, and reaching the line after the call is itself a failure.
    for (const int id : {-1, 32, 40}) {
        try {
            map.SetAttribute(id, 1.0);
            ADD_FAILURE() << id;
        } catch (const Formatting::Exception& e) {
            EXPECT_EQ(e.what(), unknown);
        }
    }
    for (const int id : {0, 32}) EXPECT_THROW(map.GetAttribute(id), Formatting::Exception) << id;
    // std::any_cast needs the exact stored type and converts nothing: a float is not accepted for
    // a double, nor an int for the std::uint16_t that the render quality takes. Callers must spell
    // the type out.
    EXPECT_THROW(map.SetAttribute(MapAttribute::kNominalScale, 1.0f), std::bad_any_cast);
    EXPECT_THROW(map.SetAttribute(MapAttribute::kRenderQuality, 2), std::bad_any_cast);
}

TEST(MapAttributes, AllAttributesAreThirtyOneUnderTheirIds) {
    const MapSettings::OverRecord settings(std::make_shared<Descriptor>(Built("Mercator")));
    const MapAttribute::Values all = settings.GetAllAttributes();
    // With 31 entries under ordered, distinct integer keys, a first key of 1 and a last of 31
    // leave no room for a gap.
    ASSERT_EQ(all.size(), 31u);
    EXPECT_EQ(all.begin()->first, 1);
    EXPECT_EQ(all.rbegin()->first, 31);
    EXPECT_EQ(all.at(26).type(), typeid(Vector2));
    EXPECT_EQ(all.at(30).type(), typeid(bool));
    EXPECT_EQ(all.at(24).type(), typeid(ChangeProjectionDialogOutput));
    EXPECT_FALSE(settings.HasAttribute(0));
    EXPECT_TRUE(settings.HasAttribute(31));
    // A value read is a value that can be set back.
    Descriptor copy = Built("Mercator");
    // The results are ignored because read-only ids answer false. What the loop checks is that no
    // value handed out by the getter makes the setter throw, as a mismatched type would. The two
    // ids that switch the projection are left out.
    for (const auto& [id, value] : all)
        if (id != MapAttribute::kProjectionName && id != MapAttribute::kChangeProjection) copy.SetAttribute(id, value);
}

TEST(MapAttributes, ASizeRequestIsFittedByTheRebuildOfTheCopy) {
    auto record = std::make_shared<Descriptor>(Built("Mercator", 2, 1, nullptr, std::make_shared<CornersUserPathSpec>(60, -60, -90, 90)));
    MapSettings::OverRecord settings(record);
    const double width = record->fWidth;
    settings.SetAttributes({{MapAttribute::kSize, Vector2(2 * width, 1000)}});
    // The record has to be fetched again after SetAttributes, since the change lands in a new
    // record and the pointer passed in at the start still refers to the old one.
    const auto& now = *settings.Record();
    EXPECT_LT(std::fabs(now.fWidth - 2 * width), 2);
    EXPECT_FALSE(now.fFitToRequestedSize);
    // The first record is untouched.
    EXPECT_EQ(record->fWidth, width);
}

TEST(MapAttributes, AFailedChangeLeavesTheSettingsAsTheyWere) {
    auto record = std::make_shared<Descriptor>(Built("Mercator"));
    MapSettings::OverRecord settings(record);
    // The render quality is a valid change and the projection name is not. One bad value must
    // discard the whole set, so the settings keep the very same record pointer and its quality
    // stays 2 instead of becoming 0.
    EXPECT_ANY_THROW(settings.SetAttributes({{MapAttribute::kRenderQuality, std::uint16_t{0}},
                                             {MapAttribute::kProjectionName, UTF8String("No such projection")}}));
    EXPECT_EQ(settings.Record(), record);
    EXPECT_EQ(record->fRenderQuality, 2);
}

TEST(MapAttributes, TheSameProjectionNameChangesNothing) {
    Descriptor map = Built("Mercator");
    // This centre is a marker: setting the name that is already in place must not run the centre
    // handling of a real change.
    map.fCenter = ProjectionCenter(0.1, 0.2, 0);
    map.SetAttribute(MapAttribute::kProjectionName, UTF8String("Mercator"));
    EXPECT_TRUE(map.fCenter.Equals(ProjectionCenter(0.1, 0.2, 0)));
}

TEST(MapAttributes, AChangeWithoutTheDatumTakesWhatTheProjectionAsks) {
    const std::string ellipsoidal = ProjectionWithDatumKind(AspectDatum::kEllipsoid);
    const std::string spherical = ProjectionWithDatumKind(AspectDatum::kSphere);
    ASSERT_FALSE(ellipsoidal.empty());
    ASSERT_FALSE(spherical.empty());
    struct Row {
        std::string to;
        bool retainDatum;
        std::shared_ptr<const Datum> from;
        // The expected datum, spelled as NameOf returns it.
        const char* datum;
    };
    // Without the retain flag the new aspect decides: a sphere gives way to GRS 1980 on an
    // ellipsoidal aspect, and WGS 84 to the authalic sphere on a spherical one. With the flag WGS
    // 84 stays, even where the aspect asks for a sphere.
    const Row rows[] = {
        {ellipsoidal, false, MapTest::DefaultSphere(), "GRS 1980"},
        {spherical, false, MapTest::WGS84(), "Sphere: GRS 1980 authalic"},
        {ellipsoidal, true, MapTest::WGS84(), "WGS 84"},
        {spherical, true, MapTest::WGS84(), "WGS 84"},
    };
    for (const Row& row : rows) {
        Descriptor map = Record("Lambert azimuthal equal-area", 2, 1, row.from);
        ChangeProjectionDialogOutput change;
        change.fRetainDatum = row.retainDatum;
        change.fProjectionName = UTF8String(row.to.c_str());
        map.SetAttribute(MapAttribute::kChangeProjection, change);
        EXPECT_EQ(map.fProjectionName.s, row.to);
        EXPECT_EQ(NameOf(*map.fDatum), row.datum) << row.to << " " << row.retainDatum;
        // The change leaves the auxiliary latitude unspecified, so a choice made for the former
        // projection and datum is not carried over.
        EXPECT_EQ(map.fAuxiliaryLatitude, ProjectionSpec::kUnspecified);
        // There is no expectation here, but an exception would fail the test: the changed record
        // must still be buildable.
        map.Rebuild();
    }
}

TEST(MapAttributes, AKeptCentreKeepsOnlyItsLongitudeOnAnEllipsoidalAspect) {
    const std::string ellipsoidal = ProjectionWithDatumKind(AspectDatum::kEllipsoid);
    const std::string spherical = ProjectionWithDatumKind(AspectDatum::kSphere);
    struct Row {
        std::string to;
        double latitude, longitude;
        ProjectionCenter expected;
    };
    const double d = kRadiansPerDegree;
    // On an ellipsoidal aspect a centre at latitude 10 is dropped whole, its longitude of 20
    // included, and the default (0, 0, 0) is used. At latitude 0 the longitude is kept. A
    // spherical aspect keeps both, even though the map started on WGS 84.
    const Row rows[] = {
        {ellipsoidal, 10, 20, ProjectionCenter(0, 0, 0)},
        {ellipsoidal, 0, 20, ProjectionCenter(0, 20 * d, 0)},
        {spherical, 10, 20, ProjectionCenter(10 * d, 20 * d, 0)},
    };
    for (const Row& row : rows) {
        // A boundary that is not the whole globe, so that it is kept.
        Descriptor map = Record("Lambert azimuthal equal-area", 2, 1, MapTest::WGS84(),
                                std::make_shared<CornersUserPathSpec>(50, -50, -60, 60));
        map.fCenter = ProjectionCenter(row.latitude * d, row.longitude * d, 0);
        map.SetAttribute(MapAttribute::kProjectionName, UTF8String(row.to.c_str()));
        EXPECT_TRUE(map.fCenter.Equals(row.expected)) << row.to << " " << row.latitude;
        // The cast tells the kept corners from an extent supplied by the new projection, which
        // would replace them if the boundary were not retained.
        EXPECT_NE(dynamic_cast<const CornersUserPathSpec*>(map.fUserPathSpec.get()), nullptr);
    }
}

TEST(MapAttributes, AChangeWithoutTheBoundaryTakesTheDefaultsExtentAndCentre) {
    Descriptor map = Record("Mercator", 2, 1, nullptr, std::make_shared<CornersUserPathSpec>(50, -50, -60, 60));
    // An off-default longitude, so that a centre carried over by mistake would differ from the
    // aspect's default.
    map.fCenter = ProjectionCenter(0, 0.5, 0);
    ChangeProjectionDialogOutput change;
    change.fRetainBoundaries = false;
    change.fProjectionName = UTF8String("Lambert azimuthal equal-area");
    map.ChangeProjection(change);
    // The expected centre and extent are read from the registry's first aspect instead of being
    // written out, so the test follows the catalogue if its defaults change.
    const auto entry = ProjectionManager::FindEntry(UTF8String("Lambert azimuthal equal-area"));
    const auto aspect = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    EXPECT_TRUE(map.fCenter.Equals(aspect->GetDefaultCenter()));
    // Both pointers are dereferenced to compare the extents by value; the map need not share the
    // aspect's own object.
    EXPECT_TRUE(*map.fUserPathSpec == *aspect->GetExtentSpec());
    map.Rebuild();
}

// An aspect whose extent is drawn about its own centre (the stereographic's circle about its
// polar default) keeps it there: fixed to the graticule, the circle would reach the map's
// infinite edge and the map could not be built. Both the change and the reset take the policy.
TEST(MapAttributes, TheDefaultExtentComesWithTheAspectsBoundaryPolicy) {
    struct Row {
        const char* to;
        std::int32_t policy;
    };
    // One aspect of each kind: the stereographic must set the policy and Mollweide must clear it,
    // so a constant result would fail one of the rows.
    const Row rows[] = {{"stereographic", MapParameters::kMovesWithCenter}, {"Mollweide", 0}};
    for (const Row& row : rows) {
        Descriptor changed = Record("Miller cylindric");
        ChangeProjectionDialogOutput change;
        change.fRetainBoundaries = false;
        change.fProjectionName = UTF8String(row.to);
        changed.ChangeProjection(change);
        EXPECT_EQ(changed.fBoundaryPolicy, row.policy) << row.to;
        EXPECT_NO_THROW(changed.Rebuild()) << row.to;

        Descriptor reset = Record(row.to);
        // The reset starts from the opposite policy, 0 for the stereographic and kMovesWithCenter
        // for Mollweide. A reset that left the field alone would therefore be caught.
        reset.fBoundaryPolicy = row.policy == 0 ? MapParameters::kMovesWithCenter : 0;
        reset.ResetProjectionDefaults();
        EXPECT_EQ(reset.fBoundaryPolicy, row.policy) << row.to;
        EXPECT_NO_THROW(reset.Rebuild()) << row.to;
    }
}

TEST(MapAttributes, TheAutomaticAuxiliaryLatitudeFollowsTheClassDatum) {
    struct Row {
        const char* projection;
        std::shared_ptr<const Datum> datum;
        std::int32_t expected;
    };
    // On the sphere the choice follows the projection's class: conformal for Mercator, authalic
    // for the equal-area, rectifying for Miller. On WGS 84 Mercator gets kNone, so the datum
    // counts as well as the class.
    const Row rows[] = {
        {"Mercator", MapTest::DefaultSphere(), ProjectionSpec::kConformal},
        {"Mercator", MapTest::WGS84(), ProjectionSpec::kNone},
        {"Lambert azimuthal equal-area", MapTest::DefaultSphere(), ProjectionSpec::kAuthalic},
        {"Miller cylindric", MapTest::DefaultSphere(), ProjectionSpec::kRectifying},
    };
    for (const Row& row : rows) {
        Descriptor map = Built(row.projection, 2, 1, row.datum);
        // Passing kUnspecified asks for the automatic choice, and the field then holds the
        // resolved value, not kUnspecified. This needs a built map, hence Built above; an explicit
        // value such as kGeocentric is stored as given.
        map.SetAttribute(MapAttribute::kAuxiliaryLatitude, ProjectionSpec::AuxiliaryLatitude(ProjectionSpec::kUnspecified));
        EXPECT_EQ(map.fAuxiliaryLatitude, row.expected) << row.projection;
        map.SetAttribute(MapAttribute::kAuxiliaryLatitude, ProjectionSpec::AuxiliaryLatitude(ProjectionSpec::kGeocentric));
        EXPECT_EQ(map.fAuxiliaryLatitude, ProjectionSpec::kGeocentric);
    }
    // Without a built projection the value stays.
    Descriptor unbuilt = Record("Mercator");
    unbuilt.fAuxiliaryLatitude = ProjectionSpec::kParametric;
    // The call is ignored without an error, so a caller must build the record first. The value
    // asked for differs from the one stored, which makes the refusal visible.
    unbuilt.SetAuxiliaryLatitude(ProjectionSpec::kDisabled);
    EXPECT_EQ(unbuilt.fAuxiliaryLatitude, ProjectionSpec::kParametric);
}

TEST(MapAttributes, ResettingTakesTheDefaultAspect) {
    Descriptor map = Built("Lambert azimuthal equal-area");
    // The fields from here to the projection version are moved off their defaults first, so that
    // the expectations below show the reset writing them.
    map.fCenter = ProjectionCenter(0.3, 0.4, 0.1);
    map.fAffineTransformation = Matrix22(2, 0, 0, 2);
    map.fHasUndistortedLocation = true;
    map.fCropping = std::make_shared<PostProjectionCropping>();
    map.fProjectionVersion = 768;
    // Resetting is a command, not a value: the empty std::any is accepted, whereas casting it to a
    // value would throw std::bad_any_cast.
    EXPECT_TRUE(map.SetAttribute(MapAttribute::kResetProjection, std::any()));
    const auto entry = ProjectionManager::FindEntry(UTF8String("Lambert azimuthal equal-area"));
    const auto aspect = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    EXPECT_TRUE(map.fCenter.Equals(aspect->GetDefaultCenter()));
    EXPECT_EQ(map.fAffineTransformation, Matrix22::Identity());
    EXPECT_FALSE(map.fHasUndistortedLocation);
    EXPECT_EQ(map.fCropping, nullptr);
    EXPECT_EQ(map.fProjectionVersion, 0);
    EXPECT_EQ(map.fGraticule->GetPrimeMeridian(), 0);
    // The reset only rewrites the settings; this shows that a map can be built from them again.
    map.Rebuild();
}

}  // namespace
