#pragma once
// The amplitude w whose complex elliptic integral F(w | k) (kind 1) or E(w | k) (kind 2) is a
// given target, for the transverse Mercators' inverses. Targets lie in the quarter 0 ≤ Re ≤ the
// complete integral, Im ≥ 0, and so does w: 0 ≤ Re w ≤ π/2, Im w ≥ 0.
//
// The numerics' inverses, which iterate on sin w or cos w and take the other as a square root,
// lose that other member where it is small: near w = 0 and w = π/2 (the poles' and the central
// meridian's images), and on Re w = π/2 they may return the mirror image π − w̄, which has the
// same integral under their folding. Their answer is therefore taken as a start, brought into the
// quarter and refined by Newton's method in w itself. Nothing allocates or throws.

#include "numerics/complex/Complex.h"
#include "numerics/elliptic/Moduli.h"

namespace Mercator {

// tan w, with w accurate to a few units of roundoff (w = π/2, the complete integral, gives a
// tangent of about 1e16 or an infinity). Within reach of the branch point π/2 + i·acosh(1/k)
// Newton's method slows, as the amplitude there is a square root of the target's distance.
Complex::Value EllipticAmplitudeTangent(Complex::Value target, const Moduli& moduli, int kind) noexcept;

}  // namespace Mercator
