#!/usr/bin/env bash
# Usage: cmake/save-test-costs.sh BUILD
# Keeps the times of BUILD's last test run (ctest's own record of them) as the committed starting
# times of a fresh build folder of the same kind (cmake/test-costs/KIND.txt: ordinary, the
# sanitizer's name, or fuzz), so that a first ctest there starts the longest tests first instead
# of in list order. Run it after a whole suite (or the checker's whole selection) has passed;
# tests under a fifth of a second are left out, as they only fill the gaps wherever ctest places
# them.
set -euo pipefail
build=${1:?usage: $0 BUILD}
record="$build/Testing/Temporary/CTestCostData.txt"
[ -f "$record" ] || { echo "$record: no test run recorded"; exit 1; }
cache="$build/CMakeCache.txt"
kind=$(sed -n 's/^LUM_SANITIZE:[A-Z]*=//p' "$cache" | grep -vx 'OFF' || true)
if grep -q '^LUM_FUZZ:BOOL=ON$' "$cache"; then
  kind=fuzz
fi
kind=${kind:-ordinary}
out="$(dirname "$0")/test-costs/$kind.txt"
# ctest's lines: the name, the number of runs and the mean time in seconds; a line "---" starts
# the list of last run's failures, which is not kept.
# The name is kept as it stands (some hold runs of spaces), so its fields are never rewritten.
awk '/^---$/ { exit }
     match($0, / [0-9]+ [0-9.e+-]+$/) {
       split(substr($0, RSTART + 1), f, " ")
       if (f[2] >= 0.2) printf "%s 1 %.2f\n", substr($0, 1, RSTART - 1), f[2]
     }' "$record" |
  LC_ALL=C sort > "$out"
echo "$out: $(wc -l < "$out") tests"
