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

// The latitude of origin and the two standard parallels, degrees.
inline Settings Cone(double origin, double first, double second) {
    return {{ConicFamily::kLatitudeOfOrigin, origin}, {ConicFamily::kStandardParallel1, first}, {ConicFamily::kStandardParallel2, second}};
}

// The smallest step along the meridian or the parallel (the larger of the two) that moves the
// image by more than a few units of its roundoff: the angle by which the image resolves the point.
// Next to a pole that is a line of the map it is far more than a linear estimate says, as the
// image moves only with the square of the distance from the pole there.
// The image's coordinates are differences of terms as large as the cone's radii (y = rho0 - rho
// cos theta), so its roundoff is that of the largest radius about: the image of the opposite
// latitude on the same meridian stands for it.
inline double Resolution(const IFullProjection& full, const Spherical& p, const Vector2& image) {
    const Vector2 opposite = full.Forward({-p.latitude, p.longitude, 0});
    double size = std::fmax(1.0, std::hypot(image.x, image.y));
    if (std::isfinite(opposite.x) && std::isfinite(opposite.y)) size = std::fmax(size, std::hypot(opposite.x, opposite.y - image.y));
    auto resolved = [&](bool alongMeridian) {
        for (double d = 1e-16; d < 1e-3; d *= 2) {
            const double step = alongMeridian ? (p.latitude > 0 ? -d : d) : (p.longitude > 0 ? -d : d) / std::fmax(std::cos(p.latitude), 1e-3);
            const Vector2 q = full.Forward(alongMeridian ? Spherical{p.latitude + step, p.longitude, 0} : Spherical{p.latitude, p.longitude + step, 0});
            if (std::hypot(q.x - image.x, q.y - image.y) > 8e-16 * size) return d;
        }
        return 1e-3;
    };
    return std::fmax(resolved(true), resolved(false));
}

}  // namespace ConicTest
