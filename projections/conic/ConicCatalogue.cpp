// The conic family's catalogue: its descriptors and presets at their positions 51 to 59, one row
// each. The Herschel and Lambert equal-area presets stand before their bases and are built in the
// registry's second pass. The Vessik bipolar oblique has no row: it is not offered in the
// catalogue.

#include "catalogue/kit/FamilyKit.h"
#include "projections/conic/AlbersConic.h"
#include "projections/conic/BipolarOblique.h"
#include "projections/conic/EquidistantConic.h"
#include "projections/conic/LambertConformalConic.h"
#include "projections/conic/PerspectiveConic.h"
#include "projections/conic/SmallConics.h"

using namespace ConicFamily;

namespace {

// Used alone in row 55 and joined by bitwise or with a distortion property in rows 57 and 59. The
// or of two small integers is an int, so if the field is narrower the braces accept it only as a
// constant that fits; keep this constexpr.
constexpr std::uint8_t kInverse = Projection::kHasInverse;

// A small circle of `radius` degrees about the north pole.
std::shared_ptr<const UserPathSpec> NorthCircle(double radius) {
    // The circle ends at latitude 90 - radius: 165 reaches 75 S, 120 reaches 30 S and 100 reaches
    // 10 S. Each call makes a new object, so no two aspects share one.
    return std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(90, 0, 0), radius);
}

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {51, [] {
         // 24 deg 34' and 49 deg 25'.
         return Describe({.name = "Tissot conic", .shortName = "Tissot"},
                         {kit::AspectOf<TissotConicEquatorial>({.parameters = LatitudeParameters({{kSouthernLimit, 24 + 34 / 60.0},
                                                                                                  {kNorthernLimit, 49 + 25 / 60.0}}),
                                                                .names = {{"Tissot equal-area conic", "Tissot"},
                                                                          {"périgonale equal-area conic", "périgonale equal-area"},
                                                                          {"optimized Albers", "optimized Albers"}},
                                                                .properties = Projection::kEqualArea})});
     }},
    {52, [] {
         // The centre: 17 deg 14' 50.9201" N, 73 deg 02' 11.7341" W.
         return Describe({kit::AspectOf<BipolarOblique>({.names = {{"bipolar oblique conic conformal", "bipolar oblique conformal"}},
                                                         .properties = Projection::kConformal,
                                                         .center = {0.30102527537159085, -1.274729018895347, 0}})});
     }},
    {53, [] { return Describe({kit::AspectOf<BraunConicEquatorial>({.names = {{"Braun stereographic conic", "Braun"}}})}); }},
    {54, [] {
         // asin(1/3) in degrees: the cone of n = 1/3.
         const double parallel = lum::Asin(0.3333333333333333).ToScalar() * kDegreesPerRadian;
         // Equal standard parallels make a tangent cone with n = sin(phi1), so the parallel of
         // 19.47 degrees gives n = 1/3 and the full circle of longitudes fills a sector of 120
         // degrees. The base is given by name and has to match the descriptor of row 57, which
         // takes its name from the first name of its first aspect; a change there must be made
         // here too. The extent reaches 75 S, against 30 S in the base.
         return kit::MakePreset({.name = "Herschel conformal conic",
                                 .shortName = "Herschel",
                                 .base = "Lambert conformal conic",
                                 .names = {{"Herschel conformal conic", "Herschel"}},
                                 .values = {{kLatitudeOfOrigin, parallel}, {kStandardParallel1, parallel}, {kStandardParallel2, parallel}},
                                 .extent = NorthCircle(165),
                                 .flags = AspectFlags::Make(false, false, false, nullptr, {false, true, true}),
                                 .properties = Projection::kConformal});
     }},
    {55, [] {
         // The arguments run origin, first, second, not in order of latitude: the origin of 40 is
         // the mean of the standard parallels 20 and 60, so the middle parallel crosses the
         // central meridian at the plane's origin.
         return Describe({kit::AspectOf<PerspectiveConicEquatorial>({.parameters = ConeParameters(40, 20, 60),
                                                                     .names = {{"perspective conic", "perspective"}},
                                                                     .properties = kInverse,
                                                                     .extent = NorthCircle(100)})});
     }},
    {56, [] {
         // The second parallel at 90 puts the apex at the north pole. On the sphere n = (sin 45 +
         // sin 90) / 2 = 0.8536 and C = 0.5 + 0.8536 * 1.4142 = 1.7071, which equals n q at the
         // pole, so rho is 0 there and WorldOutline draws a line for the south pole only. The base
         // name must match the first name in row 59.
         return kit::MakePreset({.name = "Lambert equal-area conic",
                                 .shortName = "Lambert equal-area",
                                 .base = "Albers equal-area conic",
                                 .names = {{"Lambert equal-area conic", "Lambert equal-area"}},
                                 .values = {{kLatitudeOfOrigin, 45}, {kStandardParallel1, 45}, {kStandardParallel2, 90}},
                                 .flags = AspectFlags::Make(false, false, false, nullptr, {false, false, true}),
                                 .properties = Projection::kEqualArea});
     }},
    {57, [] {
         // The spherical aspect has to stay first, since Describe names the descriptor after it
         // and row 54 refers to that name. A conformal cone with its apex over the north pole
         // sends the south pole to infinity; the extent, ending at 30 S, keeps clear of it. Each
         // aspect gets its own parameter array, so a change to one array does not reach the other.
         return Describe({kit::AspectOf<LambertEquatorial>({.parameters = ConeParameters(0, 30, 60),
                                                            .names = {{"Lambert conformal conic", "Lambert conformal"},
                                                                      {"Harding", "Harding"},
                                                                      {"conical orthomorphic", "conical orthomorphic"}},
                                                            .properties = kInverse | Projection::kConformal,
                                                            .extent = NorthCircle(120)}),
                          kit::AspectOf<LambertEllipsoidalEquatorial>({.datum = AspectDatum::kEllipsoid,
                                                                       .parameters = ConeParameters(0, 30, 60),
                                                                       .names = {{"ellipsoidal Lambert conformal conic", "ellipsoidal Lambert conformal"},
                                                                                 {"Gauss conformal conic", "Gauss"},
                                                                                 {"Boole", "Boole"}},
                                                                       .properties = kInverse | Projection::kConformal,
                                                                       .extent = NorthCircle(120)})});
     }},
    {58, [] {
         // The two aspects start from different cones, 20 and 60 on the sphere but 32.5 and 47.5
         // on the ellipsoid, so their default maps differ by more than the flattening. Both pairs
         // lie north of the equator, which puts the apex over the north pole.
         return Describe({kit::AspectOf<EquidistantConicEquatorial>({.parameters = ConeParameters(0, 20, 60),
                                                                     .names = {{"equidistant conic", "equidistant"}, {"simple conic", "simple conic"}},
                                                                     .properties = Projection::kEquidistant}),
                          kit::AspectOf<EllipsoidalEquidistantConicEquatorial>({.datum = AspectDatum::kEllipsoid,
                                                                                .parameters = ConeParameters(0, 32.5, 47.5),
                                                                                .names = {{"equidistant conic", "equidistant"}},
                                                                                .properties = Projection::kEquidistant})});
     }},
    {59, [] {
         // Neither default parallel is a pole, so both poles are drawn as lines. On the sphere n =
         // (sin 29.5 + sin 45.5) / 2 = 0.6028 and C = 1.3512, which gives the north pole an arc of
         // radius sqrt(C - 2n) / n, about 0.633, and the equator, the latitude of origin, a radius
         // of about 1.928.
         return Describe({kit::AspectOf<AlbersEquatorial>({.parameters = ConeParameters(0, 29.5, 45.5),
                                                           .names = {{"Albers equal-area conic", "Albers"}},
                                                           .properties = kInverse | Projection::kEqualArea}),
                          kit::AspectOf<EllipsoidalAlbersEquatorial>({.datum = AspectDatum::kEllipsoid,
                                                                      .parameters = ConeParameters(0, 29.5, 45.5),
                                                                      .names = {{"Albers equal-area conic", "Albers"}},
                                                                      .properties = Projection::kEqualArea})});
     }},
});

}  // namespace
