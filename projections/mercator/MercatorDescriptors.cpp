/*
 * Two independent helpers for UTM: one builds a zone's projection through the aspect found in the
 * registry, the other turns a designator such as "10T" into indices. The zone index the parser
 * returns is the one the builder takes, both counting from 0. Neither keeps state between calls.
 */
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

using lum::kRadiansPerDegree;

}  // namespace

// ---- UTM zones ----

std::shared_ptr<IProjection> MakeZoneProjection(std::shared_ptr<const Datum> datum, std::uint32_t zone) {
    const std::shared_ptr<const ProjectionManager::Entry> entry = ProjectionManager::FindEntry(UTF8String("Gauss-Krüger"));
    const std::shared_ptr<IProjectionFactory> factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(kScaleFactorLabel), 0.9996), 1, 1);
    // Signed: zone index 0 has its central meridian at −177°.
    const ProjectionCenter center(0, (6 * static_cast<std::int64_t>(zone) - 177) * kRadiansPerDegree, kHalfPi);
    // The same centre fills both centre arguments; index 9, zone 10, puts it at 6 · 9 − 177 =
    // −123°.
    return factory->Create(std::move(datum), center, center, std::move(parameters));
}

ZoneDesignation ParseZoneDesignator(const ProjectionParameterArray& parameters) {
    const kit::ParameterReader reader(parameters);
    const UTF8String& text = reader.Find<StringParameterValue>(ProjectionParameterValue::kString, kZoneLabel).GetValue();
    // The grammar itself, not the value's filter, which a stored value may have of another kind:
    // only a text it accepts is read below.
    UTF8String zone;
    // The result flag can be dropped: the filter fills `zone` either way.
    MercatorZoneFilter().Filter(text, zone);
    const std::string& s = zone.s;
    const auto digit = [](char c) { return static_cast<std::uint32_t>(c - '0'); };
    std::uint32_t number;
    char letter;
    // The second byte tells the two forms apart. An accepted text ends with its letter, so s[2] is
    // read only where it exists.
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
    // The grammar refuses number 0, so the unsigned subtraction cannot wrap.
    return {number - 1, band};
}

}  // namespace Mercator
