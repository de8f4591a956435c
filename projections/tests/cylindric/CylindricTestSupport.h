#pragma once
// What the cylindric family's tests share: the datums, projections made through the registry as
// the program makes them, points carried past +-180 degrees through the wrapped-longitude API,
// and the committed reference tables.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/IProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "earth/DatumRecords.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/WrappedLongitude.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace CylindricTest {

using lum::kPi;
using lum::kHalfPi;
inline constexpr double kDegree = lum::kRadiansPerDegree;
// One millimetre on the Earth, in units of its semimajor axis.
inline constexpr double kMillimetre = 1e-3 / 6378137;

inline std::shared_ptr<const Datum> Sphere() {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    return sphere;
}

inline std::shared_ptr<const Datum> WGS84() {
    static const auto wgs84 = std::make_shared<const Datum>(Datum::WGS84());
    return wgs84;
}

// The factory of aspect `aspect` of the projection registered as `name`.
inline std::shared_ptr<IProjectionFactory> FactoryOf(const char* name, std::uint64_t aspect = 0) {
    const auto entry = ProjectionManager::FindEntry(UTF8String(name));
    return entry->descriptor->GetAspectList()->At(aspect);
}

// A projection of that aspect with its default parameters and centre (as both centres).
inline std::shared_ptr<IProjection> Make(const char* name, std::uint64_t aspect = 0,
                                         std::shared_ptr<const Datum> datum = Sphere()) {
    const auto factory = FactoryOf(name, aspect);
    const ProjectionCenter center = factory->GetDefaultCenter();
    return factory->Create(std::move(datum), center, center, factory->GetDefaultValues()->Clone());
}

// The point at an unwrapped longitude (radians), its turns kept in the wrap count.
inline Spherical Wrapped(double latitude, double longitude) {
    Spherical p(latitude, 0, 0);
    WrappedLongitude::Set(p, longitude);
    return p;
}

// The sphere for f = 0 (passed as an ellipsoid it has e = 0), else an ellipsoid of flattening f
// and semimajor axis 1.
inline std::shared_ptr<const Datum> Flattened(double f) {
    if (f == 0) return Sphere();
    return std::make_shared<const Datum>(
        Datum::FromEllipsoid(Ellipsoid::FromFlattening(UTF8String(), DistanceUnits::Meters(1), f, -1)));
}

// A clone of the aspect's default parameters.
inline std::shared_ptr<ProjectionParameterArray> Defaults(const char* name, std::uint64_t aspect = 0) {
    return FactoryOf(name, aspect)->GetDefaultValues()->Clone();
}

// A projection of the aspect with its standard parallel (value 0) set to `degrees` through the
// parameter's filter, centred on (0, 0).
inline std::shared_ptr<IProjection> WithParallel(const char* name, std::uint64_t aspect, double degrees,
                                                 std::shared_ptr<const Datum> datum = Sphere()) {
    std::shared_ptr<ProjectionParameterArray> parameters = Defaults(name, aspect);
    dynamic_cast<ScalarParameterValue&>(*parameters->Value(0)).SetValue(degrees);
    return FactoryOf(name, aspect)->Create(std::move(datum), {0, 0, 0}, {0, 0, 0}, parameters);
}

// One unit in the last place of |x|.
inline double Ulp(double x) {
    return std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
}

// Latitudes where searches go wrong and random ones: `random` over the whole range, latitudes
// crowding onto both poles (to one unit in the last place) and onto the equator (down to the
// least normal double), and both signs of each.
inline std::vector<double> SweepLatitudes(std::uint64_t seed, int random) {
    std::vector<double> phis = {0.0, std::nextafter(kHalfPi, 0.0), std::numeric_limits<double>::min()};
    for (int k = 1; k <= 300; k += k < 20 ? 1 : 7) phis.push_back(std::pow(10.0, -k));
    for (int k = 1; k <= 15; ++k) phis.push_back(kHalfPi - std::pow(10.0, -k));
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> uniform(0, kHalfPi), exponent(-300, 0), gap(-16, 0);
    for (int i = 0; i < random; ++i) phis.push_back(uniform(engine));
    for (int i = 0; i < random / 4; ++i) phis.push_back(std::pow(10.0, exponent(engine)));
    for (int i = 0; i < random / 4; ++i) phis.push_back(kHalfPi - std::pow(10.0, gap(engine)));
    const std::size_t n = phis.size();
    for (std::size_t i = 0; i < n; ++i) phis.push_back(-phis[i]);
    return phis;
}

// One row of a reference table: the point in degrees and the tool's numbers after it.
struct ReferenceRow {
    double latitude = 0, longitude = 0;  // degrees
    std::vector<double> values;

    Spherical Point() const { return Wrapped(latitude * kDegree, longitude * kDegree); }
};

// A committed table of a test's data folder: the caller names its own (LUM_TEST_DATA_DIR), as
// tests of other areas include this header too.
inline std::vector<ReferenceRow> LoadTable(const char* folder, const std::string& name) {
    std::string path = folder;
    path += '/';
    path += name;
    std::vector<ReferenceRow> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(path)) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        rows.push_back({v.at(0), v.at(1), std::vector<double>(v.begin() + 2, v.end())});
    }
    return rows;
}

// The larger of the latitude error and the longitude error times cos phi (longitudes compared
// modulo a turn); at a pole the latitude alone. NaN when either point has a NaN coordinate.
inline double AngularError(const Spherical& got, const Spherical& want) {
    if (std::isnan(got.latitude) || std::isnan(got.longitude)) return std::nan("");
    const double dPhi = std::fabs(got.latitude - want.latitude);
    double dLambda = std::fabs(std::remainder(got.longitude - want.longitude, 2 * kPi)) * std::cos(want.latitude);
    if (std::fabs(want.latitude) == kHalfPi) dLambda = 0;
    return std::fmax(dPhi, dLambda);
}

}  // namespace CylindricTest
