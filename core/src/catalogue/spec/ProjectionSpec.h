#pragma once
// The record from which a map rebuilds its projection: which projection (by name), with which
// parameters, on which datum and auxiliary latitude, centred where, placed how on the plane,
// interrupted and cropped how, undistorted at one location, perhaps blended with a second map's
// projection; and, once built, the full projections made from all that. It begins every map's
// settings, travels inside documents, and is copied member by member (shared members shared).
//
// Stored form (each value with its type tag on a typed stream):
//   version word 0x3000001 (0x3000000 is read too: the older placement, see Read)
//   name (UTF8String); parameters, datum (objects with class identifiers)
//   auxiliary-latitude option (u16)
//   centre: class identifier "ProjectionCenter", version 0x3000001, latitude, longitude, rotation
//   placement a, b, c, d (doubles); has undistorted location (bool), then latitude and longitude
//     in degrees when it has one
//   projection version (u16); interruption (object with class identifier)
//   has crop settings (bool), then: version 0x3000000, rectangle (Rect2), constrained (bool),
//     width ratio (double)
//   is blended (bool), then: weight (double), two map-settings records (BlendComponents)
//
// Auxiliary-latitude option: 0 disabled, 1 unspecified (chosen by the build), 2 none,
// 3 conformal, 4 authalic, 5 rectifying, 6 parametric, 7 geocentric.

#include "numerics/geometry/Matrix22.h"
#include "numerics/geometry/Rect2.h"
#include "projectionbase/ProjectionCenter.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <limits>
#include <memory>

class Datum;
class IFullProjection;
class IProjection;
class IProjectionDescriptor;
class PersistIStream;
class PersistOStream;
class ProjectionParameterArray;
class SphericalTransform;
namespace IInterruption {
class Base;
}

// How a map is cropped after projection. Held by shared pointer and replaced whole; the
// specification only stores the last two fields for the boundaries dialog.
struct PostProjectionCropping {
    static constexpr std::uint32_t kVersion = 0x3000000;

    // The plane rectangle the map's range is cropped to.
    Rect2 fCropRectangle;
    // The crop keeps a fixed width-to-height ratio.
    bool fConstrained = false;
    // The constrained crop's fixed width over the rectangle's width.
    double fWidthRatio = std::numeric_limits<double>::quiet_NaN();
};

class ProjectionSpec {
public:
    static constexpr std::uint32_t kVersion = 0x3000001;
    static constexpr std::uint32_t kPlacementByScalesVersion = 0x3000000;
    // Blends nest in their components at most this deep.
    static constexpr int kMostBlendLevels = 32;

    enum AuxiliaryLatitude : std::int32_t {
        kDisabled = 0, kUnspecified = 1, kNone = 2, kConformal = 3, kAuthalic = 4, kRectifying = 5,
        kParametric = 6, kGeocentric = 7,
    };

    // ---- the record ----
    UTF8String fProjectionName;
    std::shared_ptr<const ProjectionParameterArray> fParameters;
    std::shared_ptr<const Datum> fDatum;
    std::int32_t fAuxiliaryLatitude = kUnspecified;
    // Radians; every build rewrites it with the centre the projection really uses.
    ProjectionCenter fCenter;
    // The plane's scale and rotation, row-vector convention (GraphicsMatrix).
    Matrix22 fAffineTransformation = Matrix22::Identity();
    bool fHasUndistortedLocation = false;
    double fUndistortedLatitude = std::numeric_limits<double>::quiet_NaN();   // degrees
    double fUndistortedLongitude = std::numeric_limits<double>::quiet_NaN();  // degrees
    // The version of the projection last built (0 asks for the current form).
    std::uint16_t fProjectionVersion = 0;
    std::shared_ptr<const IInterruption::Base> fInterruption;
    std::shared_ptr<const PostProjectionCropping> fCropping;
    // The second projection's weight in a blend (0..1).
    double fBlendFraction = std::numeric_limits<double>::quiet_NaN();
    // Built: the rotation from the aspect's centre to the projection's, and back.
    std::shared_ptr<const SphericalTransform> fCenterRotation;
    std::shared_ptr<const SphericalTransform> fInverseCenterRotation;
    // The blend of two maps' projections; empty for an ordinary map.
    std::shared_ptr<const IProjection> fBlendedProjection;
    // Built: class, datum, interruption, crop and plane transforms, without the centre rotation.
    std::shared_ptr<IFullProjection> fBaseProjection;
    // Built: the complete projection the map uses.
    std::shared_ptr<IFullProjection> fFullProjection;

    // ---- stored form ----
    // Reads a record into a fresh specification and replaces this one with it only once the
    // whole record has been read (the built members become empty); a failed read changes
    // nothing. Refused: a version word other than the two above, or a crop record's other than
    // 0x3000000 (the stream's unexpected-version error); parameters, a datum or an interruption
    // of another class (the class-mismatch error naming "ProjectionParameterArray", "Datum" or
    // "IInterruption"); a blend weight below 0 or above 1 (IntRangeError 0 or 1); a blend nested
    // in more than kMostBlendLevels levels, counted on the reading thread ("Error reading object
    // stream.  Blended projections nested deeper than 32 levels.", before the level is read); a
    // blend while no BlendComponents are installed (ProjectionError 1). The name is brought to
    // its current spelling. Returns the stream.
    PersistIStream& Read(PersistIStream& stream);
    // Writes the current form. Refuses, before writing anything, a specification without
    // parameters, datum or interruption (IPersistable::Error), and a blend while no
    // BlendComponents are installed (ProjectionError 1).
    void Write(PersistOStream& stream) const;
    // Outdated projection names take their current spelling (NormalizeProjectionName).
    void NormalizeName();
    // The nested crop record (after its flag).
    static std::shared_ptr<const PostProjectionCropping> ReadCropSettings(PersistIStream& stream);
    static void WriteCropSettings(PersistOStream& stream, const PostProjectionCropping& cropping);
    // The placement stored before 0x3000001 (and by the flat map records): the identity with a and
    // c scaled by `s2` (the x scale) and b and d by `s1` (the y scale), then turned by `r` degrees.
    static Matrix22 PlacementFromScales(double s1, double s2, double r);

    // ---- building ----
    // MakeProjectionClass, then FinishFullProjection. All or nothing: on any error the
    // specification is left exactly as it was.
    void BuildFullProjection();
    // Finds the projection by name (ProjectionManagerError 1 when unknown), chooses the aspect
    // that fits the centre, datum, auxiliary latitude and projection version (ProjectionFactoryError
    // 0 when the descriptor offers none) and creates the class through its factory, giving a
    // sphere-only aspect a sphere of a fitting radius for an ellipsoidal datum. The factory's
    // refusals are repaired, at most three attempts in all: a refused datum (6) becomes the one
    // the aspect asks for, refused parameters (2 to 5, and weights outside 0..1) the factory's
    // defaults (a copy); other codes, and the third failure, are thrown. A name that is not among
    // the factory's menu names becomes its first. Commits the repairs only on success. Gives the
    // aspect's centre for the class's second centre and whether the aspect takes only a sphere.
    std::shared_ptr<const IProjection> MakeProjectionClass(ProjectionCenter& adjustedCenter, bool& sphereOnly);
    // Wraps the class into the base and full projections: datum, interruption, crop rectangle,
    // auxiliary latitude, placement, undistorted location and the rotation from `adjustedCenter`
    // to the class's second centre; then takes the class's centre and version. All or nothing;
    // ProjectionError 4 when the location to be undistorted is not on the map.
    void FinishFullProjection(std::shared_ptr<const IProjection> projectionClass, bool sphereOnly,
                              const ProjectionCenter& adjustedCenter);

private:
    std::shared_ptr<const IProjection> MakeClassInPlace(ProjectionCenter& adjustedCenter, bool& sphereOnly);
    void FinishInPlace(const std::shared_ptr<const IProjection>& projectionClass, bool sphereOnly,
                       const ProjectionCenter& adjustedCenter);
};

// The auxiliary latitude the Datum command proposes for a projection at `center` on `datum` (a
// sphere counts as WGS 84): 2 (none) when the fitting aspect takes more than a sphere, else 4
// (authalic) for an equal-area projection, 3 (conformal) for a conformal one, 5 (rectifying)
// otherwise. ProjectionFactoryError 0 when the descriptor offers no aspect.
std::int32_t DefaultAuxiliaryLatitude(const IProjectionDescriptor& descriptor, const ProjectionCenter& center,
                                      const Datum& datum);
