#pragma once
// The creators of the Mercator family's catalogue entries (positions 113 to 119, registered by
// MercatorCatalogue.cpp), each declaring its descriptor's aspects:
//   "Mercator": the spherical Mercator ("Mercator", "Wright"), the ellipsoidal Mercator, the
//       Hotine oblique Mercator and the ellipsoidal transverse Mercator ("Gauss-Krüger", ...), in
//       that order; twelve registered names;
//   "UTM", "Universal Transverse Mercator": one zone, parameter "UTM Zone" (default "10T");
//   "Web maps Mercator", on the datum "WGS 84" only, at the centre (0, 0, 0) only;
//   "complex latitude plane", "Wallis 1 transverse Mercator"; "Wallis 2 transverse Mercator";
//   "Thompson transverse Mercator"; "Gauss-Schreiber".
// Also the two helpers of the UTM zones: the zone's transverse Mercator made through the
// registry, and the reading of a zone designator.

#include "catalogue/registry/IProjectionDescriptor.h"

#include <cstdint>
#include <memory>

class Datum;
class IProjection;
class ProjectionParameterArray;

namespace Mercator {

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

// The label of UTM's one parameter, the zone designator ("10T").
inline constexpr const char* kZoneLabel = "UTM Zone";

// The designation in the text parameter kZoneLabel, checked by the zone grammar whatever filter
// the value carries: a text the grammar refuses reads as "10T". No text parameter is
// ProjectionFactoryError 3, a parameter so labelled of another kind 4, each with the label.
ZoneDesignation ParseZoneDesignator(const ProjectionParameterArray& parameters);

}  // namespace Mercator
