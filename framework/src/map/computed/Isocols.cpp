/*
 * Traces the lines along which a distortion measure of the map has a given value. A grid of
 * samples, computed once and shared by later calls, supplies the seeds: cells whose measure is
 * closest to the value among their neighbours. From each seed a walk moves onto the contour, and
 * traces then follow it in steps of about a pixel, the opposite way too and across. Each step
 * takes its direction from FindAzimuth, which minimises the squared deviation from the value over
 * the azimuths at a fixed distance. A collector of visited points, one per call, stops traces that
 * run into a line already followed.
 */
#include "map/computed/Isocols.h"

#include "evaluation/full/IFullProjection.h"
#include "map/computed/ComputedSupport.h"
#include "map/description/MapDescription.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/methods/NumericalMethods.h"
#include "numerics/methods/ScalarFunction.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Render {

namespace {

constexpr double kIsocolNaN = std::numeric_limits<double>::quiet_NaN();
// Distances on this sphere equal angles in radians, which lets the walk compare a step with a
// latitude's distance from the pole.
const Moduli kIsocolUnitSphere(0, 1);
// Samples every 10 pixels, the first at 5.
constexpr std::int32_t kCellSpacing = 10;
// A raster 30 pixels wide is sampled at columns 5, 15 and 25.
constexpr std::int32_t kFirstCell = 5;
// Projection plane to the range map's pixel grid.
constexpr int kPlaneToPixel = 1;
// A walk stays within its box of about 21 x 21 pixels a step of about a pixel at a time: one
// that has not settled after this many steps circles without converging and fails.
constexpr int kMaxWalkSteps = 10000;

Spherical NaNPoint() { return {kIsocolNaN, kIsocolNaN, kIsocolNaN}; }

bool IsNumber(double x) { return !std::isnan(x); }

bool HasRaster(Vector2 v) { return IsNumber(v.x) && IsNumber(v.y); }

// (measure at the point reached along an azimuth - value)^2.
class MinDistFunc final : public ScalarFunction {
public:
    MinDistFunc(const Spherical& origin, int kind, double distance, IProjectionAnalyzer& analyzer, double value)
        : fOrigin(origin), fKind(kind), fDistance(distance), fAnalyzer(analyzer), fValue(value) {}
    double Evaluate(double azimuth) const override {
        const Spherical p = Geodesics::Destination(fOrigin, fDistance, azimuth, kIsocolUnitSphere);
        // Squaring turns a crossing of the contour into a minimum of 0, so a minimiser can find
        // it; where no azimuth reaches the value, the minimum is the closest approach.
        const double d = DistortionMeasure(p, fKind, fAnalyzer) - fValue;
        return d * d;
    }

private:
    Spherical fOrigin;
    int fKind;
    double fDistance;
    IProjectionAnalyzer& fAnalyzer;
    double fValue;
};

// The parabola through three points: its vertex and value there.
std::pair<double, double> ParabolaVertex(double l, double fl, double b, double fb, double h, double fh) {
    // For abscissas 0, 1, 2 with values 4.25, 2.25, 2.25, p is 0 and q is 2, so x is 1.5 and the
    // value there is 2. Values on one straight line have no vertex and make p - q zero.
    const double p = (b - l) * (fb - fh), q = (b - h) * (fb - fl);
    const double x = b - 0.5 * ((b - l) * p - (b - h) * q) / (p - q);
    // Lagrange's form at x.
    const double value = fl * (x - b) * (x - h) / ((l - b) * (l - h)) + fb * (x - l) * (x - h) / ((b - l) * (b - h)) +
                         fh * (x - l) * (x - b) / ((h - l) * (h - b));
    return {x, value};
}

Spherical Along(const Spherical& from, double distance, double azimuth) {
    return Geodesics::Destination(from, distance, azimuth, kIsocolUnitSphere);
}

// Mixes the bits of a column so that neighbouring columns spread out; the unsigned arithmetic is
// meant to wrap at 32 bits.
std::uint32_t HashColumn(std::uint32_t x) {
    x = x * 4097u + 0x7ed55d16u;
    x = x ^ 0xc761c23cu ^ (x >> 19);
    x = x * 33u + 0x165667b1u;
    x = (x + 0xd3a2646cu) ^ (x << 9);
    x = x * 9u + 0xfd7046c5u;
    x = x ^ 0xb55a4f09u ^ (x >> 16);
    return x;
}

std::uint32_t HashRow(std::uint32_t y) {
    y = y - (y << 6);
    y = y ^ (y >> 17);
    y = y - (y << 9);
    y = y ^ (y << 4);
    y = y - (y << 3);
    y = y ^ (y << 10);
    y = y ^ (y >> 15);
    return y;
}

std::size_t CellHash(std::int64_t column, std::int64_t row) {
    // Each coordinate has its own mixer: with the same one for both, the sum would give cells (5,
    // 15) and (15, 5) equal hashes.
    return HashColumn(static_cast<std::uint32_t>(column)) + HashRow(static_cast<std::uint32_t>(row));
}

}  // namespace

std::size_t CellKeyHash::operator()(const CellKey& key) const noexcept { return CellHash(key.column, key.row); }

std::size_t PointCollectorImpl::KeyHash::operator()(const Key& key) const noexcept {
    return CellHash(key.column, key.row);
}

// For axes 2 and 1 the areal measure is 2 and the angular one 2 * asin(1/3), about 0.68 radians.
// The angular form expects a not below b, otherwise it turns negative. Any other kind takes the
// mean of the axes.
double DistortionMeasureFromAxes(double a, double b, int kind) {
    switch (kind) {
        case kArealIsocol: return a * b;
        case kAngularIsocol: return 2 * std::asin((a - b) / (a + b));
        default: return MapDescription::EllipticAxisMean(a, b);
    }
}

// Must agree with DistortionMeasureFromAxes for each kind: seeds are chosen by that function on
// stored axes, then walked and traced by this one.
double DistortionMeasure(const Spherical& point, int kind, IProjectionAnalyzer& analyzer) {
    switch (kind) {
        case kArealIsocol: return analyzer.ArealScale(point);
        case kAngularIsocol: return analyzer.AngularDeformation(point);
        default: return MapDescription::EllipticAxisMean(analyzer.TissotA(point), analyzer.TissotB(point));
    }
}

// Returns the azimuth from the origin whose point at the given distance comes closest to the
// value, with the squared deviation left there. The argument a is a first guess, usually the
// previous direction; NaN means there is none. The result is a pair of NaN when none of the
// scanned azimuths has a measure.
std::pair<double, double> FindAzimuth(const Spherical& origin, double a, double value, double distance, int kind,
                                      IProjectionAnalyzer& analyzer) {
    const MinDistFunc f(origin, kind, distance, analyzer, value);
    double s = lum::kPi / 6, fl = kIsocolNaN, fb = kIsocolNaN, fh = kIsocolNaN;
    bool bracketed = false;
    if (IsNumber(a)) {
        for (int round = 0; round < 8 && !bracketed; ++round) {
            fl = f.Evaluate(a - s);
            fb = f.Evaluate(a);
            fh = f.Evaluate(a + s);
            // Moves the 30 degree window downhill until its middle is lowest. With a guess of 0
            // and a single dip at 70 degrees the middle goes to 30, then 60, where the window from
            // 30 to 90 holds the dip.
            if (fl < fb) a -= s;
            else if (fb > fh) a += s;
            else bracketed = true;
        }
        if (!bracketed) a = kIsocolNaN;
    }
    // Without a usable guess, six azimuths 60 degrees apart cover the full circle and the lowest
    // value becomes the middle.
    if (!bracketed) {
        double values[6];
        int best = -1;
        for (int j = 0; j < 6; ++j) {
            values[j] = f.Evaluate(j * lum::kPi / 3);
            if (IsNumber(values[j]) && (best < 0 || values[j] < values[best])) best = j;
        }
        if (best < 0) return {kIsocolNaN, kIsocolNaN};
        s = lum::kPi / 3;
        a = best * s;
        // The neighbours wrap round the circle: for best 0 they are entries 5 and 1.
        fl = values[(best + 5) % 6];
        fb = values[best];
        fh = values[(best + 1) % 6];
    }
    // Far from the value, a parabola through the three values at hand gives the direction without
    // further evaluations; the costlier minimisation is kept for squared deviations of at most 1.
    if (fb > 1) return ParabolaVertex(a - s, fl, a, fb, a + s, fh);
    double tolerance = 0.01 * fb;
    // The tolerance is one percent of fb held between 1e-14 and 1e-7: 1e-6 gives 1e-8, 0.5 gives
    // 1e-7 and 0 gives 1e-14. The negated test also sends a NaN to 1e-7.
    if (!(tolerance <= 1e-7)) tolerance = 1e-7;
    tolerance = std::max(tolerance, 1e-14);
    return NumericalMethods::Minimize(a - s, a, a + s, tolerance, f);
}

double SampleDeviation(const IsocolSample& sample, int kind, double value) {
    const double d = DistortionMeasureFromAxes(sample.a, sample.b, kind) - value;
    return d * d;
}

// A seed is a local minimum of the deviation among its eight neighbours. Neighbours that are off
// the raster, not sampled or without a measure do not count against it, and a tie leaves both
// cells as seeds; the collector then deals with a contour found twice.
bool IsIsocolSeed(const IsocolTracer::SampleGrid& grid, const CellKey& key, int kind, double value,
                  std::int64_t columns, std::int64_t rows) {
    const auto self = grid.find(key);
    if (self == grid.end()) return false;
    const double own = SampleDeviation(self->second, kind, value);
    if (std::isnan(own)) return false;
    for (std::int32_t dy = -kCellSpacing; dy <= kCellSpacing; dy += kCellSpacing) {
        for (std::int32_t dx = -kCellSpacing; dx <= kCellSpacing; dx += kCellSpacing) {
            if (dx == 0 && dy == 0) continue;
            const std::int64_t x = std::int64_t{key.column} + dx, y = std::int64_t{key.row} + dy;
            if (x < 0 || y < 0 || x >= columns || y >= rows) continue;
            const auto found = grid.find(CellKey{key.column + dx, key.row + dy});
            if (found == grid.end()) continue;
            const double other = SampleDeviation(found->second, kind, value);
            if (IsNumber(other) && other < own) return false;
        }
    }
    return true;
}

// Gives the spherical distance to the first valid point found one degree away in the plane,
// diagonals included. It is a starting length; the walk and the trace adapt it to pixels.
double InitialStep(const IFullProjection& projection, const Spherical& point, double value) {
    if (!Spherical::IsValid(point) || std::isnan(value)) return kIsocolNaN;
    const Vector2 centre = projection.Forward(point);
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            if (i == 0 && j == 0) continue;
            const Spherical q = projection.Inverse({centre.x + i * lum::kRadiansPerDegree, centre.y + j * lum::kRadiansPerDegree});
            if (Spherical::IsValid(q)) return Geodesics::Distance(point, q, kIsocolUnitSphere);
        }
    }
    return kIsocolNaN;
}

bool PointCollectorImpl::Visited(Vector2 point) {
    if (std::isnan(point.x) || std::isnan(point.y)) return false;
    const std::int64_t cx = Math::RoundHalfEven(point.x), cy = Math::RoundHalfEven(point.y);
    // Neighbouring cells are searched because close points can round apart: 10.4 lies in cell 10
    // and 10.6 in cell 11, yet they are 0.2 apart and match. The window of 0.51 stays below the
    // step of about a pixel, so a trace does not stop at the point it has just left.
    for (std::int64_t y = cy - 1; y <= cy + 1; ++y) {
        for (std::int64_t x = cx - 1; x <= cx + 1; ++x) {
            if (!Inside(x, y)) continue;
            const auto found = fCells.find(Key{x, y});
            if (found == fCells.end()) continue;
            if (std::fabs(found->second.x - point.x) <= 0.51 && std::fabs(found->second.y - point.y) <= 0.51) return true;
        }
    }
    return false;
}

void PointCollectorImpl::Add(const Spherical& /*globe*/, Vector2 point) {
    if (std::isnan(point.x) || std::isnan(point.y)) return;
    const std::int64_t cx = Math::RoundHalfEven(point.x), cy = Math::RoundHalfEven(point.y);
    // A cell holds one point, the latest replacing an earlier one. Points outside the raster are
    // not kept and so cannot stop a trace.
    if (Inside(cx, cy)) fCells[Key{cx, cy}] = point;
}

Vector2 IsocolContext::Raster(const Spherical& point) const { return projection.Forward(AtHeightZero(point)) * toRaster; }

// Steps from a sample towards the contour and returns the point reached, or a NaN point when the
// walk leaves the box or the map, stalls or runs out of steps. The first round has no previous
// azimuth or residual; those are NaN, and the tests that need them are passed over.
Spherical WalkToIsocol(const IsocolContext& c, const Spherical& start, double d, Vector2 box) {
    if (!Spherical::IsValid(start)) return NaNPoint();
    const Vector2 origin = c.Raster(start);
    Vector2 last = origin;
    Spherical current = start, previous = NaNPoint();
    double azimuth = kIsocolNaN, residual = kIsocolNaN, previousStep = kIsocolNaN;
    for (int steps = 0; HasRaster(last) && steps < kMaxWalkSteps; ++steps) {
        auto [g, h] = FindAzimuth(current, azimuth, c.value, d, c.kind, c.analyzer);
        if (std::isnan(g)) return NaNPoint();
        // The deviation is squared, so this accepts a measure within 1e-7 of the value.
        if (h < 1e-14) return Along(current, d, g);
        if (h < 1e-11 && residual < h) return Along(previous, previousStep, g);
        previous = current;
        previousStep = d;
        // A negative cosine means a turn of more than 90 degrees, as when the last step went past
        // the contour; halving the step lets the walk close in instead of swinging to and fro.
        if (IsNumber(azimuth) && std::cos(g - azimuth) < 0) {
            d /= 2;
        } else if (IsNumber(azimuth) && std::signbit(g) != std::signbit(azimuth) && std::fabs(g + azimuth) < 0.1) {
            // Turning back and forth across north or south: near a pole, shorten the step.
            if (std::fabs(std::fabs(current.latitude) - lum::kHalfPi) < 2 * d) d /= 2;
        }
        const Spherical p = Along(current, d, g);
        const Vector2 at = c.Raster(p);
        if (!HasRaster(at)) return NaNPoint();
        double next = d;
        const double dx = at.x - last.x, dy = at.y - last.y;
        // Longer than the diagonal of a pixel: the step is scaled down so that the longer axis
        // moves about one pixel. A move of (4, 3) gives q = 4 and a quarter of the step. The point
        // already reached is kept, and the new length applies from the next round.
        if (dx * dx + dy * dy > 2) {
            const double q = std::max(std::fabs(dx), std::fabs(dy));
            next = d / q;
            if (q > 10 || q < 0.1) return NaNPoint();
            if (q > 1.05 || q < 0.95) std::tie(g, h) = FindAzimuth(current, g, c.value, next, c.kind, c.analyzer);
        } else if (IsNumber(residual) && 0.99 * residual < h && h < 1.01 * residual) {
            return NaNPoint();  // the residual is stalling
        }
        // The box reaches just past the neighbouring samples, 10 pixels away, so a walk stays in
        // the surroundings of its own seed.
        if (std::fabs(at.x - origin.x) > box.x || std::fabs(at.y - origin.y) > box.y) return NaNPoint();
        current = p;
        d = next;
        residual = h;
        azimuth = g;
        last = at;
    }
    return NaNPoint();
}

// Follows the contour from start, appending raster points to line. After a first successful step,
// step and azimuth return that step's length and the reverse of its direction, ready for a trace
// the other way. The result tells whether the line is worth keeping.
bool TraceIsocol(const IsocolContext& c, const Spherical& start, double& step, double& azimuth,
                 PointCollector& collector, std::vector<Vector2>& line) {
    if (!Spherical::IsValid(start)) return false;
    Vector2 last = c.Raster(start);
    if (!HasRaster(last)) return false;
    double u = azimuth, d = step;
    // Stays NaN unless a first step succeeds, which is how the caller learns that there is no
    // other direction to try.
    step = kIsocolNaN;
    int count = 0;
    bool first = true;
    Spherical current = start;
    // Both limits must be exceeded, so the larger one decides: for a value of 1 a squared
    // deviation up to 1e-4 passes, for a value of 0 up to 1e-14.
    const auto missed = [&](double w) { return w > 1e-14 && w > 1e-4 * c.value; };
    for (std::size_t steps = 0; steps < c.maxTraceSteps; ++steps) {
        double w = kIsocolNaN;
        std::tie(u, w) = FindAzimuth(current, u, c.value, d, c.kind, c.analyzer);
        if (std::isnan(u) || missed(w)) break;
        Spherical p = Along(current, d, u);
        Vector2 at = c.Raster(p);
        if (!Spherical::IsValid(p) || !HasRaster(at)) break;
        const double q = std::max(std::fabs(at.x - last.x), std::fabs(at.y - last.y));
        // Scales the step to one pixel along the longer axis: 0.02 radians that cover 4 pixels
        // become 0.005. The first step is exempt from the limits on q because its length is still
        // a guess.
        const double next = d / q;
        if (!first && (q > 10 || q < 0.1)) break;
        if (q > 1.005 || q < 0.995) {
            // The best azimuth depends on the distance, so a changed length needs a new search.
            std::tie(u, w) = FindAzimuth(current, u, c.value, next, c.kind, c.analyzer);
            if (std::isnan(u) || missed(w)) break;
        }
        if (first) {
            azimuth = u + lum::kPi;
            step = next;
        }
        p = Along(current, next, u);
        at = c.Raster(p);
        if (!Spherical::IsValid(p) || !HasRaster(at)) break;
        const double dx = at.x - last.x, dy = at.y - last.y;
        // A step still longer than about 1.7 pixels after rescaling means the raster position
        // jumps there, and the line must not be drawn across the gap.
        if (dx * dx + dy * dy > 3) break;
        bool startVisited = false;
        if (first) {
            // Asked before the start is added, since it would otherwise find itself.
            startVisited = collector.Visited(last);
            if (!startVisited) collector.Add(current, last);
            line.push_back(last);
            ++count;
        }
        const bool visited = collector.Visited(at);
        if (!visited) collector.Add(p, at);
        line.push_back(at);
        ++count;
        current = p;
        last = at;
        d = next;
        first = false;
        // Meeting a visited point ends the line there. If the start was visited as well, the
        // stretch repeats one already traced and is refused; this also drops the reverse trace of
        // a closed contour that the first trace has gone round.
        if (visited) return !startVisited;
    }
    return count >= 2;
}

// ---- the tracer ----

void IsocolTracer::ComputeSampleGrid() {
    // Runs under the grid lock. Pixels without a valid globe point leave no cell, which the seed
    // search treats as a missing neighbour.
    fGridRangeMap = fMap.fRangeMap;
    const IRangeMap::Class& rangeMap = *fGridRangeMap;
    const IRangeMap::SharedContext context = rangeMap.NewContext();
    const std::int64_t rows = rangeMap.Height(), columns = rangeMap.Width();
    IProjectionAnalyzer& analyzer = *fMap.fFullProjection->GetAnalyzer();
    fGrid.clear();
    for (std::int64_t y = kFirstCell; y < rows; y += kCellSpacing) {
        for (std::int64_t x = kFirstCell; x < columns; x += kCellSpacing) {
            Spherical point;
            if (!rangeMap.PixelToSpherical(*context, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), &point,
                                           true))
                continue;
            if (!Spherical::IsValid(point)) continue;
            // The axes are stored rather than a measure, so one grid serves each kind and value.
            fGrid[CellKey{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}] =
                IsocolSample{point, analyzer.TissotA(point), analyzer.TissotB(point)};
        }
    }
}

std::vector<std::shared_ptr<std::vector<Vector2>>> IsocolTracer::TraceLines(int kind, double value) {
    // The acquire load pairs with the release store below: a thread that reads true also sees the
    // finished grid. The second test, under the lock, covers a thread that waited while another
    // filled it. If the computation throws, the flag stays false and the next call starts again.
    if (!fGridComputed.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(fGridLock);
        if (!fGridComputed.load(std::memory_order_relaxed)) {
            ComputeSampleGrid();
            fGridComputed.store(true, std::memory_order_release);
        }
    }
    IFullProjection& projection = *fMap.fFullProjection;
    const IRangeMap::Class& rangeMap = *fMap.fRangeMap;
    const std::int64_t rows = rangeMap.Height(), columns = rangeMap.Width();
    PointCollectorImpl collector(static_cast<std::uint32_t>(columns), static_cast<std::uint32_t>(rows));
    std::vector<std::shared_ptr<std::vector<Vector2>>> results;

    const RangeTestScope rangeTest(projection, true);
    IProjectionAnalyzer& analyzer = *projection.GetAnalyzer();
    // Steps of about a pixel that the collector does not stop would have to cover the raster
    // first: no trace is longer.
    const IsocolContext context{projection, analyzer, kind, value, rangeMap.GetMatrix(kPlaneToPixel, false),
                                static_cast<std::size_t>(columns * rows) + 1};
    const Vector2 box(10.5, 10.5);

    for (const auto& [key, sample] : fGrid) {
        if (!IsIsocolSeed(fGrid, key, kind, value, columns, rows)) continue;
        const double initial = InitialStep(projection, sample.point, value);
        const Spherical start = WalkToIsocol(context, sample.point, initial, box);
        if (!Spherical::IsValid(start)) continue;
        double step = initial, azimuth = kIsocolNaN;
        auto first = std::make_shared<std::vector<Vector2>>();
        // The results share the vector, so points joined to its front later appear there too.
        if (TraceIsocol(context, start, step, azimuth, collector, *first)) results.push_back(first);
        if (IsNumber(azimuth) && IsNumber(step)) {
            // Taken before the next trace overwrites azimuth. It lies a quarter turn from the
            // first direction and seeds the search for a second branch through the same point, as
            // where contours cross.
            double across = azimuth - lum::kHalfPi;
            // Both traces begin at the start point, so the reversed copy leaves out its last
            // element: back [s, b1, b2] and first [s, f1] join to [b2, b1, s, f1].
            std::vector<Vector2> back;
            // The trace the other way from the contour point joins the first at its front.
            if (TraceIsocol(context, start, step, azimuth, collector, back) && back.size() > 1)
                first->insert(first->begin(), back.rbegin(), back.rend() - 1);
            auto second = std::make_shared<std::vector<Vector2>>();
            // The start is already in the collector, so a trace that slides back onto the first
            // branch and meets its points is refused; a separate branch that meets no visited
            // point is kept.
            if (TraceIsocol(context, start, step, across, collector, *second)) results.push_back(second);
            if (IsNumber(across) && IsNumber(step)) {
                std::vector<Vector2> fourth;
                if (TraceIsocol(context, start, step, across, collector, fourth) && fourth.size() > 1)
                    second->insert(second->begin(), fourth.rbegin(), fourth.rend() - 1);
            }
        }
    }
    return results;
}

}  // namespace Render
