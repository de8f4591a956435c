#!/usr/bin/env bash
# Writes expected-errors.txt: what the lua5.1 interpreter reports for each faulty script of
# faults/ (and for a script that does not exist), the first line of its message without the
# program's prefix. Run from the checkout's root, with the paths the test gives the runner, so
# that the interpreter shortens long chunk names exactly as the runner's library does.
#   framework/tests/controller/scripting/data/make-reference.sh
set -euo pipefail
here=framework/tests/controller/scripting/data
cd "$(dirname "$0")/../../../../.."
out=$here/expected-errors.txt
: > "$out"
for script in $here/faults/*.lua $here/faults/missing.lua; do
  message=$({ lua5.1 "$script" 2>&1 >/dev/null || true; } | head -1 | sed "s/^lua5\\.1: //")
  printf '%s\t%s\n' "$script" "$message" >> "$out"
done
