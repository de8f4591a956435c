#pragma once
// Maps of documents of the previous product generation: the document import reads each old map
// into a PreviousGenerationMap and converts it here into a current settings record, from which it
// makes a map page item. Every old setting is carried over, the current defaults fill what the
// old document lacks, and the old database paths (of another system) are looked up again on this
// machine (FindDatabaseFile.h).

#include "map/settings/MapDescriptor.h"

#include <memory>
#include <vector>

namespace IInterruption {
class Base;
}

namespace PreviousGenerationMaps {

struct PreviousGenerationMap {
    UTF8String projectionName;
    double scale = 0;  // pixels per degree
    std::shared_ptr<const ProjectionParameterArray> parameters;
    // The boundary is given about boundaryCenter (degrees) and moves with the projection centre.
    bool boundaryRelativeToCenter = false;
    double boundaryCenterLatitude = 0, boundaryCenterLongitude = 0, boundaryCenterRotation = 0;
    // With a boundary relative to the centre: the rectangle's inside is kept (else its outside).
    bool boundaryInside = true;
    // The boundary rectangle, degrees.
    double north = 90, south = -90, west = -180, east = 180;
    double semimajorMeters = 0, semiminorMeters = 0;
    double parallelSpacing = 30, meridianSpacing = 30;
    bool pruneNorth = false, pruneSouth = false;
    double pruningLatitude = 0;  // degrees
    double centerLatitude = 0, centerLongitude = 0, centerRotation = 0;  // degrees
    double xScale = 1, yScale = 1, rotation = 0;  // plane placement; rotation in degrees
    std::shared_ptr<const IInterruption::Base> interruption;
    bool draft = false;
    bool showTissotNetwork = false;
    // 0 none, 1 conformal, 2 authalic, 3 rectifying, 4 parametric, 5 geocentric.
    std::int32_t auxiliaryLatitudeCode = 0;
    // Components separated by ':'.
    std::vector<UTF8String> databasePaths;
};

// The converted, rebuilt record. A database that cannot be found or recognised is reported
// through the error list ("Couldn't find old database ^", "Couldn't add old database ...") and
// left out. Errors of the datum, the graticule, the projection build or the range map pass to the
// caller, which counts the map as not converted. An auxiliary-latitude code outside 0..5 gives
// "unspecified" (the build chooses).
MapPageItemChurnDescriptor::Shared FromPreviousGenerationMap(const PreviousGenerationMap& old);

}  // namespace PreviousGenerationMaps
