#!/usr/bin/env bash
# The constants check on a small tree: a pi of its own and another spelling of the header's are
# reported; the header's names (qualified or taken by a using-declaration), a constant of another
# name that takes a header value, pi in another type and a value a few units off pi pass.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core/src/area" "$tree/core/tests/area"

cat > "$tree/core/src/area/Passes.h" <<'CODE'
using lum::kPi;
constexpr double kFullTurn = lum::kTwoPi;
constexpr double kE8 = 3.1415926535897922;  // pi - 8 units of 2^-53
const char* text = "3.141592653589793";
double a = ::lum::kHalfPi + lum::kQuarterPi * kPi, b = kPiOver3 + Angle::kPiOver3;
constexpr long double kLongTurn = 2 * std::numbers::pi_v<long double>;
// Angle::kPi was this constant's old spelling.
CODE
bash "$here/check-constants.sh" "$tree" || { echo "a tree without a pi of its own was refused"; exit 1; }

for definition in 'constexpr double kPi = 3.141592653589793;' 'static constexpr double kHalfPi = 1.5707963267948966;' \
                  'inline constexpr double kDegree = 0.017453292519943295;' 'const double pi = std::acos(-1.0);' \
                  '#define PI M_PI' 'double x = 2 * std::numbers::pi;' 'return Angle::kPi - a;' \
                  'y = x * num::kHalfPi;' 'f(Outer::Inner::kRadiansPerDegree)' 'constexpr double kHalfPi = kPi / 2;' \
                  'static constexpr double kPi = lum::kPi;' 'const double kTwoPi = lum::kTwoPi;'; do
    echo "$definition" > "$tree/core/tests/area/Own.cpp"
    if output=$(bash "$here/check-constants.sh" "$tree"); then
        echo "not reported: $definition"
        exit 1
    fi
    grep -q "core/tests/area/Own.cpp:1:" <<< "$output" || { echo "reported without its place: $output"; exit 1; }
done
echo "ok"
