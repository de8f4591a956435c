// The pseudoconic and miscellaneous families against PROJ: per-point forward and inverse through
// the full projection a map builds (centre 0, 0) with the aspect's default parameters, beside
// PROJ's proj_trans_generic on the same points, in one run. The points are a grid of 64 latitudes
// by 128 longitudes (latitudes -80 to 85, longitudes -179 to 179); the inverses start from the
// forward images of the same points. Compare items_per_second of the Lumora and PROJ rows of a
// case; each Lumora inverse row is labelled "closed" or "numeric" by how the full projection
// inverts.
//
//   Bonne                bonne +lat_1=45 (our latitude of origin 45 too)     sphere
//   American polyconic   poly +lat_0=0                                       sphere and WGS 84
//   van der Grinten I    vandg (closed inverse)                              sphere
//   Natural Earth        natearth (our default polynomial style)             sphere

#include "PeerTiming.h"

namespace {

const PeerTiming::Case kPseudoconicCases[] = {
    {"bonne", "Bonne", false, "+proj=bonne +lat_1=45 +R=1"},
    {"poly", "American polyconic", false, "+proj=poly +lat_0=0 +R=1"},
    {"poly, WGS 84", "American polyconic", true, "+proj=poly +lat_0=0 +a=1 +rf=298.257223563"},
    {"vandg", "van der Grinten I", false, "+proj=vandg +R=1"},
    {"natearth", "Natural Earth", false, "+proj=natearth +R=1"},
};

[[maybe_unused]] const bool gPseudoconicRegistered = PeerTiming::RegisterCases("Pseudoconic", kPseudoconicCases);

}  // namespace
