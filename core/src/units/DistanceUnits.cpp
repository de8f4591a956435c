/*
 * Builds distances as a value paired with a shared unit object, and compares them across units by
 * way of meters.
 */
#include "units/DistanceUnits.h"

#include "datum/DatumAxis.h"
#include "hash/Hash.h"
#include "units/DistanceUnitClasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::uint32_t DistanceUnitsDetail::UnitIDOf(const char* classID) { return Hash::Lookup3(classID, std::strlen(classID)); }

EllipsoidalClass::EllipsoidalClass(double lengthInMeters) : fLength(lengthInMeters) { GetUnitID(); }

std::uint32_t EllipsoidalClass::GetUnitID() const {
    // Hashed on the first call only; the initialization of a local static is thread-safe.
    static const std::uint32_t id = DistanceUnitsDetail::UnitIDOf(kClassID);
    return id;
}

DistanceUnits::DistanceUnits() : fUnits(std::make_shared<MeterClass>()), fValue(std::nan("")) {}

DistanceUnits DistanceUnits::Meters(double x) { return {std::make_shared<MeterClass>(), x}; }

DistanceUnits DistanceUnits::Ellipsoidal(const IDatumAxis& datum, double x) {
    return {std::make_shared<EllipsoidalClass>(datum.GetSemiMajorAxis().ToMeters()), x};
}

bool operator==(const DistanceUnits& a, const DistanceUnits& b) {
    if (a.fUnits->IsSameUnit(*b.fUnits)) return a.fValue == b.fValue;
    // Different units compare in a's unit, within 1e-7 of the larger magnitude but at least 1e-7.
    // For 1000 against 1000.00005 the bound is about 1e-4, so they are equal. A NaN on either side
    // makes the last comparison false.
    const double c = a.fUnits->FromMeters(b.ToMeters());
    const double m = std::isnan(c) ? std::fabs(a.fValue) : std::max(std::fabs(c), std::fabs(a.fValue));
    const double t = std::isnan(m) ? 1.0 : std::max(1.0, m);
    return t * 1e-7 > std::fabs(a.fValue - c);
}

AreaUnits operator*(const DistanceUnits& a, const DistanceUnits& b) { return {a.fValue * a.InUnitsOf(b), a.fUnits}; }
