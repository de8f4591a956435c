/*
 * Builds, compares, multiplies and persists lengths, and registers the readers that recreate their
 * units. A length is written as a header, then its unit with the unit's own identifier and
 * version, then the number; Read takes the parts in the same order and gets the unit from the
 * reader registered under its identifier. The registration runs during static initialisation, so
 * lengths can be read only after that.
 */
#include "numerics/units/DistanceUnits.h"

#include "numerics/units/DatumAxis.h"
#include "numerics/hash/Hash.h"
#include "runtime/persist/PersistStream.h"
#include "numerics/units/DistanceUnitClasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::uint32_t DistanceUnitsDetail::UnitIDOf(const char* classID) { return Hash::Lookup3(classID, std::strlen(classID)); }

// Calling GetUnitID here has the hash computed with the first object.
EllipsoidalClass::EllipsoidalClass(double lengthInMeters) : fLength(lengthInMeters) { GetUnitID(); }

std::uint32_t EllipsoidalClass::GetUnitID() const {
    static const std::uint32_t id = DistanceUnitsDetail::UnitIDOf(kClassID);
    return id;
}

// NaN makes a default length unequal to each other length, itself included.
DistanceUnits::DistanceUnits() : fUnits(std::make_shared<MeterClass>()), fValue(std::nan("")) {}

DistanceUnits DistanceUnits::Meters(double x) { return {std::make_shared<MeterClass>(), x}; }

DistanceUnits DistanceUnits::Ellipsoidal(const IDatumAxis& datum, double x) {
    // The axis is reduced to a number of metres now; the unit keeps no link to the datum.
    return {std::make_shared<EllipsoidalClass>(datum.GetSemiMajorAxis().ToMeters()), x};
}

bool operator==(const DistanceUnits& a, const DistanceUnits& b) {
    if (a.fUnits->IsSameUnit(*b.fUnits)) return a.fValue == b.fValue;
    // b is brought into a's units, so the tolerance is counted in them: for 5 km against 5000.0004
    // m, c is 5.0000004, the limit about 5e-7 and the difference 4e-7, which counts as equal.
    const double c = a.fUnits->FromMeters(b.ToMeters());
    // A NaN on either side is kept out of the scale, yet still makes the last comparison false.
    const double m = std::isnan(c) ? std::fabs(a.fValue) : std::max(std::fabs(c), std::fabs(a.fValue));
    const double t = std::isnan(m) ? 1.0 : std::max(1.0, m);
    return t * 1e-7 > std::fabs(a.fValue - c);
}

// 2 km times 500 m is 2 * 0.5 = 1 square kilometre.
AreaUnits operator*(const DistanceUnits& a, const DistanceUnits& b) { return {a.fValue * a.InUnitsOf(b), a.fUnits}; }

void DistanceUnitsDetail::WriteUnitVersion(PersistOStream& stream) { stream.WriteVersion(kPersistVersion); }

void EllipsoidalClass::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kPersistVersion);
    stream.WriteDouble(fLength);
}

void DistanceUnits::Write(PersistOStream& stream) const {
    stream.WriteClassID("DistanceUnits");
    stream.WriteVersion(kPersistVersion);
    fUnits->WriteWithClassID(stream);
    stream.WriteDouble(fValue);
}

DistanceUnits DistanceUnits::Read(PersistIStream& stream) {
    IPersistable::ExpectClassID("DistanceUnits", stream);
    const PersistObjectVersion version = stream.ReadVersion();
    if (version != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(version);
    // A damaged or foreign stream may name any registered class here; anything but a unit is
    // refused like a wrong identifier.
    std::shared_ptr<const DistanceUnitsAgent> units =
        IPersistable::ConstructExpecting<DistanceUnitsAgent>(stream, "DistanceUnitsAgent");
    double value;
    stream.ReadDouble(value);
    return {std::move(units), value};
}

namespace {

void ReadUnitVersion(PersistIStream& stream) {
    const PersistObjectVersion version = stream.ReadVersion();
    if (version != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(version);
}

template <class Unit>
IPersistable* ReadFixedUnit(PersistIStream& stream) {
    // The version is checked before the object is made, so a refused stream leaves nothing to
    // free; the caller owns the returned pointer.
    ReadUnitVersion(stream);
    return new Unit();
}

IPersistable* ReadEllipsoidalUnit(PersistIStream& stream) {
    ReadUnitVersion(stream);
    double length;
    stream.ReadDouble(length);
    return new EllipsoidalClass(length);
}

// A new unit class needs its own entry here, or lengths in it can be written but not read back.
struct RegisterUnitClasses {
    RegisterUnitClasses() {
        IPersistable::RegisterClass(KilometerClass::kClassID, ReadFixedUnit<KilometerClass>);
        IPersistable::RegisterClass(MeterClass::kClassID, ReadFixedUnit<MeterClass>);
        IPersistable::RegisterClass(CentimeterClass::kClassID, ReadFixedUnit<CentimeterClass>);
        IPersistable::RegisterClass(MillimeterClass::kClassID, ReadFixedUnit<MillimeterClass>);
        IPersistable::RegisterClass(MileClass::kClassID, ReadFixedUnit<MileClass>);
        IPersistable::RegisterClass(NauticalMileClass::kClassID, ReadFixedUnit<NauticalMileClass>);
        IPersistable::RegisterClass(FootClass::kClassID, ReadFixedUnit<FootClass>);
        IPersistable::RegisterClass(InchClass::kClassID, ReadFixedUnit<InchClass>);
        IPersistable::RegisterClass(PointClass::kClassID, ReadFixedUnit<PointClass>);
        IPersistable::RegisterClass(LightyearClass::kClassID, ReadFixedUnit<LightyearClass>);
        IPersistable::RegisterClass(EllipsoidalClass::kClassID, ReadEllipsoidalUnit);
    }
} gRegisterUnitClasses;

}  // namespace
