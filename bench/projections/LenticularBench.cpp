// The lenticular family against PROJ: per-point forward and inverse through the full projection a
// map builds (centre 0, 0) with the aspect's default parameters, beside PROJ's proj_trans_generic
// on the same points, in one run. The points are a grid of 64 latitudes by 128 longitudes over
// the map (latitudes -80 to 85, longitudes -179 to 179); the inverses start from the forward
// images of the same points. Compare items_per_second of the Lumora and PROJ rows of a case; each
// Lumora inverse row is labelled "closed" or "numeric" by how the full projection inverts (PROJ
// inverts Aitoff and Winkel tripel by Newton's method; ours the Winkel tripel alone, the Aitoff
// in closed form).
//
//   Aitoff               aitoff                 Hammer     hammer (W = 1/2)
//   Eckert-Greifendorff  hammer +W=0.25
//   Winkel tripel        wintri (cos phi1 = 2/pi)
//   Wagner VII           wag7, forward only (PROJ does not invert it): PROJ carries the map's
//                        scales to six digits, so its images agree with ours to 1e-5 rather than
//                        1e-9, which is the match asked of this row.

#include "PeerTiming.h"

namespace {

const PeerTiming::Case kLenticularCases[] = {
    {"aitoff", "Aitoff", false, "+proj=aitoff +R=1"},
    {"hammer", "Hammer", false, "+proj=hammer +R=1"},
    {"hammer W=1/4", "Eckert-Greifendorff", false, "+proj=hammer +W=0.25 +R=1"},
    {"wintri", "Winkel tripel", false, "+proj=wintri +R=1"},
    {"wag7", "Wagner VII", false, "+proj=wag7 +R=1", 1e-5, false},
};

[[maybe_unused]] const bool gLenticularRegistered = PeerTiming::RegisterCases("Lenticular", kLenticularCases);

}  // namespace
