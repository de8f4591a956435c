// The cylindric family's catalogue entries, at their positions 60 to 82. The equal-area presets
// stand before their base and are built in the registry's second pass.

#include "catalogue/registry/ProjectionRegistry.h"
#include "projections/cylindric/EqualAreaCylindric.h"
#include "projections/cylindric/Equirectangular.h"
#include "projections/cylindric/ParameterlessCylindrics.h"
#include "projections/cylindric/PerspectiveCylindrics.h"
#include "projections/cylindric/PlateCarree.h"

namespace {

// An entry's place in the array alone fixes its catalogue position: the first gets 60, the last
// 82. Inserting or removing one in the middle shifts every later position, and the trailing
// numbers then have to be corrected by hand.
bool RegisterCylindricCreators() {
    const ProjectionCreator creators[] = {
        MakeUrmayevIIIDescriptor,          // 60
        MakePlateCarreeDescriptor,         // 61
        MakePavlovDescriptor,              // 62
        MakeMillerDescriptor,              // 63
        MakeKarchenkoShabanovaDescriptor,  // 64
        MakeGallStereographicDescriptor,   // 65
        MakeEquirectangularDescriptor,     // 66
        MakeBalthasartDescriptor,          // 67
        MakeBehrmannEADescriptor,          // 68
        MakeCrasterRectangularDescriptor,  // 69
        MakeGallOrthographicDescriptor,    // 70
        MakeHoboDyerDescriptor,            // 71
        MakeLambertEACylindricDescriptor,  // 72
        MakeTrystanEdwardsDescriptor,      // 73
        MakeEqualAreaCylindricDescriptor,  // 74
        MakeCentralCylindricDescriptor,    // 75
        MakeBSAMDescriptor,                // 76
        MakeBraunDescriptor,               // 77
        MakeGeographicDescriptor,          // 78
        MakeGallIsographicDescriptor,      // 79
        MakeToblerDescriptor,              // 80
        MakePattersonDescriptor,           // 81
        MakeVetchDescriptor,               // 82
    };
    // The loop hands the creators over without calling them, so the equal-area presets at 67 to 73
    // can be listed before their base at 74.
    std::uint32_t position = 60;
    for (const ProjectionCreator& creator : creators) RegisterProjectionCreator(position++, creator);
    return true;
}

// Initialising this constant is what runs the registration, during static initialisation. Nothing
// here reads its value, hence maybe_unused.
[[maybe_unused]] const bool gRegistered = RegisterCylindricCreators();

}  // namespace
