#pragma once
// The parameter filters of the conformal world family, stored in documents under their
// identifiers. Each body is the version word 0x3000000 alone, and reading refuses any other word.
// Each has a range of its own: a value in it is kept as it is, any other (NaN included) becomes
// the filter's default.

#include "projection/parameters/FamilyFilter.h"

// The modular angle of the conformal world in an ellipse, in degrees: 0.5 <= v <= 89.8, else
// 23 53'45" (23.895833333333332), the angle of the 2:1 ellipse.
class EllipticModularFilter : public FamilyFilter<EllipticModularFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "EllipticModularFilter";
    static constexpr double kDefault = 23.895833333333332;
    EllipticModularFilter() = default;
    explicit EllipticModularFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const lum::Degrees& proposed) const override { return proposed.ToScalar() >= 0.5 && proposed.ToScalar() <= 89.8; }
    bool Filter(const lum::Degrees& proposed, lum::Degrees& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : lum::Degrees(kDefault);
        return valid;
    }
};

// The Lagrange projection's pair of meridians that form one circle, in degrees: 0 < v <= 180,
// kept as it is; anything else (NaN included) becomes 180.
class LagrangeMeridianFilter : public FamilyFilter<LagrangeMeridianFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "LagrangeMeridianFilter";
    LagrangeMeridianFilter() = default;
    explicit LagrangeMeridianFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const lum::Degrees& proposed) const override { return proposed.ToScalar() > 0 && proposed.ToScalar() <= 180; }
    bool Filter(const lum::Degrees& proposed, lum::Degrees& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : lum::Degrees(180);
        return valid;
    }
};
