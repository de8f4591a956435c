// The miscellaneous family in the catalogue: its rows, checked by the catalogue frame.

#include "projections/tests/catalogue/CatalogueRows.h"

#include "projections/miscellaneous/FlexProjector.h"
#include "projections/miscellaneous/VanDerGrinten.h"
#include "projections/miscellaneous/WorldMaps.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace MiscellaneousCatalogueTestFile {
namespace {

// Describes the thirteen projections of the family, at positions 120 to 132, as expected values
// for the shared catalogue tests. Each row gives the name and, where there is one, the short name,
// class and group, then a single aspect with the C++ class that has to be made and the names it
// answers to. The first pair of names repeats the row's name and short name, or the name twice if
// it has no short one; further pairs are aliases, such as "Raisz" for the armadillo. The list is
// built once, when the suite is instantiated, and each row becomes a test case of its own.
std::vector<CatalogueRows::Entry> Rows() {
    const double degree = lum::kRadiansPerDegree;
    // Designated initializers have to follow the order in which the members are declared, and a
    // member left out takes its default. A row therefore states only what departs from that: only
    // the Gilbert and armadillo rows give a centre, 5 and 10 degrees, turned into radians by the
    // factor above.
    return CatalogueRows::Family("Miscellaneous", {
        {.position = 120, .name = "pseudorthographic",
         .aspects = {{.makes = typeid(PseudorthographicEquatorial), .names = {{"pseudorthographic", "pseudorthographic"}}, .kind = 1, .properties = 1}}},
        {.position = 121, .name = "A4", .projectionClass = "Lenticular", .aspects = {{.makes = typeid(A4), .names = {{"A4", "A4"}}, .kind = 1}}},
        {.position = 122, .name = "Natural Earth", .projectionClass = "Pseudocylindric",
         .aspects = {{.makes = typeid(NaturalEarth), .names = {{"Natural Earth", "Natural Earth"}}, .kind = 1, .parameters = 1}}},
        {.position = 123, .name = "van der Grinten IV", .shortName = "IV", .group = "van der Grinten",
         .aspects = {{.makes = typeid(vanDerGrintenIVEquatorial), .names = {{"van der Grinten IV", "IV"}, {"apple shaped", "apple shaped"}}, .kind = 1}}},
        {.position = 124, .name = "van der Grinten III", .shortName = "III", .group = "van der Grinten",
         .aspects = {{.makes = typeid(vanDerGrintenIIIEquatorial), .names = {{"van der Grinten III", "III"}}, .kind = 1, .properties = 1}}},
        {.position = 125, .name = "van der Grinten II", .shortName = "II", .group = "van der Grinten",
         .aspects = {{.makes = typeid(vanDerGrintenIIEquatorial), .names = {{"van der Grinten II", "II"}}, .kind = 1}}},
        {.position = 126, .name = "van der Grinten I", .shortName = "I", .group = "van der Grinten",
         .aspects = {{.makes = typeid(vanDerGrintenIEquatorial), .names = {{"van der Grinten I", "I"}, {"van der Grinten", "van der Grinten"}}, .kind = 1,
                      .properties = 1}}},
        {.position = 127, .name = "TsNIIGAiK",
         .aspects = {{.makes = typeid(TsNIIGAiKEquatorial),
                      .names = {{"TsNIIGAiK", "TsNIIGAiK"}, {"ЦНИИГАиК", "ЦНИИГАиК"}, {"Ginzburg VIII", "Ginzburg VIII"}}, .kind = 1}}},
        {.position = 128, .name = "lateral equidistant",
         .aspects = {{.makes = typeid(LateralEquidistantEquatorial), .names = {{"lateral equidistant", "lateral equidistant"}}, .kind = 1}}},
        {.position = 129, .name = "Larrivée", .aspects = {{.makes = typeid(LarriveeEquatorial), .names = {{"Larrivée", "Larrivée"}}, .kind = 1}}},
        {.position = 130, .name = "Gilbert two-world perspective", .shortName = "Gilbert two-world",
         .aspects = {{.makes = typeid(GilbertTwoWorld), .names = {{"Gilbert two-world perspective", "Gilbert two-world"}}, .kind = 1,
                      .centre = ProjectionCenter(0, 5 * degree, 0)}}},
        {.position = 131, .name = "Denoyer semi-elliptical", .shortName = "Denoyer",
         .aspects = {{.makes = typeid(DenoyerSemielliptical), .names = {{"Denoyer semi-elliptical", "Denoyer"}}, .kind = 1}}},
        {.position = 132, .name = "armadillo",
         .aspects = {{.makes = typeid(ArmadilloOblique), .names = {{"armadillo", "armadillo"}, {"Raisz", "Raisz"}}, .kind = 1,
                      .centre = ProjectionCenter(0, 10 * degree, 0)}}},
    });
}

// The tests themselves belong to the CatalogueRow fixture; this line only feeds them the rows, so
// a new projection needs a new entry and no new test. GoogleTest requires the suffix from RowName
// to be unique within the suite and made of ASCII letters, digits and underscores, which a name
// such as "Larrivée" or "van der Grinten IV" is not as it stands.
INSTANTIATE_TEST_SUITE_P(Miscellaneous, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

}  // namespace

}  // namespace MiscellaneousCatalogueTestFile
