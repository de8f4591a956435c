// The azimuthal family's second part in the catalogue: its rows (checked by the catalogue frame)
// and its parameters' labels and defaults; the Berghaus preset fixes its count.

#include "AzimuthalTestSupport.h"
#include "projections/tests/catalogue/CatalogueRows.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projections/azimuthal/MillerOblated.h"
#include "projections/azimuthal/PolygonQuasiazimuthal.h"
#include "projections/azimuthal/RadialLaws.h"
#include "projections/azimuthal/RegularStar.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace AzimuthalTest;

// Builds the expected catalogue rows and, apart from them, checks parameter labels and default
// values on factories looked up by name. Rows() feeds a parameterised suite with one test per
// entry; the second test reads none of those rows and asks the factories directly. Some defaults
// therefore stand in both places, such as the regular star's 6, and a change to one has to be made
// in both. Centres are in radians with latitude first, so Miller's 0.31416 and 0.34907 are 18° and
// 20°.
std::vector<CatalogueRows::Entry> Rows() {
    const ProjectionCenter north(kHalfPi, 0, 0), miller(0.3141592653589793, 0.3490658503988659, 0);
    // The regular star and the Berghaus star expect the same type, RegularStarPolar, so the type
    // check cannot tell them apart; position, names, base and the default count (6 against 5) do.
    // The extruded globe's row gives 18 parameters but no defaults, and the label test below
    // samples them instead.
    return CatalogueRows::Family("Azimuthal", {
        {.position = 10, .name = "quasiazimuthal equal-area polygon", .shortName = "equal-area polygon",
         .aspects = {{.makes = typeid(PolygonQuasiazimuthalPolar), .names = {{"quasiazimuthal equal-area polygon", "equal-area polygon"}},
                      .properties = 8, .centre = north, .parameters = 1, .defaults = {5}}}},
        {.position = 18, .name = "regular star",
         .aspects = {{.makes = typeid(RegularStarPolar), .names = {{"regular star", "regular star"}}, .centre = north, .parameters = 1,
                      .defaults = {6}}}},
        {.position = 23, .name = "fisheye",
         .aspects = {{.makes = typeid(FisheyePolar), .names = {{"fisheye", "fisheye"}}, .centre = north, .parameters = 2, .defaults = {5, 8}}}},
        {.position = 24, .name = "Breusing harmonic", .shortName = "harmonic", .group = "Breusing",
         .aspects = {{.makes = typeid(BreusingHarmonicPolar), .names = {{"Breusing harmonic", "harmonic"}}, .centre = north, .parameters = 1,
                      .defaults = {90}}}},
        {.position = 25, .name = "Breusing geometric", .shortName = "geometric", .group = "Breusing",
         .aspects = {{.makes = typeid(BreusingGeometricPolar), .names = {{"Breusing geometric", "geometric"}}, .code = 1, .centre = north,
                      .extent = CatalogueRows::Circle(120)}}},
        {.position = 26, .name = "Berghaus star", .base = "regular star",
         .aspects = {{.makes = typeid(RegularStarPolar), .names = {{"Berghaus star", "Berghaus star"}}, .centre = north, .parameters = 1,
                      .defaults = {5}}}},
        // Made in its current form, it reports the version of the earlier layout's successor.
        {.position = 33, .name = "azimuthal extruded globe", .shortName = "extruded globe",
         .aspects = {{.makes = typeid(ExtrudedGlobePolar), .names = {{"azimuthal extruded globe", "extruded globe"}}, .centre = north,
                      .parameters = 18, .projectionVersion = 0x301}}},
        {.position = 35, .name = "Miller oblated stereographic", .shortName = "oblated stereographic",
         .aspects = {{.makes = typeid(MillerOblated), .names = {{"Miller oblated stereographic", "oblated stereographic"}}, .kind = 5,
                      .properties = 4, .centre = miller, .parameters = 2, .extent = CatalogueRows::Corners(80, -40, -30, 70)}}},
    });
}

// RowName supplies the suffix of each test's name, and googletest requires those suffixes to be
// unique within the suite.
INSTANTIATE_TEST_SUITE_P(AzimuthalTwo, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

TEST(AzimuthalTwoCatalogue, ParameterLabelsAndDefaults) {
    // The index counts from 0 in the order of the projection's parameters. For the extruded globe
    // it steps down by 5° from 85°, so index 16 is 85 - 80 = 5° and index 17 is the equator.
    const struct {
        const char* name;
        std::size_t index;
        const char* label;
        double value;
    } expected[] = {
        {"quasiazimuthal equal-area polygon", 0, "Polygon vertex count n ≥ 3", 5},
        {"regular star", 0, "Spike count (integer) 3 ≤ n ≤ 24", 6},
        {"Berghaus star", 0, "Spike count (integer) 3 ≤ n ≤ 24", 5},
        {"fisheye", 0, "Central magnification 1 ≤ ß << ∞", 5},
        {"fisheye", 1, "Spread (integer) 0 ≤ µ << ∞", 8},
        {"Breusing harmonic", 0, "Radius of minimum error 0 ≤ R < 180°", 90},
        {"azimuthal extruded globe", 0, "Radius of 85° parallel (any scale, any units)", 10.5},
        {"azimuthal extruded globe", 1, "Radius of 80° parallel (scale & units of 85°)", 21.5},
        {"azimuthal extruded globe", 16, "Radius of  5° parallel (scale & units of 85°)", 181.5},
        {"azimuthal extruded globe", 17, "Radius of  0° parallel (scale & units of 85°)", 193},
        {"Miller oblated stereographic", 0, "East/west elliptical radius in degrees", 39.95694444444},
        {"Miller oblated stereographic", 1, "North/south elliptical radius in degrees", 52.94166666667},
    };
    for (const auto& e : expected) {
        const auto value = FactoryOf(e.name)->GetDefaultValues()->Value(e.index);
        EXPECT_EQ(value->GetLabel(), UTF8String(e.label)) << e.name << " " << e.index;
        // NaN equals nothing, itself included, so a value that is neither of the two types below
        // fails the comparison instead of passing with a leftover number.
        double v = lum::kNaN;
        if (const auto* whole = dynamic_cast<const WholeParameterValue*>(value.get())) v = whole->GetValue();
        if (const auto* scalar = dynamic_cast<const ScalarParameterValue*>(value.get())) v = scalar->GetValue();
        // The comparison is exact, without tolerance, so the default must be the very double that
        // the literal in the table gives.
        EXPECT_EQ(v, e.value) << e.name << " " << e.index;
    }
    // 768 is 0x300, one below the 0x301 that the extruded globe's row expects, so this asks for
    // the layout before the current one.
    const auto earlier = ProjectionManager::FindDescriptor(UTF8String("azimuthal extruded globe"))->GetAspectList()->AtVersion(0, 768);
    // The pointer is dereferenced on the next line, so a failed lookup has to end the test here.
    ASSERT_TRUE(earlier);
    // The earlier labels fit steps of 10° from 80°, which puts the equator at index 8 (80 - 8 * 10
    // = 0) where the current layout has it at 17.
    const auto first = earlier->GetDefaultValues()->Value(0), last = earlier->GetDefaultValues()->Value(8);
    EXPECT_EQ(first->GetLabel(), UTF8String("Radius of 80° parallel (any scale, any units)"));
    EXPECT_EQ(last->GetLabel(), UTF8String("Radius of  0° parallel (same scale & units)"));
    EXPECT_EQ(dynamic_cast<const ScalarParameterValue&>(*last).GetValue(), 13.89);
}

}  // namespace
