#!/usr/bin/env python3
"""Writes the lying image files of the raster format tests into fixtures/: well-formed headers
that claim far more pixels than their few bytes hold. The readers must refuse each before they
allocate by the claim; the application places them through its commands and must say so.
The fixtures folder is also the seed corpus of the readers' fuzz targets. Run from anywhere:
python3 make_lying_fixtures.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")


def tiff_million():
    """125 bytes: a little-endian classic TIFF of 1,000,000 x 1,000,000 8-bit grey pixels, stored
    uncompressed as one strip, whose three bytes of pixel data follow the directory."""
    entries = [
        (256, 4, 1, 1000000),   # ImageWidth, LONG
        (257, 4, 1, 1000000),   # ImageLength
        (258, 3, 1, 8),         # BitsPerSample, SHORT
        (259, 3, 1, 1),         # Compression: none
        (262, 3, 1, 1),         # PhotometricInterpretation: BlackIsZero
        (273, 4, 1, 0),         # StripOffsets, patched below
        (277, 3, 1, 1),         # SamplesPerPixel
        (278, 4, 1, 1000000),   # RowsPerStrip: one strip
        (279, 4, 1, 1000000000000 % (1 << 32)),  # StripByteCounts: what the strip would take, cut to 32 bits
    ]
    directory_at = 8
    data_at = directory_at + 2 + 12 * len(entries) + 4
    out = bytearray(b"II*\0" + struct.pack("<I", directory_at))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_at
        packed = struct.pack("<H", value) + b"\0\0" if kind == 3 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    out += struct.pack("<I", 0)
    out += b"\x80\x80\x80"
    assert len(out) == 125, len(out)
    return bytes(out)


def marker(code, payload):
    return bytes([0xFF, code]) + struct.pack(">H", len(payload) + 2) + payload


def jpeg_largest():
    """A baseline JFIF JPEG whose frame claims 65,500 x 65,500 grey pixels (the most libjpeg
    takes; 67 million MCUs, at least 8 MiB of scan data) over a few bytes of scan."""
    out = bytearray(b"\xFF\xD8")
    out += marker(0xE0, b"JFIF\0\x01\x01\x01\x00\x48\x00\x48\x00\x00")
    out += marker(0xDB, b"\x00" + bytes([1] * 64))
    out += marker(0xC0, b"\x08" + struct.pack(">HH", 65500, 65500) + b"\x01" + b"\x01\x11\x00")
    # One code of one bit for each table: DC difference 0, AC end of block.
    counts = bytes([1] + [0] * 15)
    out += marker(0xC4, b"\x00" + counts + b"\x00")
    out += marker(0xC4, b"\x10" + counts + b"\x00")
    out += marker(0xDA, b"\x01" + b"\x01\x00" + b"\x00\x3F\x00")
    out += b"\x00" * 16
    out += b"\xFF\xD9"
    return bytes(out)


def photoshop_million():
    """A version-1 Photoshop file of 1,000,000 x 1,000,000 8-bit grey pixels, uncompressed, with
    no colour-mode data, resources or layers, and a handful of pixel bytes."""
    out = bytearray(b"8BPS" + struct.pack(">H", 1) + b"\0" * 6)
    out += struct.pack(">HIIHH", 1, 1000000, 1000000, 8, 1)  # channels, height, width, depth, grey
    out += struct.pack(">I", 0)  # colour-mode data
    out += struct.pack(">I", 0)  # image resources
    out += struct.pack(">I", 0)  # layers and masks
    out += struct.pack(">H", 0)  # raw data
    out += b"\x80" * 8
    return bytes(out)


FILES = {
    "lie_million_125b.tif": tiff_million(),
    "lie_largest.jpg": jpeg_largest(),
    "lie_million.psd": photoshop_million(),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(name, len(data))
