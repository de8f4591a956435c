#pragma once
// The frame of the families' catalogue tests: each family feeds it one row per catalogue entry
// (Family, in its test file), and the frame checks each row against what the registry holds:
//   - the creator at the row's position makes the entry, which its first name finds;
//   - the descriptor: kind word 768, name, menu name, group, note (a preset's base, else none),
//     projection class, and one aspect per aspect of the row;
//   - each aspect's factory: version (768 for a preset, else 0), aspect kind and code, datum kind,
//     property byte, restrictions, default centre, parameter count and values, prime meridian,
//     the interruption (none, or some), extent, and its names with their labels in order, each name finding the
//     entry and, as the aspect it stands for, the first aspect that carries it;
//   - the projection each factory makes with its defaults: its class, its property queries (the
//     byte's bits), its version, one outline, and a clone of the same class mapping as it does.
// Adding a projection to a family's test is one row of that family's table.
//
//   INSTANTIATE_TEST_SUITE_P(Cylindric, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

#include "catalogue/factories/Aspect.h"
#include "catalogue/registry/AddAspect.h"
#include "projectionbase/ProjectionCenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace CatalogueRows {

// What an aspect lets a user change: whether the datum is restricted, the centre fixed, its
// longitude fixed too, and which parameters are fixed (none given: none of them).
struct Restrictions {
    bool datum = false;
    bool centre = false;
    bool longitude = false;
    std::vector<bool> fixed{};
};

// A default extent: the whole globe, a small circle of `radius` degrees about a point given in
// degrees, the corners of a latitude-longitude box in degrees, or a boundary text (its length in a).
struct Extent {
    enum Kind { kGlobe, kCircle, kCorners, kBoundaryXML } kind = kGlobe;
    double a = 0, b = 0, c = 0, d = 0;
};
inline Extent Circle(double radius, double latitude = 0, double longitude = 0) { return {Extent::kCircle, radius, latitude, longitude}; }
inline Extent Corners(double north, double south, double west, double east) { return {Extent::kCorners, north, south, west, east}; }
inline Extent BoundaryXML(double length) { return {Extent::kBoundaryXML, length}; }

// One aspect of an entry, in the order of its descriptor's aspect list.
struct AspectRow {
    // The class the factory makes.
    std::type_index makes;
    // Its registered names, each with the label menus show for it, in order.
    std::vector<AspectName> names;
    std::int32_t kind = 0;
    // The aspect code (the class's boundary mode).
    std::int32_t code = 0;
    // The kind of datum it requires; its projection is made on the sphere for kSphere, else on WGS 84.
    std::int32_t datum = AspectDatum::kSphere;
    std::uint8_t properties = 0;
    // None: nothing restricted for a plain entry, AspectFlags::AllFixed for a preset.
    std::optional<Restrictions> restrictions{};
    // None: a centre its parameters impose, not checked.
    std::optional<ProjectionCenter> centre = ProjectionCenter(0, 0, 0);
    std::size_t parameters = 0;
    // The default values that are numbers, parameter by parameter (within 1e-13); none: not checked.
    std::vector<double> defaults{};
    Extent extent{};
    double primeMeridian = 0;
    // Whether its default interruption is one (its kind is the family test's to check), else none.
    bool interrupted = false;
    // The version the projection it makes reports.
    std::uint16_t projectionVersion = 768;
    // The number of paths of its outline.
    std::size_t outlinePaths = 1;
};

// One catalogue entry.
struct Entry {
    std::uint32_t position = 0;
    // The descriptor's own name.
    const char* name = nullptr;
    // None: the name.
    const char* shortName = nullptr;
    const char* group = "";
    // A preset's base, by its name (the preset's note); none for a plain entry.
    const char* base = nullptr;
    // The projection class's name; none: the family's.
    const char* projectionClass = nullptr;
    std::vector<AspectRow> aspects{};
};

// A family's rows, the family's projection class filled in where a row names none.
std::vector<Entry> Family(const char* projectionClass, std::vector<Entry> rows);

// A row as test output shows it: its position and name.
void PrintTo(const Entry& row, std::ostream* out);

// The test name of a row: its position.
std::string RowName(const testing::TestParamInfo<Entry>& row);

// Each listed name finds no entry (ProjectionManagerError kNoSuchName): menu labels and near misses.
void ExpectUnregistered(std::initializer_list<const char*> names);

}  // namespace CatalogueRows

class CatalogueRow : public testing::TestWithParam<CatalogueRows::Entry> {};
