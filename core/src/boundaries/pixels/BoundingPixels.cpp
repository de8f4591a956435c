/*
 * Computes, for pixels crossed by an outline, the share of the pixel on the covered side.
 * Polylines collected by the accumulator are fed one after another to a temporary Builder, which
 * handles them segment by segment and writes areas into the map that Coverage later queries. The
 * formulas expect a segment to stay within one pixel, so its midpoint names the pixel. A pixel
 * crossed in two pieces needs both: the first is parked and the second completes the polygon.
 */
#include "boundaries/pixels/BoundingPixels.h"

#include "runtime/angles/Rounding.h"

#include <cmath>

namespace IBoundingPixels {

namespace {

// Within 1e-6 of a whole number, on the side away from zero (truncation rounds toward zero).
bool IsWhole(double v) noexcept { return std::fabs(v - Math::TruncateToDouble(v)) < 1e-6; }
// Pixel borders lie at half-integers, so shifting by 0.5 turns the border test into a whole-number
// test: x = 2.5 gives 3.
bool OnVerticalLine(double x) noexcept { return IsWhole(x + 0.5); }
bool OnHorizontalLine(double y) noexcept { return IsWhole(y + 0.5); }
bool OnGridLine(Vector2 a, Vector2 b) noexcept {
    return OnHorizontalLine(a.y) || OnHorizontalLine(b.y) || OnVerticalLine(a.x) || OnVerticalLine(b.x);
}
double R(double v) noexcept { return Math::RoundHalfEvenToDouble(v); }
double Sign(double v) noexcept { return v >= 0 ? 1.0 : -1.0; }
double SquaredDistance(Vector2 a, Vector2 b) noexcept { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// Going through int32 first keeps the two's complement pattern of negatives, so -1 becomes
// 4294967295.
std::uint32_t RoundedWord(double v) noexcept {
    const std::int64_t r = Math::RoundHalfEven(v);
    const bool fits = r >= INT32_MIN && r <= INT32_MAX;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(fits ? r : Math::kNaNInteger));
}

struct Pending {
    std::uint32_t priority;
    Vector2 start;
    Vector2 end;
};

// Signed area of the closed polygon by the cyclic shoelace sum (positive counter-clockwise).
double ShoelaceArea(const std::vector<Vector2>& p) {
    const std::size_t n = p.size();
    if (n < 3) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += p[i].x * (p[(i + 1) % n].y - p[(i + n - 1) % n].y);
    return sum / 2;
}

// Closes a polygon whose last point lies on the pixel's edge by walking the edge to the left,
// corner by corner, until it reaches the polygon's first point; returns its area.
double ClosedAlongPixel(std::vector<Vector2>& polygon) {
    // Copies rather than references, because the push_back calls below may reallocate the vector.
    const Vector2 S = polygon.front();
    const Vector2 L = polygon.back();
    const Vector2 M = polygon[polygon.size() - 2];
    Vector2 K;
    // The first corner is the one to the left of the direction of exit. Leaving through the right
    // side at (0.5, 0.2) gives (0.5, 0.5).
    if (OnVerticalLine(L.x)) K = {L.x, R(L.y) + std::copysign(0.5, L.x - M.x)};
    else if (OnHorizontalLine(L.y)) K = {R(L.x) + std::copysign(0.5, M.y - L.y), L.y};
    else return ShoelaceArea(polygon);
    Vector2 prev = L;
    for (int corner = 0; corner < 5; ++corner) {
        // S lies on the border, so sharing a coordinate with it means K is the last corner needed.
        // For (-0.5, 0), (0, 0), (0.5, 0.2) the walk adds (0.5, 0.5) and (-0.5, 0.5), and the area
        // is 0.45.
        if (std::fabs(K.x - S.x) < 1e-6 || std::fabs(K.y - S.y) < 1e-6) break;
        polygon.push_back(K);
        // Turns left at the corner: after a step up it goes left, after a step left it goes down,
        // each by a whole pixel side.
        const Vector2 next = K.x == prev.x ? Vector2(K.x + Sign(prev.y - K.y), K.y) : Vector2(K.x, K.y + Sign(K.x - prev.x));
        prev = K;
        K = next;
    }
    polygon.push_back(K);
    return ShoelaceArea(polygon);
}

class Builder {
public:
    explicit Builder(std::map<PixelKey, double>& coverage) : fCoverage(coverage) {}

    void AddPolyline(const Polyline& points, const Tag& tag) {
        if (points.empty()) return;
        const Vector2 first = points.front();
        std::size_t i = 1;
        while (i < points.size() && points[i].x == first.x && points[i].y == first.y) ++i;
        // A polyline whose points all coincide has no direction, hence no covered side, and writes
        // nothing.
        if (i == points.size()) return;
        const bool leftSide = (tag.flag & 0xFF) != 0;
        Vector2 a = first;
        for (; i < points.size(); ++i) {
            AddSegment(a, points[i], leftSide, tag.priority);
            a = points[i];
        }
    }

private:
    void AddSegment(Vector2 a, Vector2 b, bool leftSide, std::uint32_t c) {
        const double mx = (a.x + b.x) / 2;
        const double my = (a.y + b.y) / 2;
        // End points on a border belong to two pixels, while the midpoint does not: (0.5, 0) to
        // (1.5, 0.2) gives (1, 0.1) and so pixel (1, 0).
        const PixelKey key = KeyOf({mx, my});
        double A;
        bool s;
        if (OnVerticalLine(b.x) && OnHorizontalLine(a.y)) {
            A = (b.x - a.x) * 0.5 * (a.y - b.y);  // a corner cut
            // s says that |A| measures the part to the right of travel. From (0, 0.5) to (0.5, 0),
            // A is 0.125 and s is false, as the small corner lies to the left.
            s = A < 0;
        } else if (OnHorizontalLine(b.y) && OnVerticalLine(a.x)) {
            A = (b.x - a.x) * 0.5 * (a.y - b.y);  // a corner cut the other way round
            s = A >= 0;
        } else if (std::fabs(std::fabs(b.x - a.x) - 1) < 1e-6) {
            // The area above the segment in a pixel of width 1: with my = 0.2 it is 0.3.
            A = R(my) + 0.5 - my;  // across the pixel along x
            s = a.x > b.x;
        } else if (std::fabs(std::fabs(b.y - a.y) - 1) < 1e-6) {
            A = R(mx) + 0.5 - mx;  // across the pixel along y
            s = b.y > a.y;
        } else {
            // The outline enters or leaves the pixel here: park the piece until its partner comes.
            s = false;
            A = 0;
            const auto parked = fPending.find(key);
            if (parked == fPending.end() || parked->second.priority > c) {
                if (OnGridLine(a, b)) fPending[key] = {c, a, b};
            } else {
                const Vector2 P = parked->second.start;
                const Vector2 Q = parked->second.end;
                std::vector<Vector2> polygon;
                polygon.reserve(7);
                // The new piece either continues the parked one or, when a closed outline began
                // inside this pixel, leads back to its start. The three points are put in order of
                // travel, as ClosedAlongPixel requires.
                if (SquaredDistance(a, Q) < 1e-6) polygon = {P, a, b};
                else if (SquaredDistance(b, P) < 1e-6) polygon = {a, P, Q};
                if (!polygon.empty()) A = ClosedAlongPixel(polygon);
            }
        }

        double H = std::fabs(A);
        if (H > 1) H = 1;
        // Switches to the other part of the pixel when the measured side is not the covered one.
        if (!leftSide != s) H = 1 - H;

        const auto written = fPriorityOf.find(key);
        if (written == fPriorityOf.end()) {
            fCoverage[key] = H;
            fPriorityOf[key] = c;
        } else if (written->second >= c) {
            fCoverage[key] = H;
        }
    }

    std::map<PixelKey, double>& fCoverage;
    // Holds the priority of the pixel's first writer; later overwrites leave it unchanged.
    std::map<PixelKey, std::uint32_t> fPriorityOf;
    std::map<PixelKey, Pending> fPending;
};

}  // namespace

PixelKey KeyOf(Vector2 point) noexcept { return {RoundedWord(point.x), RoundedWord(point.y)}; }

void AccumulatorImpl::Add(PolylineList::const_iterator first, PolylineList::const_iterator last, std::int32_t flag,
                          std::uint32_t priority) {
    for (; first != last; ++first) {
        // Both vectors grow together, because TagOf finds a tag by the polyline's offset.
        fPaths->push_back(*first);
        fTags.push_back({flag, priority});
    }
}

Impl::Impl(const Accumulator& accumulator) {
    Builder builder(fCoverage);
    for (auto it = accumulator.Begin(); it != accumulator.End(); ++it)
        if (*it) builder.AddPolyline(**it, accumulator.TagOf(it));
}

UnitInterval Impl::Coverage(Vector2 point) const {
    const auto found = fCoverage.find(KeyOf(point));
    return found == fCoverage.end() ? UnitInterval(0.0) : UnitInterval(found->second);
}

std::shared_ptr<Accumulator> NewAccumulator() { return std::make_shared<AccumulatorImpl>(); }

std::shared_ptr<Class> Create(std::shared_ptr<Accumulator>& accumulator) {
    // The result keeps no reference to the accumulator, so the caller's can be dropped once the
    // table is built.
    auto result = std::make_shared<Impl>(*accumulator);
    accumulator.reset();
    return result;
}

}  // namespace IBoundingPixels
