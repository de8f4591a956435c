// The pseudoconic and miscellaneous families against PROJ: per-point forward and inverse through
// the full projection a map builds (centre 0, 0) with the aspect's default parameters, beside
// PROJ's proj_trans_generic on the same points, in one run. The points are a grid of 64 latitudes
// by 128 longitudes (latitudes -80 to 85, longitudes -179 to 179); the inverses start from the
// forward images of the same points. Compare items_per_second of the Lumora and PROJ rows of a
// case; each Lumora inverse row is labelled "closed" or "numeric" by how the full projection
// inverts. Where PROJ has no inverse of a map the case has forward rows only.
//
//   Bonne                   bonne +lat_1=45 (our latitude of origin 45 too)     sphere
//   Werner                  bonne +lat_1=90                                     sphere
//   American polyconic      poly +lat_0=0                                       sphere and WGS 84
//   rectangular polyconic   rpoly +lat_ts=45, forward only                      sphere
//   van der Grinten I       vandg (closed inverse)                              sphere
//   van der Grinten II-IV   vandg2, vandg3, vandg4, forward only (PROJ's van    sphere
//                           der Grinten II agrees with ours to 1e-7, not 1e-9)
//   Natural Earth           natearth (our default polynomial style)             sphere
//   Larrivee                larr, forward only                                  sphere
//   Ginzburg VIII           gins8, forward only                                 sphere
//   Denoyer semi-elliptical denoy, forward only                                 sphere

#include "PeerTiming.h"

namespace {

const PeerTiming::Case kPseudoconicCases[] = {
    {"bonne", "Bonne", false, "+proj=bonne +lat_1=45 +R=1"},
    {"werner", "Werner", false, "+proj=bonne +lat_1=90 +R=1"},
    {"poly", "American polyconic", false, "+proj=poly +lat_0=0 +R=1"},
    {"poly, WGS 84", "American polyconic", true, "+proj=poly +lat_0=0 +a=1 +rf=298.257223563"},
    {"rpoly", "rectangular polyconic", false, "+proj=rpoly +lat_ts=45 +R=1", 1e-9, false},
    {"vandg", "van der Grinten I", false, "+proj=vandg +R=1"},
    {"vandg2", "van der Grinten II", false, "+proj=vandg2 +R=1", 1e-7, false},
    {"vandg3", "van der Grinten III", false, "+proj=vandg3 +R=1", 1e-9, false},
    {"vandg4", "van der Grinten IV", false, "+proj=vandg4 +R=1", 1e-9, false},
    {"natearth", "Natural Earth", false, "+proj=natearth +R=1"},
    {"larr", "Larriv\xC3\xA9" "e", false, "+proj=larr +R=1", 1e-9, false},
    {"gins8", "Ginzburg VIII", false, "+proj=gins8 +R=1", 1e-9, false},
    {"denoy", "Denoyer semi-elliptical", false, "+proj=denoy +R=1", 1e-9, false},
};

[[maybe_unused]] const bool gPseudoconicRegistered = PeerTiming::RegisterCases("Pseudoconic", kPseudoconicCases);

}  // namespace
