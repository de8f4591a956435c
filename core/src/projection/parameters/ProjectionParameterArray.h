#pragma once
// A projection's parameters in positional order, each with its two state flags. Projections read
// their parameters by position, so the order is part of each projection's contract. A value
// object may be shared by several arrays; only Clone and the copy constructor copy values.
//
// Stored body: version word 0x3000000; the state count n (u32); n states, each two bools
// (visible, active); the value count (u32, equal to n); the values, each as its class
// identifier and body.

#include "projection/parameters/ProjectionParameterValue.h"
#include "runtime/persist/IPersistable.h"

#include <cstdint>
#include <memory>
#include <vector>

// The two flags beside each parameter, each 0 or 1.
struct ParameterState {
    // The parameter is offered to the user (the parameters dialog, the map description).
    std::uint8_t visible = 1;
    // Carried with the parameter: set on append, copied, compared and stored.
    std::uint8_t active = 1;

    friend bool operator==(const ParameterState&, const ParameterState&) = default;
};

class ProjectionParameterArray : public IPersistable {
public:
    static constexpr const char* kClassID = "ProjectionParameterArray";

    ProjectionParameterArray() = default;
    // A deep copy: every value cloned by its own Clone (sharing its filter), every state copied.
    ProjectionParameterArray(const ProjectionParameterArray& other);
    ProjectionParameterArray& operator=(const ProjectionParameterArray&) = delete;
    // Reads the body. Refused, with nothing kept: a version word other than 0x3000000 (the
    // unexpected-version error); a count the stream cannot hold (its read-past-end error); a
    // value count other than the state count (IPersistable::Error "ProjectionParameterArray: the
    // stored parameter states and values differ in number."); an object that is no parameter
    // value (the class-mismatch error naming "ProjectionParameterValue"); and every error of the
    // values' own readers.
    explicit ProjectionParameterArray(PersistIStream& stream);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    std::unique_ptr<ProjectionParameterArray> Clone() const { return std::make_unique<ProjectionParameterArray>(*this); }

    // Appends a share of `value` (not a copy) with the state (visible, active); no check is made.
    void Append(std::shared_ptr<ProjectionParameterValue> value, std::uint8_t visible, std::uint8_t active);
    std::uint64_t Count() const { return fValues.size(); }
    // The value at i, to read or to replace in place; i must be below Count.
    std::shared_ptr<ProjectionParameterValue>& Value(std::uint64_t i) { return fValues[i]; }
    const std::shared_ptr<ProjectionParameterValue>& Value(std::uint64_t i) const { return fValues[i]; }
    // The flags of parameter i (below Count; the first 65536 parameters only).
    bool IsVisible(std::uint16_t i) const { return fStates[i].visible != 0; }
    bool IsActive(std::uint16_t i) const { return fStates[i].active != 0; }
    // Clears the visible flag of parameter i.
    void Hide(std::uint16_t i) { fStates[i].visible = 0; }

    // Equal when both have as many values and, position by position, equal states and values
    // that report no difference (ProjectionParameterValue::Differs: labels and filters do not
    // count).
    bool Equals(const ProjectionParameterArray& other) const;

private:
    std::vector<ParameterState> fStates;
    std::vector<std::shared_ptr<ProjectionParameterValue>> fValues;
};
