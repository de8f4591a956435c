/*
 * Builds a current settings record from one old map. Some values are copied, others are recoded,
 * and the boundary, datum, graticule and placement are constructed from the old numbers before the
 * databases are looked up. The rebuild comes last because it works from the finished record; a
 * setting assigned after it would not be part of what it laid out. Trouble with a database is
 * posted to the error list and the conversion goes on, while an error thrown by another step
 * leaves the function without returning a record.
 */
#include "map/pageitem/PreviousGenerationMap.h"

#include "map/pageitem/FindDatabaseFile.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "databases/Recognition.h"
#include "earth/Datum.h"
#include "graphics/linestyles/LineStyles.h"
#include "numerics/graticule/Graticule.h"
#include "numerics/units/DistanceUnits.h"
#include "projection/parameters/DistortionSpec.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include <limits>

namespace PreviousGenerationMaps {

namespace {

using lum::kRadiansPerDegree;

// Old auxiliary-latitude codes 0..5 in order.
constexpr std::int32_t kAuxiliaryLatitudes[] = {ProjectionSpec::kNone,        ProjectionSpec::kConformal,
                                                 ProjectionSpec::kAuthalic,    ProjectionSpec::kRectifying,
                                                 ProjectionSpec::kParametric, ProjectionSpec::kGeocentric};

// Every third meridian is kept beyond the pruning latitude.
constexpr std::uint32_t kKeptMeridians = 3;

// Each path succeeds or fails by itself, so one missing file costs only its own entry. The records
// that are added keep the order of the old list.
void AddDatabases(const std::vector<UTF8String>& oldPaths, MapPageItemChurnDescriptor::Class& map) {
    for (const UTF8String& oldPath : oldPaths) {
        UTF8String found;
        if (!FindDatabaseFile(oldPath, found)) {
            ErrorMessages::Post(UTF8String(Formatting::Printf("Couldn't find old database %s", oldPath.s.c_str())));
            continue;
        }
        DatabaseAttr::Class record;
        UTF8String message;
        if (DatabaseAttr::Recognize(found, record, message)) {
            map.fDatabases.push_back(record);
        } else {
            ErrorMessages::Post(UTF8String(Formatting::Printf("Couldn't add old database %s\nnew database %s\n%s\n",
                                                              oldPath.s.c_str(), found.s.c_str(), message.s.c_str())));
        }
    }
}

}  // namespace

MapPageItemChurnDescriptor::Shared FromPreviousGenerationMap(const PreviousGenerationMap& old) {
    auto map = std::make_shared<MapPageItemChurnDescriptor::Class>();
    map->fKind = MapPageItemChurnDescriptor::kRasterDatabases;
    map->fProjectionName = UTF8String(old.projectionName.s, 0);
    map->fScale = old.scale;
    map->fResolution = 1;
    map->fParameters = old.parameters;

    map->fBoundaryPolicy = old.boundaryRelativeToCenter ? MapParameters::kMovesWithCenter : MapParameters::kRelativeToGraticule;
    if (old.boundaryRelativeToCenter) {
        const ProjectionCenter boundaryCenter = ProjectionCenter::FromDegrees(
            old.boundaryCenterLatitude, old.boundaryCenterLongitude, old.boundaryCenterRotation);
        // The edges are written through the rotation between the boundary centre and the zero
        // centre. The last argument below is true when the outside is kept, the reverse of
        // boundaryInside.
        const CoordinateRotation toCenter(boundaryCenter, ProjectionCenter(0, 0, 0));
        map->fUserPathSpec =
            XMLUserPathSpec::WriteBoundaryXML(old.north, old.south, old.west, old.east, toCenter, !old.boundaryInside);
    } else {
        // Here the four edges alone describe the boundary; boundaryInside and the boundary centre
        // have no effect.
        map->fUserPathSpec = std::make_shared<CornersUserPathSpec>(old.north, old.south, old.west, old.east);
    }

    const Ellipsoid ellipsoid = Ellipsoid::FromAxes(UTF8String(""), DistanceUnits::Meters(old.semimajorMeters),
                                                    DistanceUnits::Meters(old.semiminorMeters), -1);
    map->fDatum = std::make_shared<const Datum>(Datum::FromEllipsoid(ellipsoid));

    const std::shared_ptr<Graticule::Class> graticule = Graticule::Create(old.parallelSpacing, old.meridianSpacing);
    // Beyond the shared latitude a meridian spacing of 30 thins to 90 degrees, since every third
    // one stays. Without its flag a side is left as Graticule::Create made it.
    if (old.pruneNorth) graticule->SetNorthPrimaryPruning(true, kKeptMeridians, old.pruningLatitude);
    if (old.pruneSouth) graticule->SetSouthPrimaryPruning(true, kKeptMeridians, old.pruningLatitude);
    map->fGraticule = graticule;

    map->fCenter = ProjectionCenter::FromDegrees(old.centerLatitude, old.centerLongitude, old.centerRotation);
    // The y scale goes before the x scale; both are doubles, so a swap would compile and stretch
    // the map along the wrong axis.
    map->fAffineTransformation = ProjectionSpec::PlacementFromScales(old.yScale, old.xScale, old.rotation);
    map->fHasUndistortedLocation = false;
    map->fInterruption = old.interruption;

    map->fRenderQuality = old.draft ? 0 : 2;
    map->fTestMapVariant = 0;
    map->fFitToRequestedSize = false;
    map->fGeneralizationLevel = 1;
    map->fGeneralizationKind = kDouglasPeucker;
    map->fConvertToBezier = false;
    map->fShowTissotNetwork = old.showTissotNetwork ? 1 : 0;
    map->fCropping = nullptr;
    const std::int32_t code = old.auxiliaryLatitudeCode;
    // The range test keeps the index inside the six-entry table. Code 2 gives kAuthalic; code 6 or
    // -1 gives kUnspecified, which differs from the kNone of code 0.
    map->fAuxiliaryLatitude = code >= 0 && code <= 5 ? kAuxiliaryLatitudes[code] : ProjectionSpec::kUnspecified;

    AddDatabases(old.databasePaths, *map);
    map->fLineStyles = std::make_shared<const LineStyles>();
    map->fDistortionSpec = std::make_shared<const DistortionSpec>(DistortionSpec::kMixed, DistortionSpec::kFinitized, 17, 0, 0.0,
                                                                  lum::kPi, 1.0, std::numeric_limits<double>::infinity());
    // A converted record has no stored extent: the rebuild lays the map out.
    map->RebuildKeepingExtent();
    return map;
}

}  // namespace PreviousGenerationMaps
