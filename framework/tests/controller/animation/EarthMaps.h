#pragma once
// Raster maps over the earth image of the Debian package xplanet-images, for the animation tests
// and the animation benchmark.

#include "framework/tests/support/map/MapTestSupport.h"

#include "controller/newmap/NewMapDefaults.h"

#include "map/settings/MapDescriptor.h"

namespace AnimationTest {

using MapTest::kEarthImage;

// A raster map of the registered `projection` at `scale` (pixels per degree of the generating
// globe) and one pixel per point, showing the earth image.
inline MapPageItemChurnDescriptor::SharedConst EarthMap(const char* projection, double scale) {
    MapPageItemChurnDescriptor::Class settings;
    NewMapDefaults::MakeMapSettings(1, UTF8String(projection), 0, settings);
    settings.fDatabases = {MapTest::EarthDatabase()};
    settings.fScale = scale;
    settings.fResolution = 1;
    return MapPageItemChurnDescriptor::Class::CopyAndRebuild(settings);
}

}  // namespace AnimationTest
