#pragma once
// Isocols, the lines along which a measure of a map's distortion keeps a value, traced over the
// map's distortion samples: the tracer, and the pieces of tracing (the distortion measures, the
// search for the azimuth along which a measure keeps a value, the walk from a sample to its
// contour, the trace along the contour, and the collector that stops a trace where it meets a
// line already traced). Globe points are radians; steps are distances on the unit sphere; raster
// positions are the range map's pixel grid (the forward image times M, the plane-to-pixel
// matrix).

#include "map/settings/MapDescriptor.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"

#include <sparsehash/sparse_hash_map>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class IFullProjection;
class IProjectionAnalyzer;
namespace IRangeMap {
class Class;
}

namespace Render {

enum IsocolKind : int { kArealIsocol = 0, kAngularIsocol = 1, kScaleIsocol = 2 };

// One distortion sample of the isocol grid: the globe point and the indicatrix semi-axes.
struct IsocolSample {
    Spherical point;
    double a, b;
};

// The cell key hash of the isocol grid and of the point collector (column and row mixed in
// unsigned 32-bit arithmetic).
struct CellKey {
    std::int32_t column, row;
    friend bool operator==(const CellKey& x, const CellKey& y) noexcept { return x.column == y.column && x.row == y.row; }
};
struct CellKeyHash {
    std::size_t operator()(const CellKey& key) const noexcept;
};

// Traces one map's isocols from its distortion samples every 10 pixels (centres 5, 15, ...),
// computed once, on the first trace, under a lock. The map is not owned and must outlive the
// tracer.
class IsocolTracer {
public:
    using SampleGrid = google::sparse_hash_map<CellKey, IsocolSample, CellKeyHash>;

    explicit IsocolTracer(const MapPageItemChurnDescriptor::Class& map) : fMap(map) {}

    // The lines of one measure (IsocolKind; angular deformation in radians) as polylines of
    // pixel-grid points; the projection's range test is on while they are traced.
    std::vector<std::shared_ptr<std::vector<Vector2>>> TraceLines(int kind, double value);
    // Fills the grid from the map's range map and analyzer.
    void ComputeSampleGrid();
    const SampleGrid& GetSampleGrid() const { return fGrid; }

private:
    const MapPageItemChurnDescriptor::Class& fMap;
    std::atomic<bool> fGridComputed{false};
    std::mutex fGridLock;
    std::shared_ptr<const IRangeMap::Class> fGridRangeMap;
    SampleGrid fGrid;
};

// The measure from the indicatrix semi-axes: A B, 2 asin((A - B)/(A + B)) or the mean scale.
double DistortionMeasureFromAxes(double a, double b, int kind);
// The same measure asked of the analyzer at the point.
double DistortionMeasure(const Spherical& point, int kind, IProjectionAnalyzer& analyzer);

// The azimuth from `origin` at which the point `distance` away has the measure closest to
// `value`, and its squared deviation. A local search from `startAzimuth` when it is a number,
// else a scan of six directions; then a parabola or a bracketed minimisation. NaN azimuth when
// nothing could be bracketed.
std::pair<double, double> FindAzimuth(const Spherical& origin, double startAzimuth, double value, double distance,
                                      int kind, IProjectionAnalyzer& analyzer);

// The squared deviation of a sample's measure from the value.
double SampleDeviation(const IsocolSample& sample, int kind, double value);

// Whether the grid's sample at `key` seeds a trace: its deviation is a number and none of the
// eight neighbours 10 pixels away that lie inside columns x rows and are in the grid has a
// smaller one (a tie still seeds).
bool IsIsocolSeed(const IsocolTracer::SampleGrid& grid, const CellKey& key, int kind, double value,
                  std::int64_t columns, std::int64_t rows);

// A first step: the unit-sphere distance from the point to the first valid inverse of the
// plane points one degree around its image. NaN for an invalid point, a NaN value or no valid
// neighbour.
double InitialStep(const IFullProjection& projection, const Spherical& point, double value);

// Stops traces at points already traced: a cell grid of columns x rows holding the last point
// stored in each cell.
class PointCollector {
public:
    virtual ~PointCollector() = default;
    // Whether a stored point lies within 0.51 of (x, y) in both coordinates, in the 3 x 3 cells
    // about the rounded point. False for a NaN coordinate.
    virtual bool Visited(Vector2 point) = 0;
    // Stores the raster point in its cell when the cell lies inside the grid.
    virtual void Add(const Spherical& globe, Vector2 point) = 0;
};

class PointCollectorImpl final : public PointCollector {
public:
    PointCollectorImpl(std::uint32_t columns, std::uint32_t rows) : fColumns(columns), fRows(rows) {}
    bool Visited(Vector2 point) override;
    void Add(const Spherical& globe, Vector2 point) override;

private:
    struct Key {
        std::int64_t column, row;
        friend bool operator==(const Key& a, const Key& b) noexcept { return a.column == b.column && a.row == b.row; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    bool Inside(std::int64_t column, std::int64_t row) const noexcept {
        return column >= 0 && row >= 0 && column < fColumns && row < fRows;
    }

    std::int64_t fColumns, fRows;
    google::sparse_hash_map<Key, Vector2, KeyHash> fCells;
};

// What a walk and a trace share: the projection with its range test, the analyzer, the measure
// and the plane-to-pixel matrix.
struct IsocolContext {
    const IFullProjection& projection;
    IProjectionAnalyzer& analyzer;
    int kind;
    double value;
    GraphicsMatrix toRaster;
    // A trace ends after this many steps.
    std::size_t maxTraceSteps = std::numeric_limits<std::size_t>::max();

    Vector2 Raster(const Spherical& point) const;
};

// Walks from `start` towards the contour in steps of about a pixel, within `box` pixels of the
// start. The point on the contour, or a NaN point when the walk fails (also after 10,000 steps
// without settling).
Spherical WalkToIsocol(const IsocolContext& context, const Spherical& start, double step, Vector2 box);

// Follows the contour from `start`, appending raster points to `line`. `step` and `azimuth` are
// read, and at the first accepted step replaced by that step and the direction back to the start
// (step NaN until then). True when the line holds two points or more, or when it met a traced
// line without having started on one.
bool TraceIsocol(const IsocolContext& context, const Spherical& start, double& step, double& azimuth,
                 PointCollector& collector, std::vector<Vector2>& line);

}  // namespace Render
