// Where a WGS 84 map's pixels land, by the two ways a map's projection is made: the projection
// specification that documents are built from (a sphere-only aspect gets its sphere and the
// auxiliary latitude of the datum option) and the registry's projection by name in a full
// projection (the component path: the class computes on the datum's semimajor axis with the
// geodetic latitude). Each against the reference
// warper's nearest-neighbour map of its own definition (data/make_mercator_nearest.sh).

#include "RangeMapTestSupport.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "evaluation/interruption/IInterruption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace RangeMapTest;

// An ASCII grid: its header and its values row by row from the top.
struct Grid {
    std::map<std::string, double> header;
    std::vector<double> values;
};

Grid ReadGrid(const std::string& name) {
    std::ifstream in(std::string(LUM_TEST_DATA_DIR) + "/" + name);
    Grid grid;
    std::string key;
    for (int k = 0; k < 6 && in >> key; ++k) in >> grid.header[key];
    for (double v; in >> v;) grid.values.push_back(v);
    return grid;
}

IRangeMap::SharedProjection BySpecification(const char* name, std::int32_t auxiliaryLatitude) {
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(name);
    spec.fParameters = ProjectionManager::FindDescriptor(spec.fProjectionName)->GetDefaultAspect()->GetDefaultValues();
    spec.fDatum = WGS84();
    spec.fAuxiliaryLatitude = auxiliaryLatitude;
    spec.fCenter = {0, 0, 0};
    spec.fInterruption = IInterruption::MakeNil();
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

IRangeMap::SharedProjection ByName(const char* name) {
    return FullProjection::Create(ProjectionManager::CreateByName(UTF8String(name), WGS84(), nullptr), WGS84());
}

// The share of the warper's map pixels whose source cell the projection's inverse finds too:
// each pixel centre (metres over the semimajor axis: plane units) back to the sphere, and the
// quarter-degree cell holding the point.
double Agreement(const IFullProjection& projection, const Grid& grid) {
    const double a = WGS84()->GetSemiMajorAxis().ToMeters();
    const auto columns = static_cast<int>(grid.header.at("ncols")), rows = static_cast<int>(grid.header.at("nrows"));
    const double cell = grid.header.at("cellsize"), left = grid.header.at("xllcorner");
    const double top = grid.header.at("yllcorner") + rows * cell;
    EXPECT_EQ(grid.values.size(), std::size_t(columns) * rows);
    std::size_t compared = 0, equal = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double expected = grid.values[std::size_t(r) * columns + c];
            if (expected == 4294967295.0) continue;
            const Vector2 plane((left + (c + 0.5) * cell) / a, (top - (r + 0.5) * cell) / a);
            const Spherical s = projection.Inverse(plane);
            ++compared;
            if (!Spherical::IsValid(s)) continue;
            const double column = std::floor(4 * (s.longitude / kDegree + 180)), row = std::floor(4 * (90 - s.latitude / kDegree));
            equal += row * 1440 + column == expected;
        }
    EXPECT_GT(compared, std::size_t(columns) * rows * 9 / 10);
    std::printf("%zu of %zu pixels agree\n", equal, compared);
    return compared ? double(equal) / compared : 0;
}

TEST(MapPaths, EachWayOfMakingAWgs84MercatorAgreesWithTheWarperForItsDefinition) {
    const Grid ellipsoid = ReadGrid("mercator_wgs84.asc"), sphere = ReadGrid("mercator_sphere.asc");
    // A document's map: the conformal latitude that the datum option chooses for a conformal
    // projection gives the ellipsoid's Mercator.
    const auto document = BySpecification("Mercator", ProjectionSpec::kUnspecified);
    EXPECT_GE(Agreement(*document, ellipsoid), 0.999);
    EXPECT_GE(Agreement(*BySpecification("Mercator", ProjectionSpec::kConformal), ellipsoid), 0.999);
    // Without an auxiliary latitude the specification takes the ellipsoidal aspect.
    EXPECT_GE(Agreement(*BySpecification("Mercator", ProjectionSpec::kNone), ellipsoid), 0.999);
    // The component path: the sphere's Mercator of the geodetic latitude.
    const auto byName = ByName("Mercator");
    EXPECT_GE(Agreement(*byName, sphere), 0.999);
    // The two definitions are told apart: rows away from the equator land up to two cells off.
    EXPECT_LT(Agreement(*document, sphere), 0.9);
    EXPECT_LT(Agreement(*byName, ellipsoid), 0.9);
}

}  // namespace
