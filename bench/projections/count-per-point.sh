#!/bin/sh
# Instructions per point of the projection benchmarks' rows against PROJ, counted by callgrind
# rather than timed (the machine may be loaded): for each case label of a family (for example
# Pseudocylindric igh), one iteration of each row, forward and inverse, ours and PROJ's. Ours is
# counted inside PeerTiming::Forward and PeerTiming::Inverse, PROJ's inside proj_trans_generic;
# an inverse row also projects its points forward first, so its forward row's count is taken off.
#   bench/projections/count-per-point.sh BUILD FAMILY LABEL...
# prints per label: ours forward, PROJ forward, ours inverse, PROJ inverse (instructions a point)
# and PROJ's count over ours for each direction (above 1: ours does less).
set -eu
build=$1 family=$2
shift 2
bench="$build/bench/projections/bench_projections"
points=8192
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count() {  # row, toggle: the instructions counted
    valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect="$2" \
        "$bench" --benchmark_filter="^$1\$" --benchmark_min_time=1e-9 >/dev/null 2>&1
    callgrind_annotate "$work/out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }'
}
printf '%-12s %10s %10s %10s %10s %8s %8s\n' label fwd PROJfwd inv PROJinv fwdratio invratio
for label in "$@"; do
    stem="$family/forward/$label" inverse="$family/inverse/$label"
    of=$(count "$stem/Lumora" 'PeerTiming::Forward*')
    pf=$(count "$stem/PROJ" 'proj_trans_generic')
    oi=$(count "$inverse/Lumora" 'PeerTiming::Inverse*')
    pi=$(count "$inverse/PROJ" 'proj_trans_generic')
    awk -v l="$label" -v of="$of" -v pf="$pf" -v oi="$oi" -v pi="$pi" -v n="$points" 'BEGIN {
        f = of / n; p = pf / n; i = (oi - of) / n; q = (pi - pf) / n
        printf "%-12s %10.0f %10.0f %10.0f %10.0f %8.2f %8.2f\n", l, f, p, i, q, p / f, q / i }'
done
