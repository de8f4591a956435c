#!/usr/bin/env python3
"""Writes the golden tile bytes of the pixel stores, straight from the layout table of the tile
format (not from the C++ code), for the pattern-filled maps of PixelMapGoldenTest.cpp.

For every depth N a map of (tile width + 5) x (tile height + 3) pixels, 2 x 2 tiles of which
the right and bottom ones are partial, has pixel (x, y) set to Pattern(x, y) cut to the width
of a storage word; the bits of the value beyond N must be ignored, and every byte a pixel does
not own stays 0. tiles_N.bin holds the four tiles in tile-index order, 4096 bytes each.

Run it by hand when the layout changes (it never should: other stores copy tiles as pages);
the test only reads the files.
"""
import os

# N: (bits of a storage word, pixels per word, tile width, tile height, lanes MSB-first in bytes)
LAYOUT = {
    2: (32, 16, 128, 128, True),
    4: (32, 8, 128, 64, True),
    8: (32, 4, 64, 64, False),
    16: (32, 2, 64, 32, False),
    24: (32, 1, 32, 32, False),
    32: (32, 1, 32, 32, False),
    40: (64, 1, 32, 16, False),
    48: (64, 1, 32, 16, False),
    64: (64, 1, 32, 16, False),
}
TILE_BYTES = 4096
MASK64 = (1 << 64) - 1


def pattern(x, y):
    """A value whose every bit varies with x and y (kept in step with the test)."""
    v = (x * 0x9E3779B97F4A7C15 + y * 0xC2B2AE3D27D4EB4F + 0x165667B19E3779F9) & MASK64
    v ^= v >> 29
    return (v * 0xBF58476D1CE4E5B9) & MASK64


def lane_shift(n, msb_first, lane):
    if msb_first:
        per_byte = 8 // n
        return 8 * (lane // per_byte) + 8 - n * (lane % per_byte + 1)
    return n * lane


def golden(n):
    word_bits, per_word, tw, th, msb_first = LAYOUT[n]
    word_bytes = word_bits // 8
    words_per_tile_row = tw // per_word
    assert th * words_per_tile_row * word_bytes == TILE_BYTES
    width, height = tw + 5, th + 3
    across, down = -(-width // tw), -(-height // th)
    tiles = [[0] * (TILE_BYTES // word_bytes) for _ in range(across * down)]
    pixel_mask = (1 << n) - 1
    for y in range(height):
        for x in range(width):
            value = pattern(x, y) & ((1 << word_bits) - 1)
            tile = tiles[(y // th) * across + x // tw]
            word = (y % th) * words_per_tile_row + (x % tw) // per_word
            shift = lane_shift(n, msb_first, (x % tw) % per_word)
            tile[word] = (tile[word] & ~(pixel_mask << shift)) | ((value & pixel_mask) << shift)
    out = bytearray()
    for tile in tiles:
        for word in tile:
            out += word.to_bytes(word_bytes, "little")
    return bytes(out)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for n in LAYOUT:
        with open(os.path.join(here, f"tiles_{n}.bin"), "wb") as f:
            f.write(golden(n))
