/*
 * Converts lengths between metres and eleven units, ten with a fixed factor and one whose factor
 * is given at run time. A fixed unit supplies its identifier and its two conversions, and the
 * template base it derives from adds the unit id and the persistence. The objects do not change
 * after construction, so many lengths can share one. ToMeters and FromMeters of a class must stay
 * inverse to each other, since lengths of different units meet in metres.
 */
#pragma once
// The unit classes of DistanceUnits. Each is registered as a persistable class under its class
// identifier ("Kilometers", "Meters", ...).

#include "numerics/units/DistanceUnitsAgent.h"

namespace DistanceUnitsDetail {
// The version word of every unit class.
void WriteUnitVersion(PersistOStream& stream);
}  // namespace DistanceUnitsDetail

// The identifier and its per-class unit id for the fixed units. The id is computed on the first
// construction of an object of the class (a function-local static is the once-guard).
template <class Derived>
class FixedDistanceUnit : public DistanceUnitsAgent {
public:
    // Derived is still incomplete when this base is instantiated; its kClassID can be named
    // because member bodies are instantiated only on use, when the class is complete.
    ClassID GetClassID() const override { return Derived::kClassID; }
    void Persist(PersistOStream& stream) const override;
    std::uint32_t GetUnitID() const override { return UnitID(); }

protected:
    FixedDistanceUnit() { UnitID(); }

private:
    static std::uint32_t UnitID() {
        static const std::uint32_t id = DistanceUnitsDetail::UnitIDOf(Derived::kClassID);
        return id;
    }
};

class KilometerClass final : public FixedDistanceUnit<KilometerClass> {
public:
    static constexpr const char* kClassID = "Kilometers";
    double ToMeters(double x) const override { return x * 1000; }
    // 0.001 has no exact binary form, so a trip to metres and back may differ from x in the last
    // digit.
    double FromMeters(double x) const override { return x * 0.001; }
};

class MeterClass final : public FixedDistanceUnit<MeterClass> {
public:
    static constexpr const char* kClassID = "Meters";
    double ToMeters(double x) const override { return x; }
    double FromMeters(double x) const override { return x; }
};

class CentimeterClass final : public FixedDistanceUnit<CentimeterClass> {
public:
    static constexpr const char* kClassID = "Centimeters";
    double ToMeters(double x) const override { return x * 0.01; }
    double FromMeters(double x) const override { return x * 100; }
};

class MillimeterClass final : public FixedDistanceUnit<MillimeterClass> {
public:
    static constexpr const char* kClassID = "Millimeters";
    double ToMeters(double x) const override { return x * 0.001; }
    double FromMeters(double x) const override { return x * 1000; }
};

class MileClass final : public FixedDistanceUnit<MileClass> {
public:
    static constexpr const char* kClassID = "Miles";
    double ToMeters(double x) const override { return x * 1609.344; }
    // 1609.344 is 5280 feet of 0.3048 m.
    double FromMeters(double x) const override { return x / 1609.344; }
};

class NauticalMileClass final : public FixedDistanceUnit<NauticalMileClass> {
public:
    static constexpr const char* kClassID = "NauticalMiles";
    double ToMeters(double x) const override { return x * 1852; }
    double FromMeters(double x) const override { return x / 1852; }
};

class FootClass final : public FixedDistanceUnit<FootClass> {
public:
    static constexpr const char* kClassID = "Feet";
    double ToMeters(double x) const override { return x * 0.3048; }
    double FromMeters(double x) const override { return x / 0.3048; }
};

class InchClass final : public FixedDistanceUnit<InchClass> {
public:
    static constexpr const char* kClassID = "Inches";
    double ToMeters(double x) const override { return x * 0.0254; }
    double FromMeters(double x) const override { return x / 0.0254; }
};

// A typographic point, 1/72 inch.
class PointClass final : public FixedDistanceUnit<PointClass> {
public:
    static constexpr const char* kClassID = "Points";
    // 72 points give 72 * 2.54 / 7200 = 0.0254 m, one inch.
    double ToMeters(double x) const override { return x * 2.54 / 7200; }
    double FromMeters(double x) const override { return x * 7200 / 2.54; }
};

class LightyearClass final : public FixedDistanceUnit<LightyearClass> {
public:
    static constexpr const char* kClassID = "Lightyears";
    // Doubles of this size are 2 apart; the factor is even and so is held exactly.
    double ToMeters(double x) const override { return x * 9460528436447504.0; }
    double FromMeters(double x) const override { return x / 9460528436447504.0; }
};

// Multiples of a length L in metres: the semimajor axis of a datum.
class EllipsoidalClass final : public DistanceUnitsAgent {
public:
    static constexpr const char* kClassID = "Ellipsoidal";

    // The length must be finite and not 0, because FromMeters divides by it.
    explicit EllipsoidalClass(double lengthInMeters);

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // One id serves all lengths; IsSameUnit tells two of these units apart by comparing
    // ToMeters(1), which is the length.
    std::uint32_t GetUnitID() const override;
    double ToMeters(double x) const override { return x * fLength; }
    double FromMeters(double x) const override { return x / fLength; }

    double GetLength() const noexcept { return fLength; }

private:
    double fLength;
};

template <class Derived>
void FixedDistanceUnit<Derived>::Persist(PersistOStream& stream) const {
    // No factor is written: the class identifier in the stream already determines a fixed unit,
    // and its reader needs nothing more than the version.
    DistanceUnitsDetail::WriteUnitVersion(stream);
}
