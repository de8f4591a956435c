#include "projections/mercator/MercatorDescriptors.h"

#include "projection/kit/ParameterReader.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
#include "projections/mercator/MercatorFilters.h"
#include "projections/mercator/MercatorHotine.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"
#include "projections/mercator/NormalMercator.h"
#include "projections/mercator/TransverseVariants.h"
#include "projections/mercator/UTM.h"
#include "projections/mercator/WebmapsMercator.h"

namespace Mercator {

namespace {

using lum::kDegreesPerRadian;
using lum::kRadiansPerDegree;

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
double SquareLatitude() { return (2 * lum::Atan(lum::Exp(kPi)).ToScalar() - kHalfPi) * kDegreesPerRadian; }

const ProjectionCenter kTransverseCenter(0, 0, kHalfPi);

}  // namespace

// Each class adds nothing but its name; the constructors it inherits are public as the base's are.
class MercatorDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class UTMDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class WebmapsMercatorDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class Wallis1Descriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class Wallis2Descriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class ThompsonDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class GaussSchreiberDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

std::unique_ptr<IProjectionDescriptor> MakeMercatorDescriptor() {
    const double B = SquareLatitude();
    return Describe<MercatorDescriptor>(
        {.name = "Mercator"},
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
}

std::unique_ptr<IProjectionDescriptor> MakeUTMDescriptor() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<StringParameterValue>(UTF8String(kZoneLabel), UTF8String(MercatorZoneFilter::kDefaultZone),
                                                              std::make_shared<MercatorZoneFilter>()),
                       1, 1);
    // The centre of zone 10, where "10T" lies.
    return Describe<UTMDescriptor>(
        {.name = "UTM"},
        {kit::AspectOf<UTM>({.datum = AspectDatum::kEllipsoid,
                             .parameters = parameters,
                             .names = {{"UTM", "UTM"}, {"Universal Transverse Mercator", "Universal Transverse Mercator"}},
                             .properties = kInverseConformal,
                             .center = {0, -2.1467549799530254, kHalfPi},
                             .flags = CenterFixedButLongitude(1)})});
}

std::unique_ptr<IProjectionDescriptor> MakeWebmapsMercatorDescriptor() {
    return Describe<WebmapsMercatorDescriptor>(
        {.name = "Web maps Mercator"},
        {kit::AspectOf<WebmapsMercator>({.datum = DatumRequirement(std::make_shared<const Datum>(Datum::FromName(UTF8String("WGS 84")))),
                                         .names = {{"Web maps Mercator", "Web maps Mercator"}},
                                         .properties = Projection::kHasInverse,
                                         .flags = AspectFlags::Make(true, true, true, nullptr, AspectFlags::Mask())})});
}

std::unique_ptr<IProjectionDescriptor> MakeWallis1Descriptor() {
    return Describe<Wallis1Descriptor>(
        {.name = "complex latitude plane"},
        {kit::AspectOf<Wallis1TransverseMercator>(
            {.datum = AspectDatum::kEllipsoid,
             .names = {{"complex latitude plane", "complex latitude plane"}, {"Wallis 1 transverse Mercator", "Wallis 1"}},
             .properties = kInverseConformal,
             .center = kTransverseCenter,
             .flags = CenterFixedButLongitude()})});
}

std::unique_ptr<IProjectionDescriptor> MakeWallis2Descriptor() {
    return Describe<Wallis2Descriptor>({.name = "Wallis 2 transverse Mercator"},
                                       {kit::AspectOf<Wallis2TransverseMercator>({.datum = AspectDatum::kEllipsoid,
                                                                                  .names = {{"Wallis 2 transverse Mercator", "Wallis 2"}},
                                                                                  .properties = kInverseConformal,
                                                                                  .center = kTransverseCenter,
                                                                                  .flags = CenterFixedButLongitude()})});
}

std::unique_ptr<IProjectionDescriptor> MakeThompsonDescriptor() {
    return Describe<ThompsonDescriptor>({.name = "Thompson transverse Mercator"},
                                        {kit::AspectOf<ThompsonTransverseMercator>({.datum = AspectDatum::kEllipsoid,
                                                                                    .names = {{"Thompson transverse Mercator", "Thompson"}},
                                                                                    .properties = kInverseConformal,
                                                                                    .center = kTransverseCenter,
                                                                                    .flags = CenterFixedButLongitude()})});
}

std::unique_ptr<IProjectionDescriptor> MakeGaussSchreiberDescriptor() {
    return Describe<GaussSchreiberDescriptor>({.name = "Gauss-Schreiber"},
                                              {kit::AspectOf<GaussSchreiber>({.datum = AspectDatum::kEllipsoid,
                                                                              .names = {{"Gauss-Schreiber", "Gauss-Schreiber"}},
                                                                              .properties = kInverseConformal,
                                                                              .center = kTransverseCenter})});
}

// ---- UTM zones ----

std::shared_ptr<IProjection> MakeZoneProjection(std::shared_ptr<const Datum> datum, std::uint32_t zone) {
    const std::shared_ptr<const ProjectionManager::Entry> entry = ProjectionManager::FindEntry(UTF8String("Gauss-Krüger"));
    const std::shared_ptr<IProjectionFactory> factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(kScaleFactorLabel), 0.9996), 1, 1);
    // Signed: zone index 0 has its central meridian at −177°.
    const ProjectionCenter center(0, (6 * static_cast<std::int64_t>(zone) - 177) * kRadiansPerDegree, kHalfPi);
    return factory->Create(std::move(datum), center, center, std::move(parameters));
}

ZoneDesignation ParseZoneDesignator(const ProjectionParameterArray& parameters) {
    const kit::ParameterReader reader(parameters);
    const UTF8String& text = reader.Find<StringParameterValue>(ProjectionParameterValue::kString, kZoneLabel).GetValue();
    // The grammar itself, not the value's filter, which a stored value may have of another kind:
    // only a text it accepts is read below.
    UTF8String zone;
    MercatorZoneFilter().Filter(text, zone);
    const std::string& s = zone.s;
    const auto digit = [](char c) { return static_cast<std::uint32_t>(c - '0'); };
    std::uint32_t number;
    char letter;
    if (s[1] < '0' || s[1] > '9') {
        number = digit(s[0]);
        letter = s[1];
    } else {
        number = 10 * digit(s[0]) + digit(s[1]);
        letter = s[2];
    }
    // C = 0 onwards, skipping I and O.
    std::uint32_t band = 0;
    if (letter >= 'C' && letter <= 'X') band = static_cast<std::uint32_t>(letter - 'C');
    else if (letter >= 'c' && letter <= 'x') band = static_cast<std::uint32_t>(letter - 'c');
    if (band > 5) --band;
    if (band > 10) --band;
    return {number - 1, band};
}

}  // namespace Mercator
