#pragma once
// The parameter filters of the Mercator family, stored in documents under their identifiers.
// Each body is the version word 0x3000000 alone, and reading refuses any other word.

#include "projection/parameters/FamilyFilter.h"

namespace Mercator {

// The nominal scale factor on the central line of the oblique and transverse Mercators. Valid:
// a positive number (0, negatives and NaN are not). Rejected: stores 1.
class MercatorNominalScale : public FamilyFilter<MercatorNominalScale, RealFilter> {
public:
    static constexpr const char* kClassID = "MercatorNominalScale";
    MercatorNominalScale() = default;
    explicit MercatorNominalScale(PersistIStream& stream) : FamilyFilter(stream) {}

    bool Filter(const double& proposed, double& stored) const override;
    bool IsValid(const double& proposed) const override { return proposed > 0; }
};

// The text of a UTM zone: a zone number and a latitude band letter, "10T". Valid, byte by byte:
// a digit 1 to 9 and a band letter; or two digits, not both 0, and a band letter, except the
// zones that do not exist, 32X, 34X and 36X. Band letters are C to X without I and O, in either
// case. Zones 61 to 99 pass (zone 61 is zone 1 again). Rejected: stores "10T".
class MercatorZoneFilter : public FamilyFilter<MercatorZoneFilter, StringFilter> {
public:
    static constexpr const char* kClassID = "MercatorZoneFilter";
    // What a rejected text becomes: zone 10, band T.
    static constexpr const char* kDefaultZone = "10T";

    MercatorZoneFilter() = default;
    explicit MercatorZoneFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool Filter(const UTF8String& proposed, UTF8String& stored) const override;
    bool IsValid(const UTF8String& proposed) const override;
};

}  // namespace Mercator
