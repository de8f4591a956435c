/*
 * Holds one user-to-device matrix and one pen record and changes them in place. Concat works in
 * front of the matrix, while scales, rotation and translations work behind it, so call order
 * matters. No matrix change remaps the stored current point.
 */
#include "imaging/graphicsstate/CGraphicsState.h"

#include "imaging/color/IColor.h"

CGraphicsState::CGraphicsState() noexcept { Matrix() = kDeviceDefault; }

void CGraphicsState::ResetMatrix() { Matrix() = kDeviceDefault; }

GraphicsMatrix CGraphicsState::GetMatrix() const {
    const GraphicsMatrix& s = Matrix();
    // Takes D off the right of S: S = (2, 0, 0, -2, 9.5, -20.5) gives (2, 0, 0, 2, 10, 20).
    return GraphicsMatrix::FromElements(s[0].x, -s[0].y, s[1].x, -s[1].y, s[2].x + 0.5, -0.5 - s[2].y);
}

GraphicsMatrix CGraphicsState::GetTransform() const { return GetMatrix(); }

// The reference is to the live matrix, so later changes show through it.
const GraphicsMatrix& CGraphicsState::GetDeviceMatrix() const { return Matrix(); }

void CGraphicsState::SetOrigin(Vector2 p) {
    // Needs q from the matrix before it moves: with S = D, p = (10, -20) gives q = (9.5, 19.5) and
    // a shift of (-10, -20).
    const Vector2 q = p * Matrix();
    Translate(Vector2(-0.5 - q.x, -0.5 - q.y));
}

double CGraphicsState::GetLineWidth() const { return fLineWidth; }
std::shared_ptr<IColor> CGraphicsState::GetPenColor() const { return fPenColor; }
std::shared_ptr<IColor> CGraphicsState::GetFillColor() const { return fFillColor; }
Vector2 CGraphicsState::GetCurrentPoint() const { return fCurrentPoint; }
std::uint8_t CGraphicsState::GetPenMode() const { return fPenMode; }
StrokeAlignment CGraphicsState::GetStrokeAlignment() const { return fStrokeAlignment; }

void CGraphicsState::SetDeviceMatrix(const GraphicsMatrix& m) { Matrix() = m; }
void CGraphicsState::Concat(const GraphicsMatrix& m) { Matrix() = m * Matrix(); }
void CGraphicsState::ConcatDevice(const GraphicsMatrix& m) { Matrix() *= m; }

void CGraphicsState::Scale(double sx, double sy) {
    ScaleX(sx);
    ScaleY(sy);
}

void CGraphicsState::Scale(Vector2 v) {
    ScaleX(v.x);
    ScaleY(v.y);
}

void CGraphicsState::ScaleX(double s) {
    // The translation row stays as it is, unlike ConcatDevice with a scaling matrix: from S = D,
    // ScaleX(2) keeps tx at -0.5, so user x 3 maps to 5.5.
    Matrix()[0].x *= s;
    Matrix()[1].x *= s;
}

void CGraphicsState::ScaleY(double s) {
    Matrix()[0].y *= s;
    Matrix()[1].y *= s;
}

// The qualified name binds to the matrix's own function, so the call cannot dispatch back to this
// override.
void CGraphicsState::Rotate(double angle) { Matrix().GraphicsMatrix::Rotate(angle); }

void CGraphicsState::Translate(double dx, double dy) { Matrix().GraphicsMatrix::Translate(dx, dy); }
void CGraphicsState::Translate(Vector2 v) { Matrix().GraphicsMatrix::Translate(v); }
void CGraphicsState::TranslateX(double dx) { Matrix().GraphicsMatrix::TranslateX(dx); }
void CGraphicsState::TranslateY(double dy) { Matrix().GraphicsMatrix::TranslateY(dy); }

void CGraphicsState::SetLineWidth(double width) { fLineWidth = width; }
void CGraphicsState::SetPenColor(std::shared_ptr<IColor> color) { fPenColor = std::move(color); }
void CGraphicsState::SetFillColor(std::shared_ptr<IColor> color) { fFillColor = std::move(color); }

void CGraphicsState::MoveBy(double dx, double dy) { MoveBy(Vector2(dx, dy)); }
void CGraphicsState::MoveBy(Vector2 v) { fCurrentPoint += v; }
void CGraphicsState::MoveTo(double x, double y) { MoveTo(Vector2(x, y)); }
void CGraphicsState::MoveTo(Vector2 p) { fCurrentPoint = p; }

void CGraphicsState::SetPenMode(std::uint8_t mode) { fPenMode = mode; }
void CGraphicsState::SetStrokeAlignment(StrokeAlignment alignment) { fStrokeAlignment = alignment; }
