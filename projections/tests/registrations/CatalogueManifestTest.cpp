// The catalogue's manifest: the 237 entries the families register, in their positions, with their
// names, kinds and bases. The test checks the manifest against itself, then checks what has been
// registered against it and prints how many entries have landed; once all have, it checks the
// whole build.

#include "catalogue/registry/ProjectionNameRules.h"
#include "catalogue/registry/ProjectionRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Sets a hand-written table of catalogue entries against the creators the program registers with
// ProjectionManager. Positions count from 1 and equal a row's index plus one, so RowAt can index
// the table directly, while PositionOf turns a preset's base, given as text, back into a position.
// Three tests work from the table without building a registry; the other two build private
// registries, one of them from creators wrapped by Observing, which log calls, descriptors and
// names into an Observed. The expected counts and position lists are literals, so adding, moving
// or re-basing an entry means changing them along with the row.
enum Kind { kPlain, kVessik, kPreset };

// One catalogue entry as the tests expect it. The fields depend on each other: base is set exactly
// when kind is kPreset, and pass2 is true exactly when that base has the higher position. The
// tests on the table check both rules, so a changed kind or base has to be carried through the
// whole row.
struct Row {
    // Counted from 1, which leaves 0 free to mean "no such entry" in PositionOf.
    std::uint32_t position;
    // Serves here as a label that must differ from row to row. It is compared with the other rows'
    // labels, not with the type of the descriptor a creator makes.
    const char* descriptorClass;
    // Every name of the entry's name lists, the primary name first; a name written "group/name"
    // is registered as the part after the slash.
    std::vector<const char*> names;
    Kind kind;
    // Must be spelled exactly as the first name of the base's row, because PositionOf compares
    // with that one alone: Gall isographic says "equidistant cylindric", and "equirectangular", a
    // further name of the same row 66, would not be found. Null for entries that are no presets.
    const char* base;  // a preset's base, by its primary name
    // Follows from the two positions: AMS lunar at 11 has its base at 17, so true; Lorgna at 22
    // has its base at 19, so false. The whole-build check expects a second creator call for each
    // row marked true.
    bool pass2;        // a preset whose base stands later
};

// The table is a function-local static, built at the first call and kept until the program ends.
// RowAt hands out pointers into it and the tests keep references to it, which stay good because
// nothing changes the vector afterwards.
const std::vector<Row>& Manifest() {
    // The order of the rows is part of the data: the row at index i must carry position i + 1. A
    // row put in the middle shifts every later position, and with them the literal position lists
    // in the tests below.
    static const std::vector<Row> rows = {
    {1, "AppleDescriptor", {"quasiazimuthal equal-area apple"}, kPlain, nullptr, false},
    {2, "ApianGlobularIIDescriptor", {"Apian globular II", "Apianus globular II"}, kPlain, nullptr, false},
    {3, "PtolemyIIDescriptor", {"Ptolemy II", "Ptolemy's homeotheric"}, kPlain, nullptr, false},
    {4, "PtolemyIDescriptor", {"Ptolemy I"}, kPlain, nullptr, false},
    {5, "OrteliusOvalDescriptor", {"Ortelius oval"}, kPlain, nullptr, false},
    {6, "NicolosiGlobularDescriptor", {"Al-Bīrūnī", "ابوریحان بیرونی", "Nicolosi globular", "Arrowsmith globular"}, kPlain, nullptr, false},
    {7, "FournierGlobularIDescriptor", {"Fournier globular I"}, kPlain, nullptr, false},
    {8, "BaconGlobularIDescriptor", {"Bacon globular", "Glareanus globular", "Loritz globular"}, kPlain, nullptr, false},
    {9, "ApianGlobularIDescriptor", {"Apian globular I", "Apianus globular I"}, kPlain, nullptr, false},
    {10, "PolygonQuasiazimuthalDescriptor", {"quasiazimuthal equal-area polygon"}, kPlain, nullptr, false},
    {11, "AMSLunarDescriptor", {"AMS lunar"}, kPreset, "far-side perspective", true},
    {12, "JamesDescriptor", {"James far-side perspective"}, kPlain, nullptr, false},
    {13, "FischerPerspectiveDescriptor", {"Fischer far-side perspective"}, kPreset, "far-side perspective", true},
    {14, "LowryDescriptor", {"Lowry"}, kPreset, "far-side perspective", true},
    {15, "GretschelDescriptor", {"Gretschel"}, kPreset, "far-side perspective", true},
    {16, "ClarkeTwilightDescriptor", {"Clarke twilight"}, kPreset, "far-side perspective", true},
    {17, "FarsideDescriptor", {"far-side perspective"}, kPlain, nullptr, false},
    {18, "RegularStarDescriptor", {"regular star"}, kPlain, nullptr, false},
    {19, "LambertAzimuthalDescriptor", {"Lambert azimuthal equal-area", "zenithal equal-area", "zenithal equivalent"}, kPlain, nullptr, false},
    {20, "WeichelDescriptor", {"Wiechel"}, kPlain, nullptr, false},
    {21, "StereographicDescriptor", {"stereographic", "planisphærium"}, kPlain, nullptr, false},
    {22, "LorgnaDescriptor", {"Lorgna"}, kPreset, "Lambert azimuthal equal-area", false},
    {23, "FisheyeDescriptor", {"fisheye"}, kPlain, nullptr, false},
    {24, "BreusingHarmonicDescriptor", {"Breusing harmonic"}, kPlain, nullptr, false},
    {25, "BreusingGeometricDescriptor", {"Breusing geometric"}, kPlain, nullptr, false},
    {26, "BerghausStarDescriptor", {"Berghaus star"}, kPreset, "regular star", false},
    {27, "AzimuthalEquidistantDescriptor", {"azimuthal equidistant", "Postel", "zenithal equidistant"}, kPlain, nullptr, false},
    {28, "AiryDescriptor", {"Airy"}, kPlain, nullptr, false},
    {29, "OrthographicDescriptor", {"orthographic", "analemma"}, kPlain, nullptr, false},
    {30, "GnomonicDescriptor", {"gnomonic", "gnomic", "horologium", "central"}, kPlain, nullptr, false},
    {31, "TwoPointEquidistantDescriptor", {"two-point equidistant", "doubly equidistant"}, kPlain, nullptr, false},
    {32, "TwoPointAzimuthalDescriptor", {"two-point azimuthal", "doubly azimuthal", "orthodromic", "Close", "McCaw", "Immler"}, kPlain, nullptr, false},
    {33, "ExtrudedGlobeDescriptor", {"azimuthal extruded globe"}, kPlain, nullptr, false},
    {34, "PerspectiveDescriptor", {"vertical perspective"}, kPlain, nullptr, false},
    {35, "MillerOblatedDescriptor", {"Miller oblated stereographic"}, kPlain, nullptr, false},
    {36, "TiltedPerspectiveDescriptor", {"tilted perspective"}, kPlain, nullptr, false},
    {37, "CantersDescriptor", {"Canters EU"}, kPlain, nullptr, false},
    {38, "ChamberlinTrimetricDescriptor", {"Chamberlin trimetric"}, kPlain, nullptr, false},
    {39, "OblatedLagrangeDescriptor", {"oblated Lagrange"}, kPlain, nullptr, false},
    {40, "MasqueDescriptor", {"masque"}, kPlain, nullptr, false},
    {41, "GS50Descriptor", {"GS50"}, kPlain, nullptr, false},
    {42, "PeirceDescriptor", {"Peirce quincuncial", "quincuncial"}, kPlain, nullptr, false},
    {43, "LagrangeDescriptor", {"Lagrange"}, kPlain, nullptr, false},
    {44, "GuyouDescriptor", {"Guyou"}, kPlain, nullptr, false},
    {45, "EllipticConformalDescriptor", {"conformal world in an ellipse"}, kPlain, nullptr, false},
    {46, "EisenlohrDescriptor", {"Eisenlohr"}, kPlain, nullptr, false},
    {47, "AugustDescriptor", {"August epicycloidal", "August"}, kPlain, nullptr, false},
    {48, "AdamsWorldIIDescriptor", {"Adams world in a square II"}, kPlain, nullptr, false},
    {49, "AdamsWorldIDescriptor", {"Adams world in a square I"}, kPlain, nullptr, false},
    {50, "AdamsHemisphereDescriptor", {"Adams hemisphere in a square"}, kPlain, nullptr, false},
    {51, "TissotConicDescriptor", {"Tissot equal-area conic", "périgonale equal-area conic", "optimized Albers"}, kPlain, nullptr, false},
    {52, "BipolarObliqueDescriptor", {"bipolar oblique conic conformal"}, kPlain, nullptr, false},
    {53, "BraunConicDescriptor", {"Braun stereographic conic"}, kPlain, nullptr, false},
    {54, "HerschelDescriptor", {"Herschel conformal conic"}, kPreset, "Lambert conformal conic", true},
    {55, "PerspectiveConicDescriptor", {"perspective conic"}, kPlain, nullptr, false},
    {56, "LambertEAConicDescriptor", {"Lambert equal-area conic"}, kPreset, "Albers equal-area conic", true},
    {57, "LambertDescriptor", {"Lambert conformal conic", "Harding", "conical orthomorphic", "ellipsoidal Lambert conformal conic", "Gauss conformal conic", "Boole"}, kPlain, nullptr, false},
    {58, "EquidistantConicDescriptor", {"equidistant conic", "simple conic"}, kPlain, nullptr, false},
    {59, "AlbersDescriptor", {"Albers equal-area conic"}, kPlain, nullptr, false},
    {60, "UrmayevIIIDescriptor", {"Urmayev III", "Урмаева III"}, kPlain, nullptr, false},
    {61, "PlateCarreeDescriptor", {"plate carrée", "simple cylindric", "transverse plate carrée", "Cassini-Soldner", "Cassini"}, kPlain, nullptr, false},
    {62, "PavlovDescriptor", {"Pavlov cylindric", "цилиндрическая Павлова"}, kPlain, nullptr, false},
    {63, "MillerDescriptor", {"Miller cylindric"}, kPlain, nullptr, false},
    {64, "KarchenkoShabanovaDescriptor", {"Karchenko-Shabanova", "Карченко-Шабанова"}, kPlain, nullptr, false},
    {65, "GallStereographicDescriptor", {"Gall stereographic"}, kPlain, nullptr, false},
    {66, "EquirectangularDescriptor", {"equidistant cylindric", "equirectangular", "rectangular", "Marinus", "la carte parallélogrammatique"}, kPlain, nullptr, false},
    {67, "BalthasartDescriptor", {"Balthasart"}, kPreset, "cylindric equal-area", true},
    {68, "BehrmannEADescriptor", {"Behrmann equal-area"}, kPreset, "cylindric equal-area", true},
    {69, "CrasterRectangularDescriptor", {"Smyth equal-surface", "Craster rectangular equal-area"}, kPreset, "cylindric equal-area", true},
    {70, "GallOrthographicDescriptor", {"Gall orthographic", "Gall-Peters", "Peters"}, kPreset, "cylindric equal-area", true},
    {71, "HoboDyerDescriptor", {"Hobo-Dyer"}, kPreset, "cylindric equal-area", true},
    {72, "LambertEACylindricDescriptor", {"Lambert equal-area cylindric"}, kPreset, "cylindric equal-area", true},
    {73, "TrystanEdwardsDescriptor", {"Trystan Edwards"}, kPreset, "cylindric equal-area", true},
    {74, "EqualAreaCylindricDescriptor", {"cylindric equal-area"}, kPlain, nullptr, false},
    {75, "CentralCylindricDescriptor", {"central cylindric", "perspective cylindric", "simple perspective cylindric"}, kPlain, nullptr, false},
    {76, "BSAMDescriptor", {"BSAM", "БСАМ"}, kPlain, nullptr, false},
    {77, "BraunDescriptor", {"Braun cylindric"}, kPlain, nullptr, false},
    {78, "GetGeographicDescriptor", {"geographic projection", "plane chart", "lat⁄lon"}, kPlain, nullptr, false},
    {79, "GallIsographicDescriptor", {"Gall isographic"}, kPreset, "equidistant cylindric", false},
    {80, "ToblerDescriptor", {"Tobler world in a square"}, kPreset, "cylindric equal-area", false},
    {81, "PattersonDescriptor", {"Patterson"}, kPlain, nullptr, false},
    {82, "VetchDescriptor", {"Vetch"}, kPreset, "central cylindric", false},
    {83, "IsoperimetricDescriptor", {"isoperimetric cordiform"}, kPlain, nullptr, false},
    {84, "IsoperimetricAzimuthalDescriptor", {"isoperimetric pseudoazimuthal"}, kPlain, nullptr, false},
    {85, "DietrichHammerDescriptor", {"Dietrich-Hammer homotopy"}, kPlain, nullptr, false},
    {86, "KissDescriptor", {"kiss"}, kPlain, nullptr, false},
    {87, "HamusoidalDescriptor", {"hamusoidal"}, kPlain, nullptr, false},
    {88, "WagnerVIIIDescriptor", {"Wagner VIII"}, kPreset, "generalized Wagner", true},
    {89, "GeneralizedWagnerDescriptor", {"generalized Wagner"}, kPlain, nullptr, false},
    {90, "Ginzburg1966Descriptor", {"Ginzburg 1966"}, kPlain, nullptr, false},
    {91, "GinzburgVDescriptor", {"Ginzburg V"}, kPlain, nullptr, false},
    {92, "GinzburgIVDescriptor", {"Ginzburg IV"}, kPlain, nullptr, false},
    {93, "GinzburgBSEDescriptor", {"Ginzburg BSE", "Ginzburg VI"}, kPlain, nullptr, false},
    {94, "VessikAsymmetricDescriptor", {"Vessik asymmetric"}, kPlain, nullptr, false},
    {95, "GottMugnoloEllipticalDescriptor", {"Gott-Mugnolo equal-area elliptical"}, kPlain, nullptr, false},
    {96, "GottEllipticalDescriptor", {"Gott equal-area elliptical"}, kPlain, nullptr, false},
    {97, "VessikBaseDescriptor<VessikSnyderFlat>", {"Vessik-Snyder flat-pole"}, kVessik, nullptr, false},
    {98, "VessikBaseDescriptor<VessikSnyderPointed>", {"Vessik-Snyder pointed-pole"}, kVessik, nullptr, false},
    {99, "VessikBaseDescriptor<VessikSinusoidal>", {"Vessik-sinusoidal", "cartouche"}, kVessik, nullptr, false},
    {100, "VessikBaseDescriptor<VessikKavrayskiy>", {"Vessik-Kavrayskiy V"}, kVessik, nullptr, false},
    {101, "VessikBaseDescriptor<VessikHammer>", {"Vessik-Hammer"}, kVessik, nullptr, false},
    {102, "VessikBaseDescriptor<VessikMollweide>", {"Vessik-Mollweide"}, kVessik, nullptr, false},
    {103, "WinkelTripelDescriptor", {"Winkel tripel"}, kPlain, nullptr, false},
    {104, "WagnerVIIDescriptor", {"Wagner VII", "Hammer-Wagner"}, kPreset, "generalized Wagner", false},
    {105, "TriOptimalDescriptor", {"tri-optimal"}, kPlain, nullptr, false},
    {106, "VessikDescriptor", {"Vessik 1995", "Vessik"}, kPlain, nullptr, false},
    {107, "HammerDescriptor", {"Hammer", "Hammer-Aitoff"}, kPlain, nullptr, false},
    {108, "EckertGreifendorffDescriptor", {"Eckert-Greifendorff"}, kPreset, "Hammer", false},
    {109, "DietrichKitadaDescriptor", {"Dietrich-Kitada"}, kPlain, nullptr, false},
    {110, "BriesemeisterDescriptor", {"Briesemeister"}, kPlain, nullptr, false},
    {111, "AitoffWagnerDescriptor", {"Aitoff-Wagner", "Wagner IX"}, kPlain, nullptr, false},
    {112, "AitoffDescriptor", {"Aitoff"}, kPlain, nullptr, false},
    {113, "Mercator::GaussSchreiberDescriptor", {"Gauss-Schreiber"}, kPlain, nullptr, false},
    {114, "Mercator::ThompsonDescriptor", {"Thompson transverse Mercator"}, kPlain, nullptr, false},
    {115, "Mercator::WebmapsMercatorDescriptor", {"Web maps Mercator"}, kPlain, nullptr, false},
    {116, "Mercator::Wallis1Descriptor", {"complex latitude plane", "Wallis 1 transverse Mercator"}, kPlain, nullptr, false},
    {117, "Mercator::Wallis2Descriptor", {"Wallis 2 transverse Mercator"}, kPlain, nullptr, false},
    {118, "Mercator::UTMDescriptor", {"UTM", "Universal Transverse Mercator"}, kPlain, nullptr, false},
    {119, "Mercator::MercatorDescriptor", {"Mercator", "Wright", "ellipsoidal Mercator", "Hotine", "ellipsoidal oblique Mercator", "rectified skew orthomorphic", "oblique cylindric orthomorphic", "ellipsoidal transverse Mercator", "Gauss-Krüger", "Gauss conformal", "Gauss Hannover", "transverse cylindric orthomorphic"}, kPlain, nullptr, false},
    {120, "PseudorthographicDescriptor", {"pseudorthographic"}, kPlain, nullptr, false},
    {121, "A4Descriptor", {"A4"}, kPlain, nullptr, false},
    {122, "NaturalEarthDescriptor", {"Natural Earth"}, kPlain, nullptr, false},
    {123, "vanDerGrintenIVDescriptor", {"van der Grinten IV", "apple shaped"}, kPlain, nullptr, false},
    {124, "vanDerGrintenIIIDescriptor", {"van der Grinten III"}, kPlain, nullptr, false},
    {125, "vanDerGrintenIIDescriptor", {"van der Grinten II"}, kPlain, nullptr, false},
    {126, "vanDerGrintenIDescriptor", {"van der Grinten I", "van der Grinten"}, kPlain, nullptr, false},
    {127, "TsNIIGAiKDescriptor", {"TsNIIGAiK", "ЦНИИГАиК", "Ginzburg VIII"}, kPlain, nullptr, false},
    {128, "LateralEquidistantDescriptor", {"lateral equidistant"}, kPlain, nullptr, false},
    {129, "LarriveeDescriptor", {"Larrivée"}, kPlain, nullptr, false},
    {130, "GilbertDescriptor", {"Gilbert two-world perspective"}, kPlain, nullptr, false},
    {131, "DenoyerSemiellipticalDescriptor", {"Denoyer semi-elliptical"}, kPlain, nullptr, false},
    {132, "ArmadilloDescriptor", {"armadillo", "Raisz"}, kPlain, nullptr, false},
    {133, "AlbersLambertHomotopyDescriptor", {"Albers-Lambert homotopy"}, kPlain, nullptr, false},
    {134, "AlbersBonneDescriptor", {"Albers-Bonne homotopy"}, kPlain, nullptr, false},
    {135, "PseudoconicEADescriptor", {"equal-area pseudoconic"}, kPlain, nullptr, false},
    {136, "BottomleyDescriptor", {"Bottomley"}, kPlain, nullptr, false},
    {137, "WernerDescriptor", {"Werner", "Stab-Werner"}, kPreset, "Bonne", true},
    {138, "ShieldDescriptor", {"shield"}, kPlain, nullptr, false},
    {139, "RectangularPolyconicDescriptor", {"rectangular polyconic", "War Office"}, kPlain, nullptr, false},
    {140, "PolyconicDescriptor", {"American polyconic", "polyconic", "ordinary polyconic"}, kPlain, nullptr, false},
    {141, "GlobeGoresDescriptor", {"globe gores"}, kPlain, nullptr, false},
    {142, "HeartDescriptor", {"heart"}, kPlain, nullptr, false},
    {143, "BonneDescriptor", {"Bonne", "dépôt de la guerre", "modified Flamsteed"}, kPlain, nullptr, false},
    {144, "AmuletDescriptor", {"amulet"}, kPlain, nullptr, false},
    {145, "TrapezoidalDescriptor", {"trapezoidal"}, kPlain, nullptr, false},
    {146, "TheTimesDescriptor", {"The Times"}, kPlain, nullptr, false},
    {147, "FournierIIDescriptor", {"Fournier II"}, kPlain, nullptr, false},
    {148, "CollignonDescriptor", {"Collignon"}, kPlain, nullptr, false},
    {149, "NellHammerDescriptor", {"Nell-Hammer"}, kPlain, nullptr, false},
    {150, "NellDescriptor", {"Nell"}, kPlain, nullptr, false},
    {151, "ApianusIIDescriptor", {"Apian II", "Apianus II"}, kPlain, nullptr, false},
    {152, "LoximuthalDescriptor", {"loximuthal"}, kPlain, nullptr, false},
    {153, "HatanoDescriptor", {"Hatano asymmetric"}, kPlain, nullptr, false},
    {154, "McBrydeS3Descriptor", {"McBryde S3"}, kPlain, nullptr, false},
    {155, "QuarticAuthalicDescriptor", {"quartic authalic"}, kPlain, nullptr, false},
    {156, "FoucautEqualAreaDescriptor", {"Foucaut equal-area"}, kPlain, nullptr, false},
    {157, "FoucautStereographicDescriptor", {"Foucaut stereographic", "stereographic equivalent"}, kPlain, nullptr, false},
    {158, "WinkelIDescriptor", {"Winkel I"}, kPlain, nullptr, false},
    {159, "WinkelIIDescriptor", {"Winkel II"}, kPlain, nullptr, false},
    {160, "WagnerVIDescriptor", {"Wagner VI"}, kPlain, nullptr, false},
    {161, "WagnerVDescriptor", {"Wagner V"}, kPlain, nullptr, false},
    {162, "WagnerIVDescriptor", {"Wagner IV", "Putniṇš/Putniṇš P2´", "Hufnagel/Hufnagel VI"}, kPlain, nullptr, false},
    {163, "WagnerIIIDescriptor", {"Wagner III"}, kPlain, nullptr, false},
    {164, "WagnerIIDescriptor", {"Wagner II"}, kPlain, nullptr, false},
    {165, "WagnerIDescriptor", {"Wagner I", "Kavrayskiy/Kavrayskiy VI"}, kPlain, nullptr, false},
    {166, "McBrydeThomasIDescriptor", {"McBryde-Thomas I"}, kPlain, nullptr, false},
    {167, "McBrydeThomasIIDescriptor", {"McBryde-Thomas II"}, kPlain, nullptr, false},
    {168, "UrmayevIDescriptor", {"Urmayev I", "Урмаева I"}, kPlain, nullptr, false},
    {169, "UrmayevIIDescriptor", {"Urmayev II", "Урмаева II"}, kPlain, nullptr, false},
    {170, "McBrydeThomasFPSDescriptor", {"McBryde-Thomas flat-pole sinusoidal", "III"}, kPlain, nullptr, false},
    {171, "McBrydeThomasFPPDescriptor", {"McBryde-Thomas flat-pole parabolic", "V"}, kPlain, nullptr, false},
    {172, "McBrydeThomasFPQDescriptor", {"McBryde-Thomas flat-pole quartic", "IV"}, kPlain, nullptr, false},
    {173, "PutninsP1Descriptor", {"Putniṇš P1"}, kPlain, nullptr, false},
    {174, "PutninsP3Descriptor", {"Putniṇš P3"}, kPlain, nullptr, false},
    {175, "PutninsP5Descriptor", {"Putniṇš P5"}, kPlain, nullptr, false},
    {176, "PutninsP3PDescriptor", {"Putniṇš P3´"}, kPlain, nullptr, false},
    {177, "PutninsP5PDescriptor", {"Putniṇš P5´"}, kPlain, nullptr, false},
    {178, "PutninsP2Descriptor", {"Putniṇš P2"}, kPlain, nullptr, false},
    {179, "PutninsP4PDescriptor", {"Putniṇš P4´"}, kPlain, nullptr, false},
    {180, "PutninsP6PDescriptor", {"Putniṇš P6´"}, kPlain, nullptr, false},
    {181, "PutninsP6Descriptor", {"Putniṇš P6"}, kPlain, nullptr, false},
    {182, "HyperellipticalDescriptor", {"hyperelliptical"}, kPlain, nullptr, false},
    {183, "CrasterParabolicDescriptor", {"Craster parabolic", "Putniṇš/Putniṇš P4"}, kPlain, nullptr, false},
    {184, "PutninsP1PDescriptor", {"Putniṇš P1´"}, kPlain, nullptr, false},
    {185, "BoggsDescriptor", {"Boggs eumorphic"}, kPlain, nullptr, false},
    {186, "GoodeDescriptor", {"Goode homolosine", "homolosine"}, kPlain, nullptr, false},
    {187, "RobinsonDescriptor", {"Robinson", "orthophanic"}, kPlain, nullptr, false},
    {188, "SinusoidalDescriptor", {"sinusoidal", "Sanson-Flamsteed", "Mercator equal-area"}, kPlain, nullptr, false},
    {189, "SnyderFlatDescriptor", {"Snyder minimum-error flat-pole"}, kPlain, nullptr, false},
    {190, "SnyderPointedDescriptor", {"Snyder minimum-error pointed-pole"}, kPlain, nullptr, false},
    {191, "MollweideDescriptor", {"Mollweide", "homolographic", "homalographic", "Babinet", "elliptical", "Hufnagel/Hufnagel I"}, kPlain, nullptr, false},
    {192, "KavrayskiyVDescriptor", {"Kavrayskiy V"}, kPlain, nullptr, false},
    {193, "KavrayskiyVIIDescriptor", {"Kavrayskiy VII"}, kPlain, nullptr, false},
    {194, "EckertVIDescriptor", {"Eckert VI"}, kPlain, nullptr, false},
    {195, "EckertVDescriptor", {"Eckert V"}, kPlain, nullptr, false},
    {196, "EckertIVDescriptor", {"Eckert IV", "Hufnagel/Hufnagel VIII"}, kPlain, nullptr, false},
    {197, "EckertIIIpIVDescriptor", {"Eckert III+IV"}, kPlain, nullptr, false},
    {198, "EckertIIIDescriptor", {"Eckert III"}, kPlain, nullptr, false},
    {199, "EckertIIDescriptor", {"Eckert II"}, kPlain, nullptr, false},
    {200, "EckertIDescriptor", {"Eckert I"}, kPlain, nullptr, false},
    {201, "PhilbrickDescriptor", {"Philbrick Sinu-Mollweide"}, kPlain, nullptr, false},
    {202, "HEALPixDescriptor", {"HEALPix"}, kPlain, nullptr, false},
    {203, "AtlantisDescriptor", {"Atlantis"}, kPlain, nullptr, false},
    {204, "CabotDescriptor", {"Cabot"}, kPlain, nullptr, false},
    {205, "BromleyDescriptor", {"Bromley"}, kPlain, nullptr, false},
    {206, "PolynomialDescriptor", {"equal-area polynomial"}, kPlain, nullptr, false},
    {207, "HufnagelDescriptor", {"Hufnagel"}, kPlain, nullptr, false},
    {208, "HufnagelIIDescriptor", {"Hufnagel II"}, kPreset, "Hufnagel", false},
    {209, "HufnagelIII", {"Hufnagel III"}, kPreset, "Hufnagel", false},
    {210, "HufnagelIV", {"Hufnagel IV"}, kPreset, "Hufnagel", false},
    {211, "HufnagelVII", {"Hufnagel VII"}, kPreset, "Hufnagel", false},
    {212, "HufnagelIX", {"Hufnagel IX"}, kPreset, "Hufnagel", false},
    {213, "HufnagelX", {"Hufnagel X"}, kPreset, "Hufnagel", false},
    {214, "HufnagelXI", {"Hufnagel XI"}, kPreset, "Hufnagel", false},
    {215, "HufnagelXII", {"Hufnagel XII"}, kPreset, "Hufnagel", false},
    {216, "SinuCyliDescriptor", {"sinucyli"}, kPlain, nullptr, false},
    {217, "ToblerMercatorDescriptor", {"Tobler-Mercator"}, kPlain, nullptr, false},
    {218, "CylindricSinusoidalDescriptor", {"simple equal-area homotopy"}, kPlain, nullptr, false},
    {219, "EqualEarthDescriptor", {"Equal Earth"}, kPlain, nullptr, false},
    {220, "HoelzelDescriptor", {"Hölzel"}, kPlain, nullptr, false},
    {221, "GallBomfordDescriptor", {"Gall-Bomford", "Bomford modified Gall"}, kPlain, nullptr, false},
    {222, "HufnagelV", {"Hufnagel V"}, kPreset, "Hufnagel", false},
    {223, "CraigDescriptor", {"Craig retroazimuthal", "Mecca"}, kPlain, nullptr, false},
    {224, "LittrowDescriptor", {"Littrow", "Weir azimuthal"}, kPlain, nullptr, false},
    {225, "HammerRetroazimuthalBackDescriptor", {"Hammer retroazimuthal back hemisphere"}, kPlain, nullptr, false},
    {226, "HammerRetroazimuthalFrontDescriptor", {"Hammer retroazimuthal front hemisphere"}, kPlain, nullptr, false},
    {227, "AdamsHexagonDescriptor", {"Adams world in a hexagon"}, kPlain, nullptr, false},
    {228, "CoxTriangleDescriptor", {"Cox world in a triangle"}, kPlain, nullptr, false},
    {229, "CahillButterflyDescriptor", {"Cahill conformal butterfly"}, kPlain, nullptr, false},
    {230, "PolyhedronConformalFaceDescriptor", {"polyhedron conformal face"}, kPlain, nullptr, false},
    {231, "ChaiseLoungeConformalDescriptor", {"chaise lounge conformal"}, kPlain, nullptr, false},
    {232, "DymaxionConformalDescriptor", {"dymaxion-like conformal"}, kPlain, nullptr, false},
    {233, "CahillConcialdiDescriptor", {"Cahill-Concialdi bat"}, kPlain, nullptr, false},
    {234, "VanLeeuwenDescriptor", {"van Leeuwen"}, kPlain, nullptr, false},
    {235, "SnyderTetrahedronDescriptor", {"Snyder equal-area tetrahedron"}, kPreset, "van Leeuwen", false},
    {236, "SmallCircleTetrahedronDescriptor", {"small circle equal-area tetrahedron"}, kPreset, "van Leeuwen", false},
    {237, "GreatCircleTetrahedronDescriptor", {"great circle equal-area tetrahedron"}, kPreset, "van Leeuwen", false},
    };
    return rows;
}

// Gives the name under which the registry is asked for an entry: "Hufnagel/Hufnagel VI" becomes
// "Hufnagel VI". Splitting is left to ProjectionManager's own function so that the test cannot
// drift from the rule the program uses.
std::string Registered(const char* listed) {
    UTF8String name(listed);
    UTF8String group;
    // Works in place: the name loses its prefix, and the group it is split into is not needed
    // here.
    ProjectionManager::SplitGroupPrefix(name, group);
    return name.s;
}

// Finds a row by indexing instead of searching, which holds only while positions run 1, 2, 3
// without gaps; the first test checks that. Gives nullptr for 0 and for anything past the last
// row, so the result of a failed PositionOf can be passed in, but must not be dereferenced
// unchecked.
const Row* RowAt(std::uint32_t position) {
    const auto& rows = Manifest();
    // The lower bound has to be tested before indexing: position is unsigned, and 0 - 1 would wrap
    // round to 4294967295 instead of going negative.
    return position >= 1 && position <= rows.size() ? &rows[position - 1] : nullptr;
}

// Walks the table and compares with each row's first name, so "far-side perspective" gives 17
// while "Peters", a further name of row 70, gives 0. The argument must not be null, since it is
// compared as a string; callers therefore look at row.base first.
std::uint32_t PositionOf(const char* primaryName) {
    for (const Row& row : Manifest())
        if (std::string(row.names.front()) == primaryName) return row.position;
    // No row has position 0, so it can stand for "not found" without a separate flag.
    return 0;
}

// Checks the table's own shape, on which the helpers and the later tests build. When several tests
// fail together, this is the one to settle first.
TEST(CatalogueManifest, HoldsTheEntriesInTheirPositionsWithTheirKinds) {
    const auto& rows = Manifest();
    // Ends the test at once on a wrong size, as the checks that follow would only add noise. The
    // number is written out again in the whole-build checks, where it also goes into the 253
    // expected calls.
    ASSERT_EQ(rows.size(), 237u);
    std::map<Kind, int> kinds;
    std::set<std::string> classes;
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        // This is the rule that lets RowAt use position - 1 as an index. Were two rows swapped,
        // RowAt would return the wrong row without any sign of it.
        EXPECT_EQ(rows[i].position, i + 1);
        ++kinds[rows[i].kind];
        // insert reports false in second when the label is already in the set, so a row copied and
        // left half edited shows up here.
        EXPECT_TRUE(classes.insert(rows[i].descriptorClass).second) << rows[i].descriptorClass;
        // PositionOf and the name checks call names.front(), which is undefined on an empty
        // vector.
        EXPECT_FALSE(rows[i].names.empty()) << rows[i].position;
        // Compares two truth values, so it fails both ways: for a preset without a base and for a
        // base given on a plain or Vessik row.
        EXPECT_EQ(rows[i].base != nullptr, rows[i].kind == kPreset) << rows[i].position;
    }
    // The three counts add up to the table's size, 196 + 6 + 35 = 237. Changing the kind of one
    // row therefore alters two of them.
    EXPECT_EQ(kinds[kPlain], 196);
    EXPECT_EQ(kinds[kVessik], 6);
    EXPECT_EQ(kinds[kPreset], 35);
}

// Resolves each preset's base and works out from the positions whether it stands later, then holds
// the result against the flag written in the row and against a literal list. The flag and the list
// are two separate records of the same fact, so both have to follow when a preset or its base
// moves.
TEST(CatalogueManifest, PresetsNameTheirBasesByPrimaryNameAndThoseStandingLaterWaitForPassTwo) {
    std::vector<std::uint32_t> later;
    for (const Row& row : Manifest()) {
        // Without a base there is nothing to wait for, so the flag must be false. The continue is
        // needed as well: PositionOf cannot take a null name.
        if (!row.base) {
            EXPECT_FALSE(row.pass2) << row.position;
            continue;
        }
        const std::uint32_t base = PositionOf(row.base);
        // Must be an ASSERT: for an unknown base PositionOf gives 0, RowAt(0) gives nullptr, and
        // the next line would dereference it.
        ASSERT_NE(base, 0u) << row.base << " is no entry's primary name";
        // A base may not itself be a preset. This keeps the chains one step long, so once the
        // plain entries are made no preset has to wait for another preset, and a single further
        // pass is enough.
        EXPECT_NE(RowAt(base)->kind, kPreset) << row.position;
        // Two neighbours show both cases of the generalized Wagner at 89: Wagner VIII at 88 stands
        // before it and must have the flag, Wagner VII at 104 stands after it and must not.
        EXPECT_EQ(row.pass2, base > row.position) << row.position;
        if (base > row.position) later.push_back(row.position);
    }
    // In ascending order because the rows are walked in order. These 16 of the 35 presets are the
    // ones whose creators the whole-build check expects to be called twice.
    EXPECT_EQ(later, (std::vector<std::uint32_t>{11, 13, 14, 15, 16, 54, 56, 67, 68, 69, 70, 71, 72, 73, 88, 137}));
}

// Two entries sharing a name would make a lookup by that name ambiguous. The names are therefore
// gathered over the whole table first and judged afterwards, so that a clash is reported with the
// name concerned.
TEST(CatalogueManifest, NamesAreDistinctAcrossEntriesAndCurrent) {
    // Maps a name to the positions that claim it. Being a set, the value holds one position even
    // if a row lists the same name twice, so the check on it concerns clashes between rows.
    std::map<std::string, std::set<std::uint32_t>> owners;
    std::vector<std::uint32_t> slashes;
    for (const Row& row : Manifest()) {
        for (const char* name : row.names) {
            // The prefix is taken off before comparing, since that is the form used for lookup: a
            // row listing "Hufnagel/Hufnagel II" would clash with row 208, although the two texts
            // differ.
            owners[Registered(name)].insert(row.position);
            // Searches the name as listed, because Registered would already have removed the
            // slash. Geographic's "lat⁄lon" does not count: its stroke is a different character
            // from the ASCII slash, and row 78 is accordingly not in the expected list.
            if (std::string(name).find('/') != std::string::npos) slashes.push_back(row.position);
            // Reading a stored name renames only outdated names; no current one is touched.
            UTF8String current(name);
            // Changes its argument in place, which is why a copy goes in. A listed name that came
            // out altered would be one the program treats as outdated, and a projection stored
            // under it would be read back under another name.
            NormalizeProjectionName(current);
            EXPECT_EQ(current.s, name);
        }
    }
    // The number of distinct names after the prefixes are removed. Adding or dropping an
    // alternative name changes it even when no row is added.
    EXPECT_EQ(owners.size(), 343u);
    for (const auto& [name, positions] : owners) EXPECT_EQ(positions.size(), 1u) << name;
    // One item for each name with a slash, not for each row: 162 appears twice because Wagner IV
    // carries both a Putniṇš and a Hufnagel name.
    EXPECT_EQ(slashes, (std::vector<std::uint32_t>{162, 162, 165, 183, 191, 196}));
}

// Every menu name of every aspect's factories, each once, in list order.
std::vector<std::string> NamesIn(const std::vector<ProjectionManager::AspectNames>& aspects) {
    std::vector<std::string> names;
    // Looks through the list gathered so far instead of using a set, because the order matters:
    // the caller takes the first element as the primary name. A repeated name keeps its first
    // place.
    const auto add = [&](const std::vector<ProjectionManager::AspectNames::Name>& list) {
        for (const auto& n : list)
            if (std::find(names.begin(), names.end(), n.menu.s) == names.end()) names.push_back(n.menu.s);
    };
    // The aspect's own names go in before its alternatives, and the first aspect before the
    // others, so the first name of the first aspect ends up in front. Turning the two steps round
    // could put an alternative where the primary name is expected.
    for (const auto& aspect : aspects) {
        add(aspect.names);
        for (const auto& alternative : aspect.alternatives) add(alternative);
    }
    return names;
}

// What a private registry built from the program's creators saw of them.
struct Observed {
    // The positions in the order of the creator calls, including calls that gave no descriptor. A
    // preset that has to wait for its base therefore appears twice.
    std::vector<std::uint32_t> calls;
    // Pointers without ownership: the descriptors go to the registry, so these may be used only
    // while it is alive. They serve to compare identity.
    std::map<std::uint32_t, const IProjectionDescriptor*> made;
    // Copies of the strings, filled together with made, so they remain usable even if a descriptor
    // has been destroyed since.
    std::map<std::uint32_t, std::vector<std::string>> names;
};

// Wraps each registered creator in one that does the same work and notes what happened, leaving
// the program's own list as it was. The wrappers keep a reference to observed, so it must outlive
// every registry that may still call them.
std::vector<ProjectionManager::PositionedCreator> Observing(Observed& observed) {
    std::vector<ProjectionManager::PositionedCreator> creators;
    for (const auto& c : ProjectionManager::RegisteredCreators()) {
        // Position and creator are captured by value because c exists only for this turn of the
        // loop, whereas the wrapper is called later. observed alone is captured by reference, as
        // the results have to reach the caller.
        creators.push_back({c.position, [&observed, position = c.position, create = c.create] {
                                // Logged before the creator runs, so a call that returns null or
                                // throws still counts in the order of calls.
                                observed.calls.push_back(position);
                                std::unique_ptr<IProjectionDescriptor> d = create();
                                if (d) {
                                    // Taken before d is returned. Passing on ownership does not
                                    // move the object itself, so the address still matches the one
                                    // the registry's entry holds later.
                                    observed.made[position] = d.get();
                                    observed.names[position] = NamesIn(ProjectionManager::ReadAspectNames(*d));
                                }
                                return d;
                            }});
    }
    return creators;
}

// Works in stages, so that it is useful while the catalogue is still being filled: positions
// first, then the names of whatever could be built, and the order of calls and the lookups only
// once every row has its creator.
TEST(CatalogueManifest, EachRegisteredCreatorSitsAtItsRowWithItsNames) {
    const auto creators = ProjectionManager::RegisteredCreators();
    std::printf("catalogue entries landed: %zu of %zu\n", creators.size(), Manifest().size());
    // Puts the number into the test's result record as well as on the console; the cast is there
    // because RecordProperty takes an int or a string, not a size_t.
    RecordProperty("catalogue_entries_landed", static_cast<int>(creators.size()));
    std::set<std::uint32_t> landed;
    for (const auto& c : creators) {
        // RowAt gives nullptr for position 0 and for positions above 237, so a creator with a
        // mistyped number is named here. The later steps skip such positions.
        EXPECT_NE(RowAt(c.position), nullptr) << "a creator at position " << c.position;
        EXPECT_TRUE(landed.insert(c.position).second) << "two creators at position " << c.position;
    }
    // With nothing registered there is nothing to build or compare, and the test ends as passed.
    if (creators.empty()) return;

    // Presets whose base has not landed yet cannot be built.
    bool baseMissing = false;
    // Finds out whether an error from the build is to be expected: with AMS lunar (11) registered
    // but the far-side perspective (17) not, the flag becomes true. Positions without a row are
    // passed over, having been reported above.
    for (std::uint32_t position : landed)
        if (const Row* row = RowAt(position); row && row->base && !landed.count(PositionOf(row->base))) baseMissing = true;

    // Declared before the registry on purpose: locals are destroyed in reverse order, so the
    // object the wrappers refer to outlives the registry that holds them.
    Observed observed;
    ProjectionManager::Registry registry(Observing(observed));
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    try {
        // Called for its effect, which is to make the registry build its descriptors through the
        // wrappers. What the test goes on to examine is observed, not the list filled here.
        registry.GetAllDescriptors(entries);
    } catch (const ProjectionManagerError& e) {
        // Accepts an error only if its code is 1 and a base is really absent. With every base
        // registered, the same code is a failure. The test carries on either way, since the names
        // noted before the throw can still be checked.
        EXPECT_TRUE(e.Code() == 1 && baseMissing) << e.what();
    }
    // Goes over what was actually made, not over the table, so an entry that has not landed or
    // could not be built is no failure at this point.
    for (const auto& [position, names] : observed.names) {
        const Row* row = RowAt(position);
        if (!row) continue;
        // The names are taken as listed, prefix included, because they are compared with menu
        // names: Wagner IV is expected to show "Hufnagel/Hufnagel VI" here, while the lookup
        // further down asks for "Hufnagel VI".
        std::vector<std::string> expected(row->names.begin(), row->names.end());
        // An ASSERT because front() follows, and calling it on an empty vector is undefined.
        ASSERT_FALSE(names.empty()) << position;
        // Has to come before the sorting, which loses the information about which name stood
        // first. Of the order only this first place is checked; the remaining names may come in
        // any order.
        EXPECT_EQ(names.front(), expected.front()) << "primary name at " << position;
        std::vector<std::string> got = names;
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "names at " << position;
    }
    // Call order and lookups are defined for the full catalogue only, so a partly filled one stops
    // here with its names checked.
    if (landed.size() < Manifest().size()) return;

    // All have landed: 221 succeed in pass 1, then the 16 presets waiting for a later base.
    std::vector<std::uint32_t> expectedCalls;
    // In the first pass each creator is expected once, by ascending position, including the
    // presets that cannot succeed yet.
    for (std::uint32_t p = 1; p <= 237; ++p) expectedCalls.push_back(p);
    for (const Row& row : Manifest())
        if (row.pass2) expectedCalls.push_back(row.position);
    // 237 calls of the first pass and 16 repeated ones make 253. The size is compared on its own
    // first because a wrong number is easier to read than two long lists that differ.
    EXPECT_EQ(observed.calls.size(), 253u);
    EXPECT_EQ(observed.calls, expectedCalls);
    // The map is keyed by position, so a repeated call does not add to it; 237 means that each
    // position yielded a descriptor in the end.
    EXPECT_EQ(observed.made.size(), 237u);
    for (const Row& row : Manifest()) {
        for (const char* name : row.names) {
            const auto entry = registry.FindEntry(UTF8String(Registered(name)));
            // Compares addresses, not names: every name of a row, alternatives included, must lead
            // to the very object its creator made. A name taken over by another entry would still
            // be found, but with a different address.
            EXPECT_EQ(entry->descriptor.get(), observed.made[row.position]) << name;
        }
    }
}

// Covers the case in which nothing has been built when a preset is asked for: AMS lunar stands at
// 11 and its base at 17, so the lookup cannot succeed by going through the creators once in order
// and stopping at the preset.
TEST(CatalogueManifest, APresetBeforeItsBaseIsTheFirstLookupOfAFreshRegistry) {
    // A partly filled catalogue may lack the preset or its base, so the test prints a line and
    // passes without checking anything.
    if (ProjectionManager::RegisteredCreators().size() < Manifest().size()) {
        std::printf("waits for the whole catalogue\n");
        return;
    }
    // Uses the registered creators without the wrappers, and a registry of its own, so that no
    // earlier lookup can have made the base already.
    ProjectionManager::Registry registry(ProjectionManager::RegisteredCreators());
    const auto lunar = registry.FindDescriptor("AMS lunar");
    // The note is expected to be the base's primary name, the same text as in row 11 of the table,
    // which ties the preset found to the base it was meant to get.
    EXPECT_EQ(lunar->GetNote(), UTF8String("far-side perspective"));
}

}  // namespace
