#pragma once
// A user map boundary on the sphere: closed small-circle paths and one inside point. A point is
// inside when the shorter great-circle line from the inside point to it crosses the paths an even
// number of times. Without paths the boundary is the whole globe when the inside point is valid
// and the empty region when it is not (the default).
//
// Built once (by a spec, the boundary XML reader or a stream) and then only read: Contains,
// equality and Transform may run on one boundary from any number of threads. The paths are shared
// between clones, never copied or changed.
//
// Stored as "UserPath": version word 0x3000000; the inside point; the path count (u32); each path
// with its class identifier ("SmallCirclesPath") and its own record.

#include "boundaries/smallcircle/SmallCirclesPath.h"
#include "boundaries/transforms/SphericalTransform.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/persist/IPersistable.h"

#include <memory>
#include <vector>

class UserPath : public IPersistable {
public:
    static constexpr const char* kClassID = "UserPath";
    using SharedPath = std::shared_ptr<const SmallCirclesPath>;

    // No paths, inside point (NaN, NaN, 0): the empty region.
    UserPath() noexcept;
    // No paths and the given inside point.
    explicit UserPath(const Spherical& inside) noexcept : fInside(inside) {}
    // Reads the stored record. A version other than 0x3000000 raises the unexpected-version
    // error; each path must carry the identifier "SmallCirclesPath" (else the class-mismatch
    // error) and must be closed (else SmallCirclesPath::Error 2). A path count the stream cannot
    // hold ends in its read-past-end error before anything is reserved.
    explicit UserPath(PersistIStream& stream);

    // The whole globe: no paths, inside point (0, 0, 0).
    static std::shared_ptr<UserPath> MakeWholeGlobe();
    // The empty region.
    static std::shared_ptr<UserPath> MakeNull();

    // The latitude/longitude rectangle from south S to north N and from west W eastward to east E
    // (radians): E is first moved by whole turns into (W, W + 2 pi]. A rectangle that spans all
    // longitudes is bounded by its parallels alone (none at a pole; the whole globe when both
    // edges are poles); otherwise one path runs up the west meridian, east along the north
    // parallel, down the east meridian and west along the south parallel, leaving out a parallel
    // at a pole. Inside point ((S + N)/2, mid longitude, 0). Errors of the arc makers pass
    // through: N = S gives SmallCircle::Error 0. Infinite longitudes, or W and E too far apart
    // for their difference to be a double, make NaN corners, which fail with SmallCirclesPath::
    // Error 1; longitudes many turns apart lose whole turns in one exact step.
    static std::shared_ptr<UserPath> MakeCorners(double south, double west, double north, double east);

    // `source` carried through `transform`: the inside point, and each segment rebuilt through
    // its points at 0, 0.5 and 1, each start taken from the previous end and the last end from the
    // first start, so the new paths are exactly contiguous and closed. A single-segment path
    // cannot be carried (its ends coincide: SmallCircle::Error 0).
    static std::shared_ptr<UserPath> Transform(const UserPath& source, const SphericalTransform& transform);

    // Appends a path. Only closed paths are accepted: SmallCirclesPath::Error 2 otherwise. An
    // empty path is closed and counts no crossings.
    void AddPath(SharedPath path);

    // False when the inside point is not valid (NaN or out of range); true without paths;
    // otherwise the parity of the crossings of all paths with the line from the inside point.
    bool Contains(const Spherical& point) const;

    const Spherical& GetInside() const noexcept { return fInside; }
    const std::vector<SharedPath>& GetPaths() const noexcept { return fPaths; }

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    // The same inside point and the same path objects.
    std::shared_ptr<UserPath> Clone() const { return std::make_shared<UserPath>(*this); }
    // Inside points at one location (SphericalPoint::SamePoint) and the same path objects in the
    // same order: paths compare by identity, so separately built boundaries are never equal.
    bool operator==(const UserPath& other) const noexcept;

private:
    std::vector<SharedPath> fPaths;
    Spherical fInside;
};

namespace RangeMap {
// A new whole-globe boundary.
std::shared_ptr<UserPath> MakeUserPath();
}  // namespace RangeMap
