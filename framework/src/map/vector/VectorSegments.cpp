#include "map/vector/VectorSegments.h"

#include "map/vector/VectorClipper.h"
#include "graphics/port/IGraphicsPort.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/generalize/Generalization.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/geometry/UnitVector.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <utility>

namespace Render {

namespace {

// The most projected points a thread keeps room for between segments (1 MB).
constexpr std::size_t kKeptProjectedPoints = std::size_t{1} << 16;
// Below this squared length the sum of two unit vectors no longer says where their middle is
// (the ends are a half turn apart within 1e-10 radians): the great circle's own point is taken.
constexpr double kSmallestSumSquared = 1e-20;

bool IsVisiblePixel(const Vector2& p) { return !std::isnan(p.x) && !std::isnan(p.y); }
bool ArePixelsClose(const Vector2& a, const Vector2& b) { return (a - b).LengthSquared() <= kCloseSquared; }
// Whether the visible `middle` of the arc from `start` to `end` lies so near their chord's middle
// that the chord stands for the arc. A short chord keeps a curve that turns back on itself (an S
// through the chord's middle) far below the tolerance; a jump inside the arc puts the middle near
// one end, far from the chord's middle.
bool IsFlatStep(const Vector2& start, const Vector2& middle, const Vector2& end) {
    const Vector2 off = middle - (start + end) * 0.5;
    return (end - start).LengthSquared() <= kLongestFlatChord * kLongestFlatChord && off.LengthSquared() <= kFlatness * kFlatness;
}

// A point as the subdivision carries it: on the globe as a unit vector with its longitude, and
// in pixels.
struct ArcPoint {
    Vector3 unit;
    double longitude;
    Vector2 pixel;
};

// Longitudes nearer the seam than this are on its side that rounding chose.
constexpr double kSeamLongitude = lum::kPi - 1e-9;

// A piece's polyline k.
std::span<const Vector2> PieceLine(const SegmentPiece& piece, std::size_t k) {
    const std::size_t end = k + 1 < piece.starts.size() ? piece.starts[k + 1] : piece.points.size();
    return {piece.points.data() + piece.starts[k], end - piece.starts[k]};
}

// A thread's piece is kept from segment to segment, so that a long line grows no vector of its
// own; a rare very long one does not leave the thread holding its buffers.
void ReleasePiece(SegmentPiece& piece) {
    if (piece.points.capacity() > kKeptProjectedPoints) {
        piece.points.clear();
        piece.points.shrink_to_fit();
    }
}

// The subdivision of the great-circle arcs of one segment, appending to the last of `lines`.
// The three steps take the arc's points at parameters t0 < t1; the point at the middle parameter
// is the normalised sum of theirs (both are unit vectors, less than a half turn apart), so an
// arc costs no set-up and a point no trigonometry before the projection's own.
class ArcSubdivision {
public:
    ArcSubdivision(const Clipper& clipper, SegmentPiece& lines) : fClipper(clipper), fLines(lines) {}

    // Both visible, start already appended; appends everything after the start up to the end.
    void Visible(const ArcPoint& start, const ArcPoint& end, double t0, double t1) {
        if (t1 - t0 <= kSmallestStep) {
            // The ends stay apart however close their parameters come: the projection jumps here.
            Append(start.pixel);
            StartNewPolyline();
            Append(end.pixel);
            return;
        }
        Through(start, Midpoint(start, end), end, t0, t1);
    }

    // Visible's work once the arc's `middle` is known (its point at the middle parameter).
    void Through(const ArcPoint& start, const ArcPoint& middle, const ArcPoint& end, double t0, double t1) {
        const double tm = (t0 + t1) / 2;
        if (!IsVisiblePixel(middle.pixel)) {
            Leaving(start, middle, t0, tm);
            Entering(middle, end, tm, t1);
            return;
        }
        if (IsFlatStep(start.pixel, middle.pixel, end.pixel)) {
            // The middle is projected anyway: keeping it halves what the chords leave out.
            Append(middle.pixel);
            Append(end.pixel);
            return;
        }
        Continue(start, middle, t0, tm);
        Continue(middle, end, tm, t1);
    }

    // Start visible and appended, end off the map: follows the line to where it leaves the map.
    void Leaving(const ArcPoint& start, const ArcPoint& end, double t0, double t1) {
        if (t1 - t0 <= kSmallestStep) {
            Append(start.pixel);
            StartNewPolyline();
            return;
        }
        const double tm = (t0 + t1) / 2;
        const ArcPoint middle = Midpoint(start, end);
        if (!IsVisiblePixel(middle.pixel)) {
            Leaving(start, middle, t0, tm);
            return;
        }
        Continue(start, middle, t0, tm);
        Leaving(middle, end, tm, t1);
    }

    // Start off the map, end visible: finds where the line enters the map and appends from there
    // up to the end.
    void Entering(const ArcPoint& start, const ArcPoint& end, double t0, double t1) {
        if (t1 - t0 <= kSmallestStep) {
            if (fLines.points.size() != fLines.starts.back()) StartNewPolyline();
            Append(end.pixel);
            return;
        }
        const double tm = (t0 + t1) / 2;
        const ArcPoint middle = Midpoint(start, end);
        if (!IsVisiblePixel(middle.pixel)) {
            Entering(middle, end, tm, t1);
            return;
        }
        Entering(start, middle, t0, tm);
        Continue(middle, end, tm, t1);
    }

    // The arc's point halfway between `a` and `b`, through the clipper.
    ArcPoint Midpoint(const ArcPoint& a, const ArcPoint& b) const {
        Vector3 unit;
        const Spherical angles = MidpointAngles(a, b, unit);
        return {unit, angles.longitude, fClipper.Forward(angles)};
    }

    // Midpoint's unit vector (into `unit`) and the angles it projects.
    static Spherical MidpointAngles(const ArcPoint& a, const ArcPoint& b, Vector3& unit) {
        const Vector3 sum = a.unit + b.unit;
        const double length2 = sum.x * sum.x + sum.y * sum.y + sum.z * sum.z;
        if (length2 >= kSmallestSumSquared) [[likely]] {
            unit = sum * (1 / std::sqrt(length2));
        } else {
            // Ends a half turn apart: the great circle chooses its way round.
            unit = UnitVectorOf(IGeodesic::Between(UnitVectorAngles(a.unit), UnitVectorAngles(b.unit), Moduli(0.0, 1.0))->PointAt(0.5));
        }
        Spherical angles = UnitVectorAngles(unit);
        // On a line along the seam the sign of the longitude is rounding's: the point stays on the
        // side of the ends (an arc short of a half turn keeps its longitudes between theirs).
        if (std::fabs(angles.longitude) > kSeamLongitude && (angles.longitude > 0) != (a.longitude > 0) &&
            (a.longitude > 0) == (b.longitude > 0))
            angles.longitude = -angles.longitude;
        return angles;
    }

private:
    void Append(const Vector2& p) { fLines.points.push_back(p); }
    void StartNewPolyline() { fLines.starts.push_back(fLines.points.size()); }

    // From a visible `from` already appended to a visible `to`: `to` itself when it is close,
    // else the subdivided arc between them.
    void Continue(const ArcPoint& from, const ArcPoint& to, double t0, double t1) {
        if (ArePixelsClose(from.pixel, to.pixel))
            Append(to.pixel);
        else
            Visible(from, to, t0, t1);
    }

    const Clipper& fClipper;
    SegmentPiece& fLines;
};

// The arc's middle point of the step that ends at point `step`.
struct StepMiddle {
    std::size_t step;
    ArcPoint middle;
};

// The collinear step drops a point whose steps' cross product is smaller than this (pixels²).
constexpr double kLeastCross = 0.001;

// Keeps the marked points; a closed input that lost an end is closed again.
Polyline KeptPolylinePoints(std::span<const Vector2> points, const std::vector<bool>& kept) {
    std::size_t count = 0;
    for (const bool keep : kept) count += keep;
    const bool closed = points.size() >= 2 && points.front() == points.back();
    const bool reclose = count > 0 && closed && (!kept.front() || !kept.back());
    // Sized once and written in place: the points are many, and the thinning runs per segment.
    Polyline out(count + (reclose ? 1 : 0));
    Vector2* next = out.data();
    auto keep = kept.begin();
    for (const Vector2& point : points)
        if (*keep++) *next++ = point;
    if (reclose) *next = out.front();
    return out;
}

// The thinning of one polyline: the collinear step into the thread's buffer, then the kind's
// thinning.
Polyline GeneralizePoints(std::span<const Vector2> polyline, std::int32_t kind, double level) {
    thread_local std::vector<Vector2> buffer;
    std::span<const Vector2> points = polyline;
    if (polyline.size() >= 3) {
        // Written in place and cut to length after: at most every point stays. The buffer only
        // grows (but for a rare very long line), so that its points are not made afresh per line.
        if (buffer.size() < polyline.size()) buffer.resize(polyline.size());
        points = {buffer.data(), Generalization::DropCollinear(polyline, kLeastCross, buffer.data())};
    }
    Polyline out;
    if (kind == 1) {
        // The kept points straight from their indices: Douglas-Peucker keeps both ends, so a
        // closed line stays closed.
        thread_local std::vector<std::size_t> indices;
        Generalization::DouglasPeuckerIndices(points, indices, level);
        out.resize(indices.size());
        for (std::size_t k = 0; k < indices.size(); ++k) out[k] = points[indices[k]];
        if (indices.capacity() > kKeptProjectedPoints) {
            indices.clear();
            indices.shrink_to_fit();
        }
    } else if (kind == 2) {
        thread_local std::vector<bool> kept;
        Generalization::EliminateByArea(points, kept, level);
        out = KeptPolylinePoints(points, kept);
    } else {
        out.assign(points.begin(), points.end());
    }
    if (buffer.capacity() > kKeptProjectedPoints) {
        buffer.clear();
        buffer.shrink_to_fit();
    }
    return out;
}

// The walk of the steps between `points` from their pixels (`pixels` as long) into `lines`, which
// it starts afresh.
void WalkSegmentSteps(std::span<const PackedSpherical> points, std::span<const Vector2> pixels, const Clipper& clipper,
                      SegmentPiece& lines) {
    lines.points.clear();
    lines.starts.assign(1, 0);
    lines.firstVisible = !points.empty() && IsVisiblePixel(pixels[0]);
    ArcSubdivision arcs(clipper, lines);
    if (!points.empty()) {
        // The middles of the steps that may be flat, in a loop of their own for the same reason:
        // most long steps are a few pixels and flat, and their middle is all they need.
        thread_local std::vector<StepMiddle> middles;
        thread_local std::vector<Spherical> middleAngles;
        thread_local std::vector<Vector2> middlePixels;
        middles.clear();
        middleAngles.clear();
        std::size_t lastUnitIndex = points.size();
        Vector3 lastUnit;
        for (std::size_t i = 1; i < points.size(); ++i) {
            // Both visible (a NaN fails the comparisons), neither neighbours nor too far apart.
            const double length2 = (pixels[i] - pixels[i - 1]).LengthSquared();
            if (!(length2 > kCloseSquared && length2 <= kLongestFlatChord * kLongestFlatChord)) continue;
            const Spherical a = PackedSpherical::Unpack(points[i - 1]), b = PackedSpherical::Unpack(points[i]);
            const ArcPoint previous{i - 1 == lastUnitIndex ? lastUnit : UnitVectorOf(a), a.longitude, pixels[i - 1]};
            const ArcPoint next{UnitVectorOf(b), b.longitude, pixels[i]};
            lastUnitIndex = i;
            lastUnit = next.unit;
            Vector3 unit;
            const Spherical angles = ArcSubdivision::MidpointAngles(previous, next, unit);
            middles.push_back({i, {unit, angles.longitude, Vector2()}});
            middleAngles.push_back(angles);
        }
        // The middles projected together, as the points were.
        middlePixels.resize(middles.size());
        clipper.Forward(middleAngles, middlePixels);
        for (std::size_t k = 0; k < middles.size(); ++k) middles[k].middle.pixel = middlePixels[k];
        std::size_t nextMiddle = 0;
        if (lines.firstVisible) lines.points.push_back(pixels[0]);
        lastUnitIndex = points.size();
        for (std::size_t i = 1; i < points.size(); ++i) {
            // A run of points each close to the one before goes onto the line in one copy. Close
            // pixels are both visible: a NaN coordinate fails the comparison.
            std::size_t end = i;
            while (end < points.size() && ArePixelsClose(pixels[end - 1], pixels[end])) ++end;
            if (end > i) {
                lines.points.insert(lines.points.end(), pixels.data() + i, pixels.data() + end);
                i = end;
                if (i == points.size()) break;
            }
            const Vector2 from = pixels[i - 1], to = pixels[i];
            while (nextMiddle < middles.size() && middles[nextMiddle].step < i) ++nextMiddle;
            const ArcPoint* middle = nextMiddle < middles.size() && middles[nextMiddle].step == i ? &middles[nextMiddle].middle : nullptr;
            if (middle != nullptr && IsVisiblePixel(middle->pixel) && IsFlatStep(from, middle->pixel, to)) {
                lines.points.push_back(middle->pixel);
                lines.points.push_back(to);
                continue;
            }
            const bool startVisible = IsVisiblePixel(from), endVisible = IsVisiblePixel(to);
            if (!startVisible && !endVisible) continue;
            // Steps to subdivide often follow each other: the end's unit vector is the next start's.
            const Spherical a = PackedSpherical::Unpack(points[i - 1]), b = PackedSpherical::Unpack(points[i]);
            const ArcPoint previous{i - 1 == lastUnitIndex ? lastUnit : UnitVectorOf(a), a.longitude, from};
            const ArcPoint next{UnitVectorOf(b), b.longitude, to};
            lastUnitIndex = i;
            lastUnit = next.unit;
            if (!endVisible)
                arcs.Leaving(previous, next, 0, 1);
            else if (!startVisible)
                arcs.Entering(previous, next, 0, 1);
            else if (middle != nullptr)
                arcs.Through(previous, *middle, next, 0, 1);
            else
                arcs.Visible(previous, next, 0, 1);
        }
        if (middles.capacity() > kKeptProjectedPoints / 2) {
            middles.clear();
            middles.shrink_to_fit();
            middleAngles.clear();
            middleAngles.shrink_to_fit();
            middlePixels.clear();
            middlePixels.shrink_to_fit();
        }
    }
}

// Projects `points` and walks their steps into `lines`. Every point is projected first, in a loop
// of its own: the points do not depend on each other, so the processor overlaps their
// projections, which the walk, branching on each result, would keep apart. The buffer is the
// thread's, kept from segment to segment.
void WalkSegment(std::span<const PackedSpherical> points, const Clipper& clipper, SegmentPiece& lines) {
    thread_local std::vector<Vector2> pixels;
    pixels.resize(points.size());
    clipper.Forward(points, pixels);
    WalkSegmentSteps(points, pixels, clipper, lines);
    if (pixels.capacity() > kKeptProjectedPoints) {
        pixels.clear();
        pixels.shrink_to_fit();
    }
}

// Each of the walk's polylines thinned.
Polylines ThinnedPolylines(const SegmentPiece& lines, std::int32_t kind, double level) {
    auto out = std::make_shared<std::vector<std::shared_ptr<const Polyline>>>();
    out->reserve(lines.starts.size());
    for (std::size_t k = 0; k < lines.starts.size(); ++k)
        out->push_back(std::make_shared<const Polyline>(GeneralizePoints(PieceLine(lines, k), kind, level)));
    return out;
}

}  // namespace

Polylines ProjectVectorSegment(std::span<const PackedSpherical> points, const Clipper& clipper, std::int32_t kind,
                               double level) {
    thread_local SegmentPiece lines;
    WalkSegment(points, clipper, lines);
    Polylines out = ThinnedPolylines(lines, kind, level);
    ReleasePiece(lines);
    return out;
}

SegmentPiece ProjectSegmentPiece(std::span<const PackedSpherical> points, const Clipper& clipper) {
    SegmentPiece piece;
    WalkSegment(points, clipper, piece);
    return piece;
}

Polylines ThinSegmentPieces(std::span<const SegmentPiece> pieces, std::int32_t kind, double level) {
    if (pieces.size() == 1) return ThinnedPolylines(pieces.front(), kind, level);
    // The walk after a piece's last point is where a walk of the whole segment would be: its last
    // polyline ends with that point when it is visible and is empty else. The next piece's first
    // polyline continues it, without its first point (the shared one) when that is visible.
    thread_local SegmentPiece whole;
    whole.points.clear();
    whole.starts.assign(1, 0);
    for (const SegmentPiece& piece : pieces) {
        const std::size_t skip = &piece != pieces.data() && piece.firstVisible && !piece.points.empty() ? 1 : 0;
        const std::size_t offset = whole.points.size() - skip;
        whole.points.insert(whole.points.end(), piece.points.begin() + static_cast<std::ptrdiff_t>(skip), piece.points.end());
        for (std::size_t k = 1; k < piece.starts.size(); ++k) whole.starts.push_back(piece.starts[k] + offset);
    }
    Polylines out = ThinnedPolylines(whole, kind, level);
    ReleasePiece(whole);
    return out;
}

Polyline GeneralizePath(const Polyline& polyline, std::int32_t kind, double level) {
    return GeneralizePoints(polyline, kind, level);
}

void DrawPolylines(IGraphicsPort& port, const Polylines& polylines, const GraphicsMatrix& matrix) {
    if (!polylines) return;
    // A piece's segments go to the port in a few lines_to calls, a run of points mapped at a time
    // into storage on the stack: raw bytes that each mapped point is made in, so that neither an
    // allocation nor the points' default values cost anything per call.
    constexpr std::size_t kRun = 256;
    alignas(Vector2) unsigned char storage[kRun * sizeof(Vector2)];
    for (const auto& line : *polylines) {
        if (!line || line->size() < 2) continue;
        const Polyline& points = *line;
        std::size_t start = 0;
        while (start + 1 < points.size()) {
            // A piece holds kPolylineRun segments while kLongPolyline or more points remain.
            const std::size_t remaining = points.size() - start;
            const std::size_t last = remaining >= kLongPolyline ? start + kPolylineRun : points.size() - 1;
            const Vector2 first = points[start] * matrix;
            port.move_to(first.x, first.y);
            for (std::size_t i = start + 1; i <= last;) {
                const std::size_t n = std::min(kRun, last + 1 - i);
                Vector2* const mapped = reinterpret_cast<Vector2*>(storage);
                for (std::size_t k = 0; k < n; ++k) new (storage + k * sizeof(Vector2)) Vector2(points[i + k] * matrix);
                port.lines_to(std::span<const Vector2>(std::launder(mapped), n));
                i += n;
            }
            port.stroke();
            start = last;
        }
    }
}

}  // namespace Render
