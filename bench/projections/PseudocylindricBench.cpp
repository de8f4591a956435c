// The pseudocylindric family against PROJ: per-point forward and inverse through the full
// projection a map builds (centre 0, 0) with the aspect's default parameters, beside PROJ's
// proj_trans_generic on the same points, in one run: every map of the family that PROJ draws too.
// The points are the benchmarks' grid (BenchMaps::GridPoints); the inverses start from the
// forward images of the same points. Compare items_per_second of the Lumora and PROJ rows of a
// case; each Lumora inverse row is labelled "closed" or "numeric" by how the full projection
// inverts.
//
// PROJ's definitions name our default parameters where its own differ: Wagner III's and Winkel
// I's standard parallels (30 degrees; arccos 2/pi), the loximuthal's origin (30 degrees),
// Foucaut's equal-area weight (1/2), Urmayev I's stretch (1/2) and Urmayev II's (0.8, area scale
// sqrt 2 - 1, its x-scale 2 / 27^(1/4) as PROJ's alpha). Matches looser than 1e-9: Goode
// homolosine (PROJ rounds its junction: 1e-5), Robinson (PROJ's cubics differ between the rows
// by up to 2e-3), Wagner IV (PROJ's factors are the exact ones where ours are rounded to 1e-6:
// 1e-5), Putnins P4' (1e-8) and the maps whose constants PROJ carries to fewer digits (1e-5, or
// 1e-4 for McBryde-Thomas II and Putnins P6 and P6'). PROJ's loximuthal puts its origin, not the
// equator, at y = 0, so its definition moves it back. PROJ draws some maps at another scale under
// their names, which its radius undoes: Wagner VI at 0.94745 (R = 1 / 0.94745, and PROJ's 3 / pi^2
// to 8 digits: 1e-8), Putnins P3 and P3' at sqrt(2/3) (R = sqrt 1.5, PROJ's factors to 8 digits:
// 1e-7); and Foucaut stereographic stretched, x by sqrt(pi) / 2 and y by 2 / sqrt(pi), which the
// comparison of the images undoes (PROJ's images are timed). The interrupted Goode homolosine
// (Goode's continental lobes, as PROJ's igh: 1e-5 as the uninterrupted map) is our map as
// registered, the other rows are uninterrupted. Left out, as PROJ draws other maps under their
// names: Wagner V, Winkel II, HEALPix.

#include "PeerTiming.h"

#include "evaluation/interruption/Presets.h"

namespace {

const PeerTiming::Case kPseudocylindricCases[] = {
    {"eck1", "Eckert I", false, "+proj=eck1 +R=1"},
    {"eck2", "Eckert II", false, "+proj=eck2 +R=1"},
    {"eck3", "Eckert III", false, "+proj=eck3 +R=1"},
    {"eck4", "Eckert IV", false, "+proj=eck4 +R=1"},
    {"eck5", "Eckert V", false, "+proj=eck5 +R=1"},
    {"eck6", "Eckert VI", false, "+proj=eck6 +R=1"},
    {"eqearth", "Equal Earth", false, "+proj=eqearth +R=1"},
    {"goode", "Goode homolosine", false, "+proj=goode +R=1", 1e-5},
    {.label = "igh", .name = "Goode homolosine", .ellipsoid = false, .proj = "+proj=igh +R=1", .match = 1e-5,
     .interruption = IInterruption::MakeGoodeContinental},
    {"kav5", "Kavrayskiy V", false, "+proj=kav5 +R=1", 1e-5},
    {"kav7", "Kavrayskiy VII", false, "+proj=kav7 +R=1"},
    {"mbt_s", "McBryde-Thomas I", false, "+proj=mbt_s +R=1", 1e-5},
    {"mbt_fps", "McBryde-Thomas II", false, "+proj=mbt_fps +R=1", 1e-4},
    {"mbtfps", "McBryde-Thomas flat-pole sinusoidal", false, "+proj=mbtfps +R=1"},
    {"mbtfpp", "McBryde-Thomas flat-pole parabolic", false, "+proj=mbtfpp +R=1", 1e-5},
    {"mbtfpq", "McBryde-Thomas flat-pole quartic", false, "+proj=mbtfpq +R=1", 1e-5},
    {"moll", "Mollweide", false, "+proj=moll +R=1"},
    {"sinu", "sinusoidal", false, "+proj=sinu +R=1"},
    {"robin", "Robinson", false, "+proj=robin +R=1", 2e-3},
    {"wag1", "Wagner I", false, "+proj=wag1 +R=1", 1e-5},
    {"wag2", "Wagner II", false, "+proj=wag2 +R=1", 1e-5},
    {"wag3", "Wagner III", false, "+proj=wag3 +lat_ts=30 +R=1"},
    {"wag4", "Wagner IV", false, "+proj=wag4 +R=1", 1e-5},
    {"wag6", "Wagner VI", false, "+proj=wag6 +R=1.0554646683202279", 1e-8},
    {"putp1", "Putni\u1E47\u0161 P1", false, "+proj=putp1 +R=1", 1e-5},
    {"putp2", "Putni\u1E47\u0161 P2", false, "+proj=putp2 +R=1", 1e-5},
    {"putp3", "Putni\u1E47\u0161 P3", false, "+proj=putp3 +R=1.224744871391589", 1e-7},
    {"putp3p", "Putni\u1E47\u0161 P3\u00B4", false, "+proj=putp3p +R=1.224744871391589", 1e-7},
    {"putp4p", "Putni\u1E47\u0161 P4\u00B4", false, "+proj=putp4p +R=1", 1e-8},
    {"putp5", "Putni\u1E47\u0161 P5", false, "+proj=putp5 +R=1", 1e-5},
    {"putp5p", "Putni\u1E47\u0161 P5\u00B4", false, "+proj=putp5p +R=1", 1e-5},
    {"putp6", "Putni\u1E47\u0161 P6", false, "+proj=putp6 +R=1", 1e-4},
    {"putp6p", "Putni\u1E47\u0161 P6\u00B4", false, "+proj=putp6p +R=1", 1e-4},
    {"crast", "Craster parabolic", false, "+proj=crast +R=1", 1e-5},
    {"fouc_s", "Foucaut equal-area", false, "+proj=fouc_s +n=0.5 +R=1"},
    {"fouc", "Foucaut stereographic", false, "+proj=fouc +R=1", 1e-9, true, 1.1283791670955126, 0.886226925452758},
    {"loxim", "loximuthal", false, "+proj=loxim +lat_1=30 +y_0=0.5235987755982988 +R=1"},
    {"urmfps", "Urmayev I", false, "+proj=urmfps +n=0.5 +R=1", 1e-5},
    {"urm5", "Urmayev II", false, "+proj=urm5 +n=0.8 +q=0.41421356237309515 +alpha=42.34623870132306 +R=1", 1e-5},
    {"wink1", "Winkel I", false, "+proj=wink1 +lat_ts=50.459776252189805 +R=1"},
    {"times", "The Times", false, "+proj=times +R=1", 1e-5},
    {"hatano", "Hatano asymmetric", false, "+proj=hatano +R=1", 1e-5},
    {"nell", "Nell", false, "+proj=nell +R=1"},
    {"nell_h", "Nell-Hammer", false, "+proj=nell_h +R=1"},
    {"boggs", "Boggs eumorphic", false, "+proj=boggs +R=1", 1e-5},
    {"collg", "Collignon", false, "+proj=collg +R=1"},
    {"qua_aut", "quartic authalic", false, "+proj=qua_aut +R=1"},
};

[[maybe_unused]] const bool gPseudocylindricRegistered = PeerTiming::RegisterCases("Pseudocylindric", kPseudocylindricCases);

}  // namespace
