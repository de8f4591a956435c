#!/usr/bin/env bash
# The layer check must refuse a tree whose includes look up: a runtime test that includes the
# numerics, the platform layer that includes the runtime, framework code that includes the window
# system and a projection class that includes the catalogue above it; a new folder of the core
# that has no row yet; two folders of the tiled images that include each other (while a third
# that includes both is no circle), and two of the core's runtime that do; in the window shell, a
# frame and a child window whose sources include each other's headers, and a form, an error
# helper and a facade that include each other round a circle of three (while a start-up file
# that includes the frame and the child is none). It must name exactly those and fail.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fixture="$here/fixtures/upward"
actual="$("$here/check-layers.sh" "$fixture" 2>&1 >/dev/null)"
status=$?
if [[ $status -ne 1 ]]; then echo "expected exit status 1, got $status"; exit 1; fi
if ! diff <(sort "$fixture/expected.txt") <(sort <<<"$actual"); then echo "the reported includes differ"; exit 1; fi
echo "the upward includes and the circle were reported"
