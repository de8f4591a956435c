#include "map/vector/VectorSegments.h"

#include "map/vector/VectorClipper.h"
#include "graphics/port/IGraphicsPort.h"
#include "numerics/ellipsoid/Moduli.h"
#include "numerics/generalize/Generalization.h"
#include "numerics/geodesy/Geodesics.h"

#include <cmath>
#include <utility>

namespace Render {

namespace {

bool IsVisible(const Vector2& p) { return !std::isnan(p.x) && !std::isnan(p.y); }
bool AreClose(const Vector2& a, const Vector2& b) { return (a - b).LengthSquared() <= kCloseSquared; }

void Append(SubdivisionState& state, const Vector2& p) { state.lines.back()->push_back(p); }
void StartPolyline(SubdivisionState& state) { state.lines.push_back(std::make_shared<Polyline>()); }

// The arc's point at the middle parameter, through the clipper.
ArcPoint Midpoint(const SubdivisionState& state, const IGeodesic& arc, double tm) {
    const Spherical sphere = arc.PointAt(tm);
    return {sphere, state.clipper.Forward(sphere)};
}

// Keeps the marked points; a closed input that lost an end is closed again.
Polyline KeptPoints(const Polyline& points, const std::vector<bool>& kept) {
    Polyline out;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (kept[i]) out.push_back(points[i]);
    const bool closed = points.size() >= 2 && points.front() == points.back();
    if (!out.empty() && closed && (!kept.front() || !kept.back())) out.push_back(out.front());
    return out;
}

}  // namespace

void SubdivideVisible(SubdivisionState& state, const IGeodesic& arc, const ArcPoint& start, const ArcPoint& end,
                      double t0, double t1) {
    if (t1 - t0 <= kSmallestStep) {
        // The ends stay apart however close their parameters come: the projection jumps here.
        Append(state, start.pixel);
        StartPolyline(state);
        Append(state, end.pixel);
        return;
    }
    const double tm = (t0 + t1) / 2;
    const ArcPoint middle = Midpoint(state, arc, tm);
    if (!IsVisible(middle.pixel)) {
        SubdivideLeaving(state, arc, start, middle, t0, tm);
        SubdivideEntering(state, arc, middle, end, tm, t1);
        return;
    }
    if (AreClose(start.pixel, middle.pixel))
        Append(state, middle.pixel);
    else
        SubdivideVisible(state, arc, start, middle, t0, tm);
    if (AreClose(middle.pixel, end.pixel))
        Append(state, end.pixel);
    else
        SubdivideVisible(state, arc, middle, end, tm, t1);
}

void SubdivideLeaving(SubdivisionState& state, const IGeodesic& arc, const ArcPoint& start, const ArcPoint& end,
                      double t0, double t1) {
    if (t1 - t0 <= kSmallestStep) {
        Append(state, start.pixel);
        StartPolyline(state);
        return;
    }
    const double tm = (t0 + t1) / 2;
    const ArcPoint middle = Midpoint(state, arc, tm);
    if (!IsVisible(middle.pixel)) {
        SubdivideLeaving(state, arc, start, middle, t0, tm);
        return;
    }
    if (AreClose(start.pixel, middle.pixel))
        Append(state, middle.pixel);
    else
        SubdivideVisible(state, arc, start, middle, t0, tm);
    SubdivideLeaving(state, arc, middle, end, tm, t1);
}

void SubdivideEntering(SubdivisionState& state, const IGeodesic& arc, const ArcPoint& start, const ArcPoint& end,
                       double t0, double t1) {
    if (t1 - t0 <= kSmallestStep) {
        if (!state.lines.back()->empty()) StartPolyline(state);
        Append(state, end.pixel);
        return;
    }
    const double tm = (t0 + t1) / 2;
    const ArcPoint middle = Midpoint(state, arc, tm);
    if (!IsVisible(middle.pixel)) {
        SubdivideEntering(state, arc, middle, end, tm, t1);
        return;
    }
    SubdivideEntering(state, arc, start, middle, t0, tm);
    if (AreClose(middle.pixel, end.pixel))
        Append(state, end.pixel);
    else
        SubdivideVisible(state, arc, middle, end, tm, t1);
}

Polylines ProjectVectorSegment(std::span<const PackedSpherical> points, const Clipper& clipper, std::int32_t kind,
                               double level) {
    std::vector<std::shared_ptr<Polyline>> lines{std::make_shared<Polyline>()};
    SubdivisionState state{clipper, lines};
    if (!points.empty()) {
        lines.back()->reserve(points.size());
        ArcPoint previous;
        previous.sphere = PackedSpherical::Unpack(points[0]);
        previous.pixel = clipper.Forward(previous.sphere);
        if (IsVisible(previous.pixel)) Append(state, previous.pixel);
        const Moduli sphere(0.0, 1.0);
        for (std::size_t i = 1; i < points.size(); ++i) {
            ArcPoint next;
            next.sphere = PackedSpherical::Unpack(points[i]);
            next.pixel = clipper.Forward(next.sphere);
            const bool startVisible = IsVisible(previous.pixel), endVisible = IsVisible(next.pixel);
            if (startVisible && endVisible && AreClose(previous.pixel, next.pixel)) {
                Append(state, next.pixel);
            } else if (startVisible || endVisible) {
                const auto arc = IGeodesic::Between(previous.sphere, next.sphere, sphere);
                if (!endVisible)
                    SubdivideLeaving(state, *arc, previous, next, 0, 1);
                else if (!startVisible)
                    SubdivideEntering(state, *arc, previous, next, 0, 1);
                else
                    SubdivideVisible(state, *arc, previous, next, 0, 1);
            }
            previous = next;
        }
    }
    auto out = std::make_shared<std::vector<std::shared_ptr<const Polyline>>>();
    out->reserve(lines.size());
    for (const auto& line : lines) out->push_back(std::make_shared<const Polyline>(GeneralizePath(*line, kind, level)));
    return out;
}

Polyline GeneralizePath(const Polyline& polyline, std::int32_t kind, double level) {
    Polyline points;
    if (polyline.size() < 3) {
        points = polyline;
    } else {
        points.reserve(polyline.size());
        points.push_back(polyline.front());
        for (std::size_t i = 1; i + 1 < polyline.size(); ++i) {
            const Vector2 P = points.back(), C = polyline[i], N = polyline[i + 1];
            const double cross = (C.x - P.x) * (N.y - C.y) - (C.y - P.y) * (N.x - C.x);
            // A NaN cross product (never from visible points) keeps the point.
            if (!(std::fabs(cross) < 0.001)) points.push_back(C);
        }
        points.push_back(polyline.back());
    }
    std::vector<bool> kept;
    switch (kind) {
        case 1: Generalization::DouglasPeucker(points, kept, level); break;
        case 2: Generalization::EliminateByArea(points, kept, level); break;
        default: return points;
    }
    return KeptPoints(points, kept);
}

void DrawPolylines(IGraphicsPort& port, const Polylines& polylines, const GraphicsMatrix& matrix) {
    if (!polylines) return;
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
            for (std::size_t i = start + 1; i <= last; ++i) {
                const Vector2 p = points[i] * matrix;
                port.line_to(p.x, p.y);
            }
            port.stroke();
            start = last;
        }
    }
}

}  // namespace Render
