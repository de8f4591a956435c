#!/usr/bin/env bash
# Usage: cmake/save-test-costs.sh BUILD
# Keeps the times of BUILD's last test run (ctest's log of it) as the committed starting times of
# a fresh build folder of the same kind (cmake/test-costs/KIND.txt: ordinary, the sanitizer's
# name, or fuzz), so that a first ctest there starts the longest tests first instead of in list
# order. Run it after a whole suite (or the checker's whole selection) has passed; tests under a
# fifth of a second are left out, as they only fill the gaps wherever ctest places them.
# The times come from the log, not from ctest's own record of costs (CTestCostData.txt): that
# record is read up to the first space of a name, and ctest writes the pieces of every name with
# spaces back into it as entries of their own.
set -euo pipefail
build=${1:?usage: $0 BUILD}
log="$build/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "$log: no test run recorded"; exit 1; }
cache="$build/CMakeCache.txt"
kind=$(sed -n 's/^LUM_SANITIZE:[A-Z]*=//p' "$cache" | grep -vx 'OFF' || true)
if grep -q '^LUM_FUZZ:BOOL=ON$' "$cache"; then
  kind=fuzz
fi
kind=${kind:-ordinary}
out="$(dirname "$0")/test-costs/$kind.txt"
# In the log each test opens with "N/M Testing: NAME" and ends with "Test time = SECONDS sec".
# The lines written are ctest's own: the name as it stands, the number of runs and the time.
awk '/^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); next }
     /^Test time = / && name != "" {
       if ($4 >= 0.2) printf "%s 1 %.2f\n", name, $4
       name = ""
     }' "$log" | LC_ALL=C sort > "$out"
echo "$out: $(wc -l < "$out") tests"
