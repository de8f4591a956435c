#pragma once
// What the distortion-map tests share: a real map (a catalogue projection, a range map of a box of
// the map plane centred on the projection's origin) and a callback generator that records what
// the partials map hands each pixel.

#include "../rangemap/RangeMapTestSupport.h"
#include "reprojection/distortion/DistortionMap.h"
#include "reprojection/distortion/PartialsMap.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace DistortionTest {

using RangeMapTest::kDegree;

// A map of width x height pixels at `scale` map-plane units per plane unit, centred on the plane
// point `centre` (the projection plane's origin unless given): pixel (c, r) is centred at plane
// point centre + (c + 0.5 - width/2, height/2 - r - 0.5) / scale.
struct Map {
    IRangeMap::SharedProjection projection;
    std::shared_ptr<const IRangeMap::Class> rangeMap;
    GraphicsMatrix matrix;  // projection plane to map plane
    double scale;
    std::uint32_t width, height;
};

inline Map MakeMap(IRangeMap::SharedProjection projection, double scale, std::uint32_t width, std::uint32_t height,
                   Vector2 centre = Vector2(0, 0)) {
    // The free map's grid has the box's size and its top-left corner at the matrix's translation;
    // a centre a whole number of pixels from the origin keeps the grid where it is put.
    const double w = width / 2.0, h = height / 2.0;
    const Vector2 topLeft(centre.x * scale - w, centre.y * scale + h), bottomRight(centre.x * scale + w, centre.y * scale - h);
    const GraphicsMatrix matrix(scale, 0, 0, scale, topLeft.x, topLeft.y);
    auto rangeMap = IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, matrix, topLeft, bottomRight);
    const GraphicsMatrix toMap = rangeMap->GetMatrix(0, false);
    return {std::move(projection), std::move(rangeMap), toMap, scale, width, height};
}

// The registered name's projection on `datum` in the aspect the program would choose for that
// datum (the ellipsoidal form on an ellipsoid), with its default parameters, centred at (0, 0).
inline IRangeMap::SharedProjection ForDatum(const char* name, std::shared_ptr<const Datum> datum) {
    const auto entry = ProjectionManager::FindEntry(UTF8String(name));
    const auto factory = entry->descriptor->GetAspectList()->Build(ProjectionCenter(0, 0, 0), *datum, 1, 0);
    const ProjectionCenter defaults = factory->GetDefaultCenter();
    std::shared_ptr<const IProjection> projectionClass(
        factory->Create(datum, defaults, defaults, factory->GetDefaultValues()->Clone()));
    return FullProjection::Create(std::move(projectionClass), datum);
}

// |value - reference| / |reference|.
inline double RelativeError(double value, double reference) { return std::fabs(value - reference) / std::fabs(reference); }

// W = sqrt(1 - e^2 sin^2 phi): the prime vertical's radius at latitude phi is 1 / W.
inline double W(double e2, double phi) { return std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi)); }

// One pixel as the partials map handed it over.
struct Record {
    double coverage = -1;
    Matrix22 jacobian;
    Spherical point;
    Vector2 gridPoint;
    bool inverse = false;
    int calls = 0;
};

class Recorder final : public PartialsCallbackGenerator {
public:
    Recorder(std::uint32_t width, std::uint32_t height) : fWidth(width), records(std::size_t{width} * height) {}

    std::shared_ptr<PartialsCallback> MakeCallback(const std::shared_ptr<IFullProjection>& projection) override {
        const std::lock_guard<std::mutex> lock(fLock);
        projections.push_back(projection);
        return std::make_shared<Callback>(*this);
    }

    const Record& At(std::uint32_t column, std::uint32_t row) const { return records[std::size_t{row} * fWidth + column]; }

    std::vector<IRangeMap::SharedProjection> projections;

private:
    class Callback final : public PartialsCallback {
    public:
        explicit Callback(Recorder& owner) : fOwner(owner) {}
        void Place(double coverage, std::uint32_t column, std::uint32_t row, const Matrix22& jacobian,
                   const Spherical& point, Vector2 gridPoint, const Spherical& secondPoint, bool inverse) override {
            Record& r = fOwner.records[std::size_t{row} * fOwner.fWidth + column];
            r.coverage = coverage;
            r.jacobian = jacobian;
            r.point = point;
            r.gridPoint = gridPoint;
            r.inverse = inverse;
            ++r.calls;
            (void)secondPoint;
        }

    private:
        Recorder& fOwner;
    };

    std::mutex fLock;
    std::uint32_t fWidth;

public:
    std::vector<Record> records;  // each written by the one call for its pixel
};

// The partials of every pixel of a map.
inline std::shared_ptr<Recorder> RecordPartials(const Map& map) {
    auto recorder = std::make_shared<Recorder>(map.width, map.height);
    const auto partials = PartialsMap::Create(map.projection, map.projection, nullptr, map.matrix,
                                              map.scale * kDegree, {0, 0}, {0, 0}, map.width, map.height, map.rangeMap);
    partials->Compute(recorder);
    return recorder;
}

}  // namespace DistortionTest
