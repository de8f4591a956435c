#!/usr/bin/env bash
# Checks that projection parameters are read through the projection kit's reader
# (core/src/projection/kit/ParameterReader.h), the one place a parameter value is asked for its
# class: any other program source that casts to a parameter value class (dynamic_cast,
# static_cast, reinterpret_cast or their shared-pointer forms, to FooParameterValue or to a
# pointer or reference of it) is reported with its place. The value classes' own sources
# (core/src/projection/parameters/) compare values of their class and pass; so do tests,
# benchmarks and fuzz targets, which build values of any class they need. Usage:
# check-parameter-reads.sh [ROOT] (the project root by default); exits 1 when it reports a line.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "${1:-$here/../..}" && pwd)"
cd "$root"

cast='(dynamic|static|reinterpret)_(pointer_)?cast[[:space:]]*<[^>;]*ParameterValue([^[:alnum:]_]|$)'

folders=()
for folder in core/src framework/src projections; do
    [[ -d "$folder" ]] && folders+=("$folder")
done
[[ ${#folders[@]} -gt 0 ]] || exit 0
# grep answers 1 when nothing matches; anything above is an error of its own.
status=0
found=$(grep -rHnE --include='*.h' --include='*.cpp' --exclude-dir=tests "$cast" "${folders[@]}") || status=$?
[[ $status -le 1 ]] || exit "$status"
found=$(grep -vE '^core/src/projection/(parameters/|kit/ParameterReader\.)|^[^:]*:[0-9]+:[[:space:]]*//' <<< "$found" || true)
if [[ -n "$found" ]]; then
    echo "a parameter value cast to its class outside the reader (read it through kit::ParameterReader):"
    echo "$found"
    exit 1
fi
