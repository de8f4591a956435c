// The Mercator family in the catalogue: its rows (checked by the catalogue frame), names that
// find nothing, its default extents and parameters, and the restricted aspects refusing what
// they must with the factory's own texts.

#include "MercatorTestSupport.h"
#include "projections/tests/catalogue/CatalogueRows.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/registry/ProjectionManagerError.h"
#include "evaluation/interruption/IInterruption.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/mercator/MercatorFilters.h"
#include "projections/mercator/MercatorHotine.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"
#include "projections/mercator/NormalMercator.h"
#include "projections/mercator/TransverseVariants.h"
#include "projections/mercator/UTM.h"
#include "projections/mercator/WebmapsMercator.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace MercatorTest;

namespace {

using lum::kHalfPi;
using lum::kQuarterPi;

// The restrictions of the aspects whose centre may move only along the equator, and of the web
// maps' Mercator.
const CatalogueRows::Restrictions kCentreFixedLongitudeFree{.centre = true};
// With centre alone set, as in the constant above, latitude and rotation are held while longitude
// may vary. Setting longitude as well closes that last freedom, so even a centre moved 0.1 rad
// along the equator is refused.
const CatalogueRows::Restrictions kDatumAndCentreFixed{.datum = true, .centre = true, .longitude = true};

// Builds the expected rows that the parameterised CatalogueRow suite compares with the catalogue.
// In each names pair the first string is the name a lookup resolves and the second is the menu
// text; where the two differ, the menu text need not resolve. The order of aspects within a row
// matters: the tests below address the Mercator row's aspects by zero-based index, 0 equatorial, 1
// ellipsoidal, 2 Hotine and 3 ellipsoidal transverse.
std::vector<CatalogueRows::Entry> Rows() {
    // The arguments are latitude, longitude and rotation in radians. The quarter turn in the third
    // one is what makes these aspects transverse, so a centre with rotation 0 is a different
    // centre, although it marks the same point.
    const ProjectionCenter transverse(0, 0, kHalfPi);
    // The latitude whose spherical Mercator ordinate is π: the default map is a square.
    const double square = (2 * std::atan(std::exp(lum::kPi)) - kHalfPi) * lum::kDegreesPerRadian;
    // Fields that a row leaves out keep the defaults of the row types, so a row without
    // restrictions or parameters states that the aspect has none. Adding a parameter to an aspect
    // therefore means adding it here too.
    return CatalogueRows::Family("Cylindric", {
        {.position = 113, .name = "Gauss-Schreiber", .group = "Mercator",
         .aspects = {{.makes = typeid(Mercator::GaussSchreiber), .names = {{"Gauss-Schreiber", "Gauss-Schreiber"}}, .kind = 2, .datum = 1,
                      .properties = 5, .centre = transverse}}},
        {.position = 114, .name = "Thompson transverse Mercator", .group = "Mercator",
         .aspects = {{.makes = typeid(Mercator::ThompsonTransverseMercator), .names = {{"Thompson transverse Mercator", "Thompson"}}, .kind = 2,
                      .datum = 1, .properties = 5, .restrictions = kCentreFixedLongitudeFree, .centre = transverse}}},
        {.position = 115, .name = "Web maps Mercator", .group = "Mercator",
         .aspects = {{.makes = typeid(Mercator::WebmapsMercator), .names = {{"Web maps Mercator", "Web maps Mercator"}}, .kind = 1, .datum = 2,
                      .properties = 1, .restrictions = kDatumAndCentreFixed}}},
        {.position = 116, .name = "complex latitude plane", .group = "Mercator",
         .aspects = {{.makes = typeid(Mercator::Wallis1TransverseMercator),
                      .names = {{"complex latitude plane", "complex latitude plane"}, {"Wallis 1 transverse Mercator", "Wallis 1"}}, .kind = 2,
                      .datum = 1, .properties = 5, .restrictions = kCentreFixedLongitudeFree, .centre = transverse}}},
        {.position = 117, .name = "Wallis 2 transverse Mercator", .group = "Mercator",
         .aspects = {{.makes = typeid(Mercator::Wallis2TransverseMercator), .names = {{"Wallis 2 transverse Mercator", "Wallis 2"}}, .kind = 2,
                      .datum = 1, .properties = 5, .restrictions = kCentreFixedLongitudeFree, .centre = transverse}}},
        {.position = 118, .name = "UTM", .group = "Mercator",
         .aspects = {{.makes = typeid(Mercator::UTM),
                      .names = {{"UTM", "UTM"}, {"Universal Transverse Mercator", "Universal Transverse Mercator"}}, .kind = 4, .datum = 1,
                      .properties = 5, .restrictions = kCentreFixedLongitudeFree, .centre = ProjectionCenter(0, -2.1467549799530254, kHalfPi),
                      .parameters = 1}}},
        {.position = 119, .name = "Mercator", .group = "Mercator",
         .aspects = {{.makes = typeid(Mercator::MercatorEquatorial), .names = {{"Mercator", "Mercator"}, {"Wright", "Wright"}}, .kind = 1, .code = 1,
                      .properties = 7, .extent = CatalogueRows::Corners(square, -square, -180, 180)},
                     {.makes = typeid(Mercator::MercatorEllipsoidal), .names = {{"ellipsoidal Mercator", "ellipsoidal Mercator"}}, .kind = 1,
                      .datum = 1, .properties = 5, .extent = CatalogueRows::Corners(88, -88, -180, 180)},
                     {.makes = typeid(Mercator::MercatorHotine),
                      .names = {{"Hotine", "Hotine"}, {"ellipsoidal oblique Mercator", "ellipsoidal oblique Mercator"},
                                {"rectified skew orthomorphic", "rectified skew orthomorphic"}, {"oblique cylindric orthomorphic", "oblique orthomorphic"}},
                      .kind = 4, .code = 1, .datum = 1, .properties = 4, .centre = ProjectionCenter(kQuarterPi, 0, kQuarterPi), .parameters = 1,
                      .defaults = {1}},
                     {.makes = typeid(Mercator::MercatorTransverseEllipsoidal),
                      .names = {{"ellipsoidal transverse Mercator", "ellipsoidal transverse Mercator"}, {"Gauss-Krüger", "Gauss-Krüger"},
                                {"Gauss conformal", "Gauss conformal"}, {"Gauss Hannover", "Gauss Hannover"},
                                {"transverse cylindric orthomorphic", "transverse orthomorphic"}},
                      .kind = 2, .datum = 1, .properties = 7, .centre = transverse, .parameters = 1, .defaults = {1}}}},
    });
}

// Each element of the vector becomes a test of its own, named by RowName, so one wrong row fails
// alone and can be run alone through the test filter.
INSTANTIATE_TEST_SUITE_P(Mercator, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

// Runs the call and turns a ProjectionFactoryError into its message, so that a test can compare
// the exact wording and not just the exception type. An exception of another type is not caught
// here and fails the test through gtest.
std::string ErrorText(const std::function<void()>& make) {
    try {
        make();
    } catch (const ProjectionFactoryError& e) {
        // The text is copied into the returned string, because the pointer from what() does not
        // outlive the exception object.
        return e.what();
    }
    // This text equals none of the expected messages, so a call that wrongly succeeds fails the
    // comparison and shows why in the output.
    return "nothing thrown";
}

// The comparison covers the whole string, including the class name in front and the full stop at
// the end, so any rewording in the factory must be repeated here.
const char* kCenterRefused = "ProjectionFactoryError: This projection center is not allowed for this projection.";
const char* kDatumRefused = "ProjectionFactoryError: This datum isn't allowed for projection.";

// Index 3 is the fourth aspect of the Mercator row, the ellipsoidal transverse one. The escape in
// the literal ends where it should because the g after BC is not a hexadecimal digit; a letter
// from a to f there would be read as part of it.
TEST(MercatorCatalogue, NamesAreTheirUtf8Bytes) {
    // The bytes of "Gauss-Krüger" are UTF-8: ü is C3 BC.
    EXPECT_EQ(ProjectionManager::FindEntry(UTF8String("Gauss-Kr\xC3\xBCger"))->aspects.front(), 3u);
}

// Besides the menu texts, the list holds an unaccented and a lower-case spelling: the lookup
// neither strips accents nor folds case.
TEST(MercatorCatalogue, MenuOnlyNamesDoNotResolve) {
    CatalogueRows::ExpectUnregistered({"Wallis 1", "Wallis 2", "Thompson", "oblique orthomorphic", "transverse orthomorphic", "Gauss-Kruger", "mercator"});
}

TEST(MercatorCatalogue, DefaultExtentsAndParameters) {
    const auto mercator = ProjectionManager::FindDescriptor(UTF8String("Mercator"))->GetAspectList();
    const auto* square = dynamic_cast<const CornersUserPathSpec*>(mercator->At(0)->GetExtentSpec().get());
    // The cast gives null for any other kind of extent, and the lines below dereference the
    // pointer, so the test has to stop here and not merely record a failure.
    ASSERT_TRUE(square);
    // The latitude whose spherical Mercator ordinate is π: the default map is a square.
    const double B = (2 * std::atan(std::exp(lum::kPi)) - kHalfPi) * lum::kDegreesPerRadian;
    // The literal checks the formula independently: atan(e^π) is about 1.52761, twice that less
    // π/2 is about 1.48442 rad, or 85.051°. Comparing with the formula alone would miss a mistake
    // made in both places.
    EXPECT_NEAR(square->North(), 85.0511287798066, 1e-12);
    EXPECT_NEAR(square->North(), B, 1e-13);
    EXPECT_EQ(square->South(), -square->North());
    EXPECT_EQ(square->West(), -180);
    EXPECT_EQ(square->East(), 180);
    const auto* band = dynamic_cast<const CornersUserPathSpec*>(mercator->At(1)->GetExtentSpec().get());
    ASSERT_TRUE(band);
    EXPECT_EQ(band->North(), 88);
    EXPECT_EQ(band->South(), -88);
    // Hotine and the ellipsoidal transverse aspect are the two in this row that declare a
    // parameter.
    for (std::uint32_t i : {2u, 3u}) {
        EXPECT_TRUE(dynamic_cast<const GlobalUserPathSpec*>(mercator->At(i)->GetExtentSpec().get())) << i;
        // Each aspect has its own scale factor, 1 by default, guarded by the nominal-scale filter.
        const auto* k0 = dynamic_cast<const RealParameterValue*>(mercator->At(i)->GetDefaultValues()->Value(0).get());
        ASSERT_TRUE(k0) << i;
        EXPECT_EQ(k0->GetLabel(), UTF8String("Scale factor along central meridian"));
        EXPECT_EQ(k0->GetValue(), 1);
        EXPECT_TRUE(dynamic_cast<const Mercator::MercatorNominalScale*>(k0->GetFilter().get())) << i;
    }
    // This compares the pointers, not the numbers, which are both 1. The two aspects must hold
    // separate parameter objects, so that a change to one cannot show up in the other.
    EXPECT_NE(mercator->At(2)->GetDefaultValues()->Value(0), mercator->At(3)->GetDefaultValues()->Value(0));

    const auto utm = FactoryOf("UTM")->GetDefaultValues();
    const auto* zone = dynamic_cast<const StringParameterValue*>(utm->Value(0).get());
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->GetLabel(), UTF8String("UTM Zone"));
    // Zone 10 is centred on 10·6 − 183 = −123°, or about −2.14675 rad, which is the longitude the
    // UTM row above gives for the default centre. The two must change together.
    EXPECT_EQ(zone->GetValue(), UTF8String("10T"));
    EXPECT_TRUE(dynamic_cast<const Mercator::MercatorZoneFilter*>(zone->GetFilter().get()));
    for (const char* name : {"UTM", "Web maps Mercator", "Wallis 2 transverse Mercator", "Gauss-Schreiber"})
        EXPECT_TRUE(dynamic_cast<const GlobalUserPathSpec*>(FactoryOf(name)->GetExtentSpec().get())) << name;
}

// UTM, Wallis 1, Wallis 2 and Thompson let the centre move along the equator only.
TEST(MercatorCatalogue, ZoneAndWallisAspectsRefuseACentreOffTheirParallel) {
    for (const char* name : {"UTM", "complex latitude plane", "Wallis 2 transverse Mercator", "Thompson transverse Mercator"}) {
        SCOPED_TRACE(name);
        const auto factory = FactoryOf(name);
        const ProjectionCenter standard = factory->GetDefaultCenter();
        // A clone is passed so that the factory's own default parameters stay out of the calls
        // below.
        const std::shared_ptr<const ProjectionParameterArray> defaults = factory->GetDefaultValues()->Clone();
        const auto create = [&](const ProjectionCenter& c) { factory->Create(Wgs84(), c, c, defaults); };
        for (double longitude : {0.0, 2.5, -3.0}) {
            EXPECT_NO_THROW(create(ProjectionCenter(standard.GetLatitude(), longitude, standard.GetRotation())));
        }
        // Latitude and rotation are each changed alone, here and in the next check, so each
        // refusal has a single possible cause.
        EXPECT_EQ(ErrorText([&] { create(ProjectionCenter(0.1, standard.GetLongitude(), standard.GetRotation())); }),
                  kCenterRefused);
        EXPECT_EQ(ErrorText([&] { create(ProjectionCenter(standard.GetLatitude(), standard.GetLongitude(), 0)); }),
                  kCenterRefused);
        // Any datum: the aspect does not restrict it.
        EXPECT_NO_THROW(factory->Create(UnitSphere(), standard, standard, defaults));
    }
    // Only the second centre is checked; UTM takes its centre from its zone whatever comes first.
    const auto factory = FactoryOf("UTM");
    const ProjectionCenter standard = factory->GetDefaultCenter();
    // The first centre would be refused if it were checked. The second must still be an allowed
    // one, although the zone overrides it: zone 33 gives 33·6 − 183 = 15° on the equator, and the
    // band letter U does not move the centre.
    const auto utm = factory->Create(Wgs84(), ProjectionCenter(1, 2, 3), standard, WithText(*factory, "33U"));
    EXPECT_TRUE(utm->GetCenter().Equals(ProjectionCenter(0, 15 * lum::kRadiansPerDegree, kHalfPi)));
    EXPECT_TRUE(utm->GetCenter2().Equals(utm->GetCenter()));
}

TEST(MercatorCatalogue, WebMapsTakeOnlyWgs84AndTheirOwnCentre) {
    const auto factory = FactoryOf("Web maps Mercator");
    const ProjectionCenter origin(0, 0, 0);
    const std::shared_ptr<const ProjectionParameterArray> none = factory->GetDefaultValues()->Clone();
    EXPECT_NO_THROW(factory->Create(Wgs84(), origin, origin, none));
    // A datum object built on the spot is accepted, so the check cannot depend on one shared
    // instance.
    EXPECT_NO_THROW(factory->Create(std::make_shared<const Datum>(Datum::WGS84()), origin, origin, none));
    // WGS 72 differs from WGS 84 only slightly in size and flattening, so refusing it shows that a
    // roughly similar ellipsoid is not enough.
    for (const auto& datum : {UnitSphere(), std::make_shared<const Datum>(Datum::FromName(UTF8String("WGS 72")))})
        EXPECT_EQ(ErrorText([&] { factory->Create(datum, origin, origin, none); }), kDatumRefused);
    // Each centre departs from the origin in one coordinate: longitude, then latitude, then
    // rotation.
    for (const ProjectionCenter& c : {ProjectionCenter(0, 0.1, 0), ProjectionCenter(0.1, 0, 0), ProjectionCenter(0, 0, 0.1)})
        EXPECT_EQ(ErrorText([&] { factory->Create(Wgs84(), c, c, none); }), kCenterRefused);
}

TEST(MercatorCatalogue, UnrestrictedAspectsTakeAnyCentreAndDatumButCountAndKindOfParameters) {
    for (const char* name : {"Mercator", "ellipsoidal Mercator", "Hotine", "Gauss-Krüger", "Gauss-Schreiber"}) {
        SCOPED_TRACE(name);
        const auto factory = FactoryOf(name);
        // All three coordinates are non-zero, so a restriction on any one of them would make the
        // creation fail.
        const ProjectionCenter elsewhere(0.2, -1.0, 0.7);
        EXPECT_NO_THROW(factory->Create(Wgs84(), elsewhere, elsewhere, factory->GetDefaultValues()->Clone()));
        EXPECT_NO_THROW(factory->Create(UnitSphere(), elsewhere, elsewhere, factory->GetDefaultValues()->Clone()));
        // The extra parameter goes into a clone, since appending to the factory's own defaults
        // would spoil later calls. It is a well-formed real value, which leaves the count as the
        // only thing wrong.
        std::shared_ptr<ProjectionParameterArray> more = factory->GetDefaultValues()->Clone();
        more->Append(std::make_shared<RealParameterValue>(UTF8String("extra"), 1.0), 1, 1);
        EXPECT_EQ(ErrorText([&] { factory->Create(Wgs84(), elsewhere, elsewhere, more); }),
                  "ProjectionFactoryError: Wrong number of parameters supplied.");
    }
    const auto factory = FactoryOf("Gauss-Krüger");
    // The list has the right count and the right label, and its text even reads as 1, so it passes
    // the count check and is refused for its type alone.
    auto text = std::make_shared<ProjectionParameterArray>();
    text->Append(std::make_shared<StringParameterValue>(UTF8String("Scale factor along central meridian"), UTF8String("1"),
                                                        std::make_shared<StringFilter>()),
                 1, 1);
    const ProjectionCenter c = factory->GetDefaultCenter();
    EXPECT_EQ(ErrorText([&] { factory->Create(Wgs84(), c, c, text); }), "ProjectionFactoryError: Incorrect parameter type supplied.");
}

}  // namespace
