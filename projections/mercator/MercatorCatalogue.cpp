// The Mercator family's entries in the catalogue, one row each at positions 113 to 119:
//   "Mercator": the spherical Mercator ("Mercator", "Wright"), the ellipsoidal Mercator, the
//       Hotine oblique Mercator and the ellipsoidal transverse Mercator ("Gauss-Krüger", ...), in
//       that order; twelve registered names;
//   "UTM", "Universal Transverse Mercator": one zone, parameter "UTM Zone" (default "10T");
//   "Web maps Mercator", on the datum "WGS 84" only, at the centre (0, 0, 0) only;
//   "complex latitude plane", "Wallis 1 transverse Mercator"; "Wallis 2 transverse Mercator";
//   "Thompson transverse Mercator"; "Gauss-Schreiber".
// Its two filter classes are registered with the class registry first, so that they are known
// before any of its projections can be made; then the rows at their catalogue positions.

#include "catalogue/kit/FamilyKit.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
#include "projections/FilterRegistration.h"
#include "projections/mercator/MercatorDescriptors.h"
#include "projections/mercator/MercatorFilters.h"
#include "projections/mercator/MercatorHotine.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"
#include "projections/mercator/NormalMercator.h"
#include "projections/mercator/TransverseVariants.h"
#include "projections/mercator/UTM.h"
#include "projections/mercator/WebmapsMercator.h"

using namespace Mercator;

namespace {

// The property bytes of the family's aspects.
constexpr std::uint8_t kInverseAnalyzerConformal = Projection::kHasInverse | Projection::kFlag1 | Projection::kConformal;
constexpr std::uint8_t kInverseConformal = Projection::kHasInverse | Projection::kConformal;

// The oblique and transverse aspects' scale on their central line: 1, filtered by the nominal
// scale filter; each aspect has its own array.
std::shared_ptr<ProjectionParameterArray> ScaleFactorParameter() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(kScaleFactorLabel), 1.0,
                                                            std::make_shared<MercatorNominalScale>()),
                       1, 1);
    return parameters;
}

// The restrictions of the aspects without parameters whose centre may move only along the equator.
AspectFlags CenterFixedButLongitude(std::uint64_t parameters = 0) {
    return AspectFlags::Make(false, true, false, nullptr, AspectFlags::Mask(parameters, false));
}

// The latitude whose spherical Mercator ordinate is π, in degrees (about 85.05113): the default
// map of the spherical Mercator is a square.
double SquareLatitude() { return (2 * lum::Atan(lum::Exp(kPi)).ToScalar() - kHalfPi) * lum::kDegreesPerRadian; }

const ProjectionCenter kTransverseCenter(0, 0, kHalfPi);

[[maybe_unused]] const bool gFilters = RegisterFilterClasses<MercatorNominalScale, MercatorZoneFilter>();

[[maybe_unused]] const bool gCreators = kit::Register({
    {113, [] {
         return Describe({kit::AspectOf<GaussSchreiber>({.datum = AspectDatum::kEllipsoid,
                                                         .names = {{"Gauss-Schreiber", "Gauss-Schreiber"}},
                                                         .properties = kInverseConformal,
                                                         .center = kTransverseCenter})});
     }},
    {114, [] {
         return Describe({.name = "Thompson transverse Mercator"},
                         {kit::AspectOf<ThompsonTransverseMercator>({.datum = AspectDatum::kEllipsoid,
                                                                     .names = {{"Thompson transverse Mercator", "Thompson"}},
                                                                     .properties = kInverseConformal,
                                                                     .center = kTransverseCenter,
                                                                     .flags = CenterFixedButLongitude()})});
     }},
    {115, [] {
         return Describe({kit::AspectOf<WebmapsMercator>(
             {.datum = DatumRequirement(std::make_shared<const Datum>(Datum::FromName(UTF8String("WGS 84")))),
              .names = {{"Web maps Mercator", "Web maps Mercator"}},
              .properties = Projection::kHasInverse,
              .flags = AspectFlags::Make(true, true, true, nullptr, AspectFlags::Mask())})});
     }},
    {116, [] {
         return Describe({kit::AspectOf<Wallis1TransverseMercator>(
             {.datum = AspectDatum::kEllipsoid,
              .names = {{"complex latitude plane", "complex latitude plane"}, {"Wallis 1 transverse Mercator", "Wallis 1"}},
              .properties = kInverseConformal,
              .center = kTransverseCenter,
              .flags = CenterFixedButLongitude()})});
     }},
    {117, [] {
         return Describe({.name = "Wallis 2 transverse Mercator"},
                         {kit::AspectOf<Wallis2TransverseMercator>({.datum = AspectDatum::kEllipsoid,
                                                                    .names = {{"Wallis 2 transverse Mercator", "Wallis 2"}},
                                                                    .properties = kInverseConformal,
                                                                    .center = kTransverseCenter,
                                                                    .flags = CenterFixedButLongitude()})});
     }},
    {118, [] {
         auto parameters = std::make_shared<ProjectionParameterArray>();
         parameters->Append(std::make_shared<StringParameterValue>(UTF8String(kZoneLabel), UTF8String(MercatorZoneFilter::kDefaultZone),
                                                                   std::make_shared<MercatorZoneFilter>()),
                            1, 1);
         // The centre of zone 10, where "10T" lies.
         return Describe({kit::AspectOf<UTM>({.datum = AspectDatum::kEllipsoid,
                                              .parameters = parameters,
                                              .names = {{"UTM", "UTM"}, {"Universal Transverse Mercator", "Universal Transverse Mercator"}},
                                              .properties = kInverseConformal,
                                              .center = {0, -2.1467549799530254, kHalfPi},
                                              .flags = CenterFixedButLongitude(1)})});
     }},
    {119, [] {
         const double B = SquareLatitude();
         return Describe(
             {kit::AspectOf<MercatorEquatorial>({.names = {{"Mercator", "Mercator"}, {"Wright", "Wright"}},
                                                 .properties = kInverseAnalyzerConformal,
                                                 .extent = std::make_shared<CornersUserPathSpec>(B, -B, -180, 180)}),
              kit::AspectOf<MercatorEllipsoidal>({.datum = AspectDatum::kEllipsoid,
                                                  .names = {{"ellipsoidal Mercator", "ellipsoidal Mercator"}},
                                                  .properties = kInverseConformal,
                                                  .extent = std::make_shared<CornersUserPathSpec>(88, -88, -180, 180)}),
              kit::AspectOf<MercatorHotine>({.datum = AspectDatum::kEllipsoid,
                                             .parameters = ScaleFactorParameter(),
                                             .names = {{"Hotine", "Hotine"},
                                                       {"ellipsoidal oblique Mercator", "ellipsoidal oblique Mercator"},
                                                       {"rectified skew orthomorphic", "rectified skew orthomorphic"},
                                                       {"oblique cylindric orthomorphic", "oblique orthomorphic"}},
                                             .properties = Projection::kConformal,
                                             .center = {kQuarterPi, 0, kQuarterPi}}),
              kit::AspectOf<MercatorTransverseEllipsoidal>({.datum = AspectDatum::kEllipsoid,
                                                            .parameters = ScaleFactorParameter(),
                                                            .names = {{"ellipsoidal transverse Mercator", "ellipsoidal transverse Mercator"},
                                                                      {"Gauss-Krüger", "Gauss-Krüger"},
                                                                      {"Gauss conformal", "Gauss conformal"},
                                                                      {"Gauss Hannover", "Gauss Hannover"},
                                                                      {"transverse cylindric orthomorphic", "transverse orthomorphic"}},
                                                            .properties = kInverseAnalyzerConformal,
                                                            .center = kTransverseCenter})});
     }},
});

}  // namespace
