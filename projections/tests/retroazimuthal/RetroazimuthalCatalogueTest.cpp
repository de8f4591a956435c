// The retroazimuthal maps, van Leeuwen's net with its presets and the polyhedral maps in the
// catalogue: their rows (checked by the catalogue frame) at positions 223 to 237.

#include "projections/tests/catalogue/CatalogueRows.h"

#include "projections/polyhedral/PolyhedralMaps.h"
#include "projections/retroazimuthal/Retroazimuthal.h"
#include "projections/vanleeuwen/VanLeeuwen.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Lists the rows these maps should have in the catalogue and runs the shared CatalogueRow test
// over them. Two functions build the lists; small lambdas in them fill in what similar rows have
// in common, so that a call shows only what differs. Each list passes through
// CatalogueRows::Family with its class name before the suites at the end take it. This factor
// turns the degrees of the projection centres into radians.
constexpr double kDeg = lum::kRadiansPerDegree;

std::vector<CatalogueRows::Entry> RetroRows() {
    // The two Hammer rows differ in position, names, type and number of outline paths. The back
    // hemisphere has three paths and the front one, the same counts the formula tests find. The
    // name and short name serve both the entry and its single aspect, and 45 is the default of the
    // one parameter.
    const auto hammer = [](std::uint32_t position, const char* name, const char* shortName, std::type_index makes, std::size_t paths) {
        return CatalogueRows::Entry{.position = position, .name = name, .shortName = shortName, .group = "retroazimuthal",
                                    .aspects = {{.makes = makes, .names = {{name, shortName}}, .kind = 1, .parameters = 1, .defaults = {45},
                                                 .outlinePaths = paths}}};
    };
    // Craig and Littrow are written out because each has a second name for its one aspect, which
    // the lambda cannot express. Craig's default is 21 degrees 25 minutes: 21 + 25 / 60 =
    // 21.41666... Littrow's 824 is the length of its fixed boundary text, which the formula tests
    // check too.
    return CatalogueRows::Family("Azimuthal", {
        {.position = 223, .name = "Craig retroazimuthal", .shortName = "Craig", .group = "retroazimuthal",
         .aspects = {{.makes = typeid(CraigEquatorial), .names = {{"Craig retroazimuthal", "Craig"}, {"Mecca", "Mecca"}}, .kind = 1,
                      .parameters = 1, .defaults = {21.416666666666668}}}},
        {.position = 224, .name = "Littrow", .group = "retroazimuthal",
         .aspects = {{.makes = typeid(LittrowEquatorial), .names = {{"Littrow", "Littrow"}, {"Weir azimuthal", "Weir azimuthal"}}, .kind = 1,
                      .code = 1, .properties = 5, .extent = CatalogueRows::BoundaryXML(824)}}},
        hammer(225, "Hammer retroazimuthal back hemisphere", "Hammer back hemisphere", typeid(HammerRetroazimuthalBack), 3),
        hammer(226, "Hammer retroazimuthal front hemisphere", "Hammer front hemisphere", typeid(HammerRetroazimuthalFront), 1),
    });
}

std::vector<CatalogueRows::Entry> NetRows() {
    // The label is separate from the short name because the two can differ: rows 228 to 232 pass
    // nullptr as short name and still label their aspect. The parameter count defaults to 0, and
    // only the polyhedron face passes another, 2.
    const auto conformal = [](std::uint32_t position, const char* name, const char* shortName, const char* label, std::type_index makes,
                              std::int32_t kind, ProjectionCenter centre, std::size_t parameters = 0) {
        return CatalogueRows::Entry{.position = position, .name = name, .shortName = shortName,
                                    .aspects = {{.makes = makes, .names = {{name, label}}, .kind = kind, .properties = 4, .centre = centre,
                                                 .parameters = parameters}}};
    };
    // Latitude comes first, so this is the north pole. Rows 230, 233 and 234 and the three presets
    // share it.
    const ProjectionCenter pole(lum::kHalfPi, 0, 0);
    // Adams is written out because it belongs to a group, which the lambda does not set. Centres
    // are in radians, so 157.5 * kDeg is about 2.749.
    std::vector<CatalogueRows::Entry> rows = {
        {.position = 227, .name = "Adams world in a hexagon", .shortName = "world in a hexagon", .group = "Adams",
         .aspects = {{.makes = typeid(AdamsHexagonEquatorial), .names = {{"Adams world in a hexagon", "conformal hexagon"}}, .kind = 1, .properties = 4}}},
        conformal(228, "Cox world in a triangle", nullptr, "conformal triangle", typeid(CoxTriangleEquatorial), 1, {0, 0, 0}),
        conformal(229, "Cahill conformal butterfly", nullptr, "Cahill conformal butterfly", typeid(CahillButterflyEquatorial), 1, {0, 157.5 * kDeg, 0}),
        conformal(230, "polyhedron conformal face", nullptr, "polyhedron conformal face", typeid(PolyhedronConformalFace), 0, pole, 2),
        conformal(231, "chaise lounge conformal", nullptr, "chaise lounge conformal", typeid(ChaiseLoungeConformal), 0, {56 * kDeg, -100 * kDeg, 90 * kDeg}),
        conformal(232, "dymaxion-like conformal", nullptr, "dymaxion-like conformal", typeid(DymaxionConformal), 0,
                  {60.5 * kDeg, -76 * kDeg, 166 * kDeg}),
        conformal(233, "Cahill-Concialdi bat", "Cahill-Concialdi", "Cahill-Concialdi", typeid(CahillConcialdiBat), 0, pole),
        {.position = 234, .name = "van Leeuwen",
         .aspects = {{.makes = typeid(VanLeeuwenPolar), .names = {{"van Leeuwen", "van Leeuwen"}}, .properties = 8, .centre = pole, .parameters = 1}}},
    };
    // A preset makes the same type as row 234, with the same properties, centre and parameter
    // count, and names that row as its base. Only position and names vary. Capturing the pole by
    // reference is sound because the lambda is not used outside this function.
    const auto preset = [&pole](std::uint32_t position, const char* name, const char* shortName) {
        return CatalogueRows::Entry{.position = position, .name = name, .shortName = shortName, .base = "van Leeuwen",
                                    .aspects = {{.makes = typeid(VanLeeuwenPolar), .names = {{name, shortName}}, .properties = 8, .centre = pole,
                                                 .parameters = 1}}};
    };
    // Positions follow on from 234, so the two lists together run from 223 to 237 without a gap.
    rows.push_back(preset(235, "Snyder equal-area tetrahedron", "Snyder tetrahedron"));
    rows.push_back(preset(236, "small circle equal-area tetrahedron", "small circle equal-area tetrahedron"));
    rows.push_back(preset(237, "great circle equal-area tetrahedron", "great circle equal-area tetrahedron"));
    return CatalogueRows::Family("Miscellaneous", std::move(rows));
}

// Both lines instantiate the same suite, so their prefixes must differ. RowName supplies the test
// name for each row, which tells failing rows apart.
INSTANTIATE_TEST_SUITE_P(Retroazimuthal, CatalogueRow, testing::ValuesIn(RetroRows()), CatalogueRows::RowName);
INSTANTIATE_TEST_SUITE_P(PolyhedralAndVanLeeuwen, CatalogueRow, testing::ValuesIn(NetRows()), CatalogueRows::RowName);

}  // namespace
