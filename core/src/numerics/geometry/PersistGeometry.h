#pragma once
// The geometry values on the persist streams. Each is written as its type tag (19, 20, 27..34)
// followed by its members as untagged doubles: x, y; corner 0 x, y then corner 1 x, y; latitude,
// longitude, height (radians or degrees); x, y, z; the one angle; the matrix's a, b, c, d, tx, ty.
// A reader that meets another tag raises the stream's type-mismatch error. Each member lands in
// the destination as it is read, so a read cut short leaves the members before the break changed;
// the matrix alone is assigned whole, after its sixth element.

#include "runtime/persist/PersistStream.h"

struct Vector2;
struct Vector3;
struct Rect2;
struct Spherical;
struct SphericalDegrees;
class Latitude;
class Longitude;
class DegreesLatitude;
class DegreesLongitude;
class GraphicsMatrix;

PersistOStream& WriteVector2(PersistOStream& stream, const Vector2& value);
PersistOStream& WriteRect2(PersistOStream& stream, const Rect2& value);
PersistOStream& WriteSpherical(PersistOStream& stream, const Spherical& value);
PersistOStream& WriteSphericalDegrees(PersistOStream& stream, const SphericalDegrees& value);
PersistOStream& WriteVector3(PersistOStream& stream, const Vector3& value);
PersistOStream& WriteLatitude(PersistOStream& stream, const Latitude& value);
PersistOStream& WriteLongitude(PersistOStream& stream, const Longitude& value);
PersistOStream& WriteDegreesLatitude(PersistOStream& stream, const DegreesLatitude& value);
PersistOStream& WriteDegreesLongitude(PersistOStream& stream, const DegreesLongitude& value);
PersistOStream& WriteGraphicsMatrix(PersistOStream& stream, const GraphicsMatrix& value);

PersistIStream& ReadVector2(PersistIStream& stream, Vector2& value);
PersistIStream& ReadRect2(PersistIStream& stream, Rect2& value);
PersistIStream& ReadSpherical(PersistIStream& stream, Spherical& value);
PersistIStream& ReadSphericalDegrees(PersistIStream& stream, SphericalDegrees& value);
PersistIStream& ReadVector3(PersistIStream& stream, Vector3& value);
PersistIStream& ReadLatitude(PersistIStream& stream, Latitude& value);
PersistIStream& ReadLongitude(PersistIStream& stream, Longitude& value);
PersistIStream& ReadDegreesLatitude(PersistIStream& stream, DegreesLatitude& value);
PersistIStream& ReadDegreesLongitude(PersistIStream& stream, DegreesLongitude& value);
PersistIStream& ReadGraphicsMatrix(PersistIStream& stream, GraphicsMatrix& value);

// A rectangle preference of the current store (type Rect2), such as a window's frame under
// "<window name>.windowRect"; both corners as stored, orientation included. GetRectPreference
// gives `defaultValue` when the key is missing or holds another type.
Rect2 GetRectPreference(const UTF8String& key, const Rect2& defaultValue);
void SetRectPreference(const UTF8String& key, const Rect2& value);

// As container elements the geometry values keep their own tags.
template <PersistTypeID Tag, std::uint64_t MinBytes, auto Writer, auto Reader>
struct PersistGeometryTraits {
    static constexpr PersistTypeID kTag = Tag;
    static constexpr bool kElementsTagged = true;
    static constexpr std::uint64_t kMinBytes = MinBytes;
    template <class T> static void Write(PersistOStream& s, const T& v) { Writer(s, v); }
    template <class T> static void Read(PersistIStream& s, T& v) { Reader(s, v); }
};

template <> struct PersistTraits<Vector2> : PersistGeometryTraits<PersistTag::kVector2, 16, &WriteVector2, &ReadVector2> {};
template <> struct PersistTraits<Rect2> : PersistGeometryTraits<PersistTag::kRect2, 32, &WriteRect2, &ReadRect2> {};
template <> struct PersistTraits<Spherical>
    : PersistGeometryTraits<PersistTag::kSpherical, 24, &WriteSpherical, &ReadSpherical> {};
template <> struct PersistTraits<SphericalDegrees>
    : PersistGeometryTraits<PersistTag::kSphericalDegrees, 24, &WriteSphericalDegrees, &ReadSphericalDegrees> {};
template <> struct PersistTraits<Vector3> : PersistGeometryTraits<PersistTag::kVector3, 24, &WriteVector3, &ReadVector3> {};
template <> struct PersistTraits<Latitude> : PersistGeometryTraits<PersistTag::kLatitude, 8, &WriteLatitude, &ReadLatitude> {};
template <> struct PersistTraits<Longitude>
    : PersistGeometryTraits<PersistTag::kLongitude, 8, &WriteLongitude, &ReadLongitude> {};
template <> struct PersistTraits<DegreesLatitude>
    : PersistGeometryTraits<PersistTag::kDegreesLatitude, 8, &WriteDegreesLatitude, &ReadDegreesLatitude> {};
template <> struct PersistTraits<DegreesLongitude>
    : PersistGeometryTraits<PersistTag::kDegreesLongitude, 8, &WriteDegreesLongitude, &ReadDegreesLongitude> {};
template <> struct PersistTraits<GraphicsMatrix>
    : PersistGeometryTraits<PersistTag::kGraphicsMatrix, 48, &WriteGraphicsMatrix, &ReadGraphicsMatrix> {};
