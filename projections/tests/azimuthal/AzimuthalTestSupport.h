#pragma once
// What the azimuthal family's tests share: projections and full projections made through the
// registry as the program makes them, with their parameters set by label, the committed
// reference tables and the angular error.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/IProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/PointParameterValues.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AzimuthalTest {

using lum::kHalfPi;
using lum::kPi;
inline constexpr double kDegree = lum::kRadiansPerDegree;

inline std::shared_ptr<const Datum> Sphere() {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    return sphere;
}

inline std::shared_ptr<const Datum> WGS84() {
    static const auto wgs84 = std::make_shared<const Datum>(Datum::WGS84());
    return wgs84;
}

inline std::shared_ptr<IProjectionFactory> FactoryOf(const std::string& name, std::uint64_t aspect = 0) {
    const auto entry = ProjectionManager::FindEntry(UTF8String(name));
    return entry->descriptor->GetAspectList()->At(aspect);
}

// The aspect's default parameters with the values named by label set (in each value's own unit).
using Settings = std::vector<std::pair<std::string, double>>;
inline std::shared_ptr<ProjectionParameterArray> Parameters(const std::string& name, const Settings& settings, std::uint64_t aspect = 0) {
    auto parameters = FactoryOf(name, aspect)->GetDefaultValues()->Clone();
    for (const auto& [label, value] : settings)
        for (std::size_t i = 0; i < parameters->Count(); ++i)
            if (parameters->Value(i)->GetLabel().s == label) dynamic_cast<ScalarParameterValue&>(*parameters->Value(i)).SetValue(value);
    return parameters;
}

// The aspect object at `center` (both centres) with those parameters.
inline std::shared_ptr<IProjection> Make(const std::string& name, const Settings& settings = {}, std::uint64_t aspect = 0,
                                         std::shared_ptr<const Datum> datum = Sphere()) {
    const auto factory = FactoryOf(name, aspect);
    const ProjectionCenter center = factory->GetDefaultCenter();
    return factory->Create(std::move(datum), center, center, Parameters(name, settings, aspect));
}

// The full projection a map of that name builds at `center` on `datum`.
inline std::shared_ptr<IFullProjection> Full(const std::string& name, const ProjectionCenter& center,
                                             std::shared_ptr<const ProjectionParameterArray> parameters,
                                             std::shared_ptr<const Datum> datum = Sphere()) {
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(name);
    spec.fDatum = std::move(datum);
    spec.fParameters = std::move(parameters);
    spec.fCenter = center;
    spec.fInterruption = IInterruption::MakeNil();
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

// One row of a reference table: the point in degrees and the tool's numbers after it.
struct ReferenceRow {
    double latitude = 0, longitude = 0;  // degrees
    std::vector<double> values;

    Spherical Point() const { return {latitude * kDegree, longitude * kDegree, 0}; }
};

// A committed table of a test's data folder: the caller names its own (LUM_TEST_DATA_DIR), as
// tests of several areas read their tables through this one function.
inline std::vector<ReferenceRow> LoadTable(const char* folder, const std::string& name) {
    std::vector<ReferenceRow> rows;
    std::string path = folder;
    path += '/';
    path += name;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(path)) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        rows.push_back({v.at(0), v.at(1), std::vector<double>(v.begin() + 2, v.end())});
    }
    return rows;
}

// The curves of one path of an outline, in order.
template <class Path>
std::vector<std::shared_ptr<IParametricCurve>> PiecesOf(const Path& path) {
    std::vector<std::shared_ptr<IParametricCurve>> curves;
    for (auto it = path.Begin(); !it->Equals(*path.End()); it->Next()) curves.push_back(it->Current());
    return curves;
}

// The partial derivatives of a map's forward at (phi, lambda) along the latitude and along the
// longitude, by the five-point central difference of step h (radians): good to O(h^4) where the
// map is smooth about the point. `Map` is anything with Forward(const Spherical&).
struct MapPartials {
    Vector2 phi, lambda;
};

template <class Map>
MapPartials FivePointPartials(const Map& map, double phi, double lambda, double h) {
    const auto along = [&](double sp, double sl) {
        const auto at = [&](double t) { return map.Forward({phi + t * sp, lambda + t * sl, 0}); };
        const Vector2 a = at(-2 * h), b = at(-h), c = at(h), e = at(2 * h);
        return Vector2((a.x - 8 * b.x + 8 * c.x - e.x) / (12 * h), (a.y - 8 * b.y + 8 * c.y - e.y) / (12 * h));
    };
    return {along(1, 0), along(0, 1)};
}

// The angle between two points on the sphere (radians), exact for small angles; NaN when either
// has a NaN coordinate.
inline double AngularError(const Spherical& a, const Spherical& b) {
    const double sa = std::sin(a.latitude), ca = std::cos(a.latitude), sb = std::sin(b.latitude), cb = std::cos(b.latitude);
    const double dx = ca * std::cos(a.longitude) - cb * std::cos(b.longitude);
    const double dy = ca * std::sin(a.longitude) - cb * std::sin(b.longitude);
    const double dz = sa - sb;
    return 2 * std::asin(std::fmin(1.0, 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz)));
}

// How far the inverse moves when the image moves by a few units in its last place: where the map
// squeezes the sphere (a horizon, the equal-area map's antipode) the plane point cannot tell
// points 1e-12 apart, and a round trip can be no better than this.
inline double Resolution(const IFullProjection& full, const Vector2& image, const Spherical& back) {
    const double e = 4 * std::fmax(std::fmax(std::fabs(image.x), std::fabs(image.y)), 1.0) * std::numeric_limits<double>::epsilon();
    double worst = 0;
    for (const Vector2& d : {Vector2(e, 0), Vector2(-e, 0), Vector2(0, e), Vector2(0, -e)}) {
        const double moved = AngularError(full.Inverse(image + d), back);
        if (moved == moved) worst = std::fmax(worst, moved);
    }
    return worst;
}

// The angular distance of a point from the centre (phi0, lambda0), radians.
inline double DistanceFrom(double phi0, double lambda0, const Spherical& p) {
    return AngularError({phi0, lambda0, 0}, p);
}

}  // namespace AzimuthalTest
