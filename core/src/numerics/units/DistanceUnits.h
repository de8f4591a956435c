#pragma once
// A length: a number with its shared unit. Arithmetic between lengths of different units
// converts through metres into the units of the left operand; lengths of the same unit combine
// their numbers directly. Copies share the unit object. Every value has a unit.

#include "numerics/units/DistanceUnitsAgent.h"

#include <memory>

class IDatumAxis;
class AreaUnits;
class PersistOStream;
class PersistIStream;

class DistanceUnits {
public:
    using Agent = std::shared_ptr<const DistanceUnitsAgent>;

    // NaN metres.
    DistanceUnits();
    DistanceUnits(Agent units, double value) noexcept : fUnits(std::move(units)), fValue(value) {}

    static DistanceUnits Meters(double x);
    // x times the semimajor axis of the datum.
    static DistanceUnits Ellipsoidal(const IDatumAxis& datum, double x);
    // x times other, in other's units.
    static DistanceUnits Scaled(double x, const DistanceUnits& other) { return {other.fUnits, other.fValue * x}; }

    double GetValue() const noexcept { return fValue; }
    const Agent& GetUnits() const noexcept { return fUnits; }
    double ToMeters() const { return fUnits->ToMeters(fValue); }

    // "DistanceUnits", the version word 0x3000000, the unit with its class identifier and data,
    // then the value as a double.
    void Write(PersistOStream& stream) const;
    // Reads that form. A wrong identifier, a version word other than 0x3000000 (of the value or
    // of its unit) or an unknown unit class throws the stream's errors; an object of a class that
    // is not a unit throws "Error reading object stream.  Found ClassID(^1) but expected
    // ClassID(DistanceUnitsAgent)." and is not kept.
    static DistanceUnits Read(PersistIStream& stream);

    // Keeps this value's units and takes other's length.
    DistanceUnits& ConvertFrom(const DistanceUnits& other) {
        fValue = InUnitsOf(other);
        return *this;
    }

    friend DistanceUnits operator*(const DistanceUnits& d, double x) { return {d.fUnits, d.fValue * x}; }
    friend DistanceUnits operator+(const DistanceUnits& a, const DistanceUnits& b) { return {a.fUnits, a.fValue + a.InUnitsOf(b)}; }
    // The ratio of two lengths.
    friend double operator/(const DistanceUnits& a, const DistanceUnits& b) { return a.fValue / a.InUnitsOf(b); }
    // Same unit: the numbers exactly. Otherwise within 1e-7 relative (absolute below 1).
    friend bool operator==(const DistanceUnits& a, const DistanceUnits& b);
    friend bool operator!=(const DistanceUnits& a, const DistanceUnits& b) { return !(a == b); }
    friend bool operator<(const DistanceUnits& a, const DistanceUnits& b) { return a.fValue < a.InUnitsOf(b); }
    // The area in a's unit squared.
    friend AreaUnits operator*(const DistanceUnits& a, const DistanceUnits& b);

private:
    // other's length expressed in this value's units (other's number itself in the same unit).
    double InUnitsOf(const DistanceUnits& other) const {
        return fUnits->IsSameUnit(*other.fUnits) ? other.fValue : fUnits->FromMeters(other.ToMeters());
    }

    Agent fUnits;
    double fValue;
};

// An area: a number in a unit of length squared. Made by multiplying two lengths; used for
// ratios of areas.
class AreaUnits {
public:
    AreaUnits(double value, DistanceUnits::Agent units) noexcept : fValue(value), fUnits(std::move(units)) {}

    double GetValue() const noexcept { return fValue; }
    const DistanceUnits::Agent& GetUnits() const noexcept { return fUnits; }
    double ToSquareMeters() const {
        const double metres = fUnits->ToMeters(1);
        return fValue * metres * metres;
    }

    // The ratio of two areas.
    friend double operator/(const AreaUnits& a, const AreaUnits& b) {
        if (a.fUnits->IsSameUnit(*b.fUnits)) return a.fValue / b.fValue;
        const double perMeter = a.fUnits->FromMeters(1);
        return a.fValue / (b.ToSquareMeters() * perMeter * perMeter);
    }

private:
    double fValue;
    DistanceUnits::Agent fUnits;
};
