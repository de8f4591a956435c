#!/usr/bin/env python3
"""Writes the seeds of fuzz_map_descriptor from the stored records the map tests commit
(framework/tests/map/data): each behind the target's mode byte, 0 typed, 1 untyped."""
import glob
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "framework", "tests", "map", "data")


def main():
    out = os.path.join(HERE, "seeds")
    os.makedirs(out, exist_ok=True)
    for path in sorted(glob.glob(os.path.join(DATA, "descriptor-*.bin")) + glob.glob(os.path.join(DATA, "flat-*.bin"))):
        stem = os.path.splitext(os.path.basename(path))[0]
        mode = b"\x01" if "untyped" in stem else b"\x00"
        with open(path, "rb") as f, open(os.path.join(out, stem), "wb") as seed:
            seed.write(mode + f.read())


if __name__ == "__main__":
    main()
