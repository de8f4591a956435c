#pragma once
// The parameter filter of the polyhedral family, stored in documents under its identifier. Its
// body is the version word 0x3000000 alone, and reading refuses any other word. Until the
// family's projections give it its range it accepts and stores as the whole-number filter does.

#include "projection/parameters/FamilyFilter.h"

// The face of the polyhedron that a polyhedral projection shows.
class PolyhedronFaceFilter : public FamilyFilter<PolyhedronFaceFilter, WholeFilter> {
public:
    static constexpr const char* kClassID = "PolyhedronFaceFilter";
    PolyhedronFaceFilter() = default;
    explicit PolyhedronFaceFilter(PersistIStream& stream) : FamilyFilter(stream) {}
};
