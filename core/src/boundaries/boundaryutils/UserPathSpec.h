#pragma once
// The stored description of a user map boundary: what documents keep, the boundaries dialog and
// the new-map defaults hand around, and the map renderer turns into a UserPath on demand. Five
// kinds: the whole globe, no region, a latitude/longitude rectangle, a small circle, and boundary
// XML. Specs are immutable values held by shared pointer to const; no field is validated when a
// spec is made or read, so a bad field shows only when its UserPath is made.
//
// Each kind is stored under its class identifier: the version word, then its fields.
//   GlobalUserPathSpec, NullUserPathSpec   0x3000000, nothing else
//   CornersUserPathSpec                    0x3000001, south, west, north, east (degrees)
//   SmallCircleUserPathSpec                0x3000000, centre (degrees, height), radius (degrees)
//   XMLUserPathSpec                        0x3000000, the XML text
// Anything but a kind's own version word is refused with the unexpected-version error.

#include "boundaries/boundaryutils/UserPath.h"
#include "boundaries/transforms/SphericalTransform.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/persist/IPersistable.h"

#include <cstdint>
#include <memory>
#include <utility>

class UserPathSpec;
using SharedUserPathSpec = std::shared_ptr<const UserPathSpec>;

class UserPathSpec : public IPersistable {
public:
    virtual SharedUserPathSpec Clone() const = 0;
    // The boundary given in a rotated frame, carried into geographic coordinates through
    // `transform` (UserPath::Transform of MakeUserPath). The whole globe and the empty region
    // ignore the transform.
    virtual std::shared_ptr<UserPath> MakeTransformedUserPath(const SphericalTransform& transform) const;
    // A new UserPath in geographic coordinates; nothing is cached.
    virtual std::shared_ptr<UserPath> MakeUserPath() const = 0;
    // Full equality: false for another kind, otherwise by the kind's rule (see each class).
    virtual bool operator==(const UserPathSpec& other) const = 0;
    bool operator!=(const UserPathSpec& other) const { return !(*this == other); }

    // The names other parts of the program call the same operations by.
    std::shared_ptr<UserPath> MakeUserPath(const SphericalTransform& transform) const {
        return MakeTransformedUserPath(transform);
    }
    std::shared_ptr<UserPath> MakeUserPathForRange() const { return MakeUserPath(); }
    bool IsSameKind(const UserPathSpec& other) const { return *this == other; }
    bool Equals(const UserPathSpec& other) const { return *this == other; }
};

// Every point of the globe.
class GlobalUserPathSpec final : public UserPathSpec {
public:
    static constexpr const char* kClassID = "GlobalUserPathSpec";
    GlobalUserPathSpec() = default;
    explicit GlobalUserPathSpec(PersistIStream& stream);

    using UserPathSpec::MakeUserPath;
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    SharedUserPathSpec Clone() const override { return std::make_shared<GlobalUserPathSpec>(); }
    std::shared_ptr<UserPath> MakeTransformedUserPath(const SphericalTransform&) const override { return MakeUserPath(); }
    // RangeMap::MakeUserPath.
    std::shared_ptr<UserPath> MakeUserPath() const override;
    // True for any other GlobalUserPathSpec.
    bool operator==(const UserPathSpec& other) const override;
};

// No point at all.
class NullUserPathSpec final : public UserPathSpec {
public:
    static constexpr const char* kClassID = "NullUserPathSpec";
    NullUserPathSpec() = default;
    explicit NullUserPathSpec(PersistIStream& stream);

    using UserPathSpec::MakeUserPath;
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    SharedUserPathSpec Clone() const override { return std::make_shared<NullUserPathSpec>(); }
    std::shared_ptr<UserPath> MakeTransformedUserPath(const SphericalTransform&) const override { return MakeUserPath(); }
    // UserPath::MakeNull.
    std::shared_ptr<UserPath> MakeUserPath() const override;
    // True for any other NullUserPathSpec.
    bool operator==(const UserPathSpec& other) const override;
};

// The rectangle between two parallels and two meridians, in degrees. West may lie east of east:
// the rectangle then runs eastward from west across the antimeridian.
class CornersUserPathSpec final : public UserPathSpec {
public:
    static constexpr const char* kClassID = "CornersUserPathSpec";
    static constexpr std::uint32_t kVersion = 0x3000001;

    // Note the order: north, south, west, east (stored as south, west, north, east).
    CornersUserPathSpec(double north, double south, double west, double east) noexcept
        : fSouth(south), fWest(west), fNorth(north), fEast(east) {}
    explicit CornersUserPathSpec(PersistIStream& stream);

    double North() const noexcept { return fNorth; }
    double South() const noexcept { return fSouth; }
    double West() const noexcept { return fWest; }
    double East() const noexcept { return fEast; }

    using UserPathSpec::MakeUserPath;
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    SharedUserPathSpec Clone() const override { return std::make_shared<CornersUserPathSpec>(*this); }
    // UserPath::MakeCorners of south, west, north and east in radians. North equal to south,
    // unless the rectangle spans all longitudes, fails with SmallCircle::Error 0.
    std::shared_ptr<UserPath> MakeUserPath() const override;
    // South and north exactly equal (NaN never equal); west equal or both of magnitude 180, and
    // the same for east: -180 and 180 are one edge.
    bool operator==(const UserPathSpec& other) const override;

private:
    double fSouth;
    double fWest;
    double fNorth;
    double fEast;
};

// The small circle of a centre and an angular radius, in degrees.
class SmallCircleUserPathSpec final : public UserPathSpec {
public:
    static constexpr const char* kClassID = "SmallCircleUserPathSpec";

    SmallCircleUserPathSpec(const SphericalDegrees& center, double radius) noexcept : fCenter(center), fRadius(radius) {}
    explicit SmallCircleUserPathSpec(PersistIStream& stream);

    const SphericalDegrees& Center() const noexcept { return fCenter; }
    double Radius() const noexcept { return fRadius; }

    using UserPathSpec::MakeUserPath;
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    SharedUserPathSpec Clone() const override { return std::make_shared<SmallCircleUserPathSpec>(*this); }
    // Inside point the centre (radians, height kept); one path, the whole circle
    // (SmallCirclesPath::MakeCircle). A radius of 0 or 180 fails with SmallCircle::Error 0.
    std::shared_ptr<UserPath> MakeUserPath() const override;
    // Radius exactly equal (NaN never) and centres equal by SphericalPoint::Equals (any
    // longitude at a pole, -180 equal to 180).
    bool operator==(const UserPathSpec& other) const override;

private:
    SphericalDegrees fCenter;
    double fRadius;
};

// A boundary written as boundary XML:
//   <boundary inside='lat,lon'>
//     <path> <segment start='lat,lon' middle='lat,lon' end='lat,lon' /> ... </path> ...
//   </boundary>
// Points are degrees, decimal or degrees/minutes/seconds, with a sign or a hemisphere letter.
// Each segment is the small circle (a great circle when its points lie on one) from start through
// middle to end; each path must close; the interior is what the inside point sees across an even
// number of crossings.
class XMLUserPathSpec final : public UserPathSpec {
public:
    static constexpr const char* kClassID = "XMLUserPathSpec";

    XMLUserPathSpec() = default;
    explicit XMLUserPathSpec(UTF8String xml) : fXML(std::move(xml)) {}
    explicit XMLUserPathSpec(PersistIStream& stream);

    const UTF8String& XML() const noexcept { return fXML; }

    using UserPathSpec::MakeUserPath;
    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& stream) const override;
    SharedUserPathSpec Clone() const override { return std::make_shared<XMLUserPathSpec>(*this); }
    // ReadBoundaryXML of the text.
    std::shared_ptr<UserPath> MakeUserPath() const override;
    // The same bytes and the same header word.
    bool operator==(const UserPathSpec& other) const override;

    // Reads boundary XML into a UserPath. Errors are Formatting::Exceptions whose texts begin
    // "Boundary XML Error: " (the XML parser's own errors and those of the arc makers and of
    // SmallCirclesPath::Append pass through). The inside point's longitude is wrapped into
    // [-180, 180]; segment points are taken as written. A path that does not close is refused
    // with SmallCirclesPath::Error 2.
    static std::shared_ptr<UserPath> ReadBoundaryXML(const UTF8String& xml);

    // The boundary of the rectangle `r` given in a rotated frame: `transform` carries the frame's
    // points to geographic coordinates. With `complement` the interior is everything outside
    // the rectangle. A rectangle that reaches a pole and spans all longitudes is a cap and comes
    // back as a SmallCircleUserPathSpec; every other one as boundary XML with each point carried
    // through the transform and printed with 15 decimals. A point shared by two segments only
    // through a pole or the antimeridian is carried once and printed the same in both places,
    // so the text always reads back.
    static SharedUserPathSpec WriteBoundaryXML(double north, double south, double west, double east,
                                               const SphericalTransform& transform, bool complement);

private:
    UTF8String fXML;
};
