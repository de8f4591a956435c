#pragma once
// What the conic family's tests share beyond the azimuthal family's helpers (projections made
// through the registry, reference tables, angular error): the datums of the reference tables and
// the cone's parameters by label.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "projections/conic/ConicFamily.h"

namespace ConicTest {

using namespace AzimuthalTest;

// The datums of the tables' datum column: 0 the unit sphere, 1 WGS 84, 2 Clarke 1866, 3 GRS 80.
inline std::shared_ptr<const Datum> TableDatum(int code) {
    static const std::shared_ptr<const Datum> datums[4] = {
        Sphere(), WGS84(), std::make_shared<const Datum>(Datum::FromName(UTF8String("Clarke 1866"))),
        std::make_shared<const Datum>(Datum::FromName(UTF8String("GRS 1980")))};
    return datums[code];
}

// A table of this family's data folder (the azimuthal helper of that name reads the azimuthal
// family's, whatever folder its includer lives in).
inline std::vector<ReferenceRow> LoadConicTable(const std::string& name) {
    std::vector<ReferenceRow> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(std::string(LUM_TEST_DATA_DIR) + "/" + name)) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        rows.push_back({v.at(0), v.at(1), std::vector<double>(v.begin() + 2, v.end())});
    }
    return rows;
}

// The latitude of origin and the two standard parallels, degrees.
inline Settings Cone(double origin, double first, double second) {
    return {{ConicFamily::kLatitudeOfOrigin, origin}, {ConicFamily::kStandardParallel1, first}, {ConicFamily::kStandardParallel2, second}};
}

}  // namespace ConicTest
