#pragma once
// The parameter filter of the polyhedral family, stored in documents under its identifier. Its
// body is the version word 0x3000000 alone, and reading refuses any other word.

#include "projection/parameters/FamilyFilter.h"

#include <cstdint>

// The face of the polyhedron that a polyhedral projection shows: a face number below 20, the
// largest face count of the solids (the projection refuses a face its solid lacks); any other
// value is refused and 0 stored in its place.
class PolyhedronFaceFilter : public FamilyFilter<PolyhedronFaceFilter, WholeFilter> {
public:
    static constexpr const char* kClassID = "PolyhedronFaceFilter";
    static constexpr std::uint32_t kFaceLimit = 20;
    PolyhedronFaceFilter() = default;
    explicit PolyhedronFaceFilter(PersistIStream& stream) : FamilyFilter(stream) {}
    bool IsValid(const std::uint32_t& value) const override { return value < kFaceLimit; }
};
