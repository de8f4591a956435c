// The pseudoconic family in the catalogue: its rows (checked by the catalogue frame), the Werner
// preset that is found although its creator runs before Bonne's, the globe gores' twelve lobes and
// the ranges of the heart's and the gores' filters.

#include "../azimuthal/AzimuthalTestSupport.h"
#include "projections/tests/catalogue/CatalogueRows.h"

#include "projectionbase/ProjectionFactoryError.h"
#include "evaluation/interruption/Presets.h"
#include "projections/pseudoconic/Bonne.h"
#include "projections/pseudoconic/Polyconic.h"
#include "projections/pseudoconic/PseudoconicBlends.h"
#include "projections/pseudoconic/PseudoconicFilters.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace AzimuthalTest;

// Builds the expected catalogue rows of the family in registry order, positions 133 to 144 without
// a gap. A row inserted into the registry ahead of these moves every position after it, and the
// numbers here must move with it. Fields left out of a row keep the defaults of
// CatalogueRows::Entry. Numbers in .defaults are in degrees where the parameter is an angle.
std::vector<CatalogueRows::Entry> Rows() {
    // Shared by the spherical and the ellipsoidal aspect of position 140, so a new alias has to
    // hold for both.
    const std::vector<AspectName> polyconic = {
        {"American polyconic", "American polyconic"}, {"polyconic", "polyconic"}, {"ordinary polyconic", "ordinary polyconic"}};
    // Expected default of the fourth parameter of the equal-area pseudoconic. The sines 0.71325
    // and 0.49242 have the mean 0.60284, whose arc sine is 37.0734 degrees.
    const double meanSine = std::asin((std::sin(45.5 * kDegree) + std::sin(29.5 * kDegree)) / 2) / kDegree;
    // Two rows may make the same class: Werner (137) and Bonne (143) both make BonneEquatorial and
    // differ in base, names, defaults and properties. The homotopies at 133 and 134 list no
    // defaults, since their first parameter is a choice and not a number.
    return CatalogueRows::Family("Conic", {
        {.position = 133, .name = "Albers-Lambert homotopy",
         .aspects = {{.makes = typeid(AlbersLambertHomotopy), .names = {{"Albers-Lambert homotopy", "Albers-Lambert homotopy"}}, .kind = 1,
                      .properties = 8, .parameters = 4}}},
        {.position = 134, .name = "Albers-Bonne homotopy",
         .aspects = {{.makes = typeid(AlbersBonne), .names = {{"Albers-Bonne homotopy", "Albers-Bonne homotopy"}}, .kind = 1, .properties = 8,
                      .parameters = 5}}},
        {.position = 135, .name = "equal-area pseudoconic",
         .aspects = {{.makes = typeid(PseudoconicEAEquatorial), .names = {{"equal-area pseudoconic", "equal-area pseudoconic"}}, .kind = 1,
                      .properties = 8, .parameters = 5, .defaults = {0, 29.5, 45.5, meanSine, 0.5}}}},
        {.position = 136, .name = "Bottomley",
         .aspects = {{.makes = typeid(BottomleyEquatorial), .names = {{"Bottomley", "Bottomley"}}, .kind = 1, .properties = 9,
                      .parameters = 1, .defaults = {30}}}},
        {.position = 137, .name = "Werner", .base = "Bonne",
         .aspects = {{.makes = typeid(BonneEquatorial), .names = {{"Werner", "Werner"}, {"Stab-Werner", "Stab-Werner"}}, .kind = 1,
                      .properties = 8, .parameters = 2, .defaults = {90, 90}, .projectionVersion = 769}}},
        {.position = 138, .name = "shield",
         .aspects = {{.makes = typeid(ShieldEquatorial), .names = {{"shield", "shield"}}, .kind = 1, .properties = 8, .parameters = 1,
                      .defaults = {70}}}},
        {.position = 139, .name = "rectangular polyconic",
         .aspects = {{.makes = typeid(RectangularPolyconicEquatorial),
                      .names = {{"rectangular polyconic", "rectangular polyconic"}, {"War Office", "War Office"}}, .kind = 1,
                      .parameters = 2, .defaults = {0, 45}}}},
        {.position = 140, .name = "American polyconic",
         .aspects = {{.makes = typeid(PolyconicEquatorial), .names = polyconic, .kind = 1, .parameters = 1, .defaults = {0}},
                     {.makes = typeid(EllipsoidalPolyconicEquatorial), .names = polyconic, .kind = 1, .datum = 1, .parameters = 1,
                      .defaults = {0}}}},
        {.position = 141, .name = "globe gores",
         .aspects = {{.makes = typeid(GlobeGoresEquatorial), .names = {{"globe gores", "globe gores"}}, .kind = 1, .parameters = 1,
                      .defaults = {2}, .interrupted = true}}},
        {.position = 142, .name = "heart",
         .aspects = {{.makes = typeid(HeartEquatorial), .names = {{"heart", "heart"}}, .kind = 1, .properties = 8, .parameters = 2,
                      .defaults = {85, 1.2}}}},
        {.position = 143, .name = "Bonne",
         .aspects = {{.makes = typeid(BonneEquatorial),
                      .names = {{"Bonne", "Bonne"}, {"dépôt de la guerre", "dépôt de la guerre"}, {"modified Flamsteed", "modified Flamsteed"}},
                      .kind = 1, .properties = 9, .parameters = 2, .defaults = {45, 45}, .projectionVersion = 769}}},
        {.position = 144, .name = "amulet",
         .aspects = {{.makes = typeid(AmuletEquatorial), .names = {{"amulet", "amulet"}}, .kind = 1, .properties = 8, .parameters = 1,
                      .defaults = {45}}}},
    });
}

// gtest requires the names it gets from RowName to differ within the suite, so two rows must not
// yield the same one.
INSTANTIATE_TEST_SUITE_P(Pseudoconic, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

// Werner's creator stands at 137, before Bonne's at 143: the registry's second pass builds it, and
// it maps as Bonne with both latitudes at the pole, refusing any other value.
TEST(PseudoconicCatalogue, WernerIsBonneWithBothLatitudesAtThePole) {
    // The lookup goes through the alias and passes no settings, so the map comes from Werner's own
    // defaults of 90 and 90.
    const auto werner = Make("Stab-Werner");
    const auto bonne = Make("Bonne", {{"Latitude of origin", 90}, {"Standard parallel", 90}});
    for (const Spherical p : {Spherical{0.3, 2.9, 0}, Spherical{-1.2, -0.4, 0}, Spherical{kHalfPi, 1, 0}, Spherical{-kHalfPi, -3, 0}}) {
        // Equality is exact because both projections are the same class with the same two
        // parameters; the points take in both poles.
        const Vector2 a = werner->Forward(p), b = bonne->Forward(p);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
    }
    // The class and the parameter values are the same, yet an inverse is reported for Bonne and
    // not for Werner. The answer therefore follows the registered row, and code that asks for an
    // inverse must ask the projection it holds.
    EXPECT_FALSE(werner->HasInverse());
    EXPECT_TRUE(werner->IsEqualArea());
    EXPECT_TRUE(bonne->HasInverse());
    const auto factory = FactoryOf("Werner");
    // The defaults are cloned before the change so that the factory's own values stay as they are
    // for later tests.
    std::shared_ptr<ProjectionParameterArray> moved = factory->GetDefaultValues()->Clone();
    // Index 1 is the standard parallel, after the latitude of origin. The call stands outside the
    // try block, so the refusal has to come from Create.
    dynamic_cast<ScalarParameterValue&>(*moved->Value(1)).SetValue(80);
    try {
        factory->Create(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), moved);
        ADD_FAILURE() << "a Werner standard parallel of 80 was accepted";
    } catch (const ProjectionFactoryError& e) {
        EXPECT_EQ(e.Code(), 5);
    }
}

TEST(PseudoconicCatalogue, GlobeGoresCutTheWorldIntoTwelveLobes) {
    const auto interruption = FactoryOf("globe gores")->GetDefaultInterruption();
    EXPECT_TRUE(interruption->IsSameKind(*IInterruption::MakeGlobeGores(12)));
    // The count of 11 shows that IsSameKind compares the number of gores; if it looked at the type
    // alone, the check against 12 would prove nothing.
    EXPECT_FALSE(interruption->IsSameKind(*IInterruption::MakeGlobeGores(11)));
    // The counts just outside the accepted range of 3 to 45. The message is compared as a whole,
    // so rewording it breaks this test.
    for (std::uint32_t count : {2u, 46u}) {
        try {
            IInterruption::MakeGlobeGores(count);
            ADD_FAILURE() << count << " gores were accepted";
        } catch (const IInterruption::Error& e) {
            EXPECT_STREQ(e.what(), "IInterruption: Gore count must be between 3 and 45");
        }
    }
}

TEST(PseudoconicCatalogue, FiltersKeepTheirRangesAndPutTheirDefaultInPlaceOfARefusedValue) {
    struct Case {
        // A reference, so the filters must outlive the table and the derived class's Filter is the
        // one called.
        const RealFilter& filter;
        double proposed;
        bool valid;
        double stored;
    };
    const HeartFittingFilter heart;
    const GoresKFilter gores;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The heart's filter takes 1e-15 and 9.0e15 but refuses 1e-16 and 2^53, about 9.007e15, so its
    // bounds lie between those pairs. The gores' filter includes both ends, 1 and 3. NaN fails
    // every ordered comparison, so a filter must accept what is inside its range instead of
    // refusing what is outside. The stored 1.2 and 2 are the defaults in the catalogue rows above.
    const Case cases[] = {
        {heart, 1e-15, true, 1e-15}, {heart, 9.0e15, true, 9.0e15}, {heart, 1e-16, false, 1.2}, {heart, 0, false, 1.2},
        {heart, -2, false, 1.2},     {heart, 0x1p53, false, 1.2},   {heart, nan, false, 1.2},   {gores, 1, true, 1},
        {gores, 3, true, 3},         {gores, 2.5, true, 2.5},       {gores, 0.999, false, 2},   {gores, 3.001, false, 2},
        {gores, nan, false, 2},
    };
    for (const Case& c : cases) {
        // The value -7 is neither a proposed value nor a default, so a Filter that returns without
        // writing its output is noticed.
        double stored = -7;
        EXPECT_EQ(c.filter.Filter(c.proposed, stored), c.valid) << c.filter.GetClassID() << " " << c.proposed;
        EXPECT_EQ(stored, c.stored) << c.filter.GetClassID() << " " << c.proposed;
        // IsValid must give the same verdict as Filter for each value, since callers may use
        // either.
        EXPECT_EQ(c.filter.IsValid(c.proposed), c.valid);
    }
}

}  // namespace
