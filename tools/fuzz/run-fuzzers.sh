#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build (cmake -DLUM_FUZZ=ON with clang, target fuzz_all)
# for a short time each, from a copy of its committed seeds, several at once.
#
#   tools/fuzz/run-fuzzers.sh BUILD_DIR [SECONDS] [TARGET_REGEX]
#
# SECONDS is each target's time. Empty or absent, the targets share a budget of wall time
# (LUM_FUZZ_BUDGET seconds, 120 by default): each runs budget x processors / targets seconds (the
# whole budget when there are no more targets than processors), at least 5, so the run keeps its
# length as targets are added and on a machine of few processors.
#
# Exits 1 if any target finds a crash, a leak, a timeout or an allocation beyond the limit; the
# input is left in BUILD_DIR/fuzz-out/<target>/.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-}
only=${3:-.}
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$build/fuzz-out"
mkdir -p "$out"
jobs=$(nproc)
targets() { grep -v '^$' "$build/fuzz-targets.txt" | grep -E "/fuzz_[^/ ]*($only)[^/ ]* "; }
count=$(targets | wc -l || true)
if [ "$count" -eq 0 ]; then echo "no fuzz target matches '$only'"; exit 1; fi
if [ -z "$seconds" ]; then
  seconds=$(( ${LUM_FUZZ_BUDGET:-120} * jobs / (count > jobs ? count : jobs) ))
  [ "$seconds" -ge 5 ] || seconds=5
fi
echo "$count targets, $seconds s each, $jobs at once"

run_one() {
  local program=$1 seeds=$2
  local target; target=$(basename "$program")
  local dir="$out/$target"
  rm -rf "$dir" && mkdir -p "$dir/corpus"
  cp -r "$root/$seeds/." "$dir/corpus/" 2>/dev/null || true
  # A reader may allocate in proportion to its input, never far beyond: one allocation above
  # 256 MiB, or more than 2 GiB in all, is a finding. libFuzzer reports any allocation whose
  # whole MiB reach its limit, so the limit is one MiB above the largest allowed (a TIFF strip of
  # a small file may take exactly 256 MiB).
  # Leaks inside a library we call but do not build (its own error paths) are listed beside the
  # target's seeds in a .supp file, and left to that library.
  local suppressions; suppressions=$(ls "$root/$(dirname "$seeds")"/*.supp 2>/dev/null | head -1 || true)
  # Such a library is built without frame pointers: the quick unwinder's stack of an allocation
  # ends at the first frame inside it, and one made in a second library it calls (zlib's state
  # for PoDoFo's filter) then names neither the library a suppression lists. Those targets take
  # the full unwinder, slower, so that a suppression sees the whole stack and no more than it.
  # An input that runs 30 s is a hang. Legitimate inputs stay well below it, though not below 10 s:
  # a blended map's record lays out its two component maps as it is read, about 8 s in this
  # unoptimised, instrumented build on an idle processor and more on a loaded one.
  local options=${ASAN_OPTIONS:-}
  [ -z "$suppressions" ] || options="${options:+$options:}fast_unwind_on_malloc=0"
  if ASAN_OPTIONS=$options LSAN_OPTIONS=${suppressions:+suppressions=$suppressions} "$program" "$dir/corpus" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
       -malloc_limit_mb=257 -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$dir/" >"$dir/log" 2>&1; then
    echo "ok      $target ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' || echo '?') runs)"
  else
    echo "FAILED  $target"; tail -40 "$dir/log"; return 1
  fi
}
export -f run_one
export out root build seconds

status=0
targets | xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1"' || status=1
exit $status
