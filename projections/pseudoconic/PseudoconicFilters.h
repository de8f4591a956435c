#pragma once
// The parameter filters of the pseudoconic family, stored in documents under their identifiers.
// Each body is the version word 0x3000000 alone, and reading refuses any other word. Until the
// family's projections give them their ranges they accept and store as their base filters do.

#include "projection/parameters/FamilyFilter.h"

// The heart-shaped projection's second parameter.
class HeartFittingFilter : public FamilyFilter<HeartFittingFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "HeartFittingFilter";
    HeartFittingFilter() = default;
    explicit HeartFittingFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The gores' shape factor k.
class GoresKFilter : public FamilyFilter<GoresKFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "GoresKFilter";
    GoresKFilter() = default;
    explicit GoresKFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};
