// The conic family in the catalogue: its rows (checked by the catalogue frame), its parameters
// all latitudes guarded by the parallel filter, and presets that map as their base with their
// values.

#include "ConicTestSupport.h"
#include "projections/tests/catalogue/CatalogueRows.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "projections/conic/AlbersConic.h"
#include "projections/conic/BipolarOblique.h"
#include "projections/conic/EquidistantConic.h"
#include "projections/conic/LambertConformalConic.h"
#include "projections/conic/PerspectiveConic.h"
#include "projections/conic/SmallConics.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace ConicTest;

// Holds the expected catalogue rows of the conics as one table and tests the real catalogue
// against it. The table feeds the shared row test, once per entry, and also supplies the names by
// which the second test looks up descriptors and inspects the default parameters of their aspects.
// The last test leaves the table aside and compares the images of two presets with those of their
// base projections. Angles in the table's defaults are degrees, so 24 + 34 / 60.0 is 24 degrees 34
// minutes. A row changes together with the catalogue entry it describes.
std::vector<CatalogueRows::Entry> Rows() {
    using CatalogueRows::Circle;
    // Dividing by kDegree turns radians into degrees, about 19.47. With both standard parallels at
    // this latitude the cone constant of the conformal conic is its sine, 1/3. The Herschel row
    // uses the value for all three of its parameters.
    const double third = std::asin(0.3333333333333333) / kDegree;
    // Every default extent that is a circle lies about the north pole.
    return CatalogueRows::Family("Conic", {
        {.position = 51, .name = "Tissot conic", .shortName = "Tissot",
         .aspects = {{.makes = typeid(TissotConicEquatorial),
                      .names = {{"Tissot equal-area conic", "Tissot"}, {"périgonale equal-area conic", "périgonale equal-area"},
                                {"optimized Albers", "optimized Albers"}},
                      .kind = 1, .properties = 8, .parameters = 2, .defaults = {24 + 34 / 60.0, 49 + 25 / 60.0}}}},
        {.position = 52, .name = "bipolar oblique conic conformal", .shortName = "bipolar oblique conformal",
         .aspects = {{.makes = typeid(BipolarOblique), .names = {{"bipolar oblique conic conformal", "bipolar oblique conformal"}}, .kind = 5,
                      .properties = 4, .centre = ProjectionCenter(0.30102527537159085, -1.274729018895347, 0)}}},
        {.position = 53, .name = "Braun stereographic conic", .shortName = "Braun",
         .aspects = {{.makes = typeid(BraunConicEquatorial), .names = {{"Braun stereographic conic", "Braun"}}, .kind = 1}}},
        {.position = 54, .name = "Herschel conformal conic", .shortName = "Herschel", .base = "Lambert conformal conic",
         .aspects = {{.makes = typeid(LambertEquatorial), .names = {{"Herschel conformal conic", "Herschel"}}, .kind = 1, .properties = 4,
                      .restrictions = CatalogueRows::Restrictions{.fixed = {false, true, true}}, .parameters = 3,
                      .defaults = {third, third, third}, .extent = Circle(165, 90)}}},
        {.position = 55, .name = "perspective conic", .shortName = "perspective",
         .aspects = {{.makes = typeid(PerspectiveConicEquatorial), .names = {{"perspective conic", "perspective"}}, .kind = 1, .properties = 1,
                      .parameters = 3, .defaults = {40, 20, 60}, .extent = Circle(100, 90)}}},
        {.position = 56, .name = "Lambert equal-area conic", .shortName = "Lambert equal-area", .base = "Albers equal-area conic",
         .aspects = {{.makes = typeid(AlbersEquatorial), .names = {{"Lambert equal-area conic", "Lambert equal-area"}}, .kind = 1, .properties = 8,
                      .restrictions = CatalogueRows::Restrictions{.fixed = {false, false, true}}, .parameters = 3, .defaults = {45, 45, 90}}}},
        {.position = 57, .name = "Lambert conformal conic", .shortName = "Lambert conformal",
         .aspects = {{.makes = typeid(LambertEquatorial),
                      .names = {{"Lambert conformal conic", "Lambert conformal"}, {"Harding", "Harding"}, {"conical orthomorphic", "conical orthomorphic"}},
                      .kind = 1, .properties = 5, .parameters = 3, .defaults = {0, 30, 60}, .extent = Circle(120, 90)},
                     {.makes = typeid(LambertEllipsoidalEquatorial),
                      .names = {{"ellipsoidal Lambert conformal conic", "ellipsoidal Lambert conformal"}, {"Gauss conformal conic", "Gauss"},
                                {"Boole", "Boole"}},
                      .kind = 1, .datum = 1, .properties = 5, .parameters = 3, .defaults = {0, 30, 60}, .extent = Circle(120, 90)}}},
        {.position = 58, .name = "equidistant conic", .shortName = "equidistant",
         .aspects = {{.makes = typeid(EquidistantConicEquatorial), .names = {{"equidistant conic", "equidistant"}, {"simple conic", "simple conic"}},
                      .kind = 1, .properties = 16, .parameters = 3, .defaults = {0, 20, 60}},
                     {.makes = typeid(EllipsoidalEquidistantConicEquatorial), .names = {{"equidistant conic", "equidistant"}}, .kind = 1, .datum = 1,
                      .properties = 16, .parameters = 3, .defaults = {0, 32.5, 47.5}}}},
        {.position = 59, .name = "Albers equal-area conic", .shortName = "Albers",
         .aspects = {{.makes = typeid(AlbersEquatorial), .names = {{"Albers equal-area conic", "Albers"}}, .kind = 1, .properties = 9,
                      .parameters = 3, .defaults = {0, 29.5, 45.5}},
                     {.makes = typeid(EllipsoidalAlbersEquatorial), .names = {{"Albers equal-area conic", "Albers"}}, .kind = 1, .datum = 1,
                      .properties = 8, .parameters = 3, .defaults = {0, 29.5, 45.5}}}},
    });
}

// Rows() is evaluated when the tests are registered, before any of them runs. RowName has to give
// each entry a different name of letters, digits and underscores, as GoogleTest requires for
// parameterized tests.
INSTANTIATE_TEST_SUITE_P(Conic, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

TEST(ConicCatalogue, EveryDefaultParameterIsALatitudeGuardedByTheParallelFilter) {
    for (const CatalogueRows::Entry& row : Rows()) {
        // The first name of a row's first aspect is enough to find the descriptor, so it must be a
        // name the catalogue knows. The loop walks the descriptor's own aspect list, not the
        // row's, so an aspect that the row does not mention is checked too.
        const auto list = ProjectionManager::FindEntry(UTF8String(row.aspects.front().names.front().name))->descriptor->GetAspectList();
        for (std::uint64_t i = 0; i < list->Count(); ++i) {
            const auto defaults = list->At(i)->GetDefaultValues();
            // An aspect without parameters passes through here with nothing to check.
            for (std::uint64_t k = 0; k < defaults->Count(); ++k) {
                // The cast gives null for any other kind of parameter, and the assertion then ends
                // the test before value is used. The raw pointer is only borrowed: the array in
                // defaults keeps the parameter alive for the loop.
                const auto* value = dynamic_cast<const LatitudeParameterValue*>(defaults->Value(k).get());
                ASSERT_TRUE(value) << row.name << " aspect " << i << " parameter " << k;
                // This cast also accepts a class derived from the filter. The defaults reach 90
                // degrees in the Lambert equal-area row, so the filter has to admit a pole.
                EXPECT_TRUE(dynamic_cast<const StandardParallelWithPolesFilter*>(value->GetFilter().get())) << row.name;
            }
        }
    }
}

TEST(ConicCatalogue, PresetsMapAsTheirBaseWithTheirValues) {
    // The comparisons below are exact, so the angle has to match the preset's to the last bit. It
    // is computed with lum::Asin here, while Rows() uses std::asin; swapping one for the other
    // could shift the last digit and fail the test.
    const double third = lum::Asin(0.3333333333333333).ToScalar() * lum::kDegreesPerRadian;
    const auto herschel = Make("Herschel conformal conic"), lambert = Make("Lambert conformal conic", Cone(third, third, third));
    // The base gets the preset's values spelled out: 45 for the first two latitudes and the pole,
    // 90, for the third.
    const auto lambertEA = Make("Lambert equal-area conic"), albers = Make("Albers equal-area conic", Cone(45, 45, 90));
    for (const Spherical& p : {Spherical(1.2, 0.3, 0), Spherical(-0.9, -2.0, 0), Spherical(0.1, 3.0, 0)}) {
        // No tolerance is allowed, because a preset is expected to run the very formulas of its
        // base with the same numbers. A preset with arithmetic of its own would fail here even if
        // it were right to within rounding.
        EXPECT_EQ(herschel->Forward(p), lambert->Forward(p));
        EXPECT_EQ(lambertEA->Forward(p), albers->Forward(p));
    }
    // The presets declare no inverse; their maps invert by their base's exact formulas.
    for (const char* name : {"Herschel conformal conic", "Lambert equal-area conic"}) {
        // The parameters come from the preset's own defaults, so this trip also covers the values
        // it is offered with, not just those written out above.
        const auto full = Full(name, ProjectionCenter(0, 0, 0), FactoryOf(name)->GetDefaultValues());
        // The points are in radians and lie on both sides of the equator and of the central
        // meridian, the last one about 8 degrees short of the meridian 180.
        for (const Spherical& p : {Spherical(1.2, 0.3, 0), Spherical(-0.5, -2.0, 0), Spherical(0.1, 3.0, 0)})
            EXPECT_LT(AngularError(full->Inverse(full->Forward(p)), p), 1e-12) << name;
    }
}

}  // namespace
