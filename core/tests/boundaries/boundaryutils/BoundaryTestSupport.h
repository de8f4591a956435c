#pragma once
// Helpers of the boundary tests: the small-circle tests' byte fixtures and caught errors, stored
// fields of the specs, committed fixture files, and points in degrees.

#include "boundaries/boundaryutils/UserPath.h"
#include "runtime/persist/IPersistable.h"

#include "../smallcircle/SmallCircleTestSupport.h"

#include <memory>
#include <string>

namespace BoundaryTest {

using namespace SmallCircleTest;

// Typed fields the specs store, beside the small-circle fixture's own.
inline Fixture& StoredLatitude(Fixture& f, double v) { return f.Tag(32).Raw(v); }
inline Fixture& StoredLongitude(Fixture& f, double v) { return f.Tag(33).Raw(v); }
inline Fixture& StoredSphericalDegrees(Fixture& f, double lat, double lon, double h) { return f.Tag(28).Raw(lat).Raw(lon).Raw(h); }

// What a registered factory builds from the bytes (its class identifier first).
inline std::unique_ptr<IPersistable> Construct(const Bytes& bytes) {
    const PersistMemIOBuffer buffer = Buffer(bytes);
    PersistMemIStream in(buffer);
    return std::unique_ptr<IPersistable>(IPersistable::ConstructFromStream(in));
}

inline bool Inside(const UserPath& path, double lat, double lon) { return path.Contains(Deg(lat, lon)); }

}  // namespace BoundaryTest
