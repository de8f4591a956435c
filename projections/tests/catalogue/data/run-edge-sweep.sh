#!/bin/bash
# The edge sweep against PROJ (Debian's python3-pyproj), d3-geo-projection and 40-digit forwards
# (python3-mpmath) with more random points than the committed table's (make_edge_sweep.py), then
# the test that reads it and prints the figures per map. Needs node and npm; installs the library
# into a scratch folder.
# Usage: run-edge-sweep.sh [BUILD_DIR] [RANDOM_POINTS_PER_MAP]   (from the project root)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"
build="${1:-$root/build}"
scratch="${TMPDIR:-/tmp}/lumora-edge-sweep"
mkdir -p "$scratch"
[ -d "$scratch/node_modules/d3-geo-projection" ] || npm install --prefix "$scratch" d3-geo-projection@4.0.1 >/dev/null
out="$scratch/sweep.csv"
D3_GEO_PROJECTION="$scratch/node_modules/d3-geo-projection" /usr/bin/python3 "$here/make_edge_sweep.py" --random "${2:-1000}" --seed 116 "$out"
cd "$root"
LUM_EDGE_REFERENCE="$out" "$build/projections/test_projections" --gtest_filter=EdgeReference.AgainstProjAndD3
