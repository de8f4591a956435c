#pragma once
// The creators of the azimuthal family's second catalogue part (registered by
// AzimuthalCatalogueTwo.cpp at their positions), for tests that build a descriptor on its own.

#include "catalogue/registry/IProjectionDescriptor.h"

#include <memory>

std::unique_ptr<IProjectionDescriptor> MakePolygonQuasiazimuthalDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeRegularStarDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeFisheyeDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBreusingHarmonicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBreusingGeometricDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBerghausStarDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeExtrudedGlobeDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeMillerOblatedDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeChamberlinTrimetricDescriptor();
