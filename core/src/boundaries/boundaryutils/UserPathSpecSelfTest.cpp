// The registered self-test of boundary specifications: each kind equals its clone and its copy
// read back from a stream, the equality rules hold, and the boundaries the specs make hold the
// points they should.

#include "boundaries/boundaryutils/BoundarySelfTests.h"
#include "boundaries/boundaryutils/UserPathSpec.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/selftest/UnitTests.h"

#include <limits>
#include <memory>
#include <vector>

namespace {

using Points = std::vector<SphericalDegrees>;

// A spec with the points its boundary must and must not hold.
struct Row {
    SharedUserPathSpec spec;
    const char* description;
    Points inside;
    Points outside;
};

// The checks below also pass a NaN and a north below the south, so a spec has to keep such values
// for comparison rather than refuse them.
SharedUserPathSpec Corners(double north, double south, double west, double east) {
    return std::make_shared<CornersUserPathSpec>(north, south, west, east);
}

// The radius is an angle in degrees: 80 about the north pole reaches down to latitude 10, so
// latitude 20 is inside and the equator, 90 away, is not.
SharedUserPathSpec Circle(double latitude, double longitude, double radius) {
    return std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(latitude, longitude, 0), radius);
}

// Written with its class identifier into memory and read back.
SharedUserPathSpec ReadBack(const UserPathSpec& spec) {
    PersistMemIOBuffer buffer;
    {
        // The inner scope destroys the writer before the reader is built on the same buffer.
        PersistMemOStream out(buffer);
        spec.WriteWithClassID(out);
    }
    PersistMemIStream in(buffer);
    // Only the base type is named, so the concrete kind has to come from the identifier in the
    // stream.
    return SharedUserPathSpec(IPersistable::ConstructExpecting<UserPathSpec>(in, "UserPathSpec"));
}

// Points are latitude, longitude in degrees. A corners region runs eastward from west to east: W
// 84 E 86 is a strip of 2 degrees that holds 84.5, while W 86 E 84 is the other 358 degrees and
// holds 86.5 but not 84.5. Equal west and east mean a full turn, so a point on that shared
// meridian is still inside, as (0, 0) is for N 2 S -2.
std::vector<Row> Table() {
    const Points four{{0, 0}, {90, 0}, {-90, 180}, {45, 45}};
    // The two arcs meet at longitudes 0 and 180 and close the parallel 10 N. The path alone has
    // two sides; the inside point at the pole picks the northern one. That is the region of the
    // radius 80 circle about the north pole, so both rows expect the same points.
    const UTF8String xml(
        "<boundary inside='90,0'><path>"
        "<segment start='10,0' middle='10,90' end='10,180'/>"
        "<segment start='10,180' middle='10,-10' end='10,0'/>"
        "</path></boundary>");
    return {
        {std::make_shared<GlobalUserPathSpec>(), "whole globe", four, {}},
        {std::make_shared<NullUserPathSpec>(), "empty region", {}, four},
        {Circle(90, 0, 80), "small circle (90, 0) radius 80", {{90, 180}, {20, 0}}, {{0, 0}, {-90, 180}, {-20, 0}}},
        {Circle(-90, 0, 80), "small circle (-90, 0) radius 80", {{-90, 180}, {-20, 0}}, {{0, 0}, {90, 180}, {20, 0}}},
        {Corners(90, -90, 27, 27), "corners N 90 S -90 W 27 E 27", four, {}},
        {Corners(86, 84, 84, 86), "corners N 86 S 84 W 84 E 86", {{84.5, 84.5}},
         {{86.5, 84.5}, {0, 0}, {90, 0}, {-90, 180}, {45, 45}}},
        {Corners(86, 84, 86, 84), "corners N 86 S 84 W 86 E 84", {{84.5, 86.5}},
         {{84.5, 84.5}, {0, 0}, {90, 0}, {-90, 180}, {45, 45}}},
        {Corners(89, -89, 84, 86), "corners N 89 S -89 W 84 E 86", {{84.5, 84.5}},
         {{84.5, 86.5}, {0, 0}, {90, 0}, {-90, 180}, {45, 45}}},
        {Corners(89, -89, 86, 84), "corners N 89 S -89 W 86 E 84", {{84.5, 86.5}, {0, 0}, {45, 45}},
         {{84.5, 84.5}, {90, 0}, {-90, 180}}},
        {Corners(90, 10, 0, 0), "corners N 90 S 10 W 0 E 0", {{90, 180}, {20, 0}}, {{0, 0}, {-90, 180}, {-20, 0}}},
        {Corners(-10, -90, 180, 180), "corners N -10 S -90 W 180 E 180", {{-90, 180}, {-20, 0}},
         {{0, 0}, {90, 180}, {20, 0}}},
        {Corners(2, -2, 0, 0), "corners N 2 S -2 W 0 E 0", {{0, 0}, {1, 0}, {-1, 180}},
         {{3, 0}, {-3, 180}, {90, 0}, {-90, 180}}},
        {Corners(90, -90, -2, 2), "corners N 90 S -90 W -2 E 2", {{0, 0}, {89, 1}, {-89, -1}}, {{89, 3}, {-89, -3}}},
        {Corners(80, -90, -2, 2), "corners N 80 S -90 W -2 E 2", {{0, 0}, {-89, -1}},
         {{90, 180}, {89, 1}, {89, 3}, {-89, -3}}},
        {Corners(90, -80, -2, 2), "corners N 90 S -80 W -2 E 2", {{0, 0}, {89, 1}},
         {{-90, 90}, {-89, -1}, {89, 3}, {-89, -3}}},
        {std::make_shared<XMLUserPathSpec>(xml), "boundary XML along 10 N", {{90, 180}, {20, 0}},
         {{0, 0}, {-90, 180}, {-20, 0}}},
    };
}

void TestUserPathSpecs() {
    const std::vector<Row> table = Table();
    UNIT_TEST_CHECK(table.size() == 16);
    for (const Row& row : table) {
        // Round trips, under both operators.
        const SharedUserPathSpec clone = row.spec->Clone();
        const SharedUserPathSpec back = ReadBack(*row.spec);
        // Both operators are checked, as one could disagree with the other.
        UNIT_TEST_CHECK(*clone == *row.spec && !(*clone != *row.spec));
        UNIT_TEST_CHECK(*back == *row.spec && !(*back != *row.spec));
        UNIT_TEST_CHECK(back->GetClassID() == row.spec->GetClassID());
        // The boundary it makes, and the one its copy read back makes.
        for (const SharedUserPathSpec& spec : {row.spec, back}) {
            // The copy must also work as a boundary: a field lost in the stream but overlooked by
            // the equality can show here.
            const auto path = spec->MakeUserPath();
            for (const SphericalDegrees& p : row.inside) BoundarySelfTests::CheckPoint(*path, p, true, row.description);
            for (const SphericalDegrees& p : row.outside) BoundarySelfTests::CheckPoint(*path, p, false, row.description);
        }
        // Specs of different kinds never compare equal.
        for (const Row& other : table)
            if (other.spec->GetClassID() != row.spec->GetClassID()) UNIT_TEST_CHECK(*other.spec != *row.spec);
    }

    // Equality rules: -180 and 180 are one edge; a pole's longitude does not matter; NaN never
    // equals; one space makes another text.
    UNIT_TEST_CHECK(*Corners(10, -10, -180, 20) == *Corners(10, -10, 180, 20));
    UNIT_TEST_CHECK(*Corners(10, -10, 20, 180) == *Corners(10, -10, 20, -180));
    UNIT_TEST_CHECK(*Corners(10, -10, 20, 30) != *Corners(10, -10, 20, 31));
    // North and south are compared as given, not sorted first.
    UNIT_TEST_CHECK(*Corners(10, -10, 20, 30) != *Corners(-10, 10, 20, 30));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both specs are built from the same arguments, so only the NaN can make them differ.
    UNIT_TEST_CHECK(*Corners(nan, -10, 20, 30) != *Corners(nan, -10, 20, 30));
    UNIT_TEST_CHECK(*Circle(90, 10, 5) == *Circle(90, -170, 5));
    // Away from the poles, longitudes 10 and -170 lie on opposite meridians, so the centres
    // differ.
    UNIT_TEST_CHECK(*Circle(40, 10, 5) != *Circle(40, -170, 5));
    UNIT_TEST_CHECK(*Circle(40, 10, nan) != *Circle(40, 10, nan));
    const XMLUserPathSpec single(UTF8String("<boundary inside='0,0'/>")), spaced(UTF8String("<boundary  inside='0,0'/>"));
    const UserPathSpec &a = single, &b = spaced;
    UNIT_TEST_CHECK(a != b);
}

// The constructor of this namespace-scope object runs during static initialization, so no other
// code has to name the test.
const UnitTests::Register gSpecs("TestUserPathSpecs", TestUserPathSpecs);

}  // namespace
