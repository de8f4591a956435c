/*
 * Builds a new map record from two maps and a weight, choosing between two routes. BlendMaps
 * copies a map at either end weight, hands maps of one projection to BlendSameProjection, and
 * otherwise creates a blended projection and fills a record around it. Both routes mix numbers
 * directly, leave the structured settings to the helpers of SettingsBlend, and take the remaining
 * drawing settings from the first map. The record is filled completely before CopyAndRebuild makes
 * the result from it, and an error on the way leaves both sources as they were.
 */
#include "map/blend/MapBlend.h"

#include "map/blend/BlendedMapProjection.h"
#include "map/blend/SettingsBlend.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "evaluation/interruption/IInterruption.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "runtime/math/Constants.h"

#include <cmath>

namespace BlendedProjection {

using Settings = MapPageItemChurnDescriptor::Class;

namespace {

// The weight stands between the values and belongs to the second: MixOf(10, 0.25, 20) is 0.75 * 10
// + 0.25 * 20 = 12.5.
double MixOf(double a, double p, double b) { return (1 - p) * a + p * b; }

// What both kinds of blend take alike: the drawing settings that stay the first map's.
void TakeDrawingSettings(const Settings& a, Settings& n) {
    n.fKind = a.fKind;
    n.fDatabases = a.fDatabases;
    n.fLineStyles = a.fLineStyles;
    n.fRenderQuality = a.fRenderQuality;
    n.fGeneralizationKind = a.fGeneralizationKind;
    // The one setting here that is reset, not taken from the first map.
    n.fTestMapVariant = 0;
    n.fConvertToBezier = a.fConvertToBezier;
    n.fShowTissotNetwork = a.fShowTissotNetwork;
}

}  // namespace

double EffectiveScale(const MapParameters& map) {
    // NaN marks a scale that no layout has derived; it needs isnan because NaN compares unequal
    // even to itself.
    return std::isnan(map.fMatrixPixelsPerDegree) ? map.fScale : map.fMatrixPixelsPerDegree;
}

std::shared_ptr<Settings> BlendMaps(const Settings& a, const Settings& b, double p) {
    // The end weights return before any compatibility check, so two maps that cannot be blended
    // still give a copy at 0 or 1.
    if (p == 0) return std::make_shared<Settings>(a);
    if (p == 1) return std::make_shared<Settings>(b);
    if (ProjectionManager::NamesSameProjection(a.fProjectionName, b.fProjectionName)) return BlendSameProjection(a, b, p);

    const double q = 1 - p;
    // The same centre goes into the projection and into the record below, so the two agree.
    const ProjectionCenter center = BlendCenters(a.fCenter, q, b.fCenter, p);
    const std::shared_ptr<Class> blend = Create(a, b, center, p);
    // Create returns null when an outline cannot be traced; here that becomes an error, so callers
    // of BlendMaps need no null check for it.
    if (!blend) throw Error(Error::kIncompatibleProjections);

    Settings n;
    n.fProjectionName = UTF8String("Blended projection: ") + a.fProjectionName + "+" + b.fProjectionName;
    n.fParameters = blend->GetParameters();
    n.fDatum = BlendDatums(*a.fDatum, q, *b.fDatum, p);
    n.fAuxiliaryLatitude = ProjectionSpec::kUnspecified;
    n.fCenter = center;
    n.fAffineTransformation = Matrix22::Identity();
    n.fHasUndistortedLocation = false;
    n.fProjectionVersion = 768;
    n.fInterruption = IInterruption::MakeNil();
    n.fCropping = BlendCropping(a.fCropping, q, b.fCropping);
    n.fBlendFraction = p;
    n.fScale = MixOf(EffectiveScale(a), p, EffectiveScale(b));
    n.fUserPathSpec = BlendUserPathSpecs(*a.fUserPathSpec, q, *b.fUserPathSpec, p);
    // Differing policies have no middle value, so they fall back to the graticule-relative one.
    n.fBoundaryPolicy = a.fBoundaryPolicy == b.fBoundaryPolicy ? a.fBoundaryPolicy : MapParameters::kRelativeToGraticule;
    n.fResolution = MixOf(a.fResolution, p, b.fResolution);
    n.fGraticule = BlendGraticules(*a.fGraticule, q, *b.fGraticule, p);
    n.fDistortionSpec = a.fDistortionSpec;
    n.fGeneralizationLevel = a.fGeneralizationLevel;
    TakeDrawingSettings(a, n);
    n.fBlendedProjection = blend;
    return Settings::CopyAndRebuild(n);
}

std::shared_ptr<Settings> BlendSameProjection(const Settings& a, const Settings& b, double p) {
    const double q = 1 - p;
    Settings n;
    n.fKind = a.fKind;
    n.fProjectionName = a.fProjectionName;
    n.fScale = MixOf(EffectiveScale(a), p, EffectiveScale(b));
    n.fResolution = MixOf(a.fResolution, p, b.fResolution);
    n.fParameters = BlendParameters(*a.fParameters, q, *b.fParameters, p);
    n.fUserPathSpec = BlendUserPathSpecs(*a.fUserPathSpec, q, *b.fUserPathSpec, p);
    n.fDatum = BlendDatums(*a.fDatum, q, *b.fDatum, p);
    n.fGraticule = BlendGraticules(*a.fGraticule, q, *b.fGraticule, p);
    n.fCenter = BlendCenters(a.fCenter, q, b.fCenter, p);
    const Matrix22& ma = a.fAffineTransformation;
    const Matrix22& mb = b.fAffineTransformation;
    // The matrices are mixed entry by entry: entries 1 and 3 at p = 0.25 give 1.5.
    n.fAffineTransformation = Matrix22(MixOf(ma[0].x, p, mb[0].x), MixOf(ma[0].y, p, mb[0].y), MixOf(ma[1].x, p, mb[1].x),
                                       MixOf(ma[1].y, p, mb[1].y));
    // Unless both maps have such a location there is nothing to blend, and the new record's own
    // default stands.
    if (a.fHasUndistortedLocation && b.fHasUndistortedLocation) {
        n.fHasUndistortedLocation = true;
        // Equal locations are copied as they are, which avoids rounding through radians and a
        // direction between coinciding points.
        if (a.fUndistortedLatitude == b.fUndistortedLatitude && a.fUndistortedLongitude == b.fUndistortedLongitude) {
            n.fUndistortedLatitude = a.fUndistortedLatitude;
            n.fUndistortedLongitude = a.fUndistortedLongitude;
        } else {
            const double r = lum::kRadiansPerDegree;
            const Spherical from(a.fUndistortedLatitude * r, a.fUndistortedLongitude * r, 0);
            const Spherical to(b.fUndistortedLatitude * r, b.fUndistortedLongitude * r, 0);
            const Moduli sphere;
            double distance = 0, azimuth = 0;
            Geodesics::Inverse(from, to, distance, azimuth, sphere);
            // The location moves the fraction p along the great circle: from longitude 0 to 40 on
            // the equator, p = 0.25 gives longitude 10.
            const Spherical between = Geodesics::Destination(from, p * distance, azimuth, sphere);
            n.fUndistortedLatitude = between.latitude * lum::kDegreesPerRadian;
            n.fUndistortedLongitude = between.longitude * lum::kDegreesPerRadian;
        }
    }
    n.fInterruption = a.fInterruption;
    // Distortion settings are mixed only when both maps are distortion maps; otherwise the result
    // gets its own clone of the first map's.
    n.fDistortionSpec = a.fKind == MapPageItemChurnDescriptor::kDistortionMap &&
                                b.fKind == MapPageItemChurnDescriptor::kDistortionMap
                            ? BlendDistortionSpecs(*a.fDistortionSpec, q, *b.fDistortionSpec, p)
                            : a.fDistortionSpec->Clone();
    n.fCropping = BlendCropping(a.fCropping, q, b.fCropping);
    // Mixed here, whereas maps of different projections keep the first map's level.
    n.fGeneralizationLevel = MixOf(a.fGeneralizationLevel, p, b.fGeneralizationLevel);
    TakeDrawingSettings(a, n);
    n.fAuxiliaryLatitude = a.fAuxiliaryLatitude;
    n.fBoundaryPolicy = a.fBoundaryPolicy;
    n.fProjectionVersion = a.fProjectionVersion;
    return Settings::CopyAndRebuild(n);
}

}  // namespace BlendedProjection
