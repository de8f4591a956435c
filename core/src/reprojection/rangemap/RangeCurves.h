#pragma once
// The curves that carry a range's edges into a range map's pixel grid, for flattening: a
// small-circle arc of the user boundary through the map's bounded projection, and a curve of the
// projection plane (an outline segment), optionally clipped to a pixel box.

#include "boundaries/smallcircle/SmallCircle.h"
#include "numerics/curves/ParametricCurve.h"

#include <memory>

namespace IRangeMap {

class QuantizingMap;

// The pixel point of the arc at t: PlaneToPixel(Forward(arc point, bounded = true)) through the
// map's own projections (the building thread's). Given a pixel box (x in [x0, x1], y in [y1, y0],
// bounds included), points outside it become (NaN, NaN): an arc that runs off towards a
// projection's singularity is then flattened only near the grid, not pixel by pixel without end.
class RangeCurve final : public IParametricCurve {
public:
    explicit RangeCurve(const QuantizingMap& map) noexcept : fMap(&map) {}
    RangeCurve(const QuantizingMap& map, Vector2 corner0, Vector2 corner1) noexcept
        : fMap(&map), fClipped(true), fCorner0(corner0), fCorner1(corner1) {}
    Vector2 Evaluate(UnitInterval t) const override;
    void SetArc(const SmallCircle& arc) { fArc = arc; }

private:
    const QuantizingMap* fMap;
    SmallCircle fArc;
    bool fClipped = false;
    Vector2 fCorner0;  // (x0, y0)
    Vector2 fCorner1;  // (x1, y1)
};

// The pixel point of a projection-plane curve at t.
class RangeXYCurve : public IParametricCurve {
public:
    explicit RangeXYCurve(const QuantizingMap& map) noexcept : fMap(&map) {}
    Vector2 Evaluate(UnitInterval t) const override;
    virtual void SetCurve(std::shared_ptr<IParametricCurve> curve) { fCurve = std::move(curve); }

protected:
    const QuantizingMap* fMap;
    std::shared_ptr<IParametricCurve> fCurve;
};

// A RangeXYCurve whose points outside the pixel box x in [x0, x1], y in [y1, y0] (bounds
// included) become (NaN, NaN).
class ClippedRangeXYCurve final : public RangeXYCurve {
public:
    ClippedRangeXYCurve(const QuantizingMap& map, Vector2 corner0, Vector2 corner1) noexcept
        : RangeXYCurve(map), fCorner0(corner0), fCorner1(corner1) {}
    Vector2 Evaluate(UnitInterval t) const override;

private:
    Vector2 fCorner0;  // (x0, y0)
    Vector2 fCorner1;  // (x1, y1)
};

}  // namespace IRangeMap
