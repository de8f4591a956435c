"""Sorts a perf script of the publication benchmark's child (fields pid, tid, time, ip, sym, dso)
by stage and by what the samples do, and prints processor seconds for each.

Stages, from the child's clock readings: start-up (before the new document: the program's
registrations, the recognition of the databases), placing (the map's settings built, its range
map among them, on the UI thread), drawing (the three layers on the map's render thread and the
pool) and exporting (the PDF and the TIFF, on the UI thread). The samples' own function and
library decide what they do; the first rule that matches wins.

usage: perf script ... | python3 profile.py HZ passes START PLACED DRAWN EXPORTED
"""
import collections
import sys

hz = float(sys.argv[1])
start, placed, drawn, exported = (float(v) for v in sys.argv[3:7])

# (what, names found in the function or the library), in order.
RULES = [
    ("clearing: kernel page zeroing", ("clear_page", "folio_zero")),
    ("clearing: memset", ("memset",)),
    ("clearing: tile fill", ("FillWords",)),
    ("page faults, other kernel", ("fault", "[kernel", "kallsyms")),
    ("PDF: flate (zlib)", ("libz.so",)),
    ("TIFF: LZW", ("EncodeLZWStrip", "libtiff")),
    ("PDF: image rows, unpremultiplied", ("DrawImageToPDF", "Unpremultiply", "SplitPremultiplied")),
    ("TIFF: rows composited", ("CompositeOver16", "CompositeOverFrom8", "RGBA8ToRGBA16", "Gray16To8", "ConvertRow", "WriteRows")),
    ("reprojection: projection inverse", ("InverseImpl", "Inverse", "Interpolate")),
    ("reprojection: parts and painting", ("Reprojection::", "AliasedPainter", "DestinationGrid", "SourceCarrier",
                                          "PlateCarree", "ForwardX")),
    ("range maps", ("RangeMap", "PixelMap", "BoundingPixels", "RangeCurve", "FlattenedCurve", "Boundary")),
    ("vector and graticule drawing", ("Bezier", "Flattened", "Curve", "GraphicsPort", "DisplayList", "cairo", "pixman",
                                      "Vector", "Shapefile", "Segment", "Clip", "Graticule", "Douglas", "Generaliz",
                                      "Forward", "Great")),
    ("tiles: cache, copies, mip levels", ("TileCache", "TileBackingFile", "TiledImage", "Decimat", "Transfer",
                                          "memmove", "memcpy", "pread", "pwrite")),
    ("locks", ("mutex", "futex", "lll_")),
    ("allocation", ("malloc", "free", "_int_")),
]
STAGES = ("start-up", "placing", "drawing", "exporting", "ending")


def what(sym, dso):
    for name, keys in RULES:
        if any(k in sym or k in dso for k in keys):
            return name
    return "other"


def stage(time):
    if time < start:
        return "start-up"
    if time < placed:
        return "placing"
    if time < drawn:
        return "drawing"
    if time < exported:
        return "exporting"
    return "ending"


cpu = collections.Counter()
symbols = collections.defaultdict(collections.Counter)
unsorted = collections.defaultdict(collections.Counter)
first = last = None
for line in sys.stdin:
    if not line.strip() or line.startswith("\t"):
        continue
    fields = line.split(None, 3)
    time = float(fields[1].rstrip(":"))
    first = time if first is None else first
    last = time
    rest = fields[3].strip() if len(fields) == 4 else "? (?)"
    sym, _, dso = rest.rpartition(" (")
    dso = dso.rstrip(")")
    s, w = stage(time), what(sym, dso)
    cpu[(s, w)] += 1
    symbols[s][sym if sym != "[unknown]" else dso.rsplit("/", 1)[-1]] += 1
    if w == "other":
        unsorted[s][sym if sym != "[unknown]" else dso.rsplit("/", 1)[-1]] += 1

walls = {"start-up": start - first, "placing": placed - start, "drawing": drawn - placed,
         "exporting": exported - drawn, "ending": last - exported}
total = sum(cpu.values())
print("processor seconds %.2f over %.2f s of wall time" % (total / hz, last - first))
for s in STAGES:
    n = sum(v for (t, _), v in cpu.items() if t == s)
    if n == 0:
        continue
    print("%-10s %6.2f s wall, %6.2f processor s (%4.1f %%)" % (s, walls[s], n / hz, 100.0 * n / total))
    for (t, w), v in sorted(cpu.items(), key=lambda item: -item[1]):
        if t == s and v / hz >= 0.02:
            print("    %-40s %6.2f s  %4.1f %%" % (w, v / hz, 100.0 * v / total))
    for title, counts in (("top functions", symbols[s]), ("top of other", unsorted[s])):
        if counts:
            print("    %s: %s" % (title, ", ".join("%s %.2f" % (name[:50], v / hz) for name, v in counts.most_common(4))))
