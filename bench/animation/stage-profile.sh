#!/bin/bash
# Processor seconds per stage of one animation export, which stay meaningful on a loaded machine
# where the wall time does not: the benchmark's child runs under perf (sampling every thread at
# 999 Hz on the monotonic clock) and stage-profile.py sorts the samples of the export by the
# thread's role and the pass they fall in.
#
#   bench/animation/stage-profile.sh BUILD_DIR WORKERS [FOLDER]
#
# Needs perf (linux-perf) and the earth image (xplanet-images). FOLDER (default: a new temporary
# one) receives the frames and is emptied first.
set -euo pipefail
build=${1:?build folder}
workers=${2:?worker count}
folder=${3:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
data=$(mktemp)
log=$(mktemp)
trap 'rm -f "$data" "$log"' EXIT
mkdir -p "$folder"
rm -f "$folder"/Animation-*.tif
NUMBER_OF_PROCESSORS=$workers perf record -q -k CLOCK_MONOTONIC -F 999 -o "$data" \
    "$build/bench/animation/bench_animation" --child "$folder" >"$log" 2>&1
grep '^seconds' "$log"
passes=$(grep '^passes' "$log")
perf script -i "$data" -F pid,tid,time,ip,sym,dso 2>/dev/null | python3 "$here/stage-profile.py" 999 $passes "$workers"
