#pragma once
// Flattening of plane curves already in pixel coordinates into polylines for raster work.
// Pixel centres lie at whole coordinates and pixel edges at half-integers, in x and in y.
//
// A FlattenedCurve is a list of runs in the order of the curve parameter; each run is a list of
// samples (ParameterVector: parameter t and point) in increasing t. Flatten follows the curve
// closely (consecutive samples about a pixel apart or less), puts a vertex wherever the
// polyline through the samples crosses a pixel edge, keeps only vertices on the half-pixel grid
// (besides each run's ends), and starts a new run wherever the curve is undefined (NaN) or
// jumps. No vertex is undefined. Runs are linked lists: samples are inserted between others
// all the time.
//
// Flattening runs on the caller's thread and touches nothing shared; it tests the thread's
// cancel flag throughout and ends with cancel_exception (clearing the flag) when it is set.

#include "numerics/curves/NormalCurve.h"
#include "numerics/curves/ParametricCurve.h"
#include "numerics/geometry/Vector2.h"

#include <list>
#include <memory>
#include <vector>

class FlattenedCurve {
public:
    using Run = std::list<ParameterVector>;
    using RunPtr = std::shared_ptr<Run>;
    using Runs = std::list<RunPtr>;

    template <class Point>
    using Paths = std::shared_ptr<std::vector<std::shared_ptr<const std::vector<Point>>>>;

    // The first pixel edge met when moving from coordinate a towards b.
    struct PixelEdge {
        bool met;       // a differs from b and the edge lies between them (inclusive)
        bool equalsEnd; // the edge is b itself
        double edge;
    };

    // Appends the runs of the whole curve, t from 0 to 1, snapped to pixel edges. The curve is
    // evaluated only for t in [0, 1]; a curve that is undefined at single points, stands still
    // or jumps is split there, so the work always ends. Throws cancel_exception when the
    // thread's cancel flag is set; the curve's own exceptions pass through. Either way the runs
    // made so far are left in the object, which the caller drops.
    void Flatten(const IParametricCurve& curve);

    // The two halves of Flatten: sampling closely enough (runs in increasing t, consecutive
    // defined samples at most sqrt(1.01) pixels apart, undefined samples kept just outside each
    // run's defined stretch), then snapping the runs appended since `from` (all by default).
    void Refine(const IParametricCurve& curve);
    void SnapToPixelEdges(Runs::iterator from);
    void SnapToPixelEdges() { SnapToPixelEdges(fRuns.begin()); }

    const Runs& GetRuns() const noexcept { return fRuns; }

    // The runs as vectors, each cleaned (NaN points and points within 1e-4 of the last kept one
    // dropped); empty runs are left out.
    Paths<ParameterVector> ToParameterPaths() const;
    Paths<Vector2> ToPointPaths() const;

    // From a towards b: an edge at a + 1 or a - 1 when a lies on an edge, else at the nearest
    // whole number to a plus or minus one half. A NaN a or b never meets an edge.
    static PixelEdge NextPixelEdge(double a, double b) noexcept;

private:
    using Sample = Run::iterator;
    enum class Spacing { kDone, kSplit };

    void RefineRun(Runs::iterator run, const IParametricCurve& curve, Sample first, Sample last);
    Spacing SpaceRunSamples(Runs::iterator& run, const IParametricCurve& curve, Sample& first, Sample& last,
                            Sample start, Sample end);
    void SplitRun(Runs::iterator& run, const IParametricCurve& curve, Sample d, Sample a, Sample& first,
                  Sample& last);
    static void SnapRun(Run& run);

    Runs fRuns;
};
