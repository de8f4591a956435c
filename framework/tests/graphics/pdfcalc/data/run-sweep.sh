#!/bin/bash
# Runs the calculator evaluator over the whole sweep: 100,000 random programs over the 42
# operators and 20,000 single real operators, each with Ghostscript's result (Debian's
# ghostscript; a minute or two), then the disabled test that reads them and prints the figures.
# Usage: run-sweep.sh [BUILD_DIR]   (BUILD_DIR defaults to build, from the project root)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../../../.." && pwd)"
build="${1:-$root/build}"
out="${TMPDIR:-/tmp}/lumora-calculator-sweep.txt"
/usr/bin/python3 "$here/make_sweep.py" --exact 100000 --float 20000 --seed 4141 "$out"
cd "$root"
LUM_TYPE4_SWEEP="$out" "$build/framework/test_graphics" --gtest_also_run_disabled_tests \
    --gtest_filter=Type4Sweep.DISABLED_WholeSweep
