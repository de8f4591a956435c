#pragma once
// Helpers of the interruption tests: stored bytes built field by field, schemes written and read
// back, committed fixtures, full projections with a scheme installed, and the joins of outlines.

#include "evaluation/full/FullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PersistStream.h"

#include "../../projection/support/TestProjections.h"
#include "runtime/math/Constants.h"

#include "ExceptionText.h"
#include "StreamFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace InterruptionTest {

inline constexpr double kDegree = lum::kRadiansPerDegree;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline Spherical Deg(double lat, double lon) { return {lat * kDegree, lon * kDegree, 0.0}; }

using Bytes = std::vector<std::uint8_t>;

// Stored bytes written field by field; typed unless told otherwise.
class Fixture : public StreamFixture<Fixture> {
public:
    // A scheme's class identifier.
    Fixture& Scheme(const std::string& id) { return ClassID(id); }
    Fixture& Longitude(double degrees) { return Tag(33).Raw(degrees); }
    // A lobe list's header: tag 1, version, tag 0, the raw count and the raw elements-tagged byte.
    Fixture& ListHeader(std::uint64_t count, std::uint8_t tagged = 1, std::uint32_t version = 0x3000000) {
        return Tag(1).Version(version).Tag(0).Raw(count).Raw(tagged);
    }
    // A tagged lobe.
    Fixture& Lobe(double west, double center, std::uint32_t version = 0x3000000) {
        return Tag(5).Version(version).Longitude(west).Longitude(center);
    }
    // A lobe of a list whose elements carry no tags.
    Fixture& UntaggedLobe(double west, double center) { return Raw(std::uint32_t{0x3000000}).Raw(west).Raw(center); }
};

inline Bytes Written(const IPersistable& object) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        object.WriteWithClassID(out);
    }
    return buffer.fBytes;
}

// The scheme a registered factory reads from the bytes, the whole stream consumed.
inline std::unique_ptr<IInterruption::Base> Read(const Bytes& bytes, bool* atEnd = nullptr) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    auto scheme = IPersistable::ConstructExpecting<IInterruption::Base>(in, "IInterruption");
    if (atEnd) *atEnd = in.AtEnd();
    return scheme;
}

// The text of the error reading the bytes raises, or "no error".
inline std::string ErrorOf(const Bytes& bytes) {
    try {
        Read(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// A full projection over the class with the scheme's interceptor installed, as the projection
// specification builds it before it asks for the outline.
inline std::shared_ptr<IFullProjection> Interrupted(std::shared_ptr<const IProjection> projectionClass,
                                                    const IInterruption::Base& scheme) {
    auto full = FullProjection::Create(projectionClass, TestProjections::Sphere());
    full->SetForwardInterceptor(scheme.MakeForwardInterceptor(*projectionClass));
    return full;
}

inline double Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// How one outline path is joined: its curve count, the widest gap between a curve's end and the
// next one's start, and the gap between its end and its start.
struct Joins {
    std::size_t curves = 0;
    double widestGap = 0;
    double closingGap = kNaN;
    bool closed = false;
};

inline Joins JoinsOf(const IPlanePath::IReadable& path) {
    Joins joins;
    joins.closed = path.IsClosed();
    std::vector<IPlanePath::CurvePtr> curves;
    for (auto it = path.Begin(), end = path.End(); !it->Equals(*end); it->Next()) curves.push_back(it->Current());
    joins.curves = curves.size();
    for (std::size_t i = 1; i < curves.size(); ++i)
        joins.widestGap = std::max(joins.widestGap, Distance(curves[i - 1]->Evaluate(1), curves[i]->Evaluate(0)));
    if (!curves.empty()) joins.closingGap = Distance(curves.back()->Evaluate(1), curves.front()->Evaluate(0));
    return joins;
}

}  // namespace InterruptionTest
