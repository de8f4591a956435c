#!/usr/bin/python3
"""References of the compressed block formats, written independently of the C++ code.

  compressed_reference.py make
      lzjb.csv: for inputs of four kinds (random bytes; runs of random bytes and of one repeated
      byte; a four-letter alphabet; a random period of 1 to 1100 bytes with a changed byte every
      97) and many lengths, the LZJB block of each input made by a plain transcription of the
      format's compressor, given by its length and the FNV-1a 64-bit hash of its bytes.
      zlib_stream_typed.bin, zlib_stream_untyped.bin: compressed streams of method 2 (zlib) of
      zlib_input() (kind 4: the period with a changed byte every 4099), written with Python's
      zlib at the default level, over a typed and an untyped stream beneath.
  compressed_reference.py check FILE TYPED
      Decodes a compressed stream of method 2 that the C++ writer made of zlib_input() with
      Python's zlib, checks every field of the layout and the bytes, and exits 0 when all match.

Inputs come from xorshift32 (x ^= x << 13; x ^= x >> 17; x ^= x << 5), as the tests make them.
Run with the system python3; the tests read the files and run `check` when python3 is there.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
M32 = 0xFFFFFFFF
BLOCK = 1 << 20


class XorShift:
    def __init__(self, seed):
        self.x = seed & M32 or 1

    def next(self):
        x = self.x
        x ^= (x << 13) & M32
        x ^= x >> 17
        x ^= (x << 5) & M32
        self.x = x
        return x


def make_input(kind, seed, n):
    rng = XorShift(seed)
    out = bytearray()
    if kind == 0:
        out = bytearray(rng.next() & 0xFF for _ in range(n))
    elif kind == 1:
        while len(out) < n:
            r = rng.next()
            out += bytes(rng.next() & 0xFF for _ in range((r & 127) + 1))
            out += bytes([(r >> 24) & 0xFF]) * ((r >> 8) % 300)
    elif kind == 2:
        out = bytearray(97 + rng.next() % 4 for _ in range(n))
    else:
        period = seed % 1100 + 1
        pattern = [rng.next() & 0xFF for _ in range(period)]
        out = bytearray(pattern[i % period] for i in range(n))
        for i in range(0, n, 97 if kind == 3 else 4099):
            out[i] = rng.next() & 0xFF
    return bytes(out[:n])


def lzjb_compress(src, d):
    """The format's compressor, byte by byte; returns len(src) when it gives up."""
    s = len(src)
    dst = bytearray()
    table = [0] * 2048
    mask = 0x80
    p = 0
    copymap = 0
    while p < s:
        mask <<= 1
        if mask == 0x100:
            if len(dst) >= d - 17:
                return None
            mask = 1
            copymap = len(dst)
            dst.append(0)
        if p > s - 66:
            dst.append(src[p])
            p += 1
            continue
        h = ((((src[p + 2] << 3) ^ src[p]) << 3) ^ src[p + 1]) & 0x7FF
        offset = (p - table[h]) & 0x3FF
        table[h] = p & 0xFFFF
        c = p - offset
        if c >= 0 and offset != 0 and src[c:c + 3] == src[p:p + 3]:
            dst[copymap] |= mask
            length = 3
            while length < 66 and src[p + length] == src[c + length]:
                length += 1
            dst.append(((length - 3) << 2) | (offset >> 8))
            dst.append(offset & 0xFF)
            p += length
        else:
            dst.append(src[p])
            p += 1
    return bytes(dst)


def lzjb_block(src):
    n = len(src)
    payload = lzjb_compress(src, n - 1) if n else b""
    if payload is None or (n and len(payload) >= n - 1):
        payload = src
    body = struct.pack("<I", n) + payload
    return struct.pack("<I", zlib.adler32(body)) + body


def fnv1a(data):
    h = 0xCBF29CE484222325
    for byte in data:
        h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def lzjb_cases():
    lengths = [0, 1, 2, 17, 18, 19, 20, 65, 66, 67, 68, 131, 132, 133, 527, 528, 529, 1023, 1024, 1025, 4096]
    cases = []
    seed = 1
    for kind in range(4):
        for n in lengths:
            cases.append((kind, seed, n))
            seed += 1
    rng = XorShift(12121)
    for _ in range(400):
        kind = rng.next() % 4
        n = rng.next() % 3000
        cases.append((kind, rng.next(), n))
    for kind in (1, 3):
        cases.append((kind, 70001 + kind, 70000))  # positions past 2^16 in the hash table
    return cases


def zlib_input():
    """2.5 MiB of a 925-byte period with a changed byte every 4099: three blocks, the last short."""
    return make_input(4, 2024, BLOCK * 5 // 2)


def zlib_stream(data, typed):
    out = bytearray()
    if typed:
        out += struct.pack("<H", 25)
    out += (struct.pack("<H", 17) if typed else b"") + struct.pack("<I", 0x3000001)
    out += (struct.pack("<H", 6) if typed else b"") + bytes([2])
    u32 = lambda v: (struct.pack("<H", 10) if typed else b"") + struct.pack("<I", v)
    for start in range(0, len(data), BLOCK):
        block = data[start:start + BLOCK]
        stored = zlib.compress(block, -1)
        out += u32(len(block)) + u32(len(stored)) + stored
    out += u32(0)
    return bytes(out)


def make():
    with open(os.path.join(HERE, "lzjb.csv"), "w") as f:
        f.write("# kind,seed,length,block length,fnv1a of the block\n")
        for kind, seed, n in lzjb_cases():
            block = lzjb_block(make_input(kind, seed, n))
            f.write("%d,%d,%d,%d,%016x\n" % (kind, seed, n, len(block), fnv1a(block)))
    data = zlib_input()
    for typed, name in ((True, "zlib_stream_typed.bin"), (False, "zlib_stream_untyped.bin")):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(zlib_stream(data, typed))


def check(path, typed):
    raw = open(path, "rb").read()
    pos = 0

    def take(n):
        nonlocal pos
        if pos + n > len(raw):
            raise SystemExit("stream ends early")
        pos += n
        return raw[pos - n:pos]

    def tag(expected):
        if typed and struct.unpack("<H", take(2))[0] != expected:
            raise SystemExit("wrong tag at %d" % (pos - 2))

    tag(25)
    tag(17)
    if struct.unpack("<I", take(4))[0] != 0x3000001:
        raise SystemExit("wrong version")
    tag(6)
    if take(1) != b"\x02":
        raise SystemExit("not method 2")
    out = bytearray()
    lengths = []
    while True:
        tag(10)
        n = struct.unpack("<I", take(4))[0]
        if n == 0:
            break
        tag(10)
        m = struct.unpack("<I", take(4))[0]
        block = zlib.decompress(take(m))
        if len(block) != n:
            raise SystemExit("block of %d bytes claims %d" % (len(block), n))
        lengths.append(n)
        out += block
    if pos != len(raw):
        raise SystemExit("bytes after the terminator")
    if any(n != BLOCK for n in lengths[:-1]):
        raise SystemExit("a block before the last is not 1 MiB")
    if bytes(out) != zlib_input():
        raise SystemExit("decoded bytes differ")
    print("ok: %d blocks" % len(lengths))


if __name__ == "__main__":
    if len(sys.argv) >= 2 and sys.argv[1] == "make":
        make()
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3] == "1")
    else:
        raise SystemExit(__doc__)
