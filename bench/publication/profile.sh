#!/bin/bash
# Where the publication map's time goes: the benchmark's child makes and exports the map once
# under perf (every thread sampled at HZ, 499 by default, on the monotonic clock), and profile.py
# sorts the samples by stage (placing the map, drawing its layers, exporting) and by what they do,
# in processor seconds, which stay meaningful on a loaded machine where the wall time does not;
# each stage's wall time is printed too.
#
#   bench/publication/profile.sh BUILD_DIR [FOLDER [HZ]]
#
# Needs perf (linux-perf), gmt with gmt-gshhg-low and gdal-bin (for the coastline) and the earth
# image (xplanet-images). FOLDER (default: a new temporary one) receives the coastline, the home
# of the run, its map.pdf and map.tif, and perf.data for a closer look (perf report -i).
# LUM_BENCH_MAP_CM and NUMBER_OF_PROCESSORS apply as in the benchmark.
set -euo pipefail
build=${1:?build folder}
folder=${2:-$(mktemp -d)}
hz=${3:-499}
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
mkdir -p "$folder/home"
folder=$(cd "$folder" && pwd)
data="$folder/perf.data"
[ -f "$folder/shore/gshhg-low-shore.shp" ] || bash "$here/make-coastline.sh" "$folder/shore" >/dev/null
HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/config" XDG_DATA_HOME="$folder/home/data" \
    perf record -q -k CLOCK_MONOTONIC -F "$hz" -o "$data" \
    "$build/bench/publication/bench_publication" --child "$folder" "$folder/shore/gshhg-low-shore.shp" >"$log" 2>&1
grep '^stages\|^error' "$log"
passes=$(grep '^passes' "$log")
perf script -i "$data" -F pid,tid,time,ip,sym,dso 2>/dev/null | python3 "$here/profile.py" "$hz" $passes
