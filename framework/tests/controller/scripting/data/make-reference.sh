#!/usr/bin/env bash
# Writes expected-errors.txt: what the lua5.1 interpreter reports for each faulty script of
# faults/ (and for a script that does not exist), the first line of its message without the
# program's prefix; and library-sweep-expected.txt, its lines for library-sweep.lua. Run from the checkout's root, with the paths the test gives the runner, so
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
# The library functions the sandbox replaces: the interpreter's lines for library-sweep.lua's
# default cases.
lua5.1 $here/library-sweep.lua | sed 's/^| //' > $here/library-sweep-expected.txt
