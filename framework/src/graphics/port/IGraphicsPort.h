#pragma once
// The one drawing interface of the program. Whatever draws (page items, map layers, exports,
// display-list playback, self-tests) calls these operations; the port behind them decides what a
// call does: rasterise, write PDF, record, log, track state, or filter and pass on.
//
// Coordinates and matrices are doubles in user space; colours, widths, sizes, tracking and dash
// lengths are 32-bit floats. The graphics state that save/restore and transparency groups cover is
// the colour, line width, font face, font size, tracking, dash pattern and transformation; the
// current path is not part of it, so callers end a path (stroke or fill) before they save,
// restore, transform, begin or end a group, or show text. A port is used by one thread at a time.

#include "numerics/geometry/GraphicsMatrix.h"
#include "runtime/encoding/UTFString.h"

#include <span>
#include <vector>

class IGraphicsPort {
public:
    virtual ~IGraphicsPort() = default;

    // Colour of the following stroke, fill and show_text; components 0..1, alpha 1 opaque.
    virtual void set_source_rgba(float red, float green, float blue, float alpha) = 0;
    // Stroke width in user-space units, not negative.
    virtual void set_line_width(float width) = 0;
    // Starts a new subpath at the point.
    virtual void move_to(double x, double y) = 0;
    // Straight segment from the current point.
    virtual void line_to(double x, double y) = 0;
    // Straight segments from the current point through each of `points` in turn: exactly line_to
    // on each point, which is what this does unless a port takes the points in one call (the
    // optimizing port and the recorder, for long map lines). Like circle, not an operation of
    // its own: what reaches a log or a recording is the line_to calls.
    virtual void lines_to(std::span<const Vector2> points);
    // Cubic Bezier segment from the current point through the controls (x1, y1), (x2, y2) to (x3, y3).
    virtual void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    // Strokes the current path with the state's colour, width and dashes; the path is consumed.
    virtual void stroke() = 0;
    // Concatenates `matrix` to user space: it applies to user coordinates before the
    // transformation already in force.
    virtual void transform(const GraphicsMatrix& matrix) = 0;
    virtual void save() = 0;
    // Pops the state pushed by the matching save.
    virtual void restore() = 0;
    // Saves the state as save does; what is drawn up to the matching end is composited as one
    // layer with opacity alpha (0..1).
    virtual void begin_transparency_group(float alpha) = 0;
    // Composites the innermost group and restores the state saved by its begin.
    virtual void end_transparency_group() = 0;
    // Draws the text with its first character's origin at the point, in the state's colour, face,
    // size and tracking.
    virtual void show_text(double x, double y, const UTF8String& text) = 0;
    // The face used by show_text, by its PostScript name.
    virtual void set_font_face(const UTF8String& face) = 0;
    // Font size in user-space units (points), greater than 0.
    virtual void set_font_size(float size) = 0;
    // Extra advance after every character of shown text, in user-space units.
    virtual void set_tracking(float tracking) = 0;
    // Alternating on and off lengths, starting offset_points into the pattern; empty is solid.
    virtual void set_dashes(const std::vector<float>& dashes_points, float offset_points) = 0;
    // Fills the current path with the state's colour; the path is consumed.
    virtual void fill() = 0;

    // Resets colour, line width, font face, font size and dashes to the port defaults, as five
    // basic calls on this port: opaque black, width 1, "Helvetica", size 10, solid. Tracking and
    // the transformation are left alone. Every port receives it as those calls.
    virtual void set_defaults() final;
    // A circular subpath of radius r around (cx, cy) as one move_to and four quarter-arc curve_to,
    // from the rightmost point through the top (larger y), ending exactly on its start. Neither
    // closes, strokes nor fills.
    virtual void circle(double cx, double cy, double r) final;
};
