// Writes auxiliary_latitudes.csv: the five auxiliary latitudes of geodetic latitudes on four
// ellipsoids, computed with GeographicLib's Ellipsoid class (double precision), which the
// converters' tests read. Not part of the build (CI does not have GeographicLib).
//   g++ -O2 -std=c++17 make_auxiliary_latitudes.cc -lGeographicLib -o /tmp/make_aux
//   /tmp/make_aux > auxiliary_latitudes.csv
// Columns, all angles in degrees: 1/f, geodetic, conformal, authalic, rectifying, parametric,
// geocentric. The latitudes are random (fixed seed) in [-89, 89] plus hard cases next to the
// equator and the poles.

#include <GeographicLib/Ellipsoid.hpp>

#include <cstdio>
#include <random>
#include <vector>

int main() {
    const double inverseFlattenings[] = {298.257223563, 293.465, 191, 1e6};
    const double hard[] = {0, 1e-9, 1e-5, 0.5, 30, 45, 60, 88, 88.999, 89, 89.25, 89.5, 89.75, 89.9,
                           89.95, 89.99, 89.999, 89.9999, 90};
    std::printf("# 1/f,geodetic,conformal,authalic,rectifying,parametric,geocentric (degrees)\n");
    for (const double rf : inverseFlattenings) {
        const GeographicLib::Ellipsoid ellipsoid(1, 1 / rf);
        std::vector<double> latitudes;
        for (const double h : hard) {
            latitudes.push_back(h);
            if (h != 0) latitudes.push_back(-h);
        }
        std::mt19937_64 random(20240611);
        std::uniform_real_distribution<double> uniform(-89, 89);
        for (int i = 0; i < 560; ++i) latitudes.push_back(uniform(random));
        for (const double phi : latitudes)
            std::printf("%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", rf, phi, ellipsoid.ConformalLatitude(phi),
                        ellipsoid.AuthalicLatitude(phi), ellipsoid.RectifyingLatitude(phi),
                        ellipsoid.ParametricLatitude(phi), ellipsoid.GeocentricLatitude(phi));
    }
    return 0;
}
