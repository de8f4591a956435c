#include "projections/mercator/MercatorDescriptors.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/ProjectionNameList.h"
#include "catalogue/registry/AddAspect.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/classes/ProjectionClass.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
#include "projections/mercator/MercatorFilters.h"
#include "projections/mercator/MercatorHotine.h"
#include "projections/mercator/MercatorTransverseEllipsoidal.h"
#include "projections/mercator/NormalMercator.h"
#include "projections/mercator/TransverseVariants.h"
#include "projections/mercator/UTM.h"
#include "projections/mercator/WebmapsMercator.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <optional>

namespace Mercator {

namespace {

using lum::kPi;
using lum::kHalfPi;
using lum::kQuarterPi;
using lum::kDegreesPerRadian;
using lum::kRadiansPerDegree;
constexpr const char* kScaleFactorLabel = "Scale factor along central meridian";
// The property bytes of the family's aspects.
constexpr std::uint8_t kInverseAnalyzerConformal = 7;
constexpr std::uint8_t kInverseConformal = 5;
constexpr std::uint8_t kConformal = 4;
constexpr std::uint8_t kInverse = 1;

std::shared_ptr<ProjectionParameterArray> NoParameters() { return std::make_shared<ProjectionParameterArray>(); }

// The oblique and transverse aspects' scale on their central line: 1, filtered by the nominal
// scale filter; each aspect has its own array.
std::shared_ptr<ProjectionParameterArray> ScaleFactorParameter() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(kScaleFactorLabel), 1.0,
                                                            std::make_shared<MercatorNominalScale>()),
                       1, 1);
    return parameters;
}

// The restrictions of the aspects whose centre may move only along the equator.
AspectFlags CenterFixedButLongitude(const std::shared_ptr<const ProjectionParameterArray>& parameters) {
    return AspectFlags::Make(false, true, false, parameters, AspectFlags::Mask(parameters->Count(), false));
}

// The latitude whose spherical Mercator ordinate is π, in degrees (about 85.05113): the default
// map of the spherical Mercator is a square.
double SquareLatitude() { return (2 * lum::Atan(lum::Exp(kPi)).ToScalar() - kHalfPi) * kDegreesPerRadian; }

const ProjectionCenter kNormalCenter(0, 0, 0);
const ProjectionCenter kTransverseCenter(0, 0, kHalfPi);

}  // namespace

// Every AddAspect below gives the names twice: first the full names, under which the registry
// files the aspect, then the names menus show for them, one for one.

MercatorDescriptor::MercatorDescriptor()
    : ProjectionDescriptor(UTF8String("Mercator"), UTF8String("Mercator"), UTF8String("Mercator"),
                           ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    AspectList& aspects = *GetAspectList();
    const double B = SquareLatitude();
    AddAspect<MercatorEquatorial>(aspects, AspectDatum(AspectDatum::kSphere), NoParameters(),
                                  MakeProjectionNameList({"Mercator", "Wright"}), MakeProjectionNameList({"Mercator", "Wright"}),
                                  std::nullopt, std::make_shared<CornersUserPathSpec>(B, -B, -180, 180), kNormalCenter,
                                  kInverseAnalyzerConformal, IInterruption::MakeNil());
    AddAspect<MercatorEllipsoidal>(aspects, AspectDatum(AspectDatum::kEllipsoid), NoParameters(),
                                   MakeProjectionNameList({"ellipsoidal Mercator"}),
                                   MakeProjectionNameList({"ellipsoidal Mercator"}), std::nullopt,
                                   std::make_shared<CornersUserPathSpec>(88, -88, -180, 180), kNormalCenter, kInverseConformal,
                                   IInterruption::MakeNil());
    AddAspect<MercatorHotine>(aspects, AspectDatum(AspectDatum::kEllipsoid), ScaleFactorParameter(),
                              MakeProjectionNameList({"Hotine", "ellipsoidal oblique Mercator", "rectified skew orthomorphic",
                                                      "oblique cylindric orthomorphic"}),
                              MakeProjectionNameList({"Hotine", "ellipsoidal oblique Mercator", "rectified skew orthomorphic",
                                                      "oblique orthomorphic"}),
                              std::nullopt, std::make_shared<GlobalUserPathSpec>(), ProjectionCenter(kQuarterPi, 0, kQuarterPi),
                              kConformal, IInterruption::MakeNil());
    AddAspect<MercatorTransverseEllipsoidal>(
        aspects, AspectDatum(AspectDatum::kEllipsoid), ScaleFactorParameter(),
        MakeProjectionNameList({"ellipsoidal transverse Mercator", "Gauss-Krüger", "Gauss conformal", "Gauss Hannover",
                                "transverse cylindric orthomorphic"}),
        MakeProjectionNameList({"ellipsoidal transverse Mercator", "Gauss-Krüger", "Gauss conformal", "Gauss Hannover",
                                "transverse orthomorphic"}),
        std::nullopt, std::make_shared<GlobalUserPathSpec>(), kTransverseCenter, kInverseAnalyzerConformal,
        IInterruption::MakeNil());
}

MercatorDescriptor::~MercatorDescriptor() = default;

UTMDescriptor::UTMDescriptor()
    : ProjectionDescriptor(UTF8String("UTM"), UTF8String("UTM"), UTF8String("Mercator"), ProjectionClass::MakeCylindric(),
                           std::make_shared<AspectList>()) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<StringParameterValue>(UTF8String("UTM Zone"), UTF8String(MercatorZoneFilter::kDefaultZone),
                                                              std::make_shared<MercatorZoneFilter>()),
                       1, 1);
    // The centre of zone 10, where "10T" lies.
    const ProjectionCenter zone10(0, -2.1467549799530254, kHalfPi);
    AddAspect<UTM>(*GetAspectList(), AspectDatum(AspectDatum::kEllipsoid), parameters,
                   MakeProjectionNameList({"UTM", "Universal Transverse Mercator"}),
                   MakeProjectionNameList({"UTM", "Universal Transverse Mercator"}), CenterFixedButLongitude(parameters),
                   std::make_shared<GlobalUserPathSpec>(), zone10, kInverseConformal, IInterruption::MakeNil());
}

UTMDescriptor::~UTMDescriptor() = default;

WebmapsMercatorDescriptor::WebmapsMercatorDescriptor()
    : ProjectionDescriptor(UTF8String("Web maps Mercator"), UTF8String("Web maps Mercator"), UTF8String("Mercator"),
                           ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    const auto parameters = NoParameters();
    const CustomAspectDatum wgs84(std::make_shared<const Datum>(Datum::FromName(UTF8String("WGS 84"))));
    AddAspect<WebmapsMercator>(*GetAspectList(), wgs84, parameters, MakeProjectionNameList({"Web maps Mercator"}),
                               MakeProjectionNameList({"Web maps Mercator"}),
                               AspectFlags::Make(true, true, true, parameters, AspectFlags::Mask()),
                               std::make_shared<GlobalUserPathSpec>(), kNormalCenter, kInverse, IInterruption::MakeNil());
}

WebmapsMercatorDescriptor::~WebmapsMercatorDescriptor() = default;

Wallis1Descriptor::Wallis1Descriptor()
    : ProjectionDescriptor(UTF8String("complex latitude plane"), UTF8String("complex latitude plane"), UTF8String("Mercator"),
                           ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    const auto parameters = NoParameters();
    AddAspect<Wallis1TransverseMercator>(*GetAspectList(), AspectDatum(AspectDatum::kEllipsoid), parameters,
                                         MakeProjectionNameList({"complex latitude plane", "Wallis 1 transverse Mercator"}),
                                         MakeProjectionNameList({"complex latitude plane", "Wallis 1"}),
                                         CenterFixedButLongitude(parameters), std::make_shared<GlobalUserPathSpec>(),
                                         kTransverseCenter, kInverseConformal, IInterruption::MakeNil());
}

Wallis1Descriptor::~Wallis1Descriptor() = default;

Wallis2Descriptor::Wallis2Descriptor()
    : ProjectionDescriptor(UTF8String("Wallis 2 transverse Mercator"), UTF8String("Wallis 2 transverse Mercator"),
                           UTF8String("Mercator"), ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    const auto parameters = NoParameters();
    AddAspect<Wallis2TransverseMercator>(*GetAspectList(), AspectDatum(AspectDatum::kEllipsoid), parameters,
                                         MakeProjectionNameList({"Wallis 2 transverse Mercator"}),
                                         MakeProjectionNameList({"Wallis 2"}), CenterFixedButLongitude(parameters),
                                         std::make_shared<GlobalUserPathSpec>(), kTransverseCenter, kInverseConformal,
                                         IInterruption::MakeNil());
}

Wallis2Descriptor::~Wallis2Descriptor() = default;

ThompsonDescriptor::ThompsonDescriptor()
    : ProjectionDescriptor(UTF8String("Thompson transverse Mercator"), UTF8String("Thompson transverse Mercator"),
                           UTF8String("Mercator"), ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    const auto parameters = NoParameters();
    AddAspect<ThompsonTransverseMercator>(*GetAspectList(), AspectDatum(AspectDatum::kEllipsoid), parameters,
                                          MakeProjectionNameList({"Thompson transverse Mercator"}),
                                          MakeProjectionNameList({"Thompson"}), CenterFixedButLongitude(parameters),
                                          std::make_shared<GlobalUserPathSpec>(), kTransverseCenter, kInverseConformal,
                                          IInterruption::MakeNil());
}

ThompsonDescriptor::~ThompsonDescriptor() = default;

GaussSchreiberDescriptor::GaussSchreiberDescriptor()
    : ProjectionDescriptor(UTF8String("Gauss-Schreiber"), UTF8String("Gauss-Schreiber"), UTF8String("Mercator"),
                           ProjectionClass::MakeCylindric(), std::make_shared<AspectList>()) {
    AddAspect<GaussSchreiber>(*GetAspectList(), AspectDatum(AspectDatum::kEllipsoid), NoParameters(),
                              MakeProjectionNameList({"Gauss-Schreiber"}), MakeProjectionNameList({"Gauss-Schreiber"}),
                              std::nullopt, std::make_shared<GlobalUserPathSpec>(), kTransverseCenter, kInverseConformal,
                              IInterruption::MakeNil());
}

GaussSchreiberDescriptor::~GaussSchreiberDescriptor() = default;

std::unique_ptr<IProjectionDescriptor> MakeGaussSchreiberDescriptor() { return std::make_unique<GaussSchreiberDescriptor>(); }
std::unique_ptr<IProjectionDescriptor> MakeThompsonDescriptor() { return std::make_unique<ThompsonDescriptor>(); }
std::unique_ptr<IProjectionDescriptor> MakeWebmapsMercatorDescriptor() { return std::make_unique<WebmapsMercatorDescriptor>(); }
std::unique_ptr<IProjectionDescriptor> MakeWallis1Descriptor() { return std::make_unique<Wallis1Descriptor>(); }
std::unique_ptr<IProjectionDescriptor> MakeWallis2Descriptor() { return std::make_unique<Wallis2Descriptor>(); }
std::unique_ptr<IProjectionDescriptor> MakeUTMDescriptor() { return std::make_unique<UTMDescriptor>(); }
std::unique_ptr<IProjectionDescriptor> MakeMercatorDescriptor() { return std::make_unique<MercatorDescriptor>(); }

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
    UTF8String text(MercatorZoneFilter::kDefaultZone);
    if (parameters.Count() > 0) {
        if (const auto* value = dynamic_cast<const StringParameterValue*>(parameters.Value(0).get())) text = value->GetValue();
    }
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
