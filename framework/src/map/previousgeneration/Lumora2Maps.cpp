/*
 * Copies a document record into the old-map form and passes it to the shared conversion, which
 * does the building. Each field of that form is assigned, so its default values do not show
 * through: a graticule spacing of 0 in the record arrives as 0, not as 30.
 */
#include "map/previousgeneration/Lumora2Maps.h"

namespace Lumora2 {

PreviousGenerationMaps::PreviousGenerationMap ToPreviousGenerationMap(const MapRecord& map) {
    PreviousGenerationMaps::PreviousGenerationMap old;
    old.projectionName = map.projectionName;
    old.scale = map.valueAt214;
    old.parameters = map.parameters;
    old.boundaryRelativeToCenter = map.flags[4];
    old.boundaryCenterLatitude = map.boundaryCenter.latitude;
    old.boundaryCenterLongitude = map.boundaryCenter.longitude;
    old.boundaryCenterRotation = map.boundaryRotation;
    // Flag 5 set gives false here, and the conversion negates it again, so its boundary writer
    // receives true for the outside. It reads this only when flag 4 is set.
    old.boundaryInside = !map.flags[5];
    old.north = map.extent1;
    old.south = map.extent2;
    old.west = map.extent3;
    old.east = map.extent4;
    old.semimajorMeters = map.semiMajorAxis;
    old.semiminorMeters = map.semiMinorAxis;
    old.parallelSpacing = map.graticuleSpacing1;
    old.meridianSpacing = map.graticuleSpacing2;
    old.pruneNorth = map.flags[2];
    old.pruneSouth = map.flags[3];
    old.pruningLatitude = map.graticuleValue;
    old.centerLatitude = map.center.latitude;
    old.centerLongitude = map.center.longitude;
    old.centerRotation = map.centerRotation;
    old.xScale = map.xScale;
    old.yScale = map.yScale;
    old.rotation = map.pageRotation;
    old.interruption = map.interruption;
    old.draft = map.flags[0];
    old.showTissotNetwork = map.flags[1];
    old.auxiliaryLatitudeCode = map.kindCode;
    old.databasePaths = map.databaseNames;
    return old;
}

MapPageItemChurnDescriptor::Shared FromLumora2Record(const MapRecord& map) {
    return PreviousGenerationMaps::FromPreviousGenerationMap(ToPreviousGenerationMap(map));
}

}  // namespace Lumora2
