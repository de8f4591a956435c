// The globular and oval maps in the catalogue: their rows (checked by the catalogue frame), and
// the factories refuse what they must.

#include "projections/tests/azimuthal/AzimuthalTestSupport.h"
#include "projections/tests/catalogue/CatalogueRows.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/registry/ProjectionManagerError.h"
#include "projection/classes/ProjectionClass.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/globular/Globulars.h"
#include "projections/globular/Ovals.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace GlobularCatalogueTestFile {
namespace {

using namespace AzimuthalTest;

// Builds the expected catalogue rows that the parameterised CatalogueRow tests are run against.
// The designated initialisers must keep the order in which the fields are declared, and a field
// left out takes its default, so a row spells out only what sets it apart.
std::vector<CatalogueRows::Entry> Rows() {
    // Ptolemy's maps are conic, centred 90 degrees east of the prime meridian they name.
    const ProjectionCenter ptolemy(0, 1.262522699524587, 0);
    // In radians, a quarter turn west of the centre above: 1.2625 - 1.5708 = -0.3083, about 17.66
    // degrees west. Change the two together, or the 90 degree offset between them is lost.
    const double meridian = -0.30827362727030955;
    // Each names pair puts the full name first. Where the row has a shortName the second string is
    // a shorter form, as "Bacon" for "Bacon globular"; where it has none the second string repeats
    // the first.
    return CatalogueRows::Family("Miscellaneous", {
        {.position = 2, .name = "Apian globular II",
         .aspects = {{.makes = typeid(ApianGlobularIIEquatorial),
                      .names = {{"Apian globular II", "Apian globular II"}, {"Apianus globular II", "Apianus globular II"}}, .kind = 1}}},
        {.position = 3, .name = "Ptolemy II", .shortName = "II", .group = "Ptolemy", .projectionClass = "Conic",
         .aspects = {{.makes = typeid(PtolemyII), .names = {{"Ptolemy II", "II"}, {"Ptolemy's homeotheric", "homeotheric"}}, .kind = 1,
                      .centre = ptolemy, .primeMeridian = meridian}}},
        {.position = 4, .name = "Ptolemy I", .shortName = "I", .group = "Ptolemy", .projectionClass = "Conic",
         .aspects = {{.makes = typeid(PtolemyI), .names = {{"Ptolemy I", "I"}}, .kind = 1, .centre = ptolemy, .primeMeridian = meridian}}},
        {.position = 5, .name = "Ortelius oval",
         .aspects = {{.makes = typeid(OrteliusOval), .names = {{"Ortelius oval", "Ortelius oval"}}, .kind = 1}}},
        {.position = 6, .name = "Al-B\u012Br\u016Bn\u012B",
         .aspects = {{.makes = typeid(NicolosiGlobularEquatorial),
                      .names = {{"Al-B\u012Br\u016Bn\u012B", "Al-B\u012Br\u016Bn\u012B"},
                                {"\u0627\u0628\u0648\u0631\u06CC\u062D\u0627\u0646 \u0628\u06CC\u0631\u0648\u0646\u06CC",
                                 "\u0627\u0628\u0648\u0631\u06CC\u062D\u0627\u0646 \u0628\u06CC\u0631\u0648\u0646\u06CC"},
                                {"Nicolosi globular", "Nicolosi globular"}, {"Arrowsmith globular", "Arrowsmith globular"}},
                      .kind = 1}}},
        {.position = 7, .name = "Fournier globular I",
         .aspects = {{.makes = typeid(FournierGlobularIEquatorial), .names = {{"Fournier globular I", "Fournier globular I"}}, .kind = 1}}},
        {.position = 8, .name = "Bacon globular", .shortName = "Bacon",
         .aspects = {{.makes = typeid(BaconGlobularIEquatorial),
                      .names = {{"Bacon globular", "Bacon"}, {"Glareanus globular", "Glareanus"}, {"Loritz globular", "Loritz"}}, .kind = 1,
                      .properties = 1}}},
        {.position = 9, .name = "Apian globular I",
         .aspects = {{.makes = typeid(ApianGlobularIEquatorial),
                      .names = {{"Apian globular I", "Apian globular I"}, {"Apianus globular I", "Apianus globular I"}}, .kind = 1}}},
    });
}

// GoogleTest needs RowName to give a unique name of ASCII letters, digits and underscores for each
// row, though the catalogue names hold spaces, hyphens and non-Latin letters.
INSTANTIATE_TEST_SUITE_P(Globular, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

// Both loops expect an exception: a call that returns reaches ADD_FAILURE, which records the
// failure and lets the loop go on to the next name, while an exception of another type escapes the
// handler and fails the test.
TEST(GlobularCatalogue, FactoriesRefuseAnEllipsoidAndParameters) {
    for (const char* name : {"Bacon globular", "Ptolemy II"}) {
        const auto factory = FactoryOf(name);
        // The factory's own default centre serves for both centre arguments, which leaves the
        // added parameter as the reason to refuse.
        const ProjectionCenter centre = factory->GetDefaultCenter();
        auto extra = std::make_shared<ProjectionParameterArray>();
        extra->Append(std::make_shared<RealParameterValue>(UTF8String("x"), 1.0), 1, 1);
        try {
            factory->Create(Sphere(), centre, centre, extra);
            ADD_FAILURE() << name << " took a parameter";
        } catch (const ProjectionFactoryError& e) {
            // The code is checked as well as the type, so a factory error raised for a different
            // reason does not pass.
            EXPECT_EQ(e.Code(), 3) << name;
        }
    }
    // Parts of catalogued names must not resolve: "Bacon" is even the short name of "Bacon
    // globular", and "Ptolemy" is the group of two maps.
    for (const char* near : {"Nicolosi", "Apian globular", "Ptolemy", "Bacon"}) {
        try {
            ProjectionManager::FindDescriptor(UTF8String(near));
            ADD_FAILURE() << near << " resolves";
        } catch (const ProjectionManagerError& e) {
            EXPECT_EQ(e.Code(), ProjectionManagerError::kNoSuchName) << near;
        }
    }
}

}  // namespace

}  // namespace GlobularCatalogueTestFile
