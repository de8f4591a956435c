#pragma once
// The two helpers of the UTM zones (the family's catalogue entries themselves are the rows of
// MercatorCatalogue.cpp): the zone's transverse Mercator made through the registry, and the
// reading of a zone designator.

#include "catalogue/registry/IProjectionDescriptor.h"

#include <cstdint>
#include <memory>

class Datum;
class IProjection;
class ProjectionParameterArray;

namespace Mercator {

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
