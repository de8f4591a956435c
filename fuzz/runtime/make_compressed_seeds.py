#!/usr/bin/python3
"""Writes the seeds of the compressed-stream and LZJB fuzz targets: small streams of both methods
over typed and untyped streams (first byte: bit 0 typed, bit 1 the reader's workers - 1), and
LZJB blocks, made with the reference transcription beside the stream tests."""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../core/tests/runtime/persist/data"))
import compressed_reference as ref  # noqa: E402


def stream(blocks, method, typed):
    out = bytearray()
    tag = lambda t: struct.pack("<H", t) if typed else b""
    if typed:
        out += struct.pack("<H", 25)
    out += tag(17) + struct.pack("<I", 0x3000001) + tag(6) + bytes([method])
    for block in blocks:
        stored = ref.lzjb_block(block) if method == 1 else zlib.compress(block, -1)
        out += tag(10) + struct.pack("<I", len(block)) + tag(10) + struct.pack("<I", len(stored)) + stored
    out += tag(10) + struct.pack("<I", 0)
    return bytes(out)


def main():
    inputs = [ref.make_input(1, 7, 700), ref.make_input(3, 300, 400), b"", ref.make_input(2, 9, 90)]
    for i, (method, typed, workers) in enumerate([(1, True, 1), (2, False, 2), (1, False, 2), (2, True, 1)]):
        blocks = [b for b in inputs[i:i + 2] if b]
        with open(os.path.join(HERE, "seeds/compressed/stream%d" % i), "wb") as f:
            f.write(bytes([(1 if typed else 0) | ((workers - 1) << 1)]) + stream(blocks, method, typed))
    for i, data in enumerate([bytes([0x41]) * 67, ref.make_input(1, 11, 300), ref.make_input(0, 12, 40)]):
        with open(os.path.join(HERE, "seeds/lzjb/block%d" % i), "wb") as f:
            f.write(ref.lzjb_block(data))


if __name__ == "__main__":
    main()
