// The projection specification's stored form.

#include "catalogue/spec/ProjectionSpec.h"

#include "catalogue/registry/ProjectionNameRules.h"
#include "catalogue/spec/BlendComponents.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/IntRange.h"
#include "numerics/geometry/PersistGeometry.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projectionbase/ProjectionError.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistStream.h"

namespace {

using lum::kRadiansPerDegree;

// How many blends the reading thread is inside: their components are read by the map settings,
// which read a specification again.
thread_local int tBlendLevels = 0;

// Counts one blend level for as long as it lives, so the count falls again even when a component
// read throws. Copying is deleted because a copy's destructor would lower the count without having
// raised it.
class BlendLevel {
public:
    BlendLevel() { ++tBlendLevels; }
    ~BlendLevel() { --tBlendLevels; }
    BlendLevel(const BlendLevel&) = delete;
    BlendLevel& operator=(const BlendLevel&) = delete;
};


// Reads the blend that follows the flag into `spec`, its centre already read.
void ReadBlend(PersistIStream& stream, ProjectionSpec& spec) {
    // The count here is the number of blends already open on this thread: the 32nd nested blend
    // finds 31 and passes, the 33rd finds 32 and is refused.
    if (tBlendLevels >= ProjectionSpec::kMostBlendLevels)
        throw Formatting::Exception("Error reading object stream.  Blended projections nested deeper than 32 levels.");
    double weight = 0;
    stream.ReadDouble(weight);
    spec.fBlendFraction = UnitInterval::Check(weight);
    // Holding the pointer locally keeps the implementation alive through both component reads,
    // even if another thread installs a different one meanwhile.
    const std::shared_ptr<const BlendComponents> components = BlendComponents::Installed();
    if (!components) throw ProjectionError(ProjectionError::kMissingDependency);
    // Must stay in scope for both component reads, since either may come back here through the
    // specification at the head of its own record.
    const BlendLevel level;
    const BlendComponents::SharedBlock first = components->ReadRebuilt(stream);
    const BlendComponents::SharedBlock second = components->ReadRebuilt(stream);
    spec.fBlendedProjection = components->MakeBlend(first, second, spec.fCenter, weight);
}

}  // namespace

// The placement before 0x3000001: the identity with a and c scaled by s2 and b and d by s1, then
// turned by r degrees.
Matrix22 ProjectionSpec::PlacementFromScales(double s1, double s2, double r) {
    GraphicsMatrix m;
    // Scaling comes before turning. With s1 = 2, s2 = 3 and r = 0 the rows become (3, 0) and (0,
    // 2).
    m[0] = {m[0].x * s2, m[0].y * s1};
    m[1] = {m[1].x * s2, m[1].y * s1};
    m.Rotate(r * kRadiansPerDegree);
    return m.Linear();
}

PersistIStream& ProjectionSpec::Read(PersistIStream& stream) {
    ProjectionSpec read;
    const PersistObjectVersion version = stream.ReadVersion();
    if (version != kVersion && version != kPlacementByScalesVersion) PersistIStream::RaiseUnexpectedVersion(version);
    stream.ReadUTF8String(read.fProjectionName);
    read.NormalizeName();
    read.fParameters = IPersistable::ConstructExpecting<ProjectionParameterArray>(stream, ProjectionParameterArray::kClassID);
    read.fDatum = IPersistable::ConstructExpecting<Datum>(stream, Datum::kClassID);
    // The record holds the option in 16 bits while the member has 32, so it is read through a
    // local of the stored width.
    std::uint16_t option = 0;
    stream.ReadUInt16(option);
    read.fAuxiliaryLatitude = option;
    read.fCenter = ProjectionCenter(stream);
    // The older form holds the y scale, the x scale and an angle, and no undistorted location, so
    // fHasUndistortedLocation keeps its default of false. The rest of the record is the same in
    // both versions.
    if (version == kPlacementByScalesVersion) {
        double s1 = 0, s2 = 0, r = 0;
        stream.ReadDouble(s1).ReadDouble(s2).ReadDouble(r);
        read.fAffineTransformation = PlacementFromScales(s1, s2, r);
    } else {
        double a = 0, b = 0, c = 0, d = 0;
        // The order is the one Write uses: first row x and y, then second row x and y.
        stream.ReadDouble(a).ReadDouble(b).ReadDouble(c).ReadDouble(d);
        read.fAffineTransformation = Matrix22(a, b, c, d);
        stream.ReadBool(read.fHasUndistortedLocation);
        if (read.fHasUndistortedLocation) stream.ReadDouble(read.fUndistortedLatitude).ReadDouble(read.fUndistortedLongitude);
    }
    stream.ReadUInt16(read.fProjectionVersion);
    read.fInterruption = IPersistable::ConstructExpecting<IInterruption::Base>(stream, "IInterruption");
    bool cropped = false;
    stream.ReadBool(cropped);
    if (cropped) read.fCropping = ReadCropSettings(stream);
    bool blended = false;
    stream.ReadBool(blended);
    if (blended) ReadBlend(stream, read);
    *this = std::move(read);
    return stream;
}

void ProjectionSpec::Write(PersistOStream& stream) const {
    // These three have no presence flag in the record, so an empty one could not be expressed, and
    // the code below dereferences them.
    if (!fParameters || !fDatum || !fInterruption)
        throw IPersistable::Error("ProjectionSpec: a specification is written only with its parameters, datum and interruption.");
    // The blend's blocks are fetched before the first value is written, so a missing
    // implementation or a failure in Components leaves the stream untouched. The same `components`
    // pointer writes them later, whatever is installed in between.
    std::pair<BlendComponents::SharedBlock, BlendComponents::SharedBlock> blocks;
    std::shared_ptr<const BlendComponents> components;
    if (fBlendedProjection) {
        components = BlendComponents::Installed();
        if (!components) throw ProjectionError(ProjectionError::kMissingDependency);
        blocks = components->Components(*fBlendedProjection);
    }

    // The current version is written whatever was read: a specification loaded from the older form
    // goes out with its scales and angle as a matrix.
    stream.WriteVersion(kVersion);
    stream.WriteUTF8String(fProjectionName);
    fParameters->WriteWithClassID(stream);
    fDatum->WriteWithClassID(stream);
    stream.WriteUInt16(static_cast<std::uint16_t>(fAuxiliaryLatitude));
    fCenter.Write(stream);
    stream.WriteDouble(fAffineTransformation[0].x).WriteDouble(fAffineTransformation[0].y);
    stream.WriteDouble(fAffineTransformation[1].x).WriteDouble(fAffineTransformation[1].y);
    stream.WriteBool(fHasUndistortedLocation);
    if (fHasUndistortedLocation) stream.WriteDouble(fUndistortedLatitude).WriteDouble(fUndistortedLongitude);
    stream.WriteUInt16(fProjectionVersion);
    fInterruption->WriteWithClassID(stream);
    stream.WriteBool(fCropping != nullptr);
    if (fCropping) WriteCropSettings(stream, *fCropping);
    stream.WriteBool(fBlendedProjection != nullptr);
    if (fBlendedProjection) {
        // ReadBlend takes these back in the same order: weight, first block, second block.
        stream.WriteDouble(fBlendFraction);
        components->Write(stream, *blocks.first);
        components->Write(stream, *blocks.second);
    }
}

void ProjectionSpec::NormalizeName() { NormalizeProjectionName(fProjectionName); }

std::shared_ptr<const PostProjectionCropping> ProjectionSpec::ReadCropSettings(PersistIStream& stream) {
    const PersistObjectVersion version = stream.ReadVersion();
    // The crop record has a version word of its own. It equals kPlacementByScalesVersion in value,
    // but the two are checked separately and can change separately.
    if (version != PostProjectionCropping::kVersion) PersistIStream::RaiseUnexpectedVersion(version);
    auto cropping = std::make_shared<PostProjectionCropping>();
    ReadRect2(stream, cropping->fCropRectangle);
    stream.ReadBool(cropping->fConstrained).ReadDouble(cropping->fWidthRatio);
    return cropping;
}

// Writes no presence flag; the caller does that before calling. The field order must match
// ReadCropSettings.
void ProjectionSpec::WriteCropSettings(PersistOStream& stream, const PostProjectionCropping& cropping) {
    stream.WriteVersion(PostProjectionCropping::kVersion);
    WriteRect2(stream, cropping.fCropRectangle);
    stream.WriteBool(cropping.fConstrained).WriteDouble(cropping.fWidthRatio);
}
