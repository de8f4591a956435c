#include "map/settings/MapParameters.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "projection/object/IProjection.h"
#include "projectionbase/ProjectionError.h"
#include "numerics/geometry/PersistGeometry.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/errors/Assertion.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/IPersistable.h"
#include "runtime/persist/PersistStream.h"

#include <cmath>

namespace {

// Restores a record's rebuilding flag however a rebuild ends.
class RebuildingFlag {
public:
    RebuildingFlag(bool& flag, bool value) : fFlag(flag), fSaved(flag) { flag = value; }
    ~RebuildingFlag() { fFlag = fSaved; }
    RebuildingFlag(const RebuildingFlag&) = delete;
    RebuildingFlag& operator=(const RebuildingFlag&) = delete;

private:
    bool& fFlag;
    bool fSaved;
};

bool HasNoNaN(Vector2 v) noexcept { return !std::isnan(v.x) && !std::isnan(v.y); }

// A request this close to the width already reached ends the fitting.
constexpr double kFitTolerancePixels = 2;

}  // namespace

bool MapParameters::HasExtent() const noexcept { return HasNoNaN(fExtentMin) && HasNoNaN(fExtentMax); }

void MapParameters::BuildProjections() {
    if (!fBlendedProjection) {
        BuildFullProjection();
        return;
    }
    // A blend is made anew about the record's centre from its two component maps.
    const std::shared_ptr<const BlendComponents> components = BlendComponents::Installed();
    if (!components) throw ProjectionError(ProjectionError::kMissingDependency);
    const auto blocks = components->Components(*fBlendedProjection);
    const std::shared_ptr<IProjection> blend = components->MakeBlend(blocks.first, blocks.second, fCenter, fBlendFraction);
    const std::shared_ptr<const Datum> datum = blend->GetDatum();
    FinishFullProjection(blend, datum && datum->IsSphere(), blend->GetCenter());
    fBlendedProjection = blend;
}

void MapParameters::Rebuild() {
    BuildProjections();
    LUM_ASSERT(fUserPathSpec != nullptr);
    if (!fUserPathSpec) throw Formatting::Exception("MapParameters::Rebuild: a map is rebuilt only with its boundary.");
    if (fBoundaryPolicy == kMovesWithCenter) {
        // The boundary is given about the centre (0, 0, 0): carried from there to the map's centre.
        const CoordinateRotation rotation(fCenter, ProjectionCenter(0, 0, 0));
        fUserPath = fUserPathSpec->MakeUserPath(rotation);
    } else {
        fUserPath = fUserPathSpec->MakeUserPathForRange();
    }
    LUM_ASSERT(fFullProjection != nullptr && fBaseProjection != nullptr);

    for (int pass = 0; pass < 2; ++pass) {
        // A record never laid out has no width yet: its first pass lays it out at the stored scale.
        if (fFitToRequestedSize && fWidth > 0) fScale = fRequestedSize.x / fWidth * fScale;
        fMatrix.SetScale(fScale * lum::kDegreesPerRadian);
        fFullProjection->SetUserBoundary(fUserPath);
        if (!(fRebuilding && HasExtent() && !fFitToRequestedSize)) {
            // Lay the map out anew: the grid's corners and the plane point at its top-left corner.
            std::int32_t width = 0, height = 0;
            IRangeMap::Measurements more;
            more.width = &width;
            more.height = &height;
            more.planeCorner = &fImageOrigin;
            IRangeMap::RangeMap::MeasureForProjection(fBaseProjection, fFullProjection, fUserPath, fMatrix.Linear(),
                                                      fExtentMin, fExtentMax, more);
        }
        // The map over the grid, its top-left corner at the scaled plane corner: a laid-out record
        // and every copy or reading of it get the same grid, insets and image size. (A size request
        // changes the scale, so it always lays the map out anew.)
        const GraphicsMatrix toMap = GraphicsMatrix::FromMatrix22(fMatrix.Linear(), fImageOrigin * fMatrix.Linear());
        fRangeMap = IRangeMap::RangeMap::MakeFreeRangeMap(fBaseProjection, fFullProjection, fUserPath, toMap,
                                                          fExtentMin, fExtentMax);
        LUM_ASSERT(fRangeMap != nullptr);
        if (!fRangeMap) throw Formatting::Exception("MapParameters::Rebuild: no range map.");
        fRangeWidth = fRangeMap->Width();
        fRangeHeight = fRangeMap->Height();
        const double sx = std::fabs(toMap.GetScaleX()), sy = std::fabs(toMap.GetScaleY());
        fMatrixPixelsPerDegree = (sx == sy ? sx : std::sqrt(sx * sy)) * lum::kRadiansPerDegree;
        fMatrix = fRangeMap->GetMatrix(1, false);
        int top = 0, left = 0, bottom = 0, right = 0;
        fRangeMap->GetInsets(top, left, bottom, right);
        fWidth = fRangeWidth - static_cast<std::uint32_t>(left + right);
        fHeight = fRangeHeight - static_cast<std::uint32_t>(top + bottom);
        if (!fFitToRequestedSize || std::fabs(fRequestedSize.x - fWidth) < kFitTolerancePixels) break;
    }
    fFitToRequestedSize = false;
}

void MapParameters::OwnProjections() {
    if (fBaseProjection) fBaseProjection = fBaseProjection->CloneFull();
    if (fFullProjection) fFullProjection = fFullProjection->CloneFull();
}

void MapParameters::RebuildKeepingExtent() {
    const RebuildingFlag flag(fRebuilding, true);
    Rebuild();
}

void MapParameters::ReadFields(PersistIStream& stream, MapParameters& into) {
    into.ProjectionSpec::Read(stream);
    stream.ReadDouble(into.fScale);
    into.fUserPathSpec = IPersistable::ConstructExpecting<UserPathSpec>(stream, "UserPathSpec");
    ReadVector2(stream, into.fRequestedSize);
    stream.ReadBool(into.fFitToRequestedSize);
    std::uint16_t policy = 0;
    stream.ReadUInt16(policy);
    into.fBoundaryPolicy = policy;
    ReadVector2(stream, into.fImageOrigin);
    ReadVector2(stream, into.fExtentMin);
    ReadVector2(stream, into.fExtentMax);
}

PersistIStream& MapParameters::Read(PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    MapParameters read;
    ReadFields(stream, read);
    static_cast<ProjectionSpec&>(*this) = static_cast<const ProjectionSpec&>(read);
    fScale = read.fScale;
    fUserPathSpec = std::move(read.fUserPathSpec);
    fRequestedSize = read.fRequestedSize;
    fFitToRequestedSize = read.fFitToRequestedSize;
    fBoundaryPolicy = read.fBoundaryPolicy;
    fImageOrigin = read.fImageOrigin;
    fExtentMin = read.fExtentMin;
    fExtentMax = read.fExtentMax;
    return stream;
}

void MapParameters::Write(PersistOStream& stream) const {
    LUM_ASSERT(fUserPathSpec != nullptr);
    if (!fUserPathSpec) throw IPersistable::Error("MapParameters: a map is written only with its boundary.");
    stream.WriteVersion(kVersion);
    ProjectionSpec::Write(stream);
    stream.WriteDouble(fScale);
    fUserPathSpec->WriteWithClassID(stream);
    WriteVector2(stream, fRequestedSize);
    stream.WriteBool(fFitToRequestedSize);
    stream.WriteUInt16(static_cast<std::uint16_t>(fBoundaryPolicy));
    WriteVector2(stream, fImageOrigin);
    WriteVector2(stream, fExtentMin);
    WriteVector2(stream, fExtentMax);
}
