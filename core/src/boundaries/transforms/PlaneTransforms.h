#pragma once
// The plane transforms a full projection applies after its projection class (its post-transform,
// made from the page placement's matrix) and before an inverse (the transform of the inverse
// matrix), in the cheapest form that represents the matrix: a uniform scale, a scale along one
// axis, a rotation, or the general affine map. Each also tells whether it changes shapes (is not
// a similarity) and whether it mirrors. Immutable; Apply may run on any number of threads.

#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/planepath/Vector2Transform.h"

#include <memory>

// (s x, s y). A similarity: never alters properties and never mirrors (a negative s is a half
// turn).
class ScaleTransform final : public Vector2Transform {
public:
    explicit ScaleTransform(double s) noexcept : fScale(s) {}
    Vector2 Apply(const Vector2& p) const override { return {fScale * p.x, fScale * p.y}; }
    bool AltersProperties() const override { return false; }
    bool IsMirrored() const override { return false; }
    double GetScale() const noexcept { return fScale; }

private:
    double fScale;
};

// (s x, y): alters properties unless s is 1 (NaN alters them); mirrors when s < 0.
class ScaleXTransform final : public Vector2Transform {
public:
    explicit ScaleXTransform(double s) noexcept : fScale(s) {}
    Vector2 Apply(const Vector2& p) const override { return {fScale * p.x, p.y}; }
    bool AltersProperties() const override { return !(fScale == 1); }
    bool IsMirrored() const override { return fScale < 0; }
    double GetScale() const noexcept { return fScale; }

private:
    double fScale;
};

// (x, s y): as ScaleXTransform along y.
class ScaleYTransform final : public Vector2Transform {
public:
    explicit ScaleYTransform(double s) noexcept : fScale(s) {}
    Vector2 Apply(const Vector2& p) const override { return {p.x, fScale * p.y}; }
    bool AltersProperties() const override { return !(fScale == 1); }
    bool IsMirrored() const override { return fScale < 0; }
    double GetScale() const noexcept { return fScale; }

private:
    double fScale;
};

// (x c - y s, x s + y c) for the sine s and cosine c of the angle (given, not derived from an
// angle). Never alters properties, never mirrors.
class RotateTransform final : public Vector2Transform {
public:
    RotateTransform(double sine, double cosine) noexcept : fSine(sine), fCosine(cosine) {}
    Vector2 Apply(const Vector2& p) const override { return {p.x * fCosine - p.y * fSine, p.x * fSine + p.y * fCosine}; }
    bool AltersProperties() const override { return false; }
    bool IsMirrored() const override { return false; }
    double GetSine() const noexcept { return fSine; }
    double GetCosine() const noexcept { return fCosine; }

private:
    double fSine;
    double fCosine;
};

// The matrix itself: (a x + c y + tx, b x + d y + ty). It alters properties when its two scale
// factors differ or either shear term of GraphicsMatrix::Decompose is not 0 (NaN counts as a
// difference), and mirrors when the scale factors have different signs (NaN counts as positive).
class AffineTransform final : public Vector2Transform {
public:
    explicit AffineTransform(const GraphicsMatrix& m) noexcept;
    Vector2 Apply(const Vector2& p) const override { return GraphicsMatrix::Transform(p, fMatrix); }
    bool AltersProperties() const override { return fAltersProperties; }
    bool IsMirrored() const override { return fIsMirrored; }
    const GraphicsMatrix& GetMatrix() const noexcept { return fMatrix; }

private:
    GraphicsMatrix fMatrix;
    bool fAltersProperties;
    bool fIsMirrored;
};

namespace TransformChain {

// A new transform equivalent to m, chosen from its decomposition (exact comparisons): a matrix
// with a translation is always affine, since the other forms carry no offset; without shear, a
// pure rotation (both scales 1) is a RotateTransform, and an unrotated matrix is a ScaleTransform
// (equal scales), a ScaleXTransform (sy = 1) or a ScaleYTransform (sx = 1); everything else,
// NaN included, is an AffineTransform.
std::shared_ptr<Vector2Transform> MakeFrame(const GraphicsMatrix& m);

}  // namespace TransformChain
