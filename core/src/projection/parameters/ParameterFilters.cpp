/*
 * Decides what a projection parameter ends up holding when a new value is proposed, and reads and
 * writes the single version word that makes up a filter's stored body. The boolean, character,
 * whole, integer, string and real filters ask the virtual IsValid, so a derived class can replace
 * the rule alone and inherit the substitute. The degree, radian and point filters call their own
 * IsValid by qualified name, so a derived rule counts only if Filter is overridden too, as both
 * standard parallel classes do.
 */
#include "projection/parameters/ParameterFilters.h"

#include "numerics/geometry/SphericalPoint.h"
#include "runtime/angles/Angle.h"
#include "runtime/persist/PersistStream.h"

#include <cstring>
#include <typeinfo>

namespace ParameterFilterBody {

void Write(PersistOStream& stream) { stream.WriteVersion(kPersistVersion); }

void Read(PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
}

}  // namespace ParameterFilterBody

bool BooleanFilter::IsValid(const bool& proposed) const {
    // The object representation, read without reading the bool's value.
    unsigned char byte = 0;
    std::memcpy(&byte, &proposed, 1);
    return byte <= 1;
}

bool BooleanFilter::Filter(const bool& proposed, bool& stored) const {
    // The byte test must come before the copy: assigning from a bool whose byte is, say, 2 would
    // be undefined behaviour.
    if (IsValid(proposed)) {
        stored = proposed;
        return true;
    }
    stored = true;
    return false;
}

bool CharacterFilter::Filter(const std::uint32_t& proposed, std::uint32_t& stored) const {
    const bool valid = IsValid(proposed);
    // 0x1FFFFE is stored as it is; 0x1FFFFF becomes 1 and the result is false.
    stored = valid ? proposed : 1;
    return valid;
}

bool WholeFilter::Filter(const std::uint32_t& proposed, std::uint32_t& stored) const {
    const bool valid = IsValid(proposed);
    stored = valid ? proposed : 0;
    return valid;
}

bool IntegerFilter::Filter(const std::int32_t& proposed, std::int32_t& stored) const {
    const bool valid = IsValid(proposed);
    stored = valid ? proposed : 0;
    return valid;
}

bool StringFilter::Filter(const UTF8String& proposed, UTF8String& stored) const {
    if (IsValid(proposed)) {
        stored = proposed;
        return true;
    }
    stored.s.clear();
    return false;
}

// The exact type comparison makes the answer depend on which filter is asked: a RealFilter refuses
// a ParametricFilter, while a ParametricFilter accepts a RealFilter.
bool RealFilter::SameKind(const RealFilter& other) const { return typeid(other) == typeid(RealFilter); }

bool RealFilter::Filter(const double& proposed, double& stored) const {
    // Dispatches to the derived rule: under ParametricFilter 0.25 is stored, while 1.5 stores 0
    // and returns false.
    const bool valid = IsValid(proposed);
    stored = valid ? proposed : 0;
    return valid;
}

bool DegreesFilter::IsValid(const lum::Degrees& proposed) const { return proposed.ToScalar() == proposed.ToScalar(); }

bool DegreesFilter::Filter(const lum::Degrees& proposed, lum::Degrees& stored) const {
    // NaN is refused before the wrapping below, which therefore sees numbers only; 190 is stored
    // as -170.
    if (!DegreesFilter::IsValid(proposed)) {
        stored = lum::Degrees(0);
        return false;
    }
    stored = lum::Degrees(Angle::NormalizedDegrees(proposed.ToScalar()));
    return true;
}

namespace {

// The standard parallels' Filter: the (possibly overridden) rule, no wrapping, 45 when refused.
bool FilterStandardParallel(const DegreesFilter& filter, const lum::Degrees& proposed, lum::Degrees& stored) {
    // Virtual on purpose, unlike the base class's Filter: -90 becomes 45 under the strict rule but
    // stays -90 where poles are allowed.
    const bool valid = filter.IsValid(proposed);
    stored = valid ? proposed : lum::Degrees(45);
    return valid;
}

}  // namespace

bool StandardParallelFilter::SameKind(const DegreesFilter& other) const {
    // The cast succeeds for derived classes as well and yields null for a plain DegreesFilter.
    return dynamic_cast<const StandardParallelFilter*>(&other) != nullptr;
}

bool StandardParallelFilter::IsValid(const lum::Degrees& proposed) const {
    // Both comparisons are false for NaN, so it is refused without a separate test.
    return proposed.ToScalar() > -90 && proposed.ToScalar() < 90;
}

bool StandardParallelFilter::Filter(const lum::Degrees& proposed, lum::Degrees& stored) const {
    return FilterStandardParallel(*this, proposed, stored);
}

bool StandardParallelWithPolesFilter::SameKind(const DegreesFilter& other) const {
    return dynamic_cast<const StandardParallelWithPolesFilter*>(&other) != nullptr;
}

bool StandardParallelWithPolesFilter::IsValid(const lum::Degrees& proposed) const {
    return proposed.ToScalar() >= -90 && proposed.ToScalar() <= 90;
}

bool StandardParallelWithPolesFilter::Filter(const lum::Degrees& proposed, lum::Degrees& stored) const {
    return FilterStandardParallel(*this, proposed, stored);
}

bool RadiansFilter::IsValid(const lum::Radians& proposed) const { return proposed.ToScalar() == proposed.ToScalar(); }

bool RadiansFilter::Filter(const lum::Radians& proposed, lum::Radians& stored) const {
    if (!RadiansFilter::IsValid(proposed)) {
        stored = 0.0;
        return false;
    }
    stored = Angle::NormalizedRadians(proposed.ToScalar());
    return true;
}

bool SphericalFilter::IsValid(const SphericalDegrees& proposed) const {
    // Normalising a copy keeps the proposal intact for the comparison, and Filter later stores the
    // proposal itself: longitude 190 stays 190.
    SphericalDegrees normalized = proposed;
    normalized.Normalize();
    return SphericalPoint::Equals(normalized, proposed);
}

bool SphericalFilter::Filter(const SphericalDegrees& proposed, SphericalDegrees& stored) const {
    // No substitute is written here, so only the result tells the caller that the old point is
    // still in place.
    if (!SphericalFilter::IsValid(proposed)) return false;
    stored = proposed;
    return true;
}

bool CartesianFilter::Filter(const Vector2& proposed, Vector2& stored) const {
    if (!CartesianFilter::IsValid(proposed)) return false;
    stored = proposed;
    return true;
}
