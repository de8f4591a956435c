#pragma once
// The settings of a new map, from a projection name: the registry's defaults for its factory,
// the special centres, datums, boundaries and distortion limits some projections need, and the
// user's new-map databases, graticule and line styles (NewMapPreferences.h).

#include "map/settings/MapDescriptor.h"

#include "runtime/encoding/UTFString.h"

#include <cstdint>

namespace NewMapDefaults {

// Pixels per point of new maps: the preference "customResolution" (default 1) while
// "useCustomResolution" (default true) holds, else the screen's.
double NewMapResolution();

// The page-size value of a new map: pixels per degree of the generating globe at `resolution`
// pixels per point (about 1.26872 at 1).
double PageSizeValue(double resolution);

// Fills `settings` for a new map of the registered projection `name`. `kind` 1 makes a raster
// map, any other value a distortion map; `mode` is kept, and for the transverse-Mercator family
// modes 0, 2 and 3 choose its centre and datum, 2 and 3 a special boundary. The boundary policy
// is the factory's (IProjectionFactory::GetDefaultBoundaryPolicy). An unknown name
// raises the registry's error; a name without descriptor Formatting::Exception "Unknown
// projection from test menu.". The record is not rebuilt.
void MakeMapSettings(std::int32_t kind, const UTF8String& name, std::int32_t mode, MapPageItemChurnDescriptor::Class& settings);

}  // namespace NewMapDefaults
