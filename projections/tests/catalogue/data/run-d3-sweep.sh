#!/bin/bash
# The sweep against d3-geo-projection: random and hard points of every lenticular,
# pseudocylindric, pseudoconic, miscellaneous and retroazimuthal map the library has, with its
# images and inverses (make_d3_sweep.mjs), then the disabled test that reads them and prints the
# figures per map. Needs node and npm; installs the library into a scratch folder.
# Usage: run-d3-sweep.sh [BUILD_DIR] [RANDOM_POINTS_PER_MAP]   (from the project root)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"
build="${1:-$root/build}"
scratch="${TMPDIR:-/tmp}/lumora-d3-sweep"
mkdir -p "$scratch"
[ -d "$scratch/node_modules/d3-geo-projection" ] || npm install --prefix "$scratch" d3-geo-projection@4.0.1 >/dev/null
out="$scratch/sweep.csv"
D3_GEO_PROJECTION="$scratch/node_modules/d3-geo-projection" node "$here/make_d3_sweep.mjs" --random "${2:-5000}" --seed 95 "$out"
cd "$root"
LUM_D3_SWEEP="$out" "$build/projections/test_projections" --gtest_also_run_disabled_tests \
    --gtest_filter=D3Sweep.DISABLED_AgainstD3
