// The geometry values on the persist streams: each is its tag followed by its members as
// untagged doubles, in the order of the members' declaration.

#include "runtime/persist/PersistStream.h"
#include "runtime/persist/PreferenceStore.h"

#include "numerics/geometry/AngleValues.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"

#include <initializer_list>

namespace {

PersistOStream& WriteDoubles(PersistOStream& s, PersistTypeID tag, std::initializer_list<double> members) {
    return s.WriteComposite(tag, members.begin(), members.size());
}

// Tag, then each destination filled as its double arrives, with tags off for the run.
template <class... Member>
PersistIStream& ReadDoubles(PersistIStream& s, PersistTypeID tag, Member&... members) {
    s.ExpectTypeTag(tag);
    PersistIStream::TypeTagGuard guard(s, true);
    (s.ReadDouble(members), ...);
    return s;
}

template <class Angle>
PersistIStream& ReadAngle(PersistIStream& s, PersistTypeID tag, Angle& value) {
    double scalar = 0;
    ReadDoubles(s, tag, scalar);
    value = Angle(scalar);
    return s;
}

}  // namespace

PersistOStream& PersistOStream::WriteVector2(const Vector2& v) { return WriteDoubles(*this, PersistTag::kVector2, {v.x, v.y}); }
PersistOStream& PersistOStream::WriteRect2(const Rect2& r) {
    return WriteDoubles(*this, PersistTag::kRect2, {r.x0, r.y0, r.x1, r.y1});
}
PersistOStream& PersistOStream::WriteSpherical(const Spherical& p) {
    return WriteDoubles(*this, PersistTag::kSpherical, {p.latitude, p.longitude, p.height});
}
PersistOStream& PersistOStream::WriteSphericalDegrees(const SphericalDegrees& p) {
    return WriteDoubles(*this, PersistTag::kSphericalDegrees, {p.latitude, p.longitude, p.height});
}
PersistOStream& PersistOStream::WriteVector3(const Vector3& v) {
    return WriteDoubles(*this, PersistTag::kVector3, {v.x, v.y, v.z});
}
PersistOStream& PersistOStream::WriteLatitude(const Latitude& a) { return WriteDoubles(*this, PersistTag::kLatitude, {a.ToScalar()}); }
PersistOStream& PersistOStream::WriteLongitude(const Longitude& a) { return WriteDoubles(*this, PersistTag::kLongitude, {a.ToScalar()}); }
PersistOStream& PersistOStream::WriteDegreesLatitude(const DegreesLatitude& a) {
    return WriteDoubles(*this, PersistTag::kDegreesLatitude, {a.ToScalar()});
}
PersistOStream& PersistOStream::WriteDegreesLongitude(const DegreesLongitude& a) {
    return WriteDoubles(*this, PersistTag::kDegreesLongitude, {a.ToScalar()});
}
PersistOStream& PersistOStream::WriteGraphicsMatrix(const GraphicsMatrix& m) {
    return WriteDoubles(*this, PersistTag::kGraphicsMatrix, {m[0].x, m[0].y, m[1].x, m[1].y, m[2].x, m[2].y});
}

PersistIStream& PersistIStream::ReadVector2(Vector2& v) { return ReadDoubles(*this, PersistTag::kVector2, v.x, v.y); }
PersistIStream& PersistIStream::ReadRect2(Rect2& r) { return ReadDoubles(*this, PersistTag::kRect2, r.x0, r.y0, r.x1, r.y1); }
PersistIStream& PersistIStream::ReadSpherical(Spherical& p) {
    return ReadDoubles(*this, PersistTag::kSpherical, p.latitude, p.longitude, p.height);
}
PersistIStream& PersistIStream::ReadSphericalDegrees(SphericalDegrees& p) {
    return ReadDoubles(*this, PersistTag::kSphericalDegrees, p.latitude, p.longitude, p.height);
}
PersistIStream& PersistIStream::ReadVector3(Vector3& v) { return ReadDoubles(*this, PersistTag::kVector3, v.x, v.y, v.z); }
PersistIStream& PersistIStream::ReadLatitude(Latitude& a) { return ReadAngle(*this, PersistTag::kLatitude, a); }
PersistIStream& PersistIStream::ReadLongitude(Longitude& a) { return ReadAngle(*this, PersistTag::kLongitude, a); }
PersistIStream& PersistIStream::ReadDegreesLatitude(DegreesLatitude& a) { return ReadAngle(*this, PersistTag::kDegreesLatitude, a); }
PersistIStream& PersistIStream::ReadDegreesLongitude(DegreesLongitude& a) { return ReadAngle(*this, PersistTag::kDegreesLongitude, a); }
PersistIStream& PersistIStream::ReadGraphicsMatrix(GraphicsMatrix& m) {
    double a = 0, b = 0, c = 0, d = 0, tx = 0, ty = 0;
    ReadDoubles(*this, PersistTag::kGraphicsMatrix, a, b, c, d, tx, ty);
    m = GraphicsMatrix::FromElements(a, b, c, d, tx, ty);
    return *this;
}

// The rectangle preference, a record of the rectangle's typed form.
Rect2 PreferenceStore::GetRect(const UTF8String& key, const Rect2& defaultValue) {
    Rect2 value = defaultValue;
    GetRecord(key, PersistTag::kRect2, [&](PersistIStream& s) { s.ReadRect2(value); });
    return value;
}

void PreferenceStore::SetRect(const UTF8String& key, const Rect2& value) {
    SetRecord(key, PersistTag::kRect2, [&](PersistOStream& s) { s.WriteRect2(value); });
}
