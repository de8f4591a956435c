#!/bin/bash
# The long run of the undo sweep: random edit, undo and redo sequences over a small document,
# each step compared with the test's own reference (a million sequences by default, some
# minutes), printing the figures of the run.
# Usage: run-sweep.sh [BUILD_DIR [SEQUENCES [SEED]]]   (BUILD_DIR defaults to build, from the root)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../../../.." && pwd)"
build="${1:-$root/build}"
cd "$root"
LUM_UNDO_SWEEP_SEQUENCES="${2:-1000000}" LUM_UNDO_SWEEP_SEED="${3:-1}" "$build/framework/test_document" \
    --gtest_also_run_disabled_tests --gtest_filter=UndoSweep.DISABLED_LongRun
