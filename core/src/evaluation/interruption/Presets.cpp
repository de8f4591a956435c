/*
 * Builds ready-made interruption schemes and recognises them again. Most makers turn degree tables
 * into northern and southern lobe lists for MakeEquatorial, and MakeFromKind picks a maker by
 * numeric code. Classify goes the other way: it rebuilds candidates with the same makers and
 * compares them through IsSameKind, so editing a table also changes which existing schemes are
 * recognised.
 */
#include "evaluation/interruption/Presets.h"

#include "evaluation/interruption/Equatorial.h"
#include "evaluation/interruption/Philbrick.h"
#include "evaluation/interruption/Rosette.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace IInterruption {

namespace {

// (west edge, central meridian) pairs in degrees.
LongitudePairs Lobes(std::initializer_list<std::pair<double, double>> lobes) {
    LongitudePairs list;
    // A pair carries no east edge, and the centre need not be midway: {-180, -100} followed by
    // {-40, 60} gives a lobe from -180 to -40 about -100, not -110.
    for (const auto& [west, center] : lobes) list.push_back({DegreesLongitude(west), DegreesLongitude(center)});
    return list;
}

// Shared by three makers; built on the first call, so it does not depend on the order of static
// initialisation.
const LongitudePairs& BoggsSouth() {
    static const LongitudePairs south = Lobes({{-180, -160}, {-100, -60}, {-20, 20}, {80, 140}});
    return south;
}

}  // namespace

std::shared_ptr<Base> MakeBoggs() {
    return MakeEquatorial(Lobes({{-180, -100}, {-40, 60}}), BoggsSouth(), true, 0);
}

// Differs from MakeBoggs only in the second northern centre, 20 instead of 60. MakeFromKind has no
// code for it, and Classify answers kNone.
std::shared_ptr<Base> MakeLegacyPreset() {
    return MakeEquatorial(Lobes({{-180, -100}, {-40, 20}}), BoggsSouth(), true, 0);
}

std::shared_ptr<Base> MakeGoodeContinental() {
    return MakeEquatorial(Lobes({{-180, -100}, {-40, 30}}), BoggsSouth(), true, 0);
}

std::shared_ptr<Base> MakeGoodeOceanic() {
    return MakeEquatorial(Lobes({{-180, -140}, {-100, -10}, {60, 130}}), Lobes({{-180, -110}, {-60, 20}, {100, 140}}),
                          true, -160);
}

std::shared_ptr<Base> MakeMcBryde() {
    return MakeEquatorial(Lobes({{-180, -140}, {-80, 20}, {80, 140}}), Lobes({{-180, -100}, {-40, 20}, {110, 160}}),
                          true, -180);
}

std::shared_ptr<Base> MakeHemispheric() {
    const LongitudePairs lobes = Lobes({{-180, -90}, {0, 90}});
    return MakeEquatorial(lobes, lobes, false, 0);
}

std::shared_ptr<Base> MakeSegmented() {
    const LongitudePairs lobes = Lobes({{-180, -90}, {-20, 20}, {60, 130}});
    return MakeEquatorial(lobes, lobes, true, 0);
}

std::shared_ptr<Base> MakeSinoidal() {
    return MakeEquatorial(Lobes({{-180, -120}, {-60, 60}}), Lobes({{-180, -60}, {60, 120}}), true, 0);
}

std::shared_ptr<Base> MakeGlobeGores(std::uint32_t count) {
    // Checked before the division, so a zero count never reaches it.
    if (count < 3 || count > 45) throw Error(Error::kGoreCount);
    const double width = 360.0 / count;
    LongitudePairs gores;
    double edge = -180;
    for (std::uint32_t k = 0; k < count; ++k) {
        // For 12 gores the width is 30: the first pair is (-180, -165), the second (-150, -135).
        gores.push_back({DegreesLongitude(edge), DegreesLongitude(edge + width * 0.5)});
        edge += width;  // a running sum: these exact doubles are what classification compares
    }
    return MakeEquatorial(gores, gores, false, 0);
}

// Only globe gores and rosettes read `count`, and only rosettes read `symmetric`; the other kinds
// ignore them.
std::shared_ptr<Base> MakeFromKind(std::int32_t code, std::uint32_t count, bool symmetric) {
    switch (code) {
    case kNone: return MakeNil();
    case kBoggs: return MakeBoggs();
    case kGoodeContinental: return MakeGoodeContinental();
    case kGoodeOceanic: return MakeGoodeOceanic();
    case kGlobeGores: return MakeGlobeGores(count);
    case kHemispheric: return MakeHemispheric();
    case kMcBryde: return MakeMcBryde();
    case kPhilbrick: return MakePhilbrick();
    case kRosette: return MakeRosette(count, symmetric);
    case kSegmented: return MakeSegmented();
    case kSinoidal: return MakeSinoidal();
    default: throw Error(Error::kUnknownKind);
    }
}

Kind Classify(const Base& scheme, std::uint32_t& count, bool& symmetric) {
    // Set first, so the outputs are defined on every return, including kNone.
    count = 1;
    symmetric = false;
    if (const auto* equatorial = dynamic_cast<const Equatorial*>(&scheme)) {
        using Maker = std::shared_ptr<Base> (*)();
        static constexpr std::pair<Maker, Kind> kPresets[] = {
            {MakeMcBryde, kMcBryde},       {MakeBoggs, kBoggs},       {MakeGoodeContinental, kGoodeContinental},
            {MakeGoodeOceanic, kGoodeOceanic}, {MakeSegmented, kSegmented}, {MakeSinoidal, kSinoidal},
            {MakeHemispheric, kHemispheric},
        };
        // Must precede the gore test: the hemispheric and sinoidal presets have two lobes on each
        // side, and MakeGlobeGores(2) throws.
        for (const auto& [make, kind] : kPresets)
            if (scheme.IsSameKind(*make())) return kind;
        const std::size_t n = equatorial->GetNorthLobes().size();
        // Gores use one list for both hemispheres, so unequal counts cannot match. The clamp below
        // keeps a huge size from wrapping round to a valid count.
        if (n == equatorial->GetSouthLobes().size()) {
            // The gore count is not checked first: an N outside 3 to 45 throws from the maker.
            const auto gores = MakeGlobeGores(static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX)));
            // Equal counts are not enough: twelve lobes with other edges or centres end as kNone,
            // with `count` still 1.
            if (scheme.IsSameKind(*gores)) {
                count = static_cast<std::uint32_t>(n);
                return kGlobeGores;
            }
        }
        return kNone;
    }
    if (dynamic_cast<const Philbrick*>(&scheme)) return kPhilbrick;
    if (const auto* rosette = dynamic_cast<const Rosette*>(&scheme)) {
        // Rebuilt from the rosette's own count and symmetry, so the comparison tests whatever else
        // it holds.
        const auto same = MakeRosette(rosette->GetLobeCount(), rosette->IsSymmetric());
        if (scheme.IsSameKind(*same)) {
            count = rosette->GetLobeCount();
            symmetric = rosette->IsSymmetric();
            return kRosette;
        }
        return kNone;
    }
    // The empty scheme ends here too, so kNone covers both no interruption and an unrecognised
    // one.
    return kNone;
}

}  // namespace IInterruption
