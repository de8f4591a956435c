#!/bin/bash
# Runs angle wrapping over the whole sweep: writes it with exact arithmetic (Debian's
# python3-mpmath; a few minutes), then runs the disabled test that reads it, which prints the
# figures and fails on any case off its bound.
# Usage: run-angle-sweep.sh [BUILD_DIR]   (BUILD_DIR defaults to build, from the project root)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../../../.." && pwd)"
build="${1:-$root/build}"
out="${TMPDIR:-/tmp}/lumora-angle-sweep"
mkdir -p "$out"
/usr/bin/python3 "$here/make_angle_wrap.py" --full "$out"
cd "$root"
LUM_ANGLE_SWEEP="$out" "$build/core/test_boundaries" --gtest_also_run_disabled_tests \
    --gtest_filter=AngleWrapSweep.DISABLED_WholeSet
