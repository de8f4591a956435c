#!/usr/bin/env bash
# Checks that pi, its fractions and the degree factors are defined in the constants header alone
# (core/src/runtime/math/Constants.h) and spelt by its names: a named constant or macro whose value
# is written out as one of their decimals, or taken from M_PI, acos(-1) or 4 atan(1), is reported;
# so is another spelling of them: std::numbers::pi (the double; pi_v of another type is a value of
# its own), a header name reached through another scope (Angle::kPi), a constant of its own under a
# header name (constexpr double kHalfPi = kPi / 2, or = lum::kHalfPi). A file takes them as
# lum::kPi or by a using-declaration (using lum::kPi;), which names the same constant. Constants
# of other names that take a header value (kFullTurn = lum::kTwoPi) pass. Usage:
# check-constants.sh [ROOT] (the project root by default); exits 1 when it reports a line.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "${1:-$here/../..}" && pwd)"
cd "$root"

# The decimals of pi, pi/2, pi/4, 2 pi, pi/180 and 180/pi to the double (a value a few units off
# them, such as the antimeridian's pi - 8 units of 2^-53, is a value of its own and passes).
value='(3\.14159265358979(3|32)|1\.57079632679489(66|661|662)|0\.78539816339744(83|830|831)|6\.28318530717958(6|64|65)|0\.01745329251994329(5|57)|57\.2957795130823(2|20|21))[0-9]*([eE][+-]?[0-9]+)?[lLfF]?([^0-9]|$)|M_PI|acos[[:space:]]*\([[:space:]]*-[[:space:]]*1|4[[:space:]]*\*[[:space:]]*(std::)?atan[[:space:]]*\([[:space:]]*1'
definition="(constexpr|const|#[[:space:]]*define)[^=(]*[[:space:]=(][[:space:]]*(std::)?($value)"
# The header's names, and the other spellings of them.
names='k(Pi|HalfPi|QuarterPi|TwoPi|OneOverTwoPi|TwoOverPi|RadiansPerDegree|DegreesPerRadian)'
spelling="std::numbers::pi([^_[:alnum:]]|$)|(^|[^:[:alnum:]_])([[:alpha:]_][[:alnum:]_]*::)+$names([^[:alnum:]_]|$)|(constexpr|const)[^=(;]*[^[:alnum:]_]$names[[:space:]]*="

folders=()
for folder in core framework projections bench fuzz platform LumRasterFormat tools; do
    [[ -d "$folder" ]] && folders+=("$folder")
done
sources() {
    find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) \
        ! -path 'core/src/runtime/math/Constants.h' -print0
}
found=$(sources | xargs -0 grep -HnE "$definition" || true)
# A qualified name is another spelling unless its last scope is lum (lum::kPi, ::lum::kPi).
other=$(sources | xargs -0 grep -HnE "$spelling" |
        grep -vE "^[^:]*:[0-9]+:[[:space:]]*//" |
        awk -v names="$names" '{
            line = $0; sub(/^[^:]*:[0-9]+:/, "", line)
            if (line ~ /std::numbers::pi([^_[:alnum:]]|$)/ || line ~ "(constexpr|const)[^=(;]*[^[:alnum:]_]" names "[[:space:]]*=") { print; next }
            while (match(line, "([[:alpha:]_][[:alnum:]_]*::)+" names "([^[:alnum:]_]|$)")) {
                scoped = substr(line, RSTART, RLENGTH)
                before = RSTART > 1 ? substr(line, RSTART - 1, 1) : ""
                if (before !~ /[[:alnum:]_]/ && scoped !~ "^lum::" names) { print; next }
                line = substr(line, RSTART + RLENGTH)
            }
        }' || true)
if [[ -n "$found" ]]; then
    echo "pi or a degree factor defined outside core/src/runtime/math/Constants.h:"
    echo "$found"
fi
if [[ -n "$other" ]]; then
    echo "pi or a degree factor spelt otherwise than by core/src/runtime/math/Constants.h's names:"
    echo "$other"
fi
[[ -z "$found$other" ]] || exit 1
