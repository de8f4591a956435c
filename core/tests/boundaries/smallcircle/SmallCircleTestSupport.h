#pragma once
// Helpers of the small-circle tests: points in degrees, caught error codes, byte fixtures built
// field by field from the stored layouts.

#include "boundaries/smallcircle/SmallCircle.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistMemStream.h"

#include "ExceptionText.h"
#include "ReferenceTable.h"
#include "StreamFixture.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SmallCircleTest {

inline Spherical Deg(double lat, double lon) { return {lat * lum::kRadiansPerDegree, lon * lum::kRadiansPerDegree, 0.0}; }

// The code of the T thrown by f, or -1 when nothing (or something else) is thrown.
template <class T, class F>
int CodeOf(F&& f) {
    try {
        f();
    } catch (const T& e) {
        return e.GetCode();
    } catch (...) {
        return -2;
    }
    return -1;
}

using Bytes = std::vector<std::uint8_t>;

// Typed-stream bytes written field by field.
class Fixture : public StreamFixture<Fixture> {
public:
    Fixture& Spherical3(const Spherical& p) { return Tag(27).Raw(p.latitude).Raw(p.longitude).Raw(p.height); }
    Fixture& Vector3_(const Vector3& v) { return Tag(29).Raw(v.x).Raw(v.y).Raw(v.z); }
    // The stored record of an arc, from its getters; `startAzimuth` replaces the stored one.
    Fixture& Arc(const SmallCircle& a, double startAzimuth, std::uint32_t version = 0x3000000) {
        Version(version).Spherical3(a.GetStart()).Spherical3(a.GetEnd()).Spherical3(a.GetCenter());
        Vector3_(ToCartesian(a.GetStart())).Vector3_(ToCartesian(a.GetEnd())).Vector3_(a.GetCenterVector());
        return Double(startAzimuth).Double(a.GetEndAzimuth()).Double(a.GetPlaneOffset()).Double(a.GetRadius()).Bool(a.IsIncreasing());
    }
    Fixture& Arc(const SmallCircle& a) { return Arc(a, a.GetStartAzimuth()); }
};

inline Bytes Written(const std::function<void(PersistOStream&)>& write) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        write(out);
    }
    return Bytes(buffer.fData, buffer.fData + buffer.fSize);
}

inline PersistMemIOBuffer Buffer(const Bytes& bytes) { return PersistMemIOBuffer(bytes.data(), bytes.data() + bytes.size()); }

// One of the committed random simple great-circle polygons (data/polygons.csv, 3 to 40
// vertices): its vertices, a point inside it, and points each with its side as a winding number
// in the gnomonic projection decides it.
struct PolygonCase {
    std::vector<Spherical> vertices;
    Spherical centre;
    std::vector<std::pair<Spherical, bool>> points;
};

// The polygons of the table at `path`, by number.
inline std::map<int, PolygonCase> ReadPolygons(const std::string& path) {
    std::map<int, PolygonCase> cases;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(path)) {
        const Spherical p(std::stod(cells.at(2)), std::stod(cells.at(3)), 0.0);
        PolygonCase& c = cases[std::stoi(cells.at(1))];
        if (cells[0] == "vertex") c.vertices.push_back(p);
        else if (cells[0] == "centre") c.centre = p;
        else c.points.push_back({p, cells.at(4) == "1"});
    }
    return cases;
}

}  // namespace SmallCircleTest
