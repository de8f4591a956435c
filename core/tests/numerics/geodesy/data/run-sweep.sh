#!/bin/bash
# Runs the geodesics over the whole sweep: writes it with the independent solver (Debian's
# python3-geographiclib; about a minute), then runs the disabled test that reads it, which prints
# the figures per surface and per kind of problem and fails on any problem outside the bounds.
# Usage: run-sweep.sh [BUILD_DIR]   (BUILD_DIR defaults to build, from the project root)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../../../.." && pwd)"
build="${1:-$root/build}"
out="${TMPDIR:-/tmp}/lumora-geodesy-sweep"
/usr/bin/python3 "$here/make_sweep.py" --full "$out"
LUM_GEODESY_SWEEP="$out" "$build/core/test_numerics" --gtest_also_run_disabled_tests \
    --gtest_filter=GeodesicsSweep.DISABLED_WholeSet
