// The conic family's catalogue: its descriptors, its presets and their positions 51 to 59. The
// Herschel and Lambert equal-area presets stand before their bases and are built in the
// registry's second pass. The Vessik bipolar oblique keeps its descriptor class but no creator:
// it is not offered in the catalogue.

#include "projections/conic/ConicFamily.h"

using namespace ConicFamily;

// ---- descriptors ----

class TissotConicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class BipolarObliqueDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class BraunConicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class PerspectiveConicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class LambertDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class EquidistantConicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AlbersDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

class HerschelDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class LambertEAConicDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };

// Not offered.
class VessikBipolarObliqueDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

namespace {

[[maybe_unused]] const bool gRegistered = kit::Register({});

}  // namespace
