#pragma once
// The plain records of an Earth model. Ellipsoid: an ellipsoid of revolution with its derived
// constants. GeodeticDatum: an Ellipsoid plus a datum name, a prime meridian and an EPSG datum
// code. GeodeticTransform: a GeodeticDatum plus the seven parameters of its transformation to
// WGS 84, the name of that transformation and an EPSG transformation code. Each record extends
// the one before, so it can be read wherever the one before is read.
//
// A record is "set" once its derived values (flattening, eccentricity, moduli) are worked out;
// the getters of a record that is not set throw DatumError 0. EPSG codes are -1 where there are
// none. Equality and matching ignore names and codes. Lookups of the built-in records by name
// and code are those of the table (DatumTable.h).

#include "numerics/elliptic/Moduli.h"
#include "numerics/geometry/IntRange.h"
#include "numerics/units/DistanceUnits.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <limits>

class Datum;

class Ellipsoid {
public:
    // The empty record: no name, axes NaN metres, flattening and e² NaN, moduli (0, 1), no code,
    // not set.
    Ellipsoid();
    Ellipsoid(const Ellipsoid&) = default;
    // Copies every field, but assigns each axis in the units this record already holds
    // (converted through metres).
    Ellipsoid& operator=(const Ellipsoid& other);

    // From both axes (each in its own units). DatumError 2 unless a is a finite positive length
    // and b a length in [0, a] (see CheckAxes): whatever is made here can be stored and read
    // back. Equal axes make a sphere (f = e² = 0); otherwise f = 1 - b/a and e² = 1 - (b/a)²,
    // worked out without overflow or underflow at any size. Moduli::Error 1 when the pair
    // (e, b/a) is incoherent.
    static Ellipsoid FromAxes(const UTF8String& name, const DistanceUnits& a, const DistanceUnits& b, std::int32_t code);
    // From a and f: b = a (1 - f) in metres (never longer than a), e² = f (2 - f); k' = 1 - f.
    // DatumError 2 as FromAxes, also for f NaN or a b that has no finite length in metres.
    static Ellipsoid FromFlattening(const UTF8String& name, const DistanceUnits& a, UnitInterval f, std::int32_t code);
    // From a and e²: b = a √(1 - e²) in the units of a, then as FromAxes (e² NaN: DatumError 2).
    static Ellipsoid FromEccentricitySquared(const UTF8String& name, const DistanceUnits& a, UnitInterval e2,
                                             std::int32_t code);
    // The built-in ellipsoid of this name or EPSG ellipsoid code; DatumError 1 when there is none.
    static Ellipsoid FromName(const UTF8String& name);
    static Ellipsoid FromEPSG(std::int32_t code);

    // Copies of the axes with their units; the pair (e, b/a); e²; f. DatumError 0 when not set.
    DistanceUnits GetSemiMajorAxis() const;
    DistanceUnits GetSemiMinorAxis() const;
    Moduli GetModuli() const;
    double GetEccentricitySquared() const;
    double GetFlattening() const;
    // a equal (or not equal) to b as lengths. DatumError 0 when not set.
    bool IsSphere() const;
    bool IsEllipsoid() const;

    bool IsSet() const noexcept { return fSet; }
    bool IsDefinedByFlattening() const noexcept { return fDefinedByFlattening; }
    const UTF8String& GetName() const noexcept { return fName; }
    std::int32_t GetEllipsoidEPSGCode() const noexcept { return fEPSGCode; }

    // Both set and equal semimajor axes; then equal semiminor axes, or else equal moduli, or
    // else equal e², or else equal flattenings.
    bool operator==(const Ellipsoid& other) const;
    // round(precision · a) and round(precision · b) equal for both, halves to even, each axis
    // as the number held in its own units (metres throughout the table: at precision 10000, to
    // 0.1 mm). NaN never matches.
    bool Matches(const Ellipsoid& other, double precision) const;

private:
    friend class Datum;

    // DatumError 2 unless a's number is finite and positive, b's number is at least 0, both
    // units have a finite positive size, both lengths are finite in metres and a is not shorter
    // than b. The one test of every record made here and of every record read (Datum).
    static void CheckAxes(const DistanceUnits& a, const DistanceUnits& b);
    // Works out the moduli from e² and 1 - f or b/a, and marks the record set.
    void Finish();

    UTF8String fName;
    DistanceUnits fSemiMajorAxis;
    DistanceUnits fSemiMinorAxis;
    UnitInterval fFlattening;
    Moduli fModuli;
    UnitInterval fEccentricitySquared;
    std::int32_t fEPSGCode = -1;
    bool fSet = false;
    bool fDefinedByFlattening = false;
};

class GeodeticDatum : public Ellipsoid {
public:
    // Empty ellipsoid, no datum name, prime meridian NaN, code -1.
    GeodeticDatum() = default;
    // The ellipsoid with no datum name, prime meridian 0 and code -1.
    explicit GeodeticDatum(const Ellipsoid& ellipsoid);

    // The ellipsoid under a datum name, prime meridian (radians from Greenwich) and code.
    static GeodeticDatum FromEllipsoid(const UTF8String& datumName, const Ellipsoid& ellipsoid, double primeMeridian,
                                       std::int32_t code);
    // The built-in geodetic datum of this name, else the built-in ellipsoid of that name made
    // into a datum; DatumError 1 when neither exists.
    static GeodeticDatum FromName(const UTF8String& name);
    // The same by EPSG datum code, else by EPSG ellipsoid code.
    static GeodeticDatum FromEPSG(std::int32_t code);

    // The EPSG datum code; DatumError 0 when not set.
    std::int32_t GetEPSGCode() const;
    const UTF8String& GetDatumName() const noexcept { return fDatumName; }
    double GetPrimeMeridian() const noexcept { return fPrimeMeridian; }

    // Equal ellipsoids and equal prime meridians.
    bool operator==(const GeodeticDatum& other) const;
    // Matching ellipsoids and prime meridians equal to 1/precision degree.
    bool Matches(const GeodeticDatum& other, double precision) const;

private:
    friend class Datum;

    UTF8String fDatumName;
    double fPrimeMeridian = std::numeric_limits<double>::quiet_NaN();  // radians
    std::int32_t fDatumEPSGCode = -1;
};

class GeodeticTransform : public GeodeticDatum {
public:
    // Empty datum, no method name, all seven parameters NaN, code -1.
    GeodeticTransform() = default;
    // The ellipsoid or datum with no transformation: zero shifts and rotations, scale 1, no
    // method name, code -1.
    explicit GeodeticTransform(const Ellipsoid& ellipsoid);
    explicit GeodeticTransform(const GeodeticDatum& datum);
    // A copy of the record the datum holds.
    explicit GeodeticTransform(const Datum& datum);

    // Every field as given: translations in metres, rotations in radians, scale as a factor.
    static GeodeticTransform FromParameters(const UTF8String& methodName, const GeodeticDatum& datum, double dX,
                                            double dY, double dZ, double rX, double rY, double rZ, double scale,
                                            std::int32_t code);
    // The built-in transform "datum name::method name"; with an empty method name, else the
    // datum (or ellipsoid) of that name with no transformation. DatumError 1 when none exists.
    static GeodeticTransform FromName(const UTF8String& datumName, const UTF8String& methodName);
    // The built-in transform of this EPSG transformation code, else the datum of this datum
    // code, else the ellipsoid of this ellipsoid code, the last two with no transformation.
    static GeodeticTransform FromEPSG(std::int32_t code);

    const UTF8String& GetMethodName() const noexcept { return fMethodName; }
    double GetDX() const noexcept { return fDX; }
    double GetDY() const noexcept { return fDY; }
    double GetDZ() const noexcept { return fDZ; }
    double GetRX() const noexcept { return fRX; }
    double GetRY() const noexcept { return fRY; }
    double GetRZ() const noexcept { return fRZ; }
    double GetScale() const noexcept { return fScale; }
    std::int32_t GetTransformEPSGCode() const noexcept { return fTransformEPSGCode; }

    // Equal datums and the seven parameters equal as numbers.
    bool operator==(const GeodeticTransform& other) const;
    // Matching datums; shifts to 1/precision metre, rotations to 1/precision second of arc,
    // scales to 1/precision.
    bool Matches(const GeodeticTransform& other, double precision) const;

private:
    friend class Datum;

    UTF8String fMethodName;
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    double fDX = kNaN, fDY = kNaN, fDZ = kNaN;  // metres
    double fRX = kNaN, fRY = kNaN, fRZ = kNaN;  // radians
    double fScale = kNaN;
    std::int32_t fTransformEPSGCode = -1;
};
