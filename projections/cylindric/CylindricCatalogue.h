#pragma once
// The creators of the cylindric family's catalogue entries (positions 60 to 82), registered by
// CylindricCatalogue.cpp. The presets look their base up by name (ProjectionManagerError 1 while
// it is not registered, which makes the registry call them again later).

#include "catalogue/registry/IProjectionDescriptor.h"

#include <memory>

std::unique_ptr<IProjectionDescriptor> MakeUrmayevIIIDescriptor();
std::unique_ptr<IProjectionDescriptor> MakePlateCarreeDescriptor();
std::unique_ptr<IProjectionDescriptor> MakePavlovDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeMillerDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeKarchenkoShabanovaDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeGallStereographicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeEquirectangularDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBalthasartDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBehrmannEADescriptor();
std::unique_ptr<IProjectionDescriptor> MakeCrasterRectangularDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeGallOrthographicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeHoboDyerDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeLambertEACylindricDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeTrystanEdwardsDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeEqualAreaCylindricDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeCentralCylindricDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBSAMDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBraunDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeGeographicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeGallIsographicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeToblerDescriptor();
std::unique_ptr<IProjectionDescriptor> MakePattersonDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeVetchDescriptor();
