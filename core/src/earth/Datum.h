#pragma once
// The Earth model the rest of the program names: one GeodeticTransform record (ellipsoid,
// geodetic datum and transformation to WGS 84), persisted under "Datum". Built from a record,
// from a name or EPSG code of the built-in table, or from a stream; a value object, changed only
// through Assign and CopyFrom, usually shared as a pointer to const. Every answer comes from the
// record; the getters of a record that is not set throw DatumError 0.

#include "earth/DatumRecords.h"
#include "numerics/units/DatumAxis.h"
#include "runtime/persist/IPersistable.h"

#include <cstdint>
#include <memory>

class Datum : public IPersistable, public IDatumAxis {
public:
    static constexpr const char* kClassID = "Datum";
    static constexpr std::uint32_t kVersion = 0x3000003;  // the persisted body's version word

    // An empty record (not set).
    Datum() = default;
    Datum(const Datum& other) = default;
    Datum& operator=(const Datum& other) { return Assign(other); }
    ~Datum() override = default;

    // The record of the ellipsoid (or geodetic datum) with no transformation: empty names and
    // codes -1 where the argument has none, prime meridian 0, zero shifts and rotations, scale 1.
    static Datum FromEllipsoid(const Ellipsoid& ellipsoid);
    static Datum FromGeodeticDatum(const GeodeticDatum& datum);
    // A copy of the record.
    static Datum FromTransform(const GeodeticTransform& record);
    // From the built-in table: the transform key "datum name::method name", else the geodetic
    // datum of that name, else the ellipsoid of that name, the last two with no transformation.
    // Names are exact and case-sensitive. DatumError 1 when none exists.
    static Datum FromName(const UTF8String& name);
    // The transform of this EPSG transformation code, else the datum of this datum code, else the
    // ellipsoid of this ellipsoid code. DatumError 1 when none exists.
    static Datum FromEPSG(std::int32_t code);
    // The persisted body (after the class identifier). Refuses another version word with the
    // stream's unexpected-version error, a flattening or e² outside [0, 1] with IntRangeError,
    // axes that make no ellipsoid with DatumError 2, and an incoherent e² with Moduli::Error 1.
    // Two NaN axes are a record written unset: it is read back unset.
    static Datum FromStream(PersistIStream& stream);
    // The WGS 84 ellipsoid with no datum name and no transformation.
    static Datum WGS84();
    // The sphere of the GRS 1980 authalic radius, the default of aspects and imports.
    static Datum DefaultSphere();

    ClassID GetClassID() const override { return kClassID; }
    // The version word 0x3000003, then every field of the record; an unset record as it is.
    void Persist(PersistOStream& stream) const override;

    virtual const GeodeticTransform& GetTransformRecord() const { return fRecord; }
    virtual void CopyTransformRecordTo(GeodeticTransform& record) const { record = fRecord; }
    DistanceUnits GetSemiMajorAxis() const override { return fRecord.GetSemiMajorAxis(); }
    virtual DistanceUnits GetSemiMinorAxis() const { return fRecord.GetSemiMinorAxis(); }
    virtual Moduli GetModuli() const { return fRecord.GetModuli(); }
    virtual double GetEccentricitySquared() const { return fRecord.GetEccentricitySquared(); }
    virtual double GetFlattening() const { return fRecord.GetFlattening(); }
    virtual bool IsSphere() const { return fRecord.IsSphere(); }
    virtual bool IsEllipsoid() const { return fRecord.IsEllipsoid(); }
    // Equal records: ellipsoids, prime meridians and the seven parameters; names, method names
    // and codes aside.
    virtual bool Equals(const Datum& other) const { return fRecord == other.fRecord; }
    virtual bool NotEquals(const Datum& other) const { return !Equals(other); }
    // CopyFrom unless other is this object; returns this object.
    virtual Datum& Assign(const Datum& other) {
        if (&other != this) CopyFrom(other);
        return *this;
    }
    virtual std::shared_ptr<Datum> Clone() const { return std::make_shared<Datum>(*this); }
    // Assigns the other's record (axes kept in this record's units).
    virtual void CopyFrom(const Datum& other) { fRecord = other.fRecord; }

private:
    explicit Datum(const GeodeticTransform& record) : fRecord(record) {}

    GeodeticTransform fRecord;
};
