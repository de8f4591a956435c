/*
 * Builds Datum values from ellipsoids, datums, codes and streams, and writes and reads their
 * persisted body. Persist and FromStream go through the same untagged fields in the same order, so
 * a change to one needs the matching change to the other and a new kVersion. A static object
 * registers FromStream under the class identifier, so that streams can create a Datum from it.
 */
#include "earth/Datum.h"

#include "earth/DatumError.h"

#include "numerics/geometry/AngleValues.h"
#include "numerics/geometry/PersistGeometry.h"
#include "runtime/persist/PersistStream.h"

#include <cmath>

Datum Datum::FromEllipsoid(const Ellipsoid& ellipsoid) { return Datum(GeodeticTransform(ellipsoid)); }

Datum Datum::FromGeodeticDatum(const GeodeticDatum& datum) { return Datum(GeodeticTransform(datum)); }

Datum Datum::FromTransform(const GeodeticTransform& record) { return Datum(record); }

Datum Datum::FromEPSG(std::int32_t code) { return Datum(GeodeticTransform::FromEPSG(code)); }

Datum Datum::WGS84() { return FromName("WGS 84"); }

Datum Datum::DefaultSphere() { return FromName("Sphere: GRS 1980 authalic"); }

void Datum::Persist(PersistOStream& stream) const {
    const GeodeticTransform& r = fRecord;
    stream.WriteVersion(kVersion);
    stream.WriteUTF8String(r.fName);
    r.fSemiMajorAxis.Write(stream);
    r.fSemiMinorAxis.Write(stream);
    stream.WriteDouble(r.fFlattening);
    stream.WriteDouble(r.fModuli.GetK());
    stream.WriteDouble(r.fEccentricitySquared);
    stream.WriteUInt32(static_cast<std::uint32_t>(r.fEPSGCode));
    stream.WriteBool(r.fSet);
    stream.WriteBool(r.fDefinedByFlattening);
    stream.WriteUTF8String(r.fDatumName);
    WriteLongitude(stream, Longitude(r.fPrimeMeridian));
    stream.WriteUInt32(static_cast<std::uint32_t>(r.fDatumEPSGCode));
    stream.WriteUTF8String(r.fMethodName);
    // The order of the seven values is part of the format and must match the list in FromStream:
    // swapping two would load without complaint and give another transformation.
    for (const double x : {r.fDX, r.fDY, r.fDZ, r.fRX, r.fRY, r.fRZ, r.fScale}) stream.WriteDouble(x);
    stream.WriteUInt32(static_cast<std::uint32_t>(r.fTransformEPSGCode));
}

namespace {

double ReadDouble(PersistIStream& stream) {
    double x;
    stream.ReadDouble(x);
    return x;
}

// Undoes the cast in Persist: a code of -1 is written as 4294967295 and comes back as -1.
std::int32_t ReadCode(PersistIStream& stream) {
    std::uint32_t code;
    stream.ReadUInt32(code);
    return static_cast<std::int32_t>(code);
}

bool ReadFlag(PersistIStream& stream) {
    bool flag;
    stream.ReadBool(flag);
    return flag;
}

}  // namespace

Datum Datum::FromStream(PersistIStream& stream) {
    GeodeticTransform r;
    const PersistObjectVersion version = stream.ReadVersion();
    // Checked before any field is read, because the layout below holds for this version alone.
    if (version != kVersion) PersistIStream::RaiseUnexpectedVersion(version);
    stream.ReadUTF8String(r.fName);
    r.fSemiMajorAxis = DistanceUnits::Read(stream);
    r.fSemiMinorAxis = DistanceUnits::Read(stream);
    // Both axes NaN: a record that was written unset, and is read back unset. Otherwise the axes
    // must make an ellipsoid, by the test every record made in the program passes; a stream is
    // outside input.
    const bool unset = std::isnan(r.fSemiMajorAxis.GetValue()) && std::isnan(r.fSemiMinorAxis.GetValue());
    // Only two NaN axes skip this test; a record with a single NaN axis still goes through it.
    if (!unset) Ellipsoid::CheckAxes(r.fSemiMajorAxis, r.fSemiMinorAxis);
    r.fFlattening = ReadDouble(stream);
    ReadDouble(stream);  // the eccentricity: rebuilt from e² below
    r.fEccentricitySquared = ReadDouble(stream);
    r.fEPSGCode = ReadCode(stream);
    // Values that are not kept must still be read, or each later field would be taken from the
    // wrong place in the stream.
    ReadFlag(stream);  // the set flag: the record is set by finishing it
    r.fDefinedByFlattening = ReadFlag(stream);
    stream.ReadUTF8String(r.fDatumName);
    Longitude primeMeridian;
    ReadLongitude(stream, primeMeridian);
    r.fPrimeMeridian = primeMeridian.ToScalar();
    r.fDatumEPSGCode = ReadCode(stream);
    stream.ReadUTF8String(r.fMethodName);
    for (double* x : {&r.fDX, &r.fDY, &r.fDZ, &r.fRX, &r.fRY, &r.fRZ, &r.fScale}) *x = ReadDouble(stream);
    r.fTransformEPSGCode = ReadCode(stream);
    // Comes last because it completes the record from the fields read above. An unset record skips
    // it and so stays unset, whatever flag the stream held.
    if (!unset) r.Finish();
    return Datum(r);
}

namespace {

struct Registration {
    // Runs during static initialization. The factory reads the body by value and copies it into a
    // heap object, since it has to return a pointer.
    Registration() {
        IPersistable::RegisterClass(Datum::kClassID,
                                    [](PersistIStream& stream) -> IPersistable* { return new Datum(Datum::FromStream(stream)); });
    }
} gRegistration;

}  // namespace
