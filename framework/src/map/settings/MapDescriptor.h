#pragma once
// A map's complete settings record: its geometry (MapParameters) plus what the map draws and
// how: the raster layer's kind, resolution, graticule, distortion visualisation, render quality,
// generalisation of vector lines, databases, line styles and the Tissot network. The map page
// item keeps the current record, the renderer draws from a copy, the attributes
// (MapAttributes.h) read and change copies, and documents store it.
//
// Stored form of the descriptor (Write): version 0x3000017, then the body:
//   version 0x3000000, the MapParameters record, kind (u16), test map variant (u16),
//   resolution (double), graticule, distortion visualisation (objects), render quality (u16),
//   generalisation level (double), generalisation kind (u16), Bezier conversion (bool), the
//   database list (DatabaseList.h), line styles (object), Tissot network (u16).
// Read also takes 0x3000018 with the same body, and 0x3000012..0x3000016, the flat layout of
// earlier releases (see MapDescriptorPersist.cpp).

#include "map/settings/MapParameters.h"
#include "mapdata/record/DatabaseAttr.h"

#include <any>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class DistortionSpec;
class LineStyles;
class ProjectionParameterArray;
struct ChangeProjectionDialogOutput;
namespace Graticule {
class Class;
}

// How vector lines are thinned before drawing.
enum GeneralizationKind : std::int32_t {
    kNoGeneralization = 0,
    kDouglasPeucker = 1,
    kVisvalingamWhyatt = 2,
};

namespace MapPageItemChurnDescriptor {

// What the raster layer shows; a record that is drawn has kRasterDatabases or kDistortionMap.
enum DescriptorKind : std::int32_t {
    kUnset = 0,
    kRasterDatabases = 1,
    kDistortionMap = 2,
};

class Class : public MapParameters {
public:
    static constexpr std::uint32_t kVersion = 0x3000017;
    static constexpr std::uint32_t kBodyVersion = 0x3000000;
    // The versions Read accepts, and the first one stored with the body.
    static constexpr std::uint32_t kOldestVersion = 0x3000012;
    static constexpr std::uint32_t kNewestVersion = 0x3000018;
    static constexpr std::uint32_t kFirstBodyVersion = 0x3000017;
    // The projection version of maps stored before it was recorded.
    static constexpr std::uint16_t kVersionOfUnversionedMaps = 768;

    // Every member the creators must set is NaN or 0 here; see the table of members.
    Class() = default;
    Class(const Class&) = default;
    Class& operator=(const Class&) = default;
    ~Class() override = default;

    // A copy of `source` rebuilt over the source's stored extent, so that its pixel geometry is
    // the source's. The rebuild's errors reach the caller; the copy is then discarded.
    static std::shared_ptr<Class> CopyAndRebuild(const Class& source);
    // A copy with projections of its own (OwnProjections): what a renderer draws from, since
    // drawing switches the projections' range tests.
    static std::shared_ptr<Class> CopyOwningProjections(const Class& source);

    // ---- stored form ----
    // Into this record: the version word, then the body or the flat layout; then the record is
    // rebuilt keeping its stored extent. The record is replaced only once everything has been read
    // and rebuilt; any error (a version outside 0x3000012..0x3000018 gives the stream's
    // unexpected-version text) leaves it exactly as it was.
    PersistIStream& Read(PersistIStream& stream);
    // Read without the rebuild: the stored members only, the derived ones empty. All or nothing.
    PersistIStream& ReadStored(PersistIStream& stream);
    // Version 0x3000017 and the body. A record without boundary, graticule, distortion
    // specification or line styles fails an assertion and throws IPersistable::Error before
    // anything is written.
    void Write(PersistOStream& stream) const;
    // The body alone (its own version 0x3000000 first). ReadBody reads into this record without
    // rebuilding and, like Read, changes nothing when it fails.
    PersistIStream& ReadBody(PersistIStream& stream);
    void WriteBody(PersistOStream& stream) const;

    // The summary of the active raster databases (kinds 0 and 3) that can be found and opened:
    // the largest bits per sample, and the colour-space code 1 (RGB) when one of them has four
    // samples per pixel, else 0 (grey). False, the out-values untouched, when none opens.
    bool RasterDatabaseDepth(std::uint32_t& colorSpace, std::uint32_t& bitsPerChannel) const;

    // ---- the attribute rules (MapAttributes.cpp); none of them rebuilds ----
    // Applies one attribute value (ids in MapAttributes.h). False, the record unchanged, for the
    // read-only ids 2, 16, 17, 19 and 26; true for every other known id. A value of another type
    // than the id's throws std::bad_any_cast; an unknown id Formatting::Exception "MapPageItem::Get()
    // -- Map attribute hasn't been added to switch.".
    bool SetAttribute(int id, const std::any& value);
    // The value of one attribute; id 0 and unknown ids throw that exception.
    std::any GetAttribute(int id) const;
    // The representative fraction of paper to globe: fScale (pixels per degree) over the pixels of
    // one degree of the generating globe (semimajor axis) at fResolution pixels per point.
    double GetNominalScale() const;
    // fScale from a representative fraction (1e-7 for 1:10,000,000).
    void SetNominalScale(double nominalScale);
    // The datum's semimajor axis in metres.
    double GetSemiMajorAxisMeters() const;
    // Keeps the map's size on paper: fScale grows with the resolution.
    void SetResolution(double pixelsPerPoint);
    // To another projection, keeping what the flags say when it fits the new projection's default
    // aspect. The same name (text and header) changes nothing. ProjectionManagerError for an
    // unknown name, with the record unchanged.
    void ChangeProjection(const ChangeProjectionDialogOutput& change);
    // New parameter values: a blend's single real value is its fraction (IntRangeError 0 below 0,
    // 1 above 1, the array already stored); a parametric aspect's centre follows the values.
    void SetParameters(std::shared_ptr<const ProjectionParameterArray> parameters);
    // 2..7 are stored; any other value chooses from the built projection: on a spherical class
    // datum 4 for an equal-area, 3 for a conformal and 5 for any other projection, on an ellipsoid
    // 2. Without a built projection the value stays.
    void SetAuxiliaryLatitude(std::int32_t auxiliaryLatitude);
    // The interruption, and its own centre when it fixes one.
    void SetInterruption(std::shared_ptr<const IInterruption::Base> interruption);
    // The projection's default aspect: datum as it asks, centre, interruption, boundary and
    // parameters its defaults, placement identity, no undistorted location or cropping.
    void ResetProjectionDefaults();

    std::int32_t fKind = kUnset;
    // Pixels per point (1/72 inch).
    double fResolution = std::numeric_limits<double>::quiet_NaN();
    std::shared_ptr<const Graticule::Class> fGraticule;
    std::vector<DatabaseAttr::Class> fDatabases;
    std::shared_ptr<const LineStyles> fLineStyles;
    std::shared_ptr<const DistortionSpec> fDistortionSpec;
    // 0 draft, 1 proof, 2 final.
    std::uint16_t fRenderQuality = 0;
    double fGeneralizationLevel = std::numeric_limits<double>::quiet_NaN();
    std::int32_t fGeneralizationKind = kNoGeneralization;
    // Non-zero only for the test maps.
    std::uint16_t fTestMapVariant = 0;
    bool fConvertToBezier = false;
    // Non-zero: the Tissot indicatrix network is drawn.
    std::uint16_t fShowTissotNetwork = 0;

private:
    // The body after its version word, and the flat layout after the descriptor's version word.
    static void ReadBodyFields(PersistIStream& stream, Class& into);
    static void ReadFlatLayout(PersistIStream& stream, std::uint32_t version, Class& into);
};

using Shared = std::shared_ptr<Class>;
using SharedConst = std::shared_ptr<const Class>;

}  // namespace MapPageItemChurnDescriptor
