# Sources compiled alone rather than in a unity batch (see LUM_UNITY in LumoraHelpers.cmake),
# by path below the checkout: each declares at file scope a name that a source before it in its
# batch declares too (a helper, a constant, a registration object), or names at file scope what
# another source's using-directive makes ambiguous.
# A test file whose file-local names would meet a neighbour's (its helpers, constants,
# using-directives and tests) holds them in a namespace named for the file instead
# (UserPathTest.cpp: UserPathTestFile), and shares its batch.
set(LUM_UNITY_EXCLUDE
  core/src/boundaries/boundaryutils/UserPath.cpp
  core/src/boundaries/boundaryutils/UserPathSpec.cpp
  core/src/boundaries/rhumb/Rhumb.cpp
  core/src/boundaries/smallcircle/ISmallCircle.cpp
  core/src/boundaries/smallcircle/SmallCircle.cpp
  core/src/boundaries/smallcircle/SmallCirclesPath.cpp
  core/src/evaluation/interruption/IInterruption.cpp
  core/src/evaluation/interruption/Philbrick.cpp
  core/src/evaluation/interruption/Rosette.cpp
  core/src/imaging/color/PixelColor.cpp
  core/src/numerics/curves/EllipseCurve.cpp
  core/src/numerics/ellipsoid/RectifyingLatitude.cpp
  core/src/numerics/geodesy/GeodesicInverse.cpp
  core/src/numerics/geodesy/GreatCircle.cpp
  core/src/numerics/geometry/GraphicsMatrix.cpp
  core/src/numerics/geometry/Spherical.cpp
  core/src/numerics/signalfilter/SignalFilter.cpp
  core/src/projection/object/Projection.cpp
  core/src/reprojection/distortion/PartialsMap.cpp
  core/src/reprojection/rangemap/PlateCarreeRangeMap.cpp
  core/src/reprojection/rangemap/RangeMap.cpp
  core/src/reprojection/rangemap/RangeMapFactories.cpp
  core/src/reprojection/rangemap/RangeMapSteps.cpp
  core/src/reprojection/rangemap/SimpleRangeMap.cpp
  core/src/runtime/parsing/AngleParsingSelfTests.cpp
  core/src/runtime/parsing/ParsingSelfTests.cpp
  framework/src/document/pageitems/DBSegmentPageItem.cpp
  framework/src/document/pageitems/LumPageItemGroup.cpp
  framework/src/graphics/pdf/PDFFonts.cpp
  framework/src/rasterreprojection/rasterdb/RasterDatabaseSelfTests.cpp
  framework/src/tiles/archive/PixelArchiveSelfTests.cpp
  framework/src/tiles/cache/TileCacheSelfTests.cpp
  framework/src/tiles/decimation/TileDecimationSelfTests.cpp
  projections/azimuthal/AzimuthalCatalogue.cpp
  projections/azimuthal/AzimuthalCatalogueTwo.cpp
  projections/azimuthal/AzimuthalFilters.cpp
  projections/azimuthal/TwoPoint.cpp
  projections/canters/CantersCatalogue.cpp
  projections/conformalworld/ConformalWorldCatalogue.cpp
  projections/conformalworld/ConformalWorldFilters.cpp
  projections/conic/ConicCatalogue.cpp
  projections/conic/VessikBipolar.cpp
  projections/cylindric/CylindricCatalogue.cpp
  projections/globular/GlobularCatalogue.cpp
  projections/isoperimetric/Isoperimetric.cpp
  projections/isoperimetric/IsoperimetricCatalogue.cpp
  projections/lenticular/LenticularFilters.cpp
  projections/mercator/LatitudePlane.cpp
  projections/mercator/MercatorHotine.cpp
  projections/mercator/ThompsonCore.cpp
  projections/mercator/TransverseMercatorCore.cpp
  projections/mercator/TransverseVariants.cpp
  projections/mercator/WallisCores.cpp
  projections/polyhedral/PolyhedralFilters.cpp
  projections/pseudoconic/PseudoconicFilters.cpp
  projections/pseudocylindric/PseudocylindricFilters.cpp
)
