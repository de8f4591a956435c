#pragma once
// The vocabulary through which commands, dialogs and scripts read and change a map: numbered
// attributes, each with one value type in a std::any. MapSettings::Class offers it; the map page
// item implements it over its current settings record, and MapSettings::OverRecord implements it
// over a record held alone (what the tests and any caller without a page item use).
//
// Ids and value types (read / set):
//   0  none: not readable / reset the projection to its defaults
//   1  double: nominal scale (representative fraction) / fScale from it
//   2  double: semimajor axis in metres / read only
//   3  double: resolution, pixels per point / keeping the size on paper
//   4  Vector2: image width and height / a size request (width used)
//   5  UTF8String: projection name / change projection retaining everything
//   6  shared_ptr<const ProjectionParameterArray>        7  shared_ptr<const Graticule::Class> (set: a clone)
//   8  ProjectionCenter                                  9  shared_ptr<const Datum>
//   10 vector<DatabaseAttr::Class>                        11 shared_ptr<const UserPathSpec>
//   12 shared_ptr<const LineStyles> (set: a copy)         13 uint16_t render quality
//   14 AffineValue (a, b, c, d)                           15 MapParameters::BoundaryPolicy
//   16, 17 shared_ptr<const SphericalTransform>: the centre rotation and its inverse / read only
//   18 shared_ptr<const IInterruption::Base>              19 ExtentValue / read only
//   20 ProjectionSpec::AuxiliaryLatitude                  21 shared_ptr<const DistortionSpec>
//   22 shared_ptr<const PostProjectionCropping>           23 MapPageItemChurnDescriptor::DescriptorKind
//   24 ChangeProjectionDialogOutput (read: the name, every flag true)
//   25 GeneralizationKind                                 26 Vector2 image origin / read only
//   27 uint16_t Tissot network                            28 uint16_t projection version
//   29 double generalisation level                        30 bool Bezier conversion
//   31 UndistortedLocationValue (whether, latitude, longitude in degrees)

#include "map/settings/MapDescriptor.h"

#include <any>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace MapAttribute {

enum Id : int {
    kResetProjection = 0, kNominalScale = 1, kSemiMajorAxis = 2, kResolution = 3, kSize = 4, kProjectionName = 5,
    kParameters = 6, kGraticule = 7, kCenter = 8, kDatum = 9, kDatabases = 10, kBoundary = 11, kLineStyles = 12,
    kRenderQuality = 13, kAffineTransformation = 14, kBoundaryPolicy = 15, kCenterRotation = 16,
    kInverseCenterRotation = 17, kInterruption = 18, kExtent = 19, kAuxiliaryLatitude = 20, kDistortionSpec = 21,
    kCropping = 22, kKind = 23, kChangeProjection = 24, kGeneralizationKind = 25, kImageOrigin = 26,
    kTissotNetwork = 27, kProjectionVersion = 28, kGeneralizationLevel = 29, kConvertToBezier = 30,
    kUndistortedLocation = 31,
};

inline constexpr int kFirstReadable = 1;
inline constexpr int kLast = 31;

using AffineValue = std::tuple<double, double, double, double>;
using ExtentValue = std::pair<Vector2, Vector2>;
using UndistortedLocationValue = std::tuple<bool, double, double>;
using Values = std::map<int, std::any>;

}  // namespace MapAttribute

// What the Change Projection dialog hands back: which settings to keep, and the new projection.
struct ChangeProjectionDialogOutput {
    bool fRetainBoundaries = true;
    bool fRetainDatum = true;
    bool fRetainInterruptions = true;
    bool fRetainCenter = true;
    bool fRetainParameters = true;
    UTF8String fProjectionName;
};

namespace MapSettings {

class Class {
public:
    virtual ~Class() = default;
    // Whether GetAttribute of `id` answers without an exception.
    virtual bool HasAttribute(int id) const = 0;
    virtual std::any GetAttribute(int id) const = 0;
    // Ids 1 to 31, each under its own id.
    virtual MapAttribute::Values GetAllAttributes() const = 0;
    // Applies the values in ascending id order to a copy of the settings and, when one of them
    // applied, rebuilds the copy and makes it the map's settings. Any error leaves the map's
    // settings as they were.
    virtual void SetAttributes(const MapAttribute::Values& values) = 0;
};

// The attributes of one settings record held here.
class OverRecord final : public Class {
public:
    explicit OverRecord(MapPageItemChurnDescriptor::SharedConst record) : fRecord(std::move(record)) {}

    bool HasAttribute(int id) const override;
    std::any GetAttribute(int id) const override;
    MapAttribute::Values GetAllAttributes() const override;
    void SetAttributes(const MapAttribute::Values& values) override;

    const MapPageItemChurnDescriptor::SharedConst& Record() const noexcept { return fRecord; }

private:
    MapPageItemChurnDescriptor::SharedConst fRecord;
};

}  // namespace MapSettings
