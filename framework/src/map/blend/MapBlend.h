#pragma once
// The blend of two maps into a third at a weight p in [0, 1] (the caller checks the range): p = 0
// is a copy of the first map, p = 1 of the second. Two maps of one projection keep it and blend
// its parameters; maps of different projections get a blended projection. The maps are only
// read; the result is a new, rebuilt record. Every blend error (BlendedProjection::Error 2, 3,
// 11, 12, 13, 15; IntRangeError and DatumError of the datum) reaches the caller, the first
// failing setting deciding, and nothing half blended is returned.

#include "map/settings/MapDescriptor.h"

#include <memory>

namespace BlendedProjection {

std::shared_ptr<MapPageItemChurnDescriptor::Class> BlendMaps(const MapPageItemChurnDescriptor::Class& a,
                                                             const MapPageItemChurnDescriptor::Class& b, double p);
// The blend of two maps of one projection (whatever their names say).
std::shared_ptr<MapPageItemChurnDescriptor::Class> BlendSameProjection(const MapPageItemChurnDescriptor::Class& a,
                                                                       const MapPageItemChurnDescriptor::Class& b,
                                                                       double p);

// The scale a map has on the page, pixels per degree: the one its layout derived, else its
// scale value.
double EffectiveScale(const MapParameters& map);

}  // namespace BlendedProjection
