#pragma once
// The parameter filters of the pseudoconic family, stored in documents under their identifiers.
// Each body is the version word 0x3000000 alone, and reading refuses any other word.

#include "projection/parameters/FamilyFilter.h"

// The heart-shaped projection's meridian duplication factor k: valid strictly between 2^-53 and
// 2^53 (NaN is not), a refused value becomes 1.2.
class HeartFittingFilter : public FamilyFilter<HeartFittingFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "HeartFittingFilter";
    static constexpr double kSubstitute = 1.2;
    HeartFittingFilter() = default;
    explicit HeartFittingFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const double& k) const override { return k > 0x1p-53 && k < 0x1p53; }
    bool Filter(const double& proposed, double& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : kSubstitute;
        return valid;
    }
};

// The gores' warpage k: valid from 1 to 3, both included (NaN is not), a refused value becomes 2.
class GoresKFilter : public FamilyFilter<GoresKFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "GoresKFilter";
    static constexpr double kSubstitute = 2.0;
    GoresKFilter() = default;
    explicit GoresKFilter(PersistIStream& stream) : FamilyFilter(stream) {}

    bool IsValid(const double& k) const override { return k >= 1 && k <= 3; }
    bool Filter(const double& proposed, double& stored) const override {
        const bool valid = IsValid(proposed);
        stored = valid ? proposed : kSubstitute;
        return valid;
    }
};
