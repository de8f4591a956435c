"""Sorts a perf script of the animation benchmark's child (fields pid, tid, time, ip, sym, dso)
into stages and prints processor seconds per stage and pass.

Roles: the UI thread (the process's first thread: ticks, blend, map build); the pool workers
(threads started before the export and still sampled in it); the threads started during the
drawing pass, told apart by what they run: the export's render thread (row compositing, and the
TIFF encoding in libtiff and zlib) or the map's own render thread (its share of the range map and
layer jobs, the vector and computed layers, new tiles); and the finalize threads (started in the finalizing pass).

usage: perf script ... | python3 stage-profile.py HZ passes START FINALIZING END WORKERS
"""
import collections
import sys

hz = float(sys.argv[1])
start, finalizing, end = (float(v) for v in sys.argv[3:6])
workers = int(sys.argv[6])

COMPOSITING = ("CompositeOver16", "RGBA8ToRGBA16", "Gray16To8", "TransferRect", "ConvertRow")
# What the map's render thread does beside its share of the raster layer's jobs: drawing the vector
# and computed layers, and filling new tiles (with the page faults that brings).
DRAWING = ("Bezier", "Flattened", "Curve", "GraphicsPort", "Rasteriz", "DisplayList", "Cairo", "cairo", "pixman")
NEW_TILES = ("FillWords", "memset", "clear_page", "set_pte", "page_fault", "irq_enable")
ENCODING_DSOS = ("libtiff", "libz", "libjpeg")

samples = []  # (pid, tid, time, top symbol, top dso)
current = None
for line in sys.stdin:
    if not line.strip():
        current = None
        continue
    if not line.startswith("\t"):
        fields = line.split(None, 3)
        pid, tid = (int(v) for v in fields[0].split("/"))
        current = [pid, tid, float(fields[1].rstrip(":")), None, None]
        samples.append(current)
        if len(fields) == 4:  # without call chains the sample's own address, symbol and object follow
            sym, _, dso = fields[3].strip().rpartition(" (")
            current[3], current[4] = sym, dso.rstrip(")")
    elif current is not None and current[3] is None:
        parts = line.strip().split(None, 1)
        rest = parts[1] if len(parts) > 1 else "? (?)"
        sym, _, dso = rest.rpartition(" (")
        current[3], current[4] = sym, dso.rstrip(")")

for sample in samples:
    sample[3] = sample[3] or "?"
    sample[4] = sample[4] or "?"
main = samples[0][0]
first, last = {}, {}
symbols = collections.defaultdict(collections.Counter)
for pid, tid, time, sym, dso in samples:
    first.setdefault(tid, time)
    last[tid] = time
    if start <= time <= end:
        symbols[tid][sym] += 1


def role(tid):
    if tid == main:
        return "UI thread"
    if first[tid] < start:
        return "pool workers"
    if first[tid] >= finalizing:
        return "finalize threads"
    if any(any(name in sym for name in COMPOSITING) for sym in symbols[tid]):
        return "export render threads"
    return "map render threads"


cpu = collections.Counter()
for pid, tid, time, sym, dso in samples:
    if not (start <= time <= end):
        continue
    stage = role(tid)
    if stage == "export render threads":
        stage += ": encode" if any(name in dso for name in ENCODING_DSOS) else ": composite, other"
    elif stage == "map render threads":
        if any(name in sym or name in dso for name in DRAWING):
            stage += ": vector layers"
        elif any(name in sym for name in NEW_TILES):
            stage += ": new tiles"
        else:
            stage += ": layer jobs, other"
    passname = "drawing" if time < finalizing else "finalizing"
    cpu[(passname, stage)] += 1

print("workers %d  drawing pass %.2f s  finalizing pass %.2f s  (wall)" % (workers, finalizing - start, end - finalizing))
for passname in ("drawing", "finalizing"):
    total = sum(n for (p, _), n in cpu.items() if p == passname)
    print("%s pass: %.2f processor s" % (passname, total / hz))
    for (p, stage), n in sorted(cpu.items(), key=lambda item: -item[1]):
        if p == passname:
            print("  %-42s %7.2f s" % (stage, n / hz))
