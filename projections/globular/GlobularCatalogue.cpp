// The globular and oval maps' catalogue: their descriptors at their positions 2 to 9, one row each.

#include "catalogue/kit/FamilyKit.h"
#include "projections/globular/Globulars.h"
#include "projections/globular/Ovals.h"

using namespace GlobularFamily;

namespace {

// Ptolemy's maps are centred on the equator at 72 deg 20' 14" E, 90 degrees east of the meridian
// 17 deg 39' 46" W that the map's prime meridian names.
constexpr double kPtolemyMeridian = 0.30827362727030955;  // 17 deg 39' 46"
// The creators below read this object, so it stands above the registration: within one file,
// namespace-scope objects are initialised in order of definition.
const ProjectionCenter kPtolemyCentre(0, kHalfPi - kPtolemyMeridian, 0);

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {2, [] {
         // One aspect under two spellings of the name; the descriptor is named after this aspect
         // because no names are passed for it.
         return Describe({kit::AspectOf<ApianGlobularIIEquatorial>(
             {.names = {{"Apian globular II", "Apian globular II"}, {"Apianus globular II", "Apianus globular II"}}})});
     }},
    {3, [] {
         // Calls the kit directly, since the family's own Describe would class the map as
         // miscellaneous. The prime meridian is negative for west: -0.3083 lies pi/2 below the
         // centre's 1.2625.
         return kit::Describe({.group = "Ptolemy"}, ProjectionClass::MakeConic(),
                              {kit::AspectOf<PtolemyII>({.names = {{"Ptolemy II", "II"}, {"Ptolemy's homeotheric", "homeotheric"}},
                                                         .center = kPtolemyCentre,
                                                         .primeMeridian = -kPtolemyMeridian})});
     }},
    {4, [] {
         // Shares the group name with the row above but remains a descriptor of its own, with its
         // own position.
         return kit::Describe(
             {.group = "Ptolemy"}, ProjectionClass::MakeConic(),
             {kit::AspectOf<PtolemyI>({.names = {{"Ptolemy I", "I"}}, .center = kPtolemyCentre, .primeMeridian = -kPtolemyMeridian})});
     }},
    {5, [] { return Describe({kit::AspectOf<OrteliusOval>({.names = {{"Ortelius oval", "Ortelius oval"}}})}); }},
    {6, [] {
         // Four names lead to one formula class and take up one position. Two of them hold
         // non-ASCII letters, so the file's encoding must be kept when it is saved.
         return Describe({kit::AspectOf<NicolosiGlobularEquatorial>({.names = {{"Al-Bīrūnī", "Al-Bīrūnī"},
                                                                               {"ابوریحان بیرونی", "ابوریحان بیرونی"},
                                                                               {"Nicolosi globular", "Nicolosi globular"},
                                                                               {"Arrowsmith globular", "Arrowsmith globular"}}})});
     }},
    {7, [] { return Describe({kit::AspectOf<FournierGlobularIEquatorial>({.names = {{"Fournier globular I", "Fournier globular I"}}})}); }},
    {8, [] {
         // The only row that sets properties, here to state that the map has an inverse.
         return Describe({kit::AspectOf<BaconGlobularIEquatorial>(
             {.names = {{"Bacon globular", "Bacon"}, {"Glareanus globular", "Glareanus"}, {"Loritz globular", "Loritz"}},
              .properties = Projection::kHasInverse})});
     }},
    {9, [] {
         return Describe({kit::AspectOf<ApianGlobularIEquatorial>(
             {.names = {{"Apian globular I", "Apian globular I"}, {"Apianus globular I", "Apianus globular I"}}})});
     }},
});

}  // namespace
