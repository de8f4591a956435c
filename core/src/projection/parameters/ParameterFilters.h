#pragma once
// Parameter filters: the gatekeepers through which every number, text, point or character
// assigned to a projection parameter passes. A filter either accepts a proposed value (storing
// it, normalised where its class says so) or stores its class's substitute, or leaves the stored
// value as it was; either way it reports its verdict, and never throws.
//
// The filters here express the natural limits of each value type; projection families derive
// their own (a range of weights, a face number) and register them under their own identifiers.
// The filters of this file hold no data: two of one class behave identically, so values share
// them freely. Every one persists as its class identifier and the version word 0x3000000 alone.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/math/Radians.h"
#include "runtime/persist/IPersistable.h"

#include <cstdint>
#include <memory>

// The one-word body of the filters of this file: the version word 0x3000000. Read refuses any
// other word with the unexpected-version error.
namespace ParameterFilterBody {
void Write(PersistOStream& stream);
void Read(PersistIStream& stream);
}  // namespace ParameterFilterBody

// The base of every filter class F over values of type T. F is the base filter class of the
// value kind (RealFilter, DegreesFilter, ...); filters derived from F share its instance.
template <class F, class T>
class ParameterFilter : public IPersistable {
public:
    using ValueType = T;

    // Whether `other` is of this filter's kind (each class says which kinds count).
    virtual bool SameKind(const F& other) const = 0;
    bool Differs(const F& other) const { return !SameKind(other); }
    // A new filter of the same class.
    virtual std::shared_ptr<F> Clone() const = 0;
    // Applies the validity rule to `proposed`: when it holds, `stored` takes the value (normalised
    // where the class says so) and the result is true; otherwise `stored` takes the class's
    // substitute, or stays as it was where the class says so, and the result is false.
    virtual bool Filter(const T& proposed, T& stored) const = 0;
    // The class's validity rule.
    virtual bool IsValid(const T& proposed) const = 0;
    // Converts a number a value has just read from a stream in place (a family filter may bring
    // an older document's number up to date); nothing by default.
    virtual void AfterRead(T& /*value*/) const {}

protected:
    static void WriteBody(PersistOStream& stream) { ParameterFilterBody::Write(stream); }
    static void ReadBody(PersistIStream& stream) { ParameterFilterBody::Read(stream); }
};

// The flag of a boolean parameter. Valid: the flag's byte is 0 or 1. Rejected: stores true.
class BooleanFilter : public ParameterFilter<BooleanFilter, bool> {
public:
    static constexpr const char* kClassID = "BooleanFilter";
    BooleanFilter() = default;
    explicit BooleanFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { WriteBody(stream); }
    bool SameKind(const BooleanFilter&) const override { return true; }
    std::shared_ptr<BooleanFilter> Clone() const override { return std::make_shared<BooleanFilter>(); }
    bool Filter(const bool& proposed, bool& stored) const override;
    // Looks at the byte itself, so a flag byte other than 0 or 1 is caught, not read as true.
    bool IsValid(const bool& proposed) const override;
};

// A character parameter's code point. Valid: below 0x1FFFFF. Rejected: stores 1.
class CharacterFilter : public ParameterFilter<CharacterFilter, std::uint32_t> {
public:
    static constexpr const char* kClassID = "CharacterFilter";
    CharacterFilter() = default;
    explicit CharacterFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { WriteBody(stream); }
    bool SameKind(const CharacterFilter&) const override { return true; }
    std::shared_ptr<CharacterFilter> Clone() const override { return std::make_shared<CharacterFilter>(); }
    bool Filter(const std::uint32_t& proposed, std::uint32_t& stored) const override;
    bool IsValid(const std::uint32_t& proposed) const override { return proposed < 0x1FFFFF; }
};

// An unsigned parameter. Every value is valid; a derived rule's rejection stores 0.
class WholeFilter : public ParameterFilter<WholeFilter, std::uint32_t> {
public:
    static constexpr const char* kClassID = "WholeFilter";
    WholeFilter() = default;
    explicit WholeFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { WriteBody(stream); }
    bool SameKind(const WholeFilter&) const override { return true; }
    std::shared_ptr<WholeFilter> Clone() const override { return std::make_shared<WholeFilter>(); }
    bool Filter(const std::uint32_t& proposed, std::uint32_t& stored) const override;
    bool IsValid(const std::uint32_t&) const override { return true; }
};

// A signed parameter. Every value is valid; a derived rule's rejection stores 0.
class IntegerFilter : public ParameterFilter<IntegerFilter, std::int32_t> {
public:
    static constexpr const char* kClassID = "IntegerFilter";
    IntegerFilter() = default;
    explicit IntegerFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { WriteBody(stream); }
    bool SameKind(const IntegerFilter&) const override { return true; }
    std::shared_ptr<IntegerFilter> Clone() const override { return std::make_shared<IntegerFilter>(); }
    bool Filter(const std::int32_t& proposed, std::int32_t& stored) const override;
    bool IsValid(const std::int32_t&) const override { return true; }
};

// A text parameter. Every text is valid (header and bytes are stored); a derived rule's
// rejection empties the stored text and keeps its header.
class StringFilter : public ParameterFilter<StringFilter, UTF8String> {
public:
    static constexpr const char* kClassID = "StringFilter";
    StringFilter() = default;
    explicit StringFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { WriteBody(stream); }
    bool SameKind(const StringFilter&) const override { return true; }
    std::shared_ptr<StringFilter> Clone() const override { return std::make_shared<StringFilter>(); }
    bool Filter(const UTF8String& proposed, UTF8String& stored) const override;
    bool IsValid(const UTF8String&) const override { return true; }
};

// A real parameter. Valid: not NaN. Rejected: stores 0. Of its kind is only a filter whose class
// is exactly RealFilter, so a family's filter never passes for the plain one.
class RealFilter : public ParameterFilter<RealFilter, double> {
public:
    static constexpr const char* kClassID = "RealFilter";
    RealFilter() = default;
    explicit RealFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { WriteBody(stream); }
    bool SameKind(const RealFilter& other) const override;
    std::shared_ptr<RealFilter> Clone() const override { return std::make_shared<RealFilter>(); }
    bool Filter(const double& proposed, double& stored) const override;
    bool IsValid(const double& proposed) const override { return proposed == proposed; }
};

// The weight between two projections. Valid: 0 <= v <= 1. Rejected: stores 0. It has no
// identifier of its own: it is stored as a RealFilter and read back as one, so after a save and
// load the weight has the plain real filter.
class ParametricFilter : public RealFilter {
public:
    ParametricFilter() = default;
    ClassID GetClassID() const override { return RealFilter::kClassID; }
    bool SameKind(const RealFilter&) const override { return true; }
    std::shared_ptr<RealFilter> Clone() const override { return std::make_shared<ParametricFilter>(); }
    bool IsValid(const double& proposed) const override { return proposed >= 0 && proposed <= 1; }
};

// An angle in degrees. Valid: not NaN; stored wrapped into [-180, 180] (both ends kept as they
// are, 540 gives -180). Rejected: stores 0. Filter applies this class's own rule, not a derived
// class's IsValid.
class DegreesFilter : public ParameterFilter<DegreesFilter, lum::Degrees> {
public:
    static constexpr const char* kClassID = "DegreesFilter";
    DegreesFilter() = default;
    explicit DegreesFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { WriteBody(stream); }
    bool SameKind(const DegreesFilter&) const override { return true; }
    std::shared_ptr<DegreesFilter> Clone() const override { return std::make_shared<DegreesFilter>(); }
    bool Filter(const lum::Degrees& proposed, lum::Degrees& stored) const override;
    bool IsValid(const lum::Degrees& proposed) const override;
};

// A standard parallel strictly between the poles: valid when -90 < v < 90, stored unwrapped.
// Rejected: stores 45. Of its kind: this class or one derived from it.
class StandardParallelFilter : public DegreesFilter {
public:
    static constexpr const char* kClassID = "StandardParallelFilter";
    StandardParallelFilter() = default;
    explicit StandardParallelFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    bool SameKind(const DegreesFilter& other) const override;
    std::shared_ptr<DegreesFilter> Clone() const override { return std::make_shared<StandardParallelFilter>(); }
    bool Filter(const lum::Degrees& proposed, lum::Degrees& stored) const override;
    bool IsValid(const lum::Degrees& proposed) const override;
};

// The same with the poles allowed: valid when -90 <= v <= 90.
class StandardParallelWithPolesFilter : public DegreesFilter {
public:
    static constexpr const char* kClassID = "StandardParallelWithPolesFilter";
    StandardParallelWithPolesFilter() = default;
    explicit StandardParallelWithPolesFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    bool SameKind(const DegreesFilter& other) const override;
    std::shared_ptr<DegreesFilter> Clone() const override { return std::make_shared<StandardParallelWithPolesFilter>(); }
    bool Filter(const lum::Degrees& proposed, lum::Degrees& stored) const override;
    bool IsValid(const lum::Degrees& proposed) const override;
};

// An angle in radians. Valid: not NaN; stored wrapped into [-pi, pi]. Rejected: stores 0.
// Filter applies this class's own rule.
class RadiansFilter : public ParameterFilter<RadiansFilter, lum::Radians> {
public:
    static constexpr const char* kClassID = "RadiansFilter";
    RadiansFilter() = default;
    explicit RadiansFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { WriteBody(stream); }
    bool SameKind(const RadiansFilter&) const override { return true; }
    std::shared_ptr<RadiansFilter> Clone() const override { return std::make_shared<RadiansFilter>(); }
    bool Filter(const lum::Radians& proposed, lum::Radians& stored) const override;
    bool IsValid(const lum::Radians& proposed) const override;
};

// A point in degrees. Valid: the point equals its own normalisation (SphericalPoint::Equals), that
// is the latitude lies in [-90, 90] and neither longitude nor height is NaN; a longitude beyond
// [-180, 180] is accepted and stored unchanged. Rejected: the stored point stays as it was.
// Filter applies this class's own rule.
class SphericalFilter : public ParameterFilter<SphericalFilter, SphericalDegrees> {
public:
    static constexpr const char* kClassID = "SphericalFilter";
    SphericalFilter() = default;
    explicit SphericalFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { WriteBody(stream); }
    bool SameKind(const SphericalFilter&) const override { return true; }
    std::shared_ptr<SphericalFilter> Clone() const override { return std::make_shared<SphericalFilter>(); }
    bool Filter(const SphericalDegrees& proposed, SphericalDegrees& stored) const override;
    bool IsValid(const SphericalDegrees& proposed) const override;
};

// A plane point. Valid: neither coordinate NaN. Rejected: the stored point stays as it was.
// Filter applies this class's own rule.
class CartesianFilter : public ParameterFilter<CartesianFilter, Vector2> {
public:
    static constexpr const char* kClassID = "CartesianFilter";
    CartesianFilter() = default;
    explicit CartesianFilter(PersistIStream& stream) { ReadBody(stream); }
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override { WriteBody(stream); }
    bool SameKind(const CartesianFilter&) const override { return true; }
    std::shared_ptr<CartesianFilter> Clone() const override { return std::make_shared<CartesianFilter>(); }
    bool Filter(const Vector2& proposed, Vector2& stored) const override;
    bool IsValid(const Vector2& proposed) const override { return proposed.IsValid(); }
};
