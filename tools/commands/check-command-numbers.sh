#!/usr/bin/env bash
# Checks that every command number of the menus and keys is written once: in the CommandId
# enumeration (framework/src/views/document/CommandId.h), and in the shell's resource script, whose
# menus and accelerators a test holds to the command table. Any other occurrence of one of those
# numbers in the framework's sources, comments included, is reported; code names the command
# instead. The menu pool's upper bound (uimodel/menus/MenuModel.h, kEndOfPool) is the first fixed
# number above the pool, which the layer of menus cannot name: it passes, and a test holds the
# pool to the table. Usage: check-command-numbers.sh [ROOT] (the project root by default); exits
# 1 when it reports a line.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "${1:-$here/../..}" && pwd)"
cd "$root"

table=framework/src/views/document/CommandId.h
[[ -f "$table" ]] || { echo "no command table at $table"; exit 1; }
numbers=$(sed -nE 's/^[[:space:]]*k[[:alnum:]_]+[[:space:]]*=[[:space:]]*([0-9]+)[[:space:]]*,.*/\1/p' "$table" | sort -u)
[[ -n "$numbers" ]] || { echo "no command numbers found in $table"; exit 1; }
pattern="(^|[^[:alnum:]_])($(paste -sd'|' <<<"$numbers"))([^[:alnum:]_]|$)"

found=$(find framework/src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) \
            ! -path "$table" -print0 |
        xargs -0 grep -HnE "$pattern" |
        grep -vE '^framework/src/uimodel/menus/MenuModel\.h:[0-9]+:[[:space:]]*static constexpr std::uint32_t kEndOfPool = [0-9]+;$' ||
        true)
if [[ -n "$found" ]]; then
    echo "a command number written outside $table and the resource script (name it by CommandId):"
    echo "$found"
    exit 1
fi
echo "check-command-numbers: each of $(wc -l <<<"$numbers") command numbers is written once"
