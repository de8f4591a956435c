// The globular and oval maps' catalogue: their descriptors and their positions among 2 to 9.

#include "projections/globular/GlobularCatalogue.h"

#include "projections/globular/Globulars.h"
#include "projections/globular/Ovals.h"

using namespace GlobularFamily;

namespace {

// Ptolemy's maps are centred on the equator at 72 deg 20' 14" E, 90 degrees east of the meridian
// 17 deg 39' 46" W that the map's prime meridian names.
constexpr double kPtolemyMeridian = 0.30827362727030955;  // 17 deg 39' 46"
const ProjectionCenter kPtolemyCentre(0, kHalfPi - kPtolemyMeridian, 0);

}  // namespace

class ApianGlobularIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class ApianGlobularIIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class BaconGlobularIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class FournierGlobularIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class NicolosiGlobularDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class OrteliusOvalDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class PtolemyIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class PtolemyIIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

std::unique_ptr<IProjectionDescriptor> MakeApianGlobularIIDescriptor() {
    return Describe<ApianGlobularIIDescriptor>(
        {.name = "Apian globular II"},
        {kit::AspectOf<ApianGlobularIIEquatorial>({.names = {{"Apian globular II", "Apian globular II"}, {"Apianus globular II", "Apianus globular II"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakePtolemyIIDescriptor() {
    return kit::Describe<PtolemyIIDescriptor>(
        {.name = "Ptolemy II", .shortName = "II", .group = "Ptolemy"}, ProjectionClass::MakeConic(),
        {kit::AspectOf<PtolemyII>({.names = {{"Ptolemy II", "II"}, {"Ptolemy's homeotheric", "homeotheric"}},
                                   .center = kPtolemyCentre,
                                   .primeMeridian = -kPtolemyMeridian})});
}

std::unique_ptr<IProjectionDescriptor> MakePtolemyIDescriptor() {
    return kit::Describe<PtolemyIDescriptor>(
        {.name = "Ptolemy I", .shortName = "I", .group = "Ptolemy"}, ProjectionClass::MakeConic(),
        {kit::AspectOf<PtolemyI>({.names = {{"Ptolemy I", "I"}}, .center = kPtolemyCentre, .primeMeridian = -kPtolemyMeridian})});
}

std::unique_ptr<IProjectionDescriptor> MakeOrteliusOvalDescriptor() {
    return Describe<OrteliusOvalDescriptor>({.name = "Ortelius oval"},
                                            {kit::AspectOf<OrteliusOval>({.names = {{"Ortelius oval", "Ortelius oval"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakeNicolosiGlobularDescriptor() {
    return Describe<NicolosiGlobularDescriptor>(
        {.name = "Al-Bīrūnī"},
        {kit::AspectOf<NicolosiGlobularEquatorial>({.names = {{"Al-Bīrūnī", "Al-Bīrūnī"},
                                                              {"ابوریحان بیرونی", "ابوریحان بیرونی"},
                                                              {"Nicolosi globular", "Nicolosi globular"},
                                                              {"Arrowsmith globular", "Arrowsmith globular"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakeFournierGlobularIDescriptor() {
    return Describe<FournierGlobularIDescriptor>(
        {.name = "Fournier globular I"},
        {kit::AspectOf<FournierGlobularIEquatorial>({.names = {{"Fournier globular I", "Fournier globular I"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakeBaconGlobularIDescriptor() {
    return Describe<BaconGlobularIDescriptor>(
        {.name = "Bacon globular", .shortName = "Bacon"},
        {kit::AspectOf<BaconGlobularIEquatorial>({.names = {{"Bacon globular", "Bacon"}, {"Glareanus globular", "Glareanus"}, {"Loritz globular", "Loritz"}},
                                                  .properties = Projection::kHasInverse})});
}

std::unique_ptr<IProjectionDescriptor> MakeApianGlobularIDescriptor() {
    return Describe<ApianGlobularIDescriptor>(
        {.name = "Apian globular I"},
        {kit::AspectOf<ApianGlobularIEquatorial>({.names = {{"Apian globular I", "Apian globular I"}, {"Apianus globular I", "Apianus globular I"}}})});
}

namespace {

[[maybe_unused]] const bool gRegistered = kit::Register({
    {2, MakeApianGlobularIIDescriptor},
    {3, MakePtolemyIIDescriptor},
    {4, MakePtolemyIDescriptor},
    {5, MakeOrteliusOvalDescriptor},
    {6, MakeNicolosiGlobularDescriptor},
    {7, MakeFournierGlobularIDescriptor},
    {8, MakeBaconGlobularIDescriptor},
    {9, MakeApianGlobularIDescriptor},
});

}  // namespace
