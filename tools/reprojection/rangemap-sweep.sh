#!/usr/bin/env bash
# The range maps of the brute-force subjects (plate carree, Mercator, cylindric equal-area,
# transverse Mercator and Cassini, normal and oblique, on the sphere and on WGS 84) at larger
# sizes than the committed test, each pixel checked against a 16 x 16 supersample under its
# projection; prints one line of figures per map. Takes a while: the slow inverses (the
# ellipsoidal transverse Mercator near its poles, Cassini on WGS 84) dominate.
#
#   tools/reprojection/rangemap-sweep.sh [build folder] [sides in pixels, comma-separated] [threads]
set -euo pipefail
build=${1:-build}
sides=${2:-256,512,1024}
threads=${3:-4}
cd "$(dirname "$0")/../.."
LUM_RANGEMAP_SWEEP="$sides" LUM_RANGEMAP_THREADS="$threads" "$build/core/test_reprojection" \
    --gtest_also_run_disabled_tests --gtest_filter='RangeMapBruteForce.DISABLED_SweepAtBenchmarkSizes'
