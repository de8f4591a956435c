#!/bin/bash
# Instructions per task of the worker pool, counted by callgrind, which a busy machine does not
# disturb: for task objects and index tasks, in jobs of 1000 and of 100 empty tasks, the submit
# path (making and adding the tasks) and the run path (starting the job, waiting for it and
# destroying it). The owner runs every task itself, its pool's workers held by another job, so
# the figures are the same from run to run; what sharing a job with workers costs is the
# benchmark's to show.
#
#   bench/threads/count-instructions.sh [BENCH_PROGRAM ...]
#
# BENCH_PROGRAM defaults to build/bench/threads/bench_threads (-DLUM_BUILD_BENCH=ON); given
# several (say, builds before and after a change), each is counted. Needs valgrind.
set -euo pipefail
[ $# -gt 0 ] || set -- build/bench/threads/bench_threads
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-40s %-8s %6s %12s %12s\n' program form tasks submit/task run/task
for program in "$@"; do
  for form in objects indices; do
    for tasks in 1000 100; do
      jobs=$((200000 / tasks))
      for path in Submit Run; do
        valgrind --tool=callgrind --callgrind-out-file="$out/$path" --toggle-collect="*Instructions$path*" \
          "$program" --iterations_per_us=1 --instructions=$form --tasks=$tasks --jobs=$jobs >/dev/null 2>&1
        total=$(callgrind_annotate "$out/$path" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
        eval "ir_$path=$total"
      done
      awk -v p="$program" -v f="$form" -v t="$tasks" -v n=$((jobs * tasks)) -v s="$ir_Submit" -v r="$ir_Run" \
        'BEGIN { printf "%-40s %-8s %6d %12.1f %12.1f\n", substr(p, length(p) > 40 ? length(p) - 39 : 1), f, t, s / n, r / n }'
    done
  done
done
