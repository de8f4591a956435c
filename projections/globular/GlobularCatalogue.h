#pragma once
// The creators of the globular and oval maps' catalogue entries (registered by
// GlobularCatalogue.cpp at their positions), for tests that build a descriptor on its own.

#include "catalogue/registry/IProjectionDescriptor.h"

#include <memory>

std::unique_ptr<IProjectionDescriptor> MakeApianGlobularIIDescriptor();
std::unique_ptr<IProjectionDescriptor> MakePtolemyIIDescriptor();
std::unique_ptr<IProjectionDescriptor> MakePtolemyIDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeOrteliusOvalDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeNicolosiGlobularDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeFournierGlobularIDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBaconGlobularIDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeApianGlobularIDescriptor();
