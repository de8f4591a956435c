#!/usr/bin/env python3
"""Builds of the threads benchmark side by side (say, before and after a change), interleaved.

    bench/threads/compare-builds.py [--rounds N] [--min-time S] [--shapes REGEX] PROGRAM...

(say --shapes "/0us" for the shapes of empty tasks)

Each round runs, shape by shape, every pool of every PROGRAM in a child process of its own, the
programs and pools in an order that turns from round to round, so that each figure is taken
close in time to the others of its round on a machine whose load changes. For every shape it
prints, per program and pool, the processor time per task (which a busy machine disturbs least)
and the tasks per second by the wall clock over the owners' common span, as medians with their
range over the rounds; then each program's speed over oneTBB's in the same rounds (the ratio is
taken round by round, ours against the peer run next to it): PoolTasks over TaskGroup, Pool over
ParallelFor, above 1 when ours is faster.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
from collections import defaultdict

POOLS = ["Pool", "PoolTasks", "TaskGroup", "ParallelFor"]
SHAPES = [
    "1 owner/1000 tasks/0us", "1 owner/1000 tasks/1us", "1 owner/1000 tasks/50us", "4 owners/100 tasks/0us",
    "4 owners/100 tasks/1us", "4 owners/100 tasks/50us", "1 owner/2048 tasks/20us",
]
PAIRS = [("PoolTasks", "TaskGroup"), ("Pool", "ParallelFor")]


def measure_iterations(programs):
    """The pace of the work, measured once, so that every child of every program does the same work
    (by the first program that knows --calibrate)."""
    for program in programs:
        out = subprocess.run([program, "--calibrate"], capture_output=True, text=True).stdout.split()
        try:
            return float(out[-1])
        except (IndexError, ValueError):
            continue
    sys.exit("none of the programs knows --calibrate")


def run_child(program, pool, shape, threads, iterations, min_time):
    command = [program, "--child", f"--threads={threads}", f"--iterations_per_us={iterations:.6f}",
               f"--benchmark_min_time={min_time:.3f}", f"--benchmark_filter=^{pool}/{shape}/"]
    out = subprocess.run(command, capture_output=True, text=True).stdout
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) == 5 and fields[0] == "result":
            return float(fields[3]), float(fields[4])  # processor µs per task, tasks per second by the span
    return None


def spread(values, scale=1.0, digits=3):
    if not values:
        return "-"
    values = [v * scale for v in values]
    return f"{statistics.median(values):.{digits}f} [{min(values):.{digits}f}-{max(values):.{digits}f}]"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--min-time", type=float, default=0.3)
    # The processors this process may run on (under taskset, the set given), as the programs
    # themselves count them; the machine's count would crowd a pinned run with extra threads.
    parser.add_argument("--threads", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--shapes", default=".", help="regular expression choosing the shapes")
    args = parser.parse_args()
    shapes = [s for s in SHAPES if re.search(args.shapes, s)]
    iterations = measure_iterations(args.programs)
    load_before = open("/proc/loadavg").read().split()[:3]
    cpu = defaultdict(list)   # (program, pool, shape) -> processor µs per task, one a round
    rate = defaultdict(list)  # tasks per second by the span
    ratios = defaultdict(list)  # (program, ours, peer, shape, measure) -> ratios, one a round
    for round_ in range(args.rounds):
        for shape in shapes:
            runs = [(p, pool) for p in args.programs for pool in POOLS]
            turn = round_ % len(runs)
            runs = runs[turn:] + runs[:turn]
            if round_ % 2:
                runs.reverse()
            got = {}
            for program, pool in runs:
                result = run_child(program, pool, shape, args.threads, iterations, args.min_time)
                if result is None:
                    print(f"{program} {pool} {shape}: no result", file=sys.stderr)
                    continue
                got[program, pool] = result
                cpu[program, pool, shape].append(result[0])
                rate[program, pool, shape].append(result[1])
            for program in args.programs:
                for ours, peer in PAIRS:
                    if (program, ours) in got and (program, peer) in got:
                        a, b = got[program, ours], got[program, peer]
                        ratios[program, ours, peer, shape, "cpu"].append(b[0] / a[0])
                        ratios[program, ours, peer, shape, "wall"].append(a[1] / b[1])
        print(f"round {round_ + 1} of {args.rounds} done", file=sys.stderr)
    load_after = open("/proc/loadavg").read().split()[:3]

    width = max(len(p) for p in args.programs)
    print(f"{args.threads} threads per pool, {iterations:.1f} iterations of work per microsecond, {args.rounds} "
          f"rounds of {args.min_time:.2f} s per child; medians [range] over the rounds")
    for shape in shapes:
        print(f"\n{shape}")
        print(f"  {'processor µs per task':<{width + 14}}" + "".join(f"{pool:>24}" for pool in POOLS))
        for program in args.programs:
            print(f"  {program:<{width + 14}}" + "".join(f"{spread(cpu[program, pool, shape]):>24}" for pool in POOLS))
        print(f"  {'million tasks per second (span)':<{width + 14}}")
        for program in args.programs:
            print(f"  {program:<{width + 14}}" +
                  "".join(f"{spread(rate[program, pool, shape], 1e-6):>24}" for pool in POOLS))
        for ours, peer in PAIRS:
            for program in args.programs:
                cpu_ratio = spread(ratios[program, ours, peer, shape, "cpu"], digits=2)
                wall_ratio = spread(ratios[program, ours, peer, shape, "wall"], digits=2)
                print(f"  {ours}/{peer:<12} {program:<{width}}  processor {cpu_ratio:<20} wall {wall_ratio}")
    print(f"\nload average before: {' '.join(load_before)}, after: {' '.join(load_after)}")


if __name__ == "__main__":
    main()
