// The conic family against PROJ: per-point forward and inverse through the full projection a map
// builds (centre 0, 0) with the aspect's default cone, beside PROJ's proj_trans_generic on the
// same points, in one run. The points are a grid of 64 latitudes by 128 longitudes over the map
// (latitudes -80 to 85, longitudes -179 to 179); the inverses start from the forward images of
// the same points. Compare items_per_second of the Lumora and PROJ rows of a case; each Lumora
// inverse row is labelled "closed" or "numeric" by how the full projection inverts.
//
//   Lambert conformal conic   lcc  (0, 30, 60)        sphere +R=1 and WGS 84 +a=1 +rf
//   Albers equal-area conic   aea  (0, 29.5, 45.5)    sphere and WGS 84
//   equidistant conic         eqdc (0, 20, 60) on the sphere, (0, 32.5, 47.5) on WGS 84

#include "PeerTiming.h"

namespace {

const PeerTiming::Case kConicCases[] = {
    {"lcc", "Lambert conformal conic", false, "+proj=lcc +lat_0=0 +lat_1=30 +lat_2=60 +R=1"},
    {"lcc, WGS 84", "ellipsoidal Lambert conformal conic", true, "+proj=lcc +lat_0=0 +lat_1=30 +lat_2=60 +a=1 +rf=298.257223563"},
    {"aea", "Albers equal-area conic", false, "+proj=aea +lat_0=0 +lat_1=29.5 +lat_2=45.5 +R=1"},
    {"aea, WGS 84", "Albers equal-area conic", true, "+proj=aea +lat_0=0 +lat_1=29.5 +lat_2=45.5 +a=1 +rf=298.257223563"},
    {"eqdc", "equidistant conic", false, "+proj=eqdc +lat_0=0 +lat_1=20 +lat_2=60 +R=1"},
    {"eqdc, WGS 84", "equidistant conic", true, "+proj=eqdc +lat_0=0 +lat_1=32.5 +lat_2=47.5 +a=1 +rf=298.257223563"},
};

[[maybe_unused]] const bool gConicRegistered = PeerTiming::RegisterCases("Conic", kConicCases);

}  // namespace
