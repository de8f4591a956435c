/*
 * Picks the cheapest plane transform for a matrix from its decomposition, by testing translation,
 * then shear, then rotation and scale, with the affine map as the fallback.
 */
#include "boundaries/transforms/PlaneTransforms.h"

AffineTransform::AffineTransform(const GraphicsMatrix& m) noexcept : fMatrix(m) {
    double sx, sy, tg, tz;
    m.Decompose(&sx, &sy, nullptr, nullptr, &tg, &tz);
    // A shear shows in one term or the other depending on the matrix; either changes shapes.
    fAltersProperties = !(sx == sy) || !(tg == 0) || !(tz == 0);
    const auto sign = [](double v) { return v < 0 ? -1 : 1; };
    fIsMirrored = sign(sx) != sign(sy);
}

std::shared_ptr<Vector2Transform> TransformChain::MakeFrame(const GraphicsMatrix& m) {
    // Written as a negated equality so that a NaN translation also ends up affine.
    if (!(m.GetTranslationX() == 0 && m.GetTranslationY() == 0)) return std::make_shared<AffineTransform>(m);
    double sx, sy, s, c, tg, tz;
    m.Decompose(&sx, &sy, &s, &c, &tg, &tz);
    if (tg == 0 && tz == 0) {
        // A rotation with scales other than 1 falls through to the affine form: s = 1, c = 0, sx =
        // sy = 2 does.
        if (s != 0 || c != 1) {
            if (sx == 1 && sy == 1) return std::make_shared<RotateTransform>(s, c);
        } else if (sx == sy) {
            return std::make_shared<ScaleTransform>(sx);
        } else if (sy == 1) {
            return std::make_shared<ScaleXTransform>(sx);
        } else if (sx == 1) {
            return std::make_shared<ScaleYTransform>(sy);
        }
    }
    return std::make_shared<AffineTransform>(m);
}
