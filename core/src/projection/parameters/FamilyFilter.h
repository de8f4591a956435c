#pragma once
// The frame of a projection family's own filter class. A family filter is a class of its own,
// stored under its own identifier, over one of the base filters (or over another family filter).
// This frame gives it its identity: the identifier, the one-word body (the version word
// 0x3000000), its kind (the class itself or one derived from it) and copies of itself. What it
// accepts, and what it stores in place of a refused value, are the base's until the family
// overrides IsValid and Filter with its own range.
//
// Self names its identifier as `static constexpr const char* kClassID` and has a default
// constructor and a stream constructor; Self(PersistIStream&) : FamilyFilter(stream) reads the
// one-word body. A filter with fields of its own overrides Persist and reads them itself.

#include "projection/parameters/ParameterFilters.h"
#include "runtime/persist/PersistStream.h"

#include <memory>
#include <utility>

template <class Self, class Base>
class FamilyFilter : public Base {
public:
    // The root filter class of the template instance (RealFilter, DegreesFilter, ...).
    using Kind = typename decltype(std::declval<const Base&>().Clone())::element_type;

    ClassID GetClassID() const override { return Self::kClassID; }
    void Persist(PersistOStream& stream) const override { ParameterFilterBody::Write(stream); }
    bool SameKind(const Kind& other) const override { return dynamic_cast<const Self*>(&other) != nullptr; }
    std::shared_ptr<Kind> Clone() const override { return std::make_shared<Self>(static_cast<const Self&>(*this)); }

protected:
    FamilyFilter() = default;
    // Reads the one-word body; refuses any version word but 0x3000000.
    explicit FamilyFilter(PersistIStream& stream) { ParameterFilterBody::Read(stream); }
    // For a filter that reads its own body.
    struct NoBody {};
    explicit FamilyFilter(NoBody) {}
};
