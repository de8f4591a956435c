#pragma once
// The port that rasterises: every IGraphicsPort call becomes the matching cairo call on a
// context the caller owns (and destroys after the port). Drawing calls do not check cairo's
// status: cairo keeps the first error in the context and ignores what follows, and the owner
// checks it once after drawing (CheckCairoStatus).
//
// The port is a composite of a state tracker, which sees each call first and refuses bad
// nesting of save, restore and groups before cairo is called, and the cairo implementation,
// which reads the tracking of shown text from the tracker.
//
// Paths are held by the port until they are stroked or filled, and one whose ink cannot reach
// the clip of an image surface (its bounds widened by the pen, the joins and caps and a margin
// for antialiasing) is dropped without reaching cairo: a display list drawn in bands pays
// cairo's path building only for the paths that touch each band. Pixels are the same as if
// every path were drawn (the drawing operator is always over, which leaves pixels outside the
// ink alone). A call that may change how cairo reads coordinates (transform, save, restore,
// groups, text) first passes the held part of the path on, and that path is then drawn.
//
// Text goes to cairo as glyphs placed from the coordinates the port is given. Through cairo's
// own text call the start would be the current point, which cairo keeps in 1/256 pixels: a
// baseline that rounds to exactly half a pixel comes back a hair above or below it depending on
// the surface's origin, and the glyphs, placed on whole pixels, then move by a pixel.
//
// Drawing in bands: cairo strokes a curve whose hull lies wholly outside the surface (widened by
// the pen) as its chord, which turns the miter at its end and with it the outline of the next
// segment, inside the surface; a band of an image then strokes a few pixels differently from
// the whole image. A port made with `Bands::kInvariant` hands cairo the curves of a stroke
// already flattened into lines (with cairo's own flattening and tolerance), whose outline no
// band changes (cairo's rounding in the surface's own coordinates aside, which may still move a
// pixel by a level).

#include "graphics/port/CompositeGraphicsPort.h"
#include "graphics/port/GStateTracker.h"

#include <cairo.h>

#include <vector>

class CairoGraphicsPortImpl : public IGraphicsPort {
public:
    // How curves are stroked (see above).
    enum class Bands : unsigned char { kCairoCurves, kInvariant };

    // Neither is owned. With `flipText` the device transformation mirrors y, so text is drawn
    // with a mirrored font matrix to stand upright.
    CairoGraphicsPortImpl(const GStateTracker* tracker, cairo_t* context, bool flipText, Bands bands = Bands::kCairoCurves);
    // An error left in the context is posted to the error queue, never thrown.
    ~CairoGraphicsPortImpl() override;
    CairoGraphicsPortImpl(const CairoGraphicsPortImpl&) = delete;
    CairoGraphicsPortImpl& operator=(const CairoGraphicsPortImpl&) = delete;

    void set_source_rgba(float red, float green, float blue, float alpha) override;
    void set_line_width(float width) override;
    void move_to(double x, double y) override;
    void line_to(double x, double y) override;
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void stroke() override;
    // With non-zero winding, cairo's default fill rule.
    void fill() override;
    void transform(const GraphicsMatrix& matrix) override;
    void save() override;
    void restore() override;
    // A group of opacity exactly 1 is only a save: it draws straight into the target.
    void begin_transparency_group(float alpha) override;
    // Nothing without an open group.
    void end_transparency_group() override;
    // Ends with the current point after the text (and after the tracking of its last character).
    void show_text(double x, double y, const UTF8String& text) override;
    // The face of the PostScript name (see SelectFontFace).
    void set_font_face(const UTF8String& face) override;
    void set_font_size(float size) override;
    // Nothing: show_text reads the tracking from the tracker.
    void set_tracking(float tracking) override;
    // An empty list turns dashing off.
    void set_dashes(const std::vector<float>& dashes_points, float offset_points) override;

private:
    enum class PathOp : unsigned char { kMove, kLine, kCurve };

    // Draws the text with its first glyph's origin at (x, y) in the font in force and leaves the
    // current point after it.
    void DrawText(double x, double y, const UTF8String& text);
    // Text whose glyphs would span more device pixels than the font engine takes: outlines made
    // at a size it takes, magnified and filled.
    void DrawLargeText(double x, double y, const UTF8String& text, double devicePixels);
    // Replaces cairo's path, if it holds a curve, by the same path flattened into lines.
    void FlattenCurves();
    void Hold(PathOp op, const double* xy, int points);
    // Passes the held path on to cairo (it will be drawn whatever its bounds).
    void PassHeldPath();
    // Whether the held path, drawn by `stroke` or filled, cannot change a pixel of the clip.
    bool HeldPathMissesClip(bool stroke) const;
    // Ends the held path: passes it on, or drops it when it misses the clip.
    bool DrawsHeldPath(bool stroke);
    void ForgetHeldPath() noexcept;

    const GStateTracker* fTracker;
    cairo_t* fContext;
    bool fFlipText;
    Bands fBands;
    // A curve went to cairo since its path was last drawn or dropped.
    bool fCurvesPassed = false;
    std::vector<float> fGroupOpacities;
    // The held path: its operations, their points (x, y pairs), and its bounds in user space.
    std::vector<PathOp> fOps;
    std::vector<double> fPoints;
    double fMinX, fMinY, fMaxX, fMaxY;
    // Part of the current path already went to cairo: the rest goes too.
    bool fPassed = false;
};

class CairoGraphicsPort : public CompositeGraphicsPort {
public:
    using Bands = CairoGraphicsPortImpl::Bands;

    // The context is not owned and must outlive the port.
    CairoGraphicsPort(cairo_t* context, bool flipText, Bands bands = Bands::kCairoCurves);

private:
    static GStateTracker::State Defaults();

    GStateTracker fTracker;
    CairoGraphicsPortImpl fImpl;
};
