#!/usr/bin/env bash
# Runs library-sweep.lua's random cases (CASES of them, 100000 by default, from SEED, 1 by
# default) through the lua5.1 interpreter and through the script runner of BUILD's test menu, and
# compares their lines: the sandbox's replacements of the pattern functions, string.rep,
# table.sort and xpcall must answer as Lua's own.
#   framework/tests/controller/scripting/data/run-library-sweep.sh BUILD [CASES] [SEED]
set -euo pipefail
build=$(cd "$1" && pwd)
cases=${2:-100000}
seed=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{ echo "CASES = $cases SEED = $seed"; cat "$here/library-sweep.lua"; } > "$work/sweep.lua"
lua5.1 "$work/sweep.lua" | grep '^| ' > "$work/lua.txt"
"$build/tools/lumora-testmenu" --script "$work/sweep.lua" | grep '^| ' > "$work/runner.txt"
echo "$(wc -l < "$work/lua.txt") lines from lua5.1, $(wc -l < "$work/runner.txt") from the runner"
if diff "$work/lua.txt" "$work/runner.txt" > "$work/diff.txt"; then
  echo "the same"
else
  echo "$(grep -c '^<' "$work/diff.txt") lines differ; the first:"
  head -20 "$work/diff.txt"
  exit 1
fi
