#pragma once
// One map of a previous-generation document as map settings: the record's fields onto the old-map
// conversion of the map page item (PreviousGenerationMap.h), which rebuilds the map.

#include "map/pageitem/PreviousGenerationMap.h"
#include "map/previousgeneration/Lumora2Reader.h"

namespace Lumora2 {

// The fields a record hands to the conversion: name, parameters and interruption as they are;
// the centre with the centre rotation; the axes; the two graticule spacings, with flags 2 and 3
// pruning it near the north and the south pole at the graticule value; the page placement from
// the x and y scales and the page rotation; the scale from value 214; the boundary from extents
// 1 to 4 (north, south, west, east), about the boundary centre turned by the boundary rotation
// with flag 4, its outside kept with flag 5; flag 0 draft quality, flag 1 the Tissot network; the
// kind code as the auxiliary latitude (0 to 5); the database names.
PreviousGenerationMaps::PreviousGenerationMap ToPreviousGenerationMap(const MapRecord& map);

// The rebuilt settings of the record; the conversion's errors pass to the caller (a projection
// name the catalogue does not hold gives the registry's unknown-name error).
MapPageItemChurnDescriptor::Shared FromLumora2Record(const MapRecord& map);

}  // namespace Lumora2
