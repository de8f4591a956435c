#pragma once
// The registered projections of the Mercator family: one descriptor class per catalogue entry,
// each declaring its aspects (the factories' names, datum requirements, parameters, default
// centres and extents, property bytes and restrictions), and the creators that the catalogue
// calls once when the registry is built. Also the two helpers of the UTM zones: the zone's
// transverse Mercator made through the registry, and the reading of a zone designator.
//
// Property bytes: bit 0 closed-form inverse, bit 1 own analyzer, bit 2 conformal, bit 3
// equal-area, bit 4 equidistant.

#include "catalogue/registry/ProjectionDescriptor.h"

#include <cstdint>
#include <memory>

class Datum;
class IProjection;
class ProjectionParameterArray;

namespace Mercator {

// "Mercator": the spherical Mercator ("Mercator", "Wright"), the ellipsoidal Mercator, the
// Hotine oblique Mercator and the ellipsoidal transverse Mercator ("Gauss-Krüger", ...), in that
// order; twelve registered names.
class MercatorDescriptor final : public ProjectionDescriptor {
public:
    MercatorDescriptor();
    ~MercatorDescriptor() override;
};

// "UTM", "Universal Transverse Mercator": one zone, parameter "UTM Zone" (default "10T").
class UTMDescriptor final : public ProjectionDescriptor {
public:
    UTMDescriptor();
    ~UTMDescriptor() override;
};

// "Web maps Mercator", on the datum "WGS 84" only, at the centre (0, 0, 0) only.
class WebmapsMercatorDescriptor final : public ProjectionDescriptor {
public:
    WebmapsMercatorDescriptor();
    ~WebmapsMercatorDescriptor() override;
};

// "complex latitude plane", "Wallis 1 transverse Mercator".
class Wallis1Descriptor final : public ProjectionDescriptor {
public:
    Wallis1Descriptor();
    ~Wallis1Descriptor() override;
};

// "Wallis 2 transverse Mercator".
class Wallis2Descriptor final : public ProjectionDescriptor {
public:
    Wallis2Descriptor();
    ~Wallis2Descriptor() override;
};

// "Thompson transverse Mercator".
class ThompsonDescriptor final : public ProjectionDescriptor {
public:
    ThompsonDescriptor();
    ~ThompsonDescriptor() override;
};

// "Gauss-Schreiber".
class GaussSchreiberDescriptor final : public ProjectionDescriptor {
public:
    GaussSchreiberDescriptor();
    ~GaussSchreiberDescriptor() override;
};

// The creators, in the catalogue's order.
std::unique_ptr<IProjectionDescriptor> MakeGaussSchreiberDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeThompsonDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeWebmapsMercatorDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeWallis1Descriptor();
std::unique_ptr<IProjectionDescriptor> MakeWallis2Descriptor();
std::unique_ptr<IProjectionDescriptor> MakeUTMDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeMercatorDescriptor();

// The transverse Mercator of UTM zone index `zone` (0 for zone 1) on `datum`: the aspect
// registered as "Gauss-Krüger" with scale 0.9996 and the centre (0, (6·zone − 177)°, π/2).
// Passes the registry's and the factory's errors on.
std::shared_ptr<IProjection> MakeZoneProjection(std::shared_ptr<const Datum> datum, std::uint32_t zone);

// Zone index (zone number − 1) and band index (C = 0 ... X = 19, without I and O).
struct ZoneDesignation {
    std::uint32_t zone;
    std::uint32_t band;
};

// The designation in parameter 0: its text when it is a text value, checked by the zone grammar
// whatever filter the value carries; a text the grammar refuses, or a parameter that is missing or
// not a text, reads as "10T". Throws nothing.
ZoneDesignation ParseZoneDesignator(const ProjectionParameterArray& parameters);

}  // namespace Mercator
