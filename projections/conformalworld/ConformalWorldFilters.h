#pragma once
// The parameter filters of the conformal world family, stored in documents under their
// identifiers. Each body is the version word 0x3000000 alone, and reading refuses any other word.
// Until the family's projections give them their ranges they accept and store as their base
// filters do.

#include "projection/parameters/FamilyFilter.h"

// The modular angle of the elliptic conformal projections, in degrees.
class EllipticModularFilter : public FamilyFilter<EllipticModularFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "EllipticModularFilter";
    EllipticModularFilter() = default;
    explicit EllipticModularFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The bounding meridian of the Lagrange projection, in degrees.
class LagrangeMeridianFilter : public FamilyFilter<LagrangeMeridianFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "LagrangeMeridianFilter";
    LagrangeMeridianFilter() = default;
    explicit LagrangeMeridianFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};
