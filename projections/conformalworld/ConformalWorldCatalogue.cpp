// The conformal world family's catalogue: its descriptors and their positions 39 to 50, in this
// order: oblated Lagrange (39), masque (40), GS50 (41), Peirce quincuncial (42), Lagrange (43),
// Guyou (44), conformal world in an ellipse (45), Eisenlohr (46), August epicycloidal (47), Adams
// world in a square II (48) and I (49), Adams hemisphere in a square (50). Each creator joins the
// rows below with its projection.
//
// The Quickie oblique, the optimal homotopy and the stereographic/Eisenlohr homotopies keep their
// descriptor classes but no creator: they are not offered in the catalogue.

#include "projections/conformalworld/ConformalWorldFamily.h"

using namespace ConformalWorldFamily;

// ---- descriptors ----

class OblatedLagrangeDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class MasqueDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class GS50Descriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class PeirceDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class LagrangeDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class GuyouDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class EllipticConformalDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class EisenlohrDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AugustDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AdamsWorldIIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AdamsWorldIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class AdamsHemisphereDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

// Not offered.
class QuickieDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class OptimalHomotopyDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class StereographicEisenlohrDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class EisenlohrStereographicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

namespace {

[[maybe_unused]] const bool gRegistered = kit::Register({});

}  // namespace
