#!/usr/bin/python3
"""Writes the seeds of the pixel archive fuzz target: small archives of the three tile methods
(stored, LZJB block, zlib) laid out as the format says, the LZJB blocks made with the reference
transcription beside the compressed-stream tests."""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../core/tests/runtime/persist/data"))
import compressed_reference as ref  # noqa: E402

SIGNATURE = bytes.fromhex("4fcec3153afd49d19c35103610ee8a5d")


def archive(bits, samples, width, height, tile_width, tile_height, methods):
    across = -(-width // tile_width)
    down = -(-height // tile_height)
    body = bytearray()
    offsets, lengths, kinds = [], [], []
    for k in range(across * down):
        column, row = k % across, k // across
        w = min(width, (column + 1) * tile_width) - column * tile_width
        h = min(height, (row + 1) * tile_height) - row * tile_height
        pixels = ref.make_input(1 + k % 3, k + 1, (w * samples * bits >> 3) * h)
        method = methods[k % len(methods)]
        stored = pixels if method == 0 else ref.lzjb_block(pixels) if method == 1 else zlib.compress(pixels, 9)
        offsets.append(32 + len(body))
        lengths.append(len(stored))
        kinds.append(method)
        body += stored
    index = 32 + len(body)
    out = SIGNATURE + struct.pack("<QQ", index, 0) + body
    out += bytes([0]) + struct.pack("<7I", bits, samples, width, height, tile_width, tile_height, 0)
    out += struct.pack("<%dQ" % len(offsets), *offsets) + struct.pack("<%dI" % len(lengths), *lengths)
    out += bytes(kinds) + SIGNATURE
    return out


def main():
    seeds = {
        "rgba8": archive(8, 4, 40, 30, 16, 16, [0, 1, 2]),
        "ga16": archive(16, 2, 20, 9, 8, 8, [1]),
        "bits": archive(1, 1, 70, 5, 32, 4, [2, 0]),
        "single": archive(8, 2, 1, 1, 256, 256, [1]),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, "seeds-pixel-archive", name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
