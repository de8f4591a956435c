#pragma once
// The creators of the conic family's catalogue entries (registered by ConicCatalogue.cpp at their
// positions), for tests that build a descriptor on its own.

#include "catalogue/registry/IProjectionDescriptor.h"

#include <memory>

std::unique_ptr<IProjectionDescriptor> MakeTissotConicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBipolarObliqueDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBraunConicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeHerschelDescriptor();
std::unique_ptr<IProjectionDescriptor> MakePerspectiveConicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeLambertEAConicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeLambertDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeEquidistantConicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeAlbersDescriptor();
