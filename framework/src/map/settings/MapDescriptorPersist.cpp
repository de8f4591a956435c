// The map settings record's stored forms: the current body and the flat layout of releases that
// stored versions 0x3000012 to 0x3000016.
//
// Flat layout, after the version word:
//   kind (u16), projection name (UTF8String, brought to its current spelling), test map variant
//   (u16), scale, resolution (doubles), parameters, datum (objects), projection centre, user
//   boundary, graticule, interruption (objects), y scale, x scale, rotation in degrees (doubles:
//   the placement), distortion visualisation (object), render quality (u16), generalisation level
//   (double; from 0x3000015, else 1), generalisation kind (u16; in 0x3000015 bit 15 is the Bezier
//   conversion), Bezier conversion (bool; only 0x3000016), image origin, extent minimum, extent
//   maximum, requested size (Vector2), fit request (bool), boundary policy, auxiliary latitude
//   (u16), databases (list), line styles (object), cropping present (bool) and the cropping
//   record, Tissot network (u16; from 0x3000013, else 0), projection version (u16; from 0x3000014,
//   else 768). It has no undistorted location and no blend.

#include "map/settings/DatabaseList.h"
#include "map/settings/MapDescriptor.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "graphics/linestyles/LineStyles.h"
#include "numerics/geometry/PersistGeometry.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/errors/Assertion.h"
#include "runtime/persist/IPersistable.h"
#include "runtime/persist/PersistStream.h"

namespace MapPageItemChurnDescriptor {

namespace {

// The versions whose flat records carry each later field.
constexpr std::uint32_t kFlatWithTissot = 0x3000013;
constexpr std::uint32_t kFlatWithProjectionVersion = 0x3000014;
constexpr std::uint32_t kFlatWithGeneralizationLevel = 0x3000015;
constexpr std::uint32_t kFlatWithBezierFlag = 0x3000016;
// In 0x3000015 the generalisation kind's top bit is the Bezier conversion.
constexpr std::uint16_t kBezierBit = 0x8000;

template <class T>
std::shared_ptr<const T> ReadObject(PersistIStream& stream, const ClassID& slot) {
    return IPersistable::ConstructExpecting<T>(stream, slot);
}

void RequireDrawingSettings(const Class& record) {
    const bool complete = record.fUserPathSpec && record.fGraticule && record.fDistortionSpec && record.fLineStyles;
    LUM_ASSERT(complete);
    if (!complete)
        throw IPersistable::Error(
            "MapPageItemChurnDescriptor: a map is written only with its boundary, graticule, distortion visualisation "
            "and line styles.");
}

}  // namespace

void Class::ReadBodyFields(PersistIStream& stream, Class& into) {
    into.MapParameters::Read(stream);
    std::uint16_t word = 0;
    stream.ReadUInt16(word);
    into.fKind = word;
    stream.ReadUInt16(into.fTestMapVariant);
    stream.ReadDouble(into.fResolution);
    into.fGraticule = ReadObject<Graticule::Class>(stream, "Graticule::Class");
    into.fDistortionSpec = ReadObject<DistortionSpec>(stream, DistortionSpec::kClassID);
    stream.ReadUInt16(into.fRenderQuality);
    stream.ReadDouble(into.fGeneralizationLevel);
    stream.ReadUInt16(word);
    into.fGeneralizationKind = word;
    stream.ReadBool(into.fConvertToBezier);
    DatabaseList::Read(stream, into.fDatabases);
    into.fLineStyles = ReadObject<LineStyles>(stream, LineStyles::kClassID);
    stream.ReadUInt16(into.fShowTissotNetwork);
}

PersistIStream& Class::ReadBody(PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kBodyVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    Class read(*this);
    ReadBodyFields(stream, read);
    *this = std::move(read);
    return stream;
}

void Class::WriteBody(PersistOStream& stream) const {
    RequireDrawingSettings(*this);
    stream.WriteVersion(kBodyVersion);
    MapParameters::Write(stream);
    stream.WriteUInt16(static_cast<std::uint16_t>(fKind));
    stream.WriteUInt16(fTestMapVariant);
    stream.WriteDouble(fResolution);
    fGraticule->WriteWithClassID(stream);
    fDistortionSpec->WriteWithClassID(stream);
    stream.WriteUInt16(fRenderQuality);
    stream.WriteDouble(fGeneralizationLevel);
    stream.WriteUInt16(static_cast<std::uint16_t>(fGeneralizationKind));
    stream.WriteBool(fConvertToBezier);
    DatabaseList::Write(stream, fDatabases);
    fLineStyles->WriteWithClassID(stream);
    stream.WriteUInt16(fShowTissotNetwork);
}

void Class::ReadFlatLayout(PersistIStream& stream, std::uint32_t version, Class& into) {
    std::uint16_t word = 0;
    stream.ReadUInt16(word);
    into.fKind = word;
    stream.ReadUTF8String(into.fProjectionName);
    into.NormalizeName();
    stream.ReadUInt16(into.fTestMapVariant);
    stream.ReadDouble(into.fScale);
    stream.ReadDouble(into.fResolution);
    into.fParameters = ReadObject<ProjectionParameterArray>(stream, ProjectionParameterArray::kClassID);
    into.fDatum = ReadObject<Datum>(stream, Datum::kClassID);
    into.fCenter = ProjectionCenter(stream);
    into.fUserPathSpec = ReadObject<UserPathSpec>(stream, "UserPathSpec");
    into.fGraticule = ReadObject<Graticule::Class>(stream, "Graticule::Class");
    into.fInterruption = ReadObject<IInterruption::Base>(stream, "IInterruption");
    double yScale = 0, xScale = 0, rotation = 0;
    stream.ReadDouble(yScale).ReadDouble(xScale).ReadDouble(rotation);
    into.fAffineTransformation = PlacementFromScales(yScale, xScale, rotation);
    into.fDistortionSpec = ReadObject<DistortionSpec>(stream, DistortionSpec::kClassID);
    stream.ReadUInt16(into.fRenderQuality);
    into.fGeneralizationLevel = 1;
    if (version >= kFlatWithGeneralizationLevel) stream.ReadDouble(into.fGeneralizationLevel);
    stream.ReadUInt16(word);
    into.fConvertToBezier = false;
    if (version == kFlatWithGeneralizationLevel) {
        into.fConvertToBezier = (word & kBezierBit) != 0;
        word &= static_cast<std::uint16_t>(~kBezierBit);
    }
    into.fGeneralizationKind = word;
    if (version >= kFlatWithBezierFlag) stream.ReadBool(into.fConvertToBezier);
    ReadVector2(stream, into.fImageOrigin);
    ReadVector2(stream, into.fExtentMin);
    ReadVector2(stream, into.fExtentMax);
    ReadVector2(stream, into.fRequestedSize);
    stream.ReadBool(into.fFitToRequestedSize);
    stream.ReadUInt16(word);
    into.fBoundaryPolicy = word;
    stream.ReadUInt16(word);
    into.fAuxiliaryLatitude = word;
    DatabaseList::Read(stream, into.fDatabases);
    into.fLineStyles = ReadObject<LineStyles>(stream, LineStyles::kClassID);
    bool cropped = false;
    stream.ReadBool(cropped);
    into.fCropping = cropped ? ReadCropSettings(stream) : nullptr;
    into.fShowTissotNetwork = 0;
    if (version >= kFlatWithTissot) stream.ReadUInt16(into.fShowTissotNetwork);
    into.fProjectionVersion = kVersionOfUnversionedMaps;
    if (version >= kFlatWithProjectionVersion) stream.ReadUInt16(into.fProjectionVersion);
    into.fHasUndistortedLocation = false;
    into.fBlendedProjection = nullptr;
}

PersistIStream& Class::ReadStored(PersistIStream& stream) {
    const PersistObjectVersion version = stream.ReadVersion();
    if (version < kOldestVersion || version > kNewestVersion) PersistIStream::RaiseUnexpectedVersion(version);
    // Read into a fresh record: nothing of this one survives a successful read.
    Class read;
    if (version >= kFirstBodyVersion) {
        if (const PersistObjectVersion body = stream.ReadVersion(); body != kBodyVersion)
            PersistIStream::RaiseUnexpectedVersion(body);
        ReadBodyFields(stream, read);
    } else {
        ReadFlatLayout(stream, version, read);
    }
    *this = std::move(read);
    return stream;
}

PersistIStream& Class::Read(PersistIStream& stream) {
    Class read;
    read.ReadStored(stream);
    read.RebuildKeepingExtent();
    *this = std::move(read);
    return stream;
}

void Class::Write(PersistOStream& stream) const {
    RequireDrawingSettings(*this);
    stream.WriteVersion(kVersion);
    WriteBody(stream);
}

}  // namespace MapPageItemChurnDescriptor
