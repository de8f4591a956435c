#include "graphics/optimizing/OptimizingGraphicsPort.h"

#include "runtime/errors/Assertion.h"

#include <cmath>
#include <exception>

namespace {

// A breach of the port contract, reported with the line that found it; then the call goes on.
void Report(const char* text, int line) { AssertionFailed(__FILE__, line, text); }

bool InUnitRange(float v) { return v >= 0 && v <= 1; }  // NaN fails

}  // namespace

OptimizingGraphicsPortImpl::OptimizingGraphicsPortImpl(const GStateTracker* tracker, IGraphicsPort* target)
    : fTracker(tracker), fTarget(target), fUncaughtAtConstruction(std::uncaught_exceptions()) {}

OptimizingGraphicsPortImpl::~OptimizingGraphicsPortImpl() {
    if (std::uncaught_exceptions() > fUncaughtAtConstruction) return;
    if (HasActivePath()) Report("Destroying a graphics port with an active path", __LINE__);
    if (!fPendingGroups.empty()) Report("Destroying a graphics port with pending transparency groups", __LINE__);
}

void OptimizingGraphicsPortImpl::Flush() {
    if (fPendingGroups.empty()) return;
    // Taken out first: a target that throws must not see the same groups again on the next call.
    std::vector<float> groups;
    groups.swap(fPendingGroups);
    for (float alpha : groups) fTarget->begin_transparency_group(alpha);
}

void OptimizingGraphicsPortImpl::EndPath() {
    fPathState = kNoPath;
    fCurrentPoint = Vector2();
}

void OptimizingGraphicsPortImpl::set_source_rgba(float red, float green, float blue, float alpha) {
    Flush();
    if (!(InUnitRange(red) && InUnitRange(green) && InUnitRange(blue) && InUnitRange(alpha)))
        Report("set_source_rgba with values outside range of 0 to 1", __LINE__);
    const GStateTracker::State& s = fTracker->Current();
    if (red == s.red && green == s.green && blue == s.blue && alpha == s.alpha) return;
    fTarget->set_source_rgba(red, green, blue, alpha);
}

void OptimizingGraphicsPortImpl::set_line_width(float width) {
    Flush();
    if (!(width >= 0)) Report("set_line_width bad argument", __LINE__);
    if (width == fTracker->Current().lineWidth) return;
    fTarget->set_line_width(width);
}

void OptimizingGraphicsPortImpl::move_to(double x, double y) {
    Flush();
    const Vector2 p = Translated(x, y);
    if (std::isnan(p.x) || std::isnan(p.y)) Report("move_to with Nan argument", __LINE__);
    if (p.x == fCurrentPoint.x && p.y == fCurrentPoint.y) return;
    fCurrentPoint = p;
    // A move is held back until a segment follows; a later move replaces a held one.
    if (fPathState == kNoPath) fPathState = kMoveHeld;
    else if (fPathState == kPathPassed) fTarget->move_to(p.x, p.y);
}

void OptimizingGraphicsPortImpl::line_to(double x, double y) {
    Flush();
    const Vector2 p = Translated(x, y);
    if (std::isnan(p.x) || std::isnan(p.y)) Report("line_to with Nan argument", __LINE__);
    if (!HasActivePath()) Report("line_to from undefined initial point", __LINE__);
    if (p.x == fCurrentPoint.x && p.y == fCurrentPoint.y) return;  // zero length
    if (fPathState == kMoveHeld) fTarget->move_to(fCurrentPoint.x, fCurrentPoint.y);
    fCurrentPoint = p;
    fPathState = kPathPassed;
    fTarget->line_to(p.x, p.y);
}

void OptimizingGraphicsPortImpl::lines_to(std::span<const Vector2> points) {
    // The checks and the filtering of line_to, point by point; only a held move can go before the
    // segments, since the first segment passed ends the holding.
    Flush();
    if (fPassedPoints.size() < points.size()) fPassedPoints.resize(points.size());
    Vector2* const passed = fPassedPoints.data();
    std::size_t count = 0;
    const Vector2 translation = fTranslation.back();
    for (const Vector2& point : points) {
        const Vector2 p(point.x + translation.x, point.y + translation.y);
        if (std::isnan(p.x) || std::isnan(p.y)) Report("line_to with Nan argument", __LINE__);
        if (!HasActivePath()) Report("line_to from undefined initial point", __LINE__);
        if (p.x == fCurrentPoint.x && p.y == fCurrentPoint.y) continue;  // zero length
        if (fPathState == kMoveHeld) fTarget->move_to(fCurrentPoint.x, fCurrentPoint.y);
        fCurrentPoint = p;
        fPathState = kPathPassed;
        passed[count++] = p;
    }
    if (count > 0) fTarget->lines_to(std::span<const Vector2>(passed, count));
}

void OptimizingGraphicsPortImpl::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    Flush();
    if (!HasActivePath()) Report("curve_to from undefined initial point", __LINE__);
    const Vector2 end = Translated(x3, y3);
    // A curve back to where it started is dropped whatever its controls.
    if (end.x == fCurrentPoint.x && end.y == fCurrentPoint.y) return;
    if (fPathState == kMoveHeld) fTarget->move_to(fCurrentPoint.x, fCurrentPoint.y);
    fCurrentPoint = end;
    fPathState = kPathPassed;
    const Vector2 c1 = Translated(x1, y1);
    const Vector2 c2 = Translated(x2, y2);
    fTarget->curve_to(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void OptimizingGraphicsPortImpl::stroke() {
    Flush();
    const GStateTracker::State& s = fTracker->Current();
    if (std::isnan(s.red) || std::isnan(s.green) || std::isnan(s.blue) || std::isnan(s.alpha))
        Report("stroke with undefined color", __LINE__);
    if (std::isnan(s.lineWidth)) Report("stroke with undefined line width", __LINE__);
    if (std::isnan(s.dashOffset)) Report("stroke with undefined dash style", __LINE__);
    if (fPathState == kPathPassed) fTarget->stroke();
    EndPath();
}

void OptimizingGraphicsPortImpl::fill() {
    Flush();
    const GStateTracker::State& s = fTracker->Current();
    if (std::isnan(s.red) || std::isnan(s.green) || std::isnan(s.blue) || std::isnan(s.alpha))
        Report("stroke with undefined color", __LINE__);
    if (fPathState == kPathPassed) fTarget->fill();
    EndPath();
}

void OptimizingGraphicsPortImpl::transform(const GraphicsMatrix& m) {
    Flush();
    const double a = m[0].x, b = m[0].y, c = m[1].x, d = m[1].y, tx = m[2].x, ty = m[2].y;
    if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d) || std::isnan(tx) || std::isnan(ty))
        Report("transform with Nan matrix element", __LINE__);
    if (HasActivePath()) Report("transform with an active path", __LINE__);
    if (m.IsIdentity()) return;
    // The target receives only the linear part L; the translation T = t + o in force is carried
    // by the coordinates instead. A point p must land where p L + T does, so the new offset o'
    // solves o' L = T: o' = T L^-1, in the row-vector convention of the matrices.
    const Vector2 T(tx + fTranslation.back().x, ty + fTranslation.back().y);
    const double det = a * d - c * b;
    fTranslation.back() = Vector2((T.x * d - T.y * c) / det, (T.y * a - T.x * b) / det);
    const GraphicsMatrix linear(a, b, c, d, 0, 0);
    if (!linear.IsIdentity()) fTarget->transform(linear);
}

void OptimizingGraphicsPortImpl::save() {
    Flush();
    if (HasActivePath()) Report("save with an active path", __LINE__);
    // Copied first: the push may move the stack and with it the entry being copied.
    const Vector2 top = fTranslation.back();
    fTranslation.push_back(top);
    fTarget->save();
}

void OptimizingGraphicsPortImpl::restore() {
    Flush();
    if (HasActivePath()) Report("restore with an active path", __LINE__);
    if (fTranslation.size() < 2) Report("save/restore stack underflow", __LINE__);
    else fTranslation.pop_back();
    fTarget->restore();
}

void OptimizingGraphicsPortImpl::begin_transparency_group(float alpha) {
    if (!(alpha >= 0 && alpha <= 1)) Report("begin_transparency_group with alpha outside range of 0 to 1", __LINE__);
    if (HasActivePath()) Report("begin_transparency_group with an active path", __LINE__);
    fPendingGroups.push_back(alpha);
}

void OptimizingGraphicsPortImpl::end_transparency_group() {
    if (HasActivePath()) Report("end_transparency_group with an active path", __LINE__);
    // A group nothing was drawn into vanishes together with its end.
    if (!fPendingGroups.empty()) {
        fPendingGroups.pop_back();
        return;
    }
    fTarget->end_transparency_group();
}

void OptimizingGraphicsPortImpl::show_text(double x, double y, const UTF8String& text) {
    Flush();
    const Vector2 p = Translated(x, y);
    if (std::isnan(p.x) || std::isnan(p.y)) Report("show_text with Nan argument", __LINE__);
    if (HasActivePath()) Report("show_text with an active path", __LINE__);
    const GStateTracker::State& s = fTracker->Current();
    if (std::isnan(s.red) || std::isnan(s.green) || std::isnan(s.blue) || std::isnan(s.alpha))
        Report("show_text with undefined color", __LINE__);
    if (s.fontFace.s.empty()) Report("show_text with undefined font face", __LINE__);
    if (std::isnan(s.fontSize)) Report("show_text with undefined font size", __LINE__);
    if (text.s.empty()) return;
    fTarget->show_text(p.x, p.y, text);
}

void OptimizingGraphicsPortImpl::set_font_face(const UTF8String& face) {
    Flush();
    if (face.s.empty()) Report("set_font_face without face name", __LINE__);
    if (face == fTracker->Current().fontFace) return;  // text and header
    fTarget->set_font_face(face);
}

void OptimizingGraphicsPortImpl::set_font_size(float size) {
    Flush();
    if (!(size > 0)) Report("set_font_size bad argument", __LINE__);
    if (size == fTracker->Current().fontSize) return;
    fTarget->set_font_size(size);
}

void OptimizingGraphicsPortImpl::set_tracking(float tracking) {
    Flush();
    if (tracking == fTracker->Current().tracking) return;
    fTarget->set_tracking(tracking);
}

void OptimizingGraphicsPortImpl::set_dashes(const std::vector<float>& dashes_points, float offset_points) {
    Flush();
    if (std::isnan(offset_points)) Report("set_dash with Nan offset_points", __LINE__);
    for (float v : dashes_points)
        if (std::isnan(v)) Report("set_dash with Nan dashes_points element", __LINE__);
    // Element-wise float equality, so a NaN anywhere never matches and is passed on.
    const GStateTracker::State& s = fTracker->Current();
    if (offset_points == s.dashOffset && dashes_points == s.dashes) return;
    fTarget->set_dashes(dashes_points, offset_points);
}

GStateTracker::State OptimizingGraphicsPort::Undefined() {
    GStateTracker::State state;
    GStateTracker::UndefinedState(state);
    return state;
}

OptimizingGraphicsPort::OptimizingGraphicsPort(IGraphicsPort* target)
    : fTracker(Undefined()), fImpl(&fTracker, target) {
    Add(&fImpl);
    Add(&fTracker);
}
