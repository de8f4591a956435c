#!/bin/bash
# The inverse sweep against PROJ: random points and points next to the poles, the seam, the
# antipode and the horizon of the maps whose inverses once missed at their rims or accepted plane
# points off the map, with PROJ's images (Debian's python3-pyproj), then the disabled test that
# reads them and prints the figures per map.
# Usage: run-sweep.sh [BUILD_DIR] [RANDOM_POINTS_PER_MAP]   (from the project root)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"
build="${1:-$root/build}"
out="${TMPDIR:-/tmp}/lumora-inverse-sweep.csv"
/usr/bin/python3 "$here/make_inverse_sweep.py" --random "${2:-5000}" --seed 57 "$out"
cd "$root"
LUM_INVERSE_SWEEP="$out" "$build/projections/test_projections" --gtest_also_run_disabled_tests \
    --gtest_filter=InverseSweep.DISABLED_AgainstProj
