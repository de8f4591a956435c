/*
 * Names the fixed entries of the style hierarchy as constants, so that code can compare, look up
 * or persist a style without spelling out its text. The hierarchy lives in the slashes of the
 * texts alone: no constant points at its parent. Path::Write stores the text itself, so a literal
 * changed here no longer equals paths written earlier, unless the change is one of ASCII letter
 * case.
 */
#pragma once
// The built-in style paths, interned before the entry point runs, in this order. Inline
// variables: a static initialiser of any file that includes this header runs after them, so
// they can be used from other static initialisers too.

#include "mapdata/styles/Path.h"

namespace StylePath {

inline const Path kCoverage = Path::Intern("Coverage");
inline const Path kCoverageCity = Path::Intern("Coverage/City");
inline const Path kCoverageDrainage = Path::Intern("Coverage/Drainage");
inline const Path kCoverageDrainageLake = Path::Intern("Coverage/Drainage/Lake");
inline const Path kCoverageDrainageRiver = Path::Intern("Coverage/Drainage/River");
inline const Path kCoverageGraticule = Path::Intern("Coverage/Graticule");
inline const Path kCoverageOcean = Path::Intern("Coverage/Ocean");
inline const Path kCoverageOceanCoast = Path::Intern("Coverage/Ocean/Coast");
// No constant here names the middle level "Coverage/Political boundary"; GetParent and GetLineage
// intern it when they are asked for it.
inline const Path kCoverageInternationalBoundary = Path::Intern("Coverage/Political boundary/International de facto");
inline const Path kCoverageProvincialBoundary = Path::Intern("Coverage/Political boundary/Provincial");
inline const Path kCoverageSubprovincialBoundary = Path::Intern("Coverage/Political boundary/Subprovincial");
// The coverage of a vector record whose source names none.
inline const Path kCoverageUnspecified = Path::Intern("Coverage/Unspecified");
// A root of its own, apart from "Coverage/Graticule": IsUnder compares from the first byte, so
// kCoverageGraticule is not under this path.
inline const Path kGraticule = Path::Intern("Graticule");
inline const Path kGraticuleMeridian = Path::Intern("Graticule/Meridian");
inline const Path kGraticuleMeridianAdditional = Path::Intern("Graticule/Meridian/Additional");
inline const Path kGraticuleMeridianNormal = Path::Intern("Graticule/Meridian/Normal");
inline const Path kGraticulePrimeMeridian = Path::Intern("Graticule/Meridian/Prime meridian");
inline const Path kGraticuleParallel = Path::Intern("Graticule/Parallel");
inline const Path kGraticuleParallelAdditional = Path::Intern("Graticule/Parallel/Additional");
// IsUnder(kGraticuleParallel) holds for the equator, and its lineage is Graticule,
// Graticule/Parallel, Graticule/Parallel/Equator.
inline const Path kGraticuleEquator = Path::Intern("Graticule/Parallel/Equator");
inline const Path kGraticuleParallelNormal = Path::Intern("Graticule/Parallel/Normal");
inline const Path kGraticulePolarCircle = Path::Intern("Graticule/Parallel/Polar circle");
inline const Path kGraticuleTropic = Path::Intern("Graticule/Parallel/Tropic");
inline const Path kMap = Path::Intern("Map");
inline const Path kMapBoundary = Path::Intern("Map/Boundary");
inline const Path kMetricLine = Path::Intern("Metric line");
inline const Path kMetricLineSmallCircle = Path::Intern("Metric line/Small circle");
inline const Path kMetricLineGreatCircle = Path::Intern("Metric line/Great circle");
inline const Path kMetricLineGeodesic = Path::Intern("Metric line/Geodesic");
inline const Path kMetricLineRhumb = Path::Intern("Metric line/Rhumb");
inline const Path kMetricLinePointLocation = Path::Intern("Metric line/Point location");
inline const Path kMetricLineTissotEllipse = Path::Intern("Metric line/Tissot ellipse");
// Spaces are ordinary bytes of a name and '/' alone separates levels, so the leaf name here is
// "Areal inflation isocol".
inline const Path kMetricLineArealIsocol = Path::Intern("Metric line/Areal inflation isocol");
inline const Path kMetricLineAngularIsocol = Path::Intern("Metric line/Angular deformation isocol");
inline const Path kMetricLineScaleIsocol = Path::Intern("Metric line/Scale isocol");

}  // namespace StylePath
