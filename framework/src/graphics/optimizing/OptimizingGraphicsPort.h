#pragma once
// A port in front of a real target (recorder, raster or PDF port) that hands the target a shorter
// and cleaner stream than the caller makes: settings equal to the state in force are dropped, a
// move without a segment and a zero-length segment are dropped, a transparency group with nothing
// in it never reaches the target, and pure translations are folded into the coordinates passed
// on instead of being passed on themselves.
//
// It also checks arguments and call order (NaN coordinates, colours outside 0..1, a path left open
// across save, restore, transform, a group or text, drawing with an attribute never set). A breach
// goes to the assertion handler and the call carries on as described; nothing here throws. The
// state tracker behind it throws on bad nesting, after the target has received the call.

#include "graphics/port/CompositeGraphicsPort.h"
#include "graphics/port/GStateTracker.h"
#include "numerics/geometry/Vector2.h"

#include <cmath>
#include <vector>

// The filter itself; it reads the state in force before each call from a tracker that receives
// the same calls after it.
class OptimizingGraphicsPortImpl : public IGraphicsPort {
public:
    // Neither is owned; both must outlive this object.
    OptimizingGraphicsPortImpl(const GStateTracker* tracker, IGraphicsPort* target);
    // Reports a path left open and groups begun but never drawn into (which are not passed on).
    ~OptimizingGraphicsPortImpl() override;
    OptimizingGraphicsPortImpl(const OptimizingGraphicsPortImpl&) = delete;
    OptimizingGraphicsPortImpl& operator=(const OptimizingGraphicsPortImpl&) = delete;

    // What each kind of call changes. Every call but the group calls first passes on the groups
    // held back.
    //
    // The path: coordinates go on translated; a move is held until a segment follows it, and a
    // segment that ends where it starts is dropped.
    void move_to(double x, double y) override;
    void line_to(double x, double y) override;
    // As line_to on each point; the segments that survive reach the target in one lines_to.
    void lines_to(std::span<const Vector2> points) override;
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override;
    // Painting goes on only after a path that reached the target.
    void stroke() override;
    void fill() override;
    // Empty text is dropped; the point goes on translated.
    void show_text(double x, double y, const UTF8String& text) override;
    // Save and restore carry the folded translation with the state; a transform passes on its
    // linear part only, its translation folded into the coordinates.
    void save() override;
    void restore() override;
    void transform(const GraphicsMatrix& matrix) override;
    // A group is held back until something is drawn into it; one nothing was drawn into vanishes.
    void begin_transparency_group(float alpha) override;
    void end_transparency_group() override;
    // A setting equal to the state in force is dropped.
    void set_source_rgba(float red, float green, float blue, float alpha) override;
    void set_line_width(float width) override;
    void set_font_face(const UTF8String& face) override;
    void set_font_size(float size) override;
    void set_tracking(float tracking) override;
    void set_dashes(const std::vector<float>& dashes_points, float offset_points) override;

private:
    enum PathState { kNoPath = 0, kMoveHeld = 1, kPathPassed = 2 };

    // Passes on the groups begun but not yet passed on, oldest first.
    void Flush();
    // The point in target coordinates: the translation in force added.
    Vector2 Translated(double x, double y) const { return {x + fTranslation.back().x, y + fTranslation.back().y}; }
    bool HasActivePath() const { return !std::isnan(fCurrentPoint.x); }
    // Ends a path: nothing held, no current point.
    void EndPath();

    const GStateTracker* fTracker;
    IGraphicsPort* fTarget;
    PathState fPathState = kNoPath;
    Vector2 fCurrentPoint;  // NaN while there is none
    std::vector<float> fPendingGroups;
    // The translation added to every coordinate passed on; the last entry is in force, save and
    // restore push and pop it.
    std::vector<Vector2> fTranslation{Vector2(0, 0)};
    // The points of a lines_to on their way to the target, kept to spare an allocation a call.
    std::vector<Vector2> fPassedPoints;
    int fUncaughtAtConstruction;
};

class OptimizingGraphicsPort : public CompositeGraphicsPort {
public:
    // The target is not owned and must outlive the port.
    explicit OptimizingGraphicsPort(IGraphicsPort* target);

    // The points go to the filter in one call; the tracker, which keeps no path, is passed by.
    void lines_to(std::span<const Vector2> points) override { fImpl.lines_to(points); }

private:
    static GStateTracker::State Undefined();

    // Declared first so that it is destroyed last, after the implementation's own reports.
    GStateTracker fTracker;
    OptimizingGraphicsPortImpl fImpl;
};
