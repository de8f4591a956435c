#pragma once
// The graphics state of a raster image: a user-to-device matrix S and a pen record (current
// point, pen and fill colours, line width, pen mode, stroke alignment).
//
// Coordinates. S maps user points to device points in row-vector form, (x, y) to
// (x a + y c + tx, x b + y d + ty). Device coordinates count pixels, x to the right and y down,
// with pixel (i, j) covering i - 0.5 .. i + 0.5 and j - 0.5 .. j + 0.5, so pixel centres are
// whole and edges half-integers. The device default D = (1, 0, 0, -1, -0.5, -0.5) gives a user
// space in pixels with its origin at the image's top-left corner and y up: an image w x h
// covers user x 0..w and y -h..0. The user matrix U is the part of S in front of D, S = U x D
// (U applied first). Every new state has S = D, so U = identity.
//
// Nothing here tests its arguments or fails: NaN and infinite values are stored and propagate.
// A state belongs to one thread at a time; only the colours' shares are atomic.

#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/IntRange.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <memory>

class IColor;

// Where a stroke of width w lies across its path: between the offsets w (v - 1) / 2 and
// w (v + 1) / 2 along the path's left normal; 0 centres it, 1 and -1 put it wholly on one side.
// NaN until set.
using StrokeAlignment = IntRange<double, -1, 0, 1, 0>;

class IGraphicsState {
public:
    // The device default D = (1, 0, 0, -1, -0.5, -0.5).
    static constexpr GraphicsMatrix kDeviceDefault{1, 0, 0, -1, -0.5, -0.5};

    // S = D; the pen record is untouched.
    virtual void ResetMatrix() = 0;
    // The user matrix U = (a, -b, c, -d, tx + 0.5, -0.5 - ty) of S; the identity when S = D.
    virtual GraphicsMatrix GetMatrix() const = 0;
    // A copy of what GetMatrix returns.
    virtual GraphicsMatrix GetTransform() const = 0;
    // S itself.
    virtual const GraphicsMatrix& GetDeviceMatrix() const = 0;
    // Translates S so that p maps to device (-0.5, -0.5), the image's top-left corner: with q =
    // p mapped through S, Translate(-0.5 - q.x, -0.5 - q.y).
    virtual void SetOrigin(Vector2 p) = 0;
    // In device pixels; 1 until set.
    virtual double GetLineWidth() const = 0;
    // New shares of the colours; empty until set.
    virtual std::shared_ptr<IColor> GetPenColor() const = 0;
    virtual std::shared_ptr<IColor> GetFillColor() const = 0;
    // In user coordinates; (NaN, NaN) until set.
    virtual Vector2 GetCurrentPoint() const = 0;
    // 0 until set; it travels with the pen record and nothing interprets it.
    virtual std::uint8_t GetPenMode() const = 0;
    virtual StrokeAlignment GetStrokeAlignment() const = 0;
    // S = m (a device matrix: handing it U makes S = U, not U x D).
    virtual void SetDeviceMatrix(const GraphicsMatrix& m) = 0;
    // S = m x S: m applied first, to user coordinates.
    virtual void Concat(const GraphicsMatrix& m) = 0;
    // S = S x m: m applied after S, to device coordinates.
    virtual void ConcatDevice(const GraphicsMatrix& m) = 0;
    // The scales, the rotation and the translations act on the device side of S: ScaleX
    // multiplies a and c, ScaleY b and d, the rotation turns the rows (a, b) and (c, d), and the
    // translations add device pixels to (tx, ty).
    // ScaleX(sx), then ScaleY(sy).
    virtual void Scale(double sx, double sy) = 0;
    // Scale(Vector2(s, s)).
    virtual void Scale(double s) { Scale(Vector2(s, s)); }
    // ScaleX(v.x), then ScaleY(v.y).
    virtual void Scale(Vector2 v) = 0;
    virtual void ScaleX(double s) = 0;
    virtual void ScaleY(double s) = 0;
    // Radians; each row (u, v) becomes (u cos - v sin, u sin + v cos).
    virtual void Rotate(double angle) = 0;
    virtual void Translate(double dx, double dy) = 0;
    virtual void Translate(Vector2 v) = 0;
    virtual void TranslateX(double dx) = 0;
    virtual void TranslateY(double dy) = 0;
    virtual void SetLineWidth(double width) = 0;
    // The previous share is released; an empty pointer leaves the state without that colour.
    virtual void SetPenColor(std::shared_ptr<IColor> color) = 0;
    virtual void SetFillColor(std::shared_ptr<IColor> color) = 0;
    // MoveBy(Vector2(dx, dy)).
    virtual void MoveBy(double dx, double dy) = 0;
    // Current point += v (an unset point stays NaN).
    virtual void MoveBy(Vector2 v) = 0;
    // MoveTo(Vector2(x, y)).
    virtual void MoveTo(double x, double y) = 0;
    virtual void MoveTo(Vector2 p) = 0;
    virtual void SetPenMode(std::uint8_t mode) = 0;
    virtual void SetStrokeAlignment(StrokeAlignment alignment) = 0;
    virtual ~IGraphicsState() = default;

protected:
    IGraphicsState() = default;
    IGraphicsState(const IGraphicsState&) = default;
    IGraphicsState& operator=(const IGraphicsState&) = default;
};
