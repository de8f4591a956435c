#pragma once
// The parameter filters of the azimuthal family, stored in documents under their identifiers.
// Each body is the version word 0x3000000 alone, and reading refuses any other word. Until the
// family's projections give them their ranges they accept and store as their base filters do.

#include "projection/parameters/FamilyFilter.h"

// The Airy projection's radius of minimum error, in degrees.
class AiryRadiusFilter : public FamilyFilter<AiryRadiusFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "AiryRadiusFilter";
    AiryRadiusFilter() = default;
    explicit AiryRadiusFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The Breusing projections' radius of minimum error, in degrees.
class BreusingOptimFilter : public FamilyFilter<BreusingOptimFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "BreusingOptimFilter";
    BreusingOptimFilter() = default;
    explicit BreusingOptimFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The fisheye's central magnification.
class FisheyeMagnificationFilter : public FamilyFilter<FisheyeMagnificationFilter, RealFilter> {
public:
    static constexpr const char* kClassID = "FisheyeMagnificationFilter";
    FisheyeMagnificationFilter() = default;
    explicit FisheyeMagnificationFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The fisheye's spread, a whole number.
class FisheyeSpreadFilter : public FamilyFilter<FisheyeSpreadFilter, WholeFilter> {
public:
    static constexpr const char* kClassID = "FisheyeSpreadFilter";
    FisheyeSpreadFilter() = default;
    explicit FisheyeSpreadFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The radii of the Miller oblated stereographic, in degrees; the base of its two axis filters.
class MillerRadiusFilter : public FamilyFilter<MillerRadiusFilter, DegreesFilter> {
public:
    static constexpr const char* kClassID = "MillerRadiusFilter";
    MillerRadiusFilter() = default;
    explicit MillerRadiusFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

class MillerEastWestFilter : public FamilyFilter<MillerEastWestFilter, MillerRadiusFilter> {
public:
    static constexpr const char* kClassID = "MillerEastWestFilter";
    MillerEastWestFilter() = default;
    explicit MillerEastWestFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

class MillerNorthSouthFilter : public FamilyFilter<MillerNorthSouthFilter, MillerRadiusFilter> {
public:
    static constexpr const char* kClassID = "MillerNorthSouthFilter";
    MillerNorthSouthFilter() = default;
    explicit MillerNorthSouthFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The regular star's spike count.
class StarFilter : public FamilyFilter<StarFilter, WholeFilter> {
public:
    static constexpr const char* kClassID = "StarFilter";
    StarFilter() = default;
    explicit StarFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};

// The vertex count of the equal-area polygon. Documents have always stored it under the
// identifier "PolyonFilter"; there is no identifier "PolygonFilter".
class PolygonFilter : public FamilyFilter<PolygonFilter, WholeFilter> {
public:
    static constexpr const char* kClassID = "PolyonFilter";
    PolygonFilter() = default;
    explicit PolygonFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};
