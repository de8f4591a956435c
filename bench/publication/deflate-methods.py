"""Times zlib's levels and strategies on the Flate streams of an exported PDF, compressed as the
export compresses them (pieces primed with the 32 KiB before them, each ended by a sync flush),
and prints processor seconds and compressed bytes for each; the reason for the export's choices.

usage: python3 deflate-methods.py MAP.pdf [PIECE_BYTES]

Needs qpdf (the streams are read decoded through it). Python's zlib module is the system's zlib,
so the times are zlib's own; one thread, best of three.
"""
import json
import subprocess
import sys
import time
import zlib

pdf = sys.argv[1]
piece_bytes = int(sys.argv[2]) if len(sys.argv) > 2 else 1 << 20
METHODS = [(level, zlib.Z_DEFAULT_STRATEGY, str(level)) for level in range(1, 7)] + [(6, zlib.Z_RLE, "runs")]


def pieced(data, level, strategy, piece):
    total = 0
    for begin in range(0, max(len(data), 1), piece):
        window = data[max(0, begin - 32768):begin]
        z = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy, window) if window else \
            zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
        last = begin + piece >= len(data)
        total += len(z.compress(data[begin:begin + piece]))
        total += len(z.flush(zlib.Z_FINISH if last else zlib.Z_SYNC_FLUSH))
    return total


objects = json.loads(subprocess.run(["qpdf", "--json=2", pdf], check=True, capture_output=True).stdout)["qpdf"][1]
for key, value in objects.items():
    if not isinstance(value, dict) or "stream" not in value or value["stream"]["dict"].get("/Filter") != "/FlateDecode":
        continue
    number = key.split(":")[1].split()[0]
    data = subprocess.run(["qpdf", f"--show-object={number}", "--filtered-stream-data", pdf], check=True,
                          capture_output=True).stdout
    kind = value["stream"]["dict"].get("/Subtype", "content")
    if len(data) < 100000:
        continue
    # Forms' content goes in pieces of 256 KiB, images' in pieces of PIECE_BYTES.
    piece = piece_bytes if kind == "/Image" else 1 << 18
    print(f"object {number} {kind} {value['stream']['dict'].get('/ColorSpace', '')}: {len(data)} bytes")
    for level, strategy, name in METHODS:
        best = None
        for _ in range(3):
            start = time.process_time()
            size = pieced(data, level, strategy, piece)
            spent = time.process_time() - start
            best = spent if best is None else min(best, spent)
        print(f"    {name:>5}  {best:7.3f} s  {size:11d} bytes")
