#pragma once
// Interruption schemes: how a world map is cut into lobes. A scheme is a small persistable value
// held by shared pointer. For the full projection it makes the forward interceptor that projects
// each point in its lobe, builds the interrupted map's outline, and may fix the projection centre.
// Projection descriptors name the empty scheme (MakeNil) as their default.

#include "runtime/exceptions/CodedError.h"
#include "projection/object/IProjection.h"
#include "runtime/persist/IPersistable.h"

#include <cstdint>
#include <exception>
#include <memory>

class ForwardInterceptor;
class InverseInterceptor;

namespace IInterruption {

class Base : public IPersistable {
public:
    // The interceptor that takes over the full projection's forward step for this class.
    virtual std::shared_ptr<ForwardInterceptor> MakeForwardInterceptor(const IProjection& projectionClass) const = 0;
    // The interceptor that takes the forward interceptor's images back through the class's own
    // inverse; empty (the base's answer) where the scheme or the class has none, and the full
    // projection then inverts the interrupted map numerically.
    virtual std::shared_ptr<InverseInterceptor> MakeInverseInterceptor(const IProjection& projectionClass) const;
    virtual std::shared_ptr<Base> Clone() const = 0;
    // The interrupted map's outline, its curves evaluated through `projection` (which must outlive
    // the outline); an empty pointer when the scheme adds none.
    virtual IProjection::Boundary BuildBoundary(const ForwardTransformation& projection) const = 0;
    virtual bool IsNil() const { return false; }
    // Writes the centre the scheme asks for into `center` (where it has one) and answers whether
    // the scheme fixes the map's centre.
    virtual bool GetFixedCenter(ProjectionCenter& center) const = 0;
    // 1 for every scheme.
    virtual std::int32_t GetVersion() const { return 1; }
    // The class identifier's text.
    virtual ClassID GetName() const = 0;
    // The other scheme is of the same class with the same parameters.
    virtual bool IsSameKind(const Base& other) const = 0;

    ClassID GetClassID() const final { return GetName(); }
};

// The empty scheme: the class projects every point itself. Persisted as its version word alone.
class Nil final : public Base {
public:
    static constexpr const char* kClassID = "IInterruption::Nil";

    void Persist(PersistOStream& stream) const override;
    std::shared_ptr<ForwardInterceptor> MakeForwardInterceptor(const IProjection& projectionClass) const override;
    std::shared_ptr<Base> Clone() const override { return std::make_shared<Nil>(); }
    IProjection::Boundary BuildBoundary(const ForwardTransformation&) const override { return nullptr; }
    bool IsNil() const override { return true; }
    bool GetFixedCenter(ProjectionCenter&) const override { return false; }
    ClassID GetName() const override { return kClassID; }
    bool IsSameKind(const Base& other) const override { return other.IsNil(); }

    // Reads what Persist writes (after the class identifier).
    static std::shared_ptr<Nil> Read(PersistIStream& stream);
};

std::shared_ptr<Base> MakeNil();

class Error : public lum::CodedError<Error> {
public:
    enum : std::int32_t {
        kUnorderedLongitudePairs = 0,
        kGoreCount,                    // globe gores outside 3 to 45
        kRosetteCount,                 // rosette lobes outside 2 to 45
        kUnknownKind,                  // a kind code outside 0 to 10; it has no sentence of its own
    };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kUnorderedLongitudePairs, "IInterruption: Longitude pairs are unordered"},
        {kGoreCount, "IInterruption: Gore count must be between 3 and 45"},
        {kRosetteCount, "IInterruption: Gore count must be between 2 and 45"},
    };
    static constexpr const char* kUnknownText = "IInterruption::Error: unknown error";
};

}  // namespace IInterruption
