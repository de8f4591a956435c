/*
 * Copies, stores, restores and compares two parallel sequences, state flags and values, that
 * belong together by index. The stream constructor reads what Persist writes in the same order, so
 * a change to one must be made in the other. Each stored count is held against the bytes left
 * before its loop runs, so that a damaged count fails at once instead of driving a long run of
 * allocations.
 */
#include "projection/parameters/ProjectionParameterArray.h"

#include "runtime/persist/PersistStream.h"

namespace {

// The fewest bytes an untagged class identifier takes (version word and length byte); bounds a
// stored value count.
constexpr std::uint64_t kMinValueBytes = 5;

// Refuses a count of records of at least `minBytes` each that the stream cannot hold.
void CheckCount(PersistIStream& stream, std::uint64_t count, std::uint64_t minBytes) {
    // Dividing the bytes left, rather than multiplying the count, cannot overflow: 11 bytes at 5
    // each admit 2 records, so a count of 3 is refused.
    if (count > stream.BytesAvailable() / minBytes) stream.RaiseReadPastEnd();
}

}  // namespace

ProjectionParameterArray::ProjectionParameterArray(const ProjectionParameterArray& other) : IPersistable(other) {
    fStates.reserve(other.fValues.size());
    fValues.reserve(other.fValues.size());
    for (std::size_t i = 0; i < other.fValues.size(); ++i) {
        // Cloning goes by position, so one value object standing at two positions becomes two
        // separate objects in the copy.
        fValues.push_back(other.fValues[i]->Clone());
        fStates.push_back(other.fStates[i]);
    }
}

ProjectionParameterArray::ProjectionParameterArray(PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    std::uint32_t stateCount = 0;
    stream.ReadUInt32(stateCount);
    // A state is two bools, taken as 6 bytes in a typed stream and 2 otherwise: 10 bytes left
    // admit 1 state or 5.
    CheckCount(stream, stateCount, stream.fTyped ? 6 : 2);
    for (std::uint32_t i = 0; i < stateCount; ++i) {
        bool visible = false;
        bool active = false;
        stream.ReadBool(visible).ReadBool(active);
        fStates.push_back({static_cast<std::uint8_t>(visible), static_cast<std::uint8_t>(active)});
    }
    std::uint32_t valueCount = 0;
    stream.ReadUInt32(valueCount);
    // Every operation on an array takes the two sequences to be of one length.
    if (valueCount != stateCount)
        throw IPersistable::Error("ProjectionParameterArray: the stored parameter states and values differ in number.");
    CheckCount(stream, valueCount, kMinValueBytes);
    for (std::uint32_t i = 0; i < valueCount; ++i)
        fValues.push_back(ConstructExpecting<ProjectionParameterValue>(stream, "ProjectionParameterValue"));
}

void ProjectionParameterArray::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kPersistVersion);
    stream.WriteUInt32(static_cast<std::uint32_t>(fStates.size()));
    for (const ParameterState& state : fStates) stream.WriteBool(state.visible != 0).WriteBool(state.active != 0);
    stream.WriteUInt32(static_cast<std::uint32_t>(fValues.size()));
    for (const auto& value : fValues) value->WriteWithClassID(stream);
}

void ProjectionParameterArray::Append(std::shared_ptr<ProjectionParameterValue> value, std::uint8_t visible,
                                      std::uint8_t active) {
    // When this push throws, nothing has been added yet, so only the second push needs undoing.
    fStates.push_back({visible, active});
    try {
        fValues.push_back(std::move(value));
    } catch (...) {
        fStates.pop_back();  // the two sequences keep one length
        throw;
    }
}

bool ProjectionParameterArray::Equals(const ProjectionParameterArray& other) const {
    if (fValues.size() != other.fValues.size()) return false;
    for (std::size_t i = 0; i < fValues.size(); ++i) {
        // A scalar value holding NaN differs even from itself, so an array with one is unequal to
        // its own copy.
        if (!(fStates[i] == other.fStates[i]) || fValues[i]->Differs(*other.fValues[i])) return false;
    }
    return true;
}
