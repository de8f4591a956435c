#pragma once
// The rows of the built-in datum table, in registration order, as the loader reads them.

#include <cstdint>
#include <span>

namespace DatumTableRows {

enum class Definition {
    // Spheres whose radius is derived from the WGS 84 ellipsoid.
    kWgs84AuthalicSphere,
    kWgs84AverageSphere,
    kWgs84RectifyingSphere,
    kWgs84EquatorialSphere,
    kWgs84VolumetricSphere,
    kWgs84,                // the WGS 84 ellipsoid, built before the spheres
    kSphere,               // radius a
    kInverseFlattening,    // a and 1/f
    kSemiMinorAxis,        // a and b
};

struct Ellipsoid {
    const char* name;
    double a;  // metres; 0 where the radius is derived
    Definition definition;
    double value;  // 1/f or b in metres; 0 where not used
    std::int32_t code;
    bool indexByCode;
};

// Every transformation has prime meridian 0, no rotations and scale 1; shifts in metres.
struct Transform {
    const char* datum;
    const char* ellipsoid;
    std::int32_t datumCode;
    const char* method;
    double dX, dY, dZ;
    std::int32_t transformCode;
};

std::span<const Ellipsoid> Ellipsoids();
std::span<const Transform> Transforms();

}  // namespace DatumTableRows
