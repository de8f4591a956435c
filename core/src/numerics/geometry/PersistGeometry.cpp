// The geometry values on the persist streams: each is its tag followed by its members as
// untagged doubles, in the order of the members' declaration.

#include "numerics/geometry/PersistGeometry.h"

#include "runtime/persist/PreferenceStore.h"

#include "numerics/geometry/AngleValues.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"

#include <initializer_list>

namespace {

// The braced list's array lives until the whole call is over, so passing its start and length to
// WriteComposite is enough. Its length is the member count, four for a Rect2, and its order must
// match the arguments of the matching reader below.
PersistOStream& WriteDoubles(PersistOStream& s, PersistTypeID tag, std::initializer_list<double> members) {
    return s.WriteComposite(tag, members.begin(), members.size());
}

// Tag, then each destination filled as its double arrives, with tags off for the run.
template <class... Member>
PersistIStream& ReadDoubles(PersistIStream& s, PersistTypeID tag, Member&... members) {
    // The tag is taken before the guard exists, so it is read under the stream's own tag setting
    // and only the members are covered by the guard.
    s.ExpectTypeTag(tag);
    // Its destructor ends the untagged run on return and also when a ReadDouble throws. The comma
    // fold below runs left to right, so the argument order is the stream order.
    PersistIStream::TypeTagGuard guard(s, true);
    (s.ReadDouble(members), ...);
    return s;
}

// An angle is rebuilt from one number held in a local, the counterpart of ToScalar in the writers.
// If the tag or the number fails with an exception, `value` keeps its old angle.
template <class Angle>
PersistIStream& ReadAngle(PersistIStream& s, PersistTypeID tag, Angle& value) {
    double scalar = 0;
    ReadDoubles(s, tag, scalar);
    value = Angle(scalar);
    return s;
}

}  // namespace

PersistOStream& WriteVector2(PersistOStream& s, const Vector2& v) { return WriteDoubles(s, PersistTag::kVector2, {v.x, v.y}); }
// The corners go out as stored, without sorting, so a rectangle with y0 = 4.56 and y1 = 1.23 keeps
// its reversed y axis.
PersistOStream& WriteRect2(PersistOStream& s, const Rect2& r) {
    return WriteDoubles(s, PersistTag::kRect2, {r.x0, r.y0, r.x1, r.y1});
}
PersistOStream& WriteSpherical(PersistOStream& s, const Spherical& p) {
    return WriteDoubles(s, PersistTag::kSpherical, {p.latitude, p.longitude, p.height});
}
// The layout equals that of Spherical, three doubles; only the tag tells degrees from radians.
PersistOStream& WriteSphericalDegrees(PersistOStream& s, const SphericalDegrees& p) {
    return WriteDoubles(s, PersistTag::kSphericalDegrees, {p.latitude, p.longitude, p.height});
}
PersistOStream& WriteVector3(PersistOStream& s, const Vector3& v) {
    return WriteDoubles(s, PersistTag::kVector3, {v.x, v.y, v.z});
}
PersistOStream& WriteLatitude(PersistOStream& s, const Latitude& a) { return WriteDoubles(s, PersistTag::kLatitude, {a.ToScalar()}); }
PersistOStream& WriteLongitude(PersistOStream& s, const Longitude& a) { return WriteDoubles(s, PersistTag::kLongitude, {a.ToScalar()}); }
PersistOStream& WriteDegreesLatitude(PersistOStream& s, const DegreesLatitude& a) {
    return WriteDoubles(s, PersistTag::kDegreesLatitude, {a.ToScalar()});
}
PersistOStream& WriteDegreesLongitude(PersistOStream& s, const DegreesLongitude& a) {
    return WriteDoubles(s, PersistTag::kDegreesLongitude, {a.ToScalar()});
}
// Rows 0 and 1 give a, b, c, d and row 2 gives tx, ty, the order in which FromElements takes them
// back.
PersistOStream& WriteGraphicsMatrix(PersistOStream& s, const GraphicsMatrix& m) {
    return WriteDoubles(s, PersistTag::kGraphicsMatrix, {m[0].x, m[0].y, m[1].x, m[1].y, m[2].x, m[2].y});
}

PersistIStream& ReadVector2(PersistIStream& s, Vector2& v) { return ReadDoubles(s, PersistTag::kVector2, v.x, v.y); }
PersistIStream& ReadRect2(PersistIStream& s, Rect2& r) { return ReadDoubles(s, PersistTag::kRect2, r.x0, r.y0, r.x1, r.y1); }
// The fields are filled directly, past the folding two-argument constructor, so a latitude beyond
// the pole comes back as it was written.
PersistIStream& ReadSpherical(PersistIStream& s, Spherical& p) {
    return ReadDoubles(s, PersistTag::kSpherical, p.latitude, p.longitude, p.height);
}
PersistIStream& ReadSphericalDegrees(PersistIStream& s, SphericalDegrees& p) {
    return ReadDoubles(s, PersistTag::kSphericalDegrees, p.latitude, p.longitude, p.height);
}
PersistIStream& ReadVector3(PersistIStream& s, Vector3& v) { return ReadDoubles(s, PersistTag::kVector3, v.x, v.y, v.z); }
PersistIStream& ReadLatitude(PersistIStream& s, Latitude& a) { return ReadAngle(s, PersistTag::kLatitude, a); }
PersistIStream& ReadLongitude(PersistIStream& s, Longitude& a) { return ReadAngle(s, PersistTag::kLongitude, a); }
PersistIStream& ReadDegreesLatitude(PersistIStream& s, DegreesLatitude& a) { return ReadAngle(s, PersistTag::kDegreesLatitude, a); }
PersistIStream& ReadDegreesLongitude(PersistIStream& s, DegreesLongitude& a) { return ReadAngle(s, PersistTag::kDegreesLongitude, a); }
PersistIStream& ReadGraphicsMatrix(PersistIStream& s, GraphicsMatrix& m) {
    double a = 0, b = 0, c = 0, d = 0, tx = 0, ty = 0;
    ReadDoubles(s, PersistTag::kGraphicsMatrix, a, b, c, d, tx, ty);
    m = GraphicsMatrix::FromElements(a, b, c, d, tx, ty);
    return s;
}

// The rectangle preference, a record of the rectangle's typed form.
Rect2 GetRectPreference(const UTF8String& key, const Rect2& defaultValue) {
    // The callback overwrites this copy in place, so if GetRecord never calls it the default is
    // returned as it came.
    Rect2 value = defaultValue;
    PreferenceStore::GetRecord(key, PersistTag::kRect2, [&](PersistIStream& s) { ReadRect2(s, value); });
    return value;
}

// WriteRect2 puts its own tag inside the record too, and the getter's ReadRect2 expects it there;
// change both sides together.
void SetRectPreference(const UTF8String& key, const Rect2& value) {
    PreferenceStore::SetRecord(key, PersistTag::kRect2, [&](PersistOStream& s) { WriteRect2(s, value); });
}
