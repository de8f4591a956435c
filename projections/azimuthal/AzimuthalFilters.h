#pragma once
// The parameter filters of the azimuthal family, stored in documents under their identifiers.
// Each body is the version word 0x3000000 alone, and reading refuses any other word. A filter with
// a range of its own keeps a value it accepts as it is and stores its default for any other (NaN
// included); the whole-number ranges are tested as n - 3 in unsigned arithmetic, so 0, 1 and 2
// fail like numbers above the range.

#include "projection/parameters/FamilyFilter.h"

namespace AzimuthalFamily {

// Filter for a range: `proposed` when the class accepts it, else `fallback`.
template <class T>
bool KeepOrReplace(bool valid, const T& proposed, T& stored, const T& fallback) {
    stored = valid ? proposed : fallback;
    return valid;
}

}  // namespace AzimuthalFamily

// The Airy projection's radius of minimum error, in degrees: 0 <= beta < 179, else 90.
class AiryRadiusFilter : public FamilyFilter<AiryRadiusFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "AiryRadiusFilter";
    AiryRadiusFilter() = default;
    explicit AiryRadiusFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const lum::Degrees& proposed) const override { return proposed.ToScalar() >= 0 && proposed.ToScalar() < 179; }
    bool Filter(const lum::Degrees& proposed, lum::Degrees& stored) const override {
        return AzimuthalFamily::KeepOrReplace(IsValid(proposed), proposed, stored, lum::Degrees(90));
    }
};

// The Breusing projections' radius of minimum error, in degrees: 0 <= x < 180, else 90.
class BreusingOptimFilter : public FamilyFilter<BreusingOptimFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "BreusingOptimFilter";
    BreusingOptimFilter() = default;
    explicit BreusingOptimFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const lum::Degrees& proposed) const override { return proposed.ToScalar() >= 0 && proposed.ToScalar() < 180; }
    bool Filter(const lum::Degrees& proposed, lum::Degrees& stored) const override {
        return AzimuthalFamily::KeepOrReplace(IsValid(proposed), proposed, stored, lum::Degrees(90));
    }
};

// The fisheye's central magnification: at least 1, else 5.
class FisheyeMagnificationFilter : public FamilyFilter<FisheyeMagnificationFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "FisheyeMagnificationFilter";
    FisheyeMagnificationFilter() = default;
    explicit FisheyeMagnificationFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const double& proposed) const override { return proposed >= 1; }
    bool Filter(const double& proposed, double& stored) const override {
        return AzimuthalFamily::KeepOrReplace(IsValid(proposed), proposed, stored, 5.0);
    }
};

// The fisheye's spread, a whole number: every value, as the whole-number filter.
class FisheyeSpreadFilter : public FamilyFilter<FisheyeSpreadFilter, WholeFilter> {
public:
    static constexpr const char* kClassID = "FisheyeSpreadFilter";
    FisheyeSpreadFilter() = default;
    explicit FisheyeSpreadFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The radii of the Miller oblated stereographic, in degrees, the base of its two axis filters:
// valid 0 < x < 90, but it stores as the degrees filter does (NaN refused with 0, any other value
// wrapped and accepted).
class MillerRadiusFilter : public FamilyFilter<MillerRadiusFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "MillerRadiusFilter";
    MillerRadiusFilter() = default;
    explicit MillerRadiusFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const lum::Degrees& proposed) const override { return proposed.ToScalar() > 0 && proposed.ToScalar() < 90; }
};

// The east-west radius: 0 < x < 90, else 39.95694444444.
class MillerEastWestFilter : public FamilyFilter<MillerEastWestFilter, MillerRadiusFilter> {
public:
    static constexpr const char* kClassID = "MillerEastWestFilter";
    MillerEastWestFilter() = default;
    explicit MillerEastWestFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool Filter(const lum::Degrees& proposed, lum::Degrees& stored) const override {
        return AzimuthalFamily::KeepOrReplace(IsValid(proposed), proposed, stored, lum::Degrees(39.95694444444));
    }
};

// The north-south radius: 0 < x < 90, else 52.94166666667.
class MillerNorthSouthFilter : public FamilyFilter<MillerNorthSouthFilter, MillerRadiusFilter> {
public:
    static constexpr const char* kClassID = "MillerNorthSouthFilter";
    MillerNorthSouthFilter() = default;
    explicit MillerNorthSouthFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool Filter(const lum::Degrees& proposed, lum::Degrees& stored) const override {
        return AzimuthalFamily::KeepOrReplace(IsValid(proposed), proposed, stored, lum::Degrees(52.94166666667));
    }
};

// The regular star's spike count: 3 to 24, else 6.
class StarFilter : public FamilyFilter<StarFilter, WholeFilter> {
public:
    static constexpr const char* kClassID = "StarFilter";
    StarFilter() = default;
    explicit StarFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const std::uint32_t& proposed) const override { return proposed - 3u <= 21u; }
    bool Filter(const std::uint32_t& proposed, std::uint32_t& stored) const override {
        return AzimuthalFamily::KeepOrReplace(IsValid(proposed), proposed, stored, 6u);
    }
};

// The vertex count of the equal-area polygon: 3 to 999, else 5. Documents have always stored it
// under the identifier "PolyonFilter"; there is no identifier "PolygonFilter".
class PolygonFilter : public FamilyFilter<PolygonFilter, WholeFilter> {
public:
    static constexpr const char* kClassID = "PolyonFilter";
    PolygonFilter() = default;
    explicit PolygonFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const std::uint32_t& proposed) const override { return proposed - 3u <= 996u; }
    bool Filter(const std::uint32_t& proposed, std::uint32_t& stored) const override {
        return AzimuthalFamily::KeepOrReplace(IsValid(proposed), proposed, stored, 5u);
    }
};
