/*
 * Declares one free function per projection, each handing its caller sole ownership of an
 * IProjectionDescriptor through the unique_ptr. The functions take no arguments, so an entry's
 * names, parameters and defaults are fixed where it is defined, and a caller needs neither the
 * registry nor a position number to obtain one. The interface header is included rather than
 * forward-declared because destroying the returned pointer needs the complete type.
 */
#pragma once
// The creators of the azimuthal family's catalogue entries (registered by AzimuthalCatalogue.cpp
// at their positions), for tests that build a descriptor on its own.

#include "catalogue/registry/IProjectionDescriptor.h"

#include <memory>

std::unique_ptr<IProjectionDescriptor> MakeAMSLunarDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeJamesDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeFischerPerspectiveDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeLowryDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeGretschelDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeClarkeTwilightDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeFarsideDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeLambertAzimuthalDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeWeichelDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeStereographicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeLorgnaDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeAzimuthalEquidistantDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeAiryDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeOrthographicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeGnomonicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeTwoPointEquidistantDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeTwoPointAzimuthalDescriptor();
std::unique_ptr<IProjectionDescriptor> MakePerspectiveDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeTiltedPerspectiveDescriptor();
