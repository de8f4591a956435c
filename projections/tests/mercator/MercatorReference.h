#pragma once
// The committed reference tables of the Mercator family's tests, and the ellipsoids they were
// made on.

#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <cmath>
#include <string>
#include <vector>

namespace MercatorTest {

inline constexpr double kDegree = lum::kRadiansPerDegree;
using lum::kPi;
using lum::kHalfPi;
inline constexpr double kWgs84Flattening = 1 / 298.257223563;
// One millimetre on the Earth, in units of its semimajor axis.
inline constexpr double kMillimetre = 1e-3 / 6378137;

// The ellipsoid of flattening f and semimajor axis 1 (f = 0: the unit sphere).
inline Moduli ModuliOf(double f) {
    if (f == 0) return Moduli(0.0, 1.0);
    return Moduli(std::sqrt(f * (2 - f)), 1 - f);
}

inline double ThirdFlatteningOf(double f) { return f / (2 - f); }

// One row: the point in degrees as the tool read it, and then the tool's numbers.
struct ReferenceRow {
    double latitudeDegrees = 0, longitudeDegrees = 0;
    std::vector<double> values;

    Spherical Point() const { return Spherical(latitudeDegrees * kDegree, longitudeDegrees * kDegree, 0.0); }
};

inline std::vector<ReferenceRow> LoadTable(const std::string& name) {
    std::string path = LUM_TEST_DATA_DIR "/";
    path += name;
    std::vector<ReferenceRow> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(path)) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        rows.push_back({v.at(0), v.at(1), std::vector<double>(v.begin() + 2, v.end())});
    }
    return rows;
}

// The angular distance between two points measured as the larger of the latitude difference and
// the longitude difference times cos φ (longitudes compared modulo a turn); at a pole only the
// latitude counts.
inline double AngularError(const Spherical& got, const Spherical& want) {
    const double dPhi = std::fabs(got.latitude - want.latitude);
    double dLambda = std::remainder(got.longitude - want.longitude, 2 * kPi);
    dLambda = std::fabs(dLambda) * std::cos(want.latitude);
    if (std::fabs(want.latitude) == kHalfPi) dLambda = 0;
    if (std::isnan(got.latitude) || std::isnan(got.longitude)) return std::nan("");
    return std::fmax(dPhi, dLambda);
}

}  // namespace MercatorTest
