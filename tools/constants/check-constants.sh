#!/usr/bin/env bash
# Checks that pi, its fractions and the degree factors are defined in the constants header alone
# (core/src/runtime/math/Constants.h): a named constant or macro whose value is written out as one
# of their decimals, or taken from M_PI, acos(-1) or 4 atan(1), is reported. Names that take the
# header's value (constexpr double kPi = lum::kPi) pass. Usage: check-constants.sh [ROOT] (the
# project root by default); exits 1 when it reports a line.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "${1:-$here/../..}" && pwd)"
cd "$root"

# The decimals of pi, pi/2, pi/4, 2 pi, pi/180 and 180/pi to the double (a value a few units off
# them, such as the antimeridian's pi - 8 units of 2^-53, is a value of its own and passes).
value='(3\.14159265358979(3|32)|1\.57079632679489(66|661|662)|0\.78539816339744(83|830|831)|6\.28318530717958(6|64|65)|0\.01745329251994329(5|57)|57\.2957795130823(2|20|21))[0-9]*([eE][+-]?[0-9]+)?[lLfF]?([^0-9]|$)|M_PI|acos[[:space:]]*\([[:space:]]*-[[:space:]]*1|4[[:space:]]*\*[[:space:]]*(std::)?atan[[:space:]]*\([[:space:]]*1'
definition="(constexpr|const|#[[:space:]]*define)[^=(]*[[:space:]=(][[:space:]]*(std::)?($value)"

folders=()
for folder in core framework projections bench fuzz platform LumRasterFormat tools; do
    [[ -d "$folder" ]] && folders+=("$folder")
done
found=$(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) \
            ! -path 'core/src/runtime/math/Constants.h' -print0 |
        xargs -0 grep -HnE "$definition" || true)
if [[ -n "$found" ]]; then
    echo "pi or a degree factor defined outside core/src/runtime/math/Constants.h:"
    echo "$found"
    exit 1
fi
