#pragma once
// The parameter filters of the Mercator family, stored in documents under their identifiers.
// Each body is the version word 0x3000000 alone, and reading refuses any other word. Until the
// family's projections give them their ranges they accept and store as their base filters do.

#include "projection/parameters/FamilyFilter.h"

namespace Mercator {

// The nominal scale factor on the central line.
class MercatorNominalScale : public FamilyFilter<MercatorNominalScale, RealFilter> {
public:
    static constexpr const char* kClassID = "MercatorNominalScale";
    MercatorNominalScale() = default;
    explicit MercatorNominalScale(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The text of a UTM zone.
class MercatorZoneFilter : public FamilyFilter<MercatorZoneFilter, StringFilter> {
public:
    static constexpr const char* kClassID = "MercatorZoneFilter";
    MercatorZoneFilter() = default;
    explicit MercatorZoneFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

}  // namespace Mercator
