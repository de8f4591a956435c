#pragma once
// The start-up constants of the Gilbert two-world perspective, computed once before the program
// starts from θ = 5 degrees with s = sin θ and c = cos θ (lum::Sin, lum::Cos).

namespace Gilbert {

struct Constants {
    double g1;  // tan(θ/2) by the half-angle rule: s/(1 + c) when |s| < 0.1, else (1 - c)/s
    double g2;  // √(2c/(1 + c))
    double g3;  // lum::Tan(2.5 degrees); read only by g4 and g6
    double g4;  // g3/√(1 - g3²)
    double g5;  // √2/2
    double g6;  // 2·lum::Atan(√(1 - g3²)), about 89.9453 degrees
};

// The values, computed on first use (which the family forces before the program starts); they
// never change afterwards and may be read from any thread.
const Constants& GetConstants();

}  // namespace Gilbert
