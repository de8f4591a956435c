#!/usr/bin/env bash
# Distortion maps at full size (2048 pixels across) against the reference tool's factors at every
# pixel: the cylindric equal-area on WGS 84, the polar Lambert azimuthal equal-area, azimuthal
# equidistant and stereographic on the sphere, Mollweide, and the transverse Mercator on WGS 84.
# The test program writes what the pixel placer computes from each pixel's partials; the
# reference tool's factors at the same points come through pyproj (python3-pyproj). Prints one
# line of figures per map and quantity.
#
#   tools/reprojection/distortion-sweep.sh [build folder]
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/../.."
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
LUM_DISTORTION_SWEEP="$folder" "$build/core/test_reprojection" --gtest_also_run_disabled_tests \
    --gtest_filter='DistortionWholeMaps.DISABLED_FactorsAtFullSizeForTheReferenceTool' | grep -E '^[a-z]+: '
/usr/bin/python3 tools/reprojection/distortion_reference.py "$folder"
