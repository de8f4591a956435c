#pragma once
// A unit of length. Values of DistanceUnits share one agent; an agent converts to and from metres
// and names its kind by a 32-bit identifier, the lookup3 hash of its class identifier, computed
// once per class on the first construction of an object of that class.
//
// Ten fixed units are empty objects. The ellipsoidal unit carries a length L in metres, the
// semimajor axis of the datum it was made from: two ellipsoidal units are the same unit only
// when their lengths agree too, so lengths of different datums convert through metres.
// Every unit class is a persistable class registered under its class identifier.

#include "runtime/persist/IPersistable.h"

#include <cstdint>

class DistanceUnitsAgent : public IPersistable {
public:
    // Persist writes the version word 0x3000000; the ellipsoidal unit then its length in metres.
    // x units in metres; x metres in this unit.
    virtual double ToMeters(double x) const = 0;
    virtual double FromMeters(double x) const = 0;
    // The identifier of the unit kind: the same for every object of a class.
    virtual std::uint32_t GetUnitID() const = 0;

    // The same kind, and for a unit with a length of its own (the ellipsoidal one) the same
    // length. Values in the same unit combine without conversion.
    bool IsSameUnit(const DistanceUnitsAgent& other) const {
        return this == &other || (GetUnitID() == other.GetUnitID() && ToMeters(1) == other.ToMeters(1));
    }

protected:
    DistanceUnitsAgent() = default;
};

namespace DistanceUnitsDetail {
// The hash of a class identifier's characters, without a terminator.
std::uint32_t UnitIDOf(const char* classID);
}  // namespace DistanceUnitsDetail
