#pragma once
// The geometric part of a map's settings: the projection specification, the scale, the user
// boundary with its policy, a one-shot size request, and the extent the map was last laid out
// over; and, made from those by Rebuild, the boundary path, the range map of the map image, the
// plane-to-pixel matrix and the image's size. Each component of a blended projection is one of
// these on its own; the whole map's record (MapDescriptor.h) extends it with the drawing settings.
//
// A record is a value: copies share every heavy member (projections, paths, range map), which
// nobody changes once shared; a change replaces the pointer. Whoever changes a record works on a
// copy and rebuilds it.
//
// Stored form (MapParameters::Write; each value tagged on a typed stream):
//   version 0x3000000, the projection specification (its own version first), scale (double),
//   user boundary (object), requested size (Vector2), fit request (bool), boundary policy (u16),
//   image origin, extent minimum, extent maximum (Vector2 each).

#include "catalogue/spec/BlendComponents.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <limits>
#include <memory>

class PersistIStream;
class PersistOStream;
class UserPath;
class UserPathSpec;
namespace IRangeMap {
class Class;
}

class MapParameters : public ProjectionSpec, public BlendComponents::Block {
public:
    static constexpr std::uint32_t kVersion = 0x3000000;

    enum BoundaryPolicy : std::int32_t {
        kRelativeToGraticule = 0,  // the boundary stays where it is on the globe
        kMovesWithCenter = 1,      // the boundary is given about the projection centre and moves with it
    };

    MapParameters() = default;
    MapParameters(const MapParameters&) = default;
    MapParameters& operator=(const MapParameters&) = default;
    ~MapParameters() override = default;

    // ---- stored ----
    // Pixels per degree of arc on the generating globe; NaN until a creator sets it.
    double fScale = std::numeric_limits<double>::quiet_NaN();
    std::shared_ptr<const UserPathSpec> fUserPathSpec;
    // Pixels; only the width is used, and only while fFitToRequestedSize is set.
    Vector2 fRequestedSize{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    // One-shot: the next rebuild rescales fScale to reach the requested width, then clears it.
    bool fFitToRequestedSize = false;
    std::int32_t fBoundaryPolicy = kRelativeToGraticule;
    // Projection-plane point at the top-left corner of the image grid, as the last layout found it.
    Vector2 fImageOrigin{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    // The grid's corners in the scaled plane (pixels), top-left and bottom-right.
    Vector2 fExtentMin{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    Vector2 fExtentMax{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};

    // ---- derived by Rebuild ----
    std::shared_ptr<const UserPath> fUserPath;
    std::shared_ptr<IRangeMap::Class> fRangeMap;
    // Projection plane to image pixels.
    GraphicsMatrix fMatrix;
    double fMatrixPixelsPerDegree = std::numeric_limits<double>::quiet_NaN();
    // The range map's grid, margins included, and the image without them.
    std::uint32_t fRangeWidth = 0, fRangeHeight = 0;
    std::uint32_t fWidth = 0, fHeight = 0;
    // Set only while a copied or freshly read record rebuilds over its stored extent.
    bool fRebuilding = false;

    // Recomputes every derived member: the full projections, the boundary path, and at most two
    // layouts of the range map (the second only to meet a size request within 2 pixels). Keeps
    // the stored extent while fRebuilding is set and the extent has no NaN. Catches nothing:
    // errors of the projection build, the boundary or the range map (IRangeMap::Error, e.g. an
    // oversized extent) reach the caller with the derived state partly updated. A record without
    // a user boundary fails an assertion. Leaves fFitToRequestedSize clear.
    void Rebuild();
    // Rebuild with fRebuilding set for its duration (restored however it ends).
    void RebuildKeepingExtent();
    // Gives this record clones of its base and full projections. A copy that a thread draws from
    // takes them before it switches range tests, which would otherwise change the projections of
    // every record sharing them (and of whoever projects through those meanwhile). The range map
    // stays shared: it keeps the projections it was built with, which nobody switches.
    void OwnProjections();
    // Whether both extent corners are free of NaN.
    bool HasExtent() const noexcept;

    // The stored form. Read replaces this record's stored members only once all of them have been
    // read (the derived ones are left alone; rebuild afterwards); a failed read changes nothing.
    // Refused: a version other than 0x3000000 (the stream's unexpected-version error), a user
    // boundary slot holding another class (the class-mismatch error), and whatever the
    // specification's own reader refuses. Write asserts a user boundary.
    PersistIStream& Read(PersistIStream& stream);
    void Write(PersistOStream& stream) const;

protected:
    // The full projections: built from the specification, or for a blend made anew about fCenter
    // from its components (ProjectionError 1 while no BlendComponents are installed).
    void BuildProjections();
    // Reads the stored members after the version word into `into`.
    static void ReadFields(PersistIStream& stream, MapParameters& into);
};
