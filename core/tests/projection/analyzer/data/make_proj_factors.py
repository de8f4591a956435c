#!/usr/bin/env python3
"""Writes proj_factors.txt: the distortion factors that `proj -V` (PROJ's proj tool) prints for
the test transformations at a table of points, for the analyzer test to compare with. Latitudes
stay within 80 degrees: beyond, PROJ's own numeric derivatives lose more than the digits it prints
(Mercator at 87.2 degrees: h off by 1.4e-8 of itself, s by 1.4e-8), and the test checks closed
forms there instead.

Run from anywhere: python3 make_proj_factors.py  (needs proj on the PATH).
Each row: name latitude longitude h k s omega theta a b  (degrees for the angles, as printed).
The equirectangular appears on the sphere only: PROJ takes it as spherical whatever the ellipsoid.
"""
import os
import re
import subprocess

TRANSFORMS = [
    ("eqc-sphere", "+proj=eqc +R=1"),
    ("merc-sphere", "+proj=merc +R=1"),
    ("merc-wgs84", "+proj=merc +ellps=WGS84 +a=1"),
    ("cea-sphere", "+proj=cea +R=1"),
    ("cea-wgs84", "+proj=cea +ellps=WGS84 +a=1"),
    ("sinu-sphere", "+proj=sinu +R=1"),
    ("sinu-wgs84", "+proj=sinu +ellps=WGS84 +a=1"),
]
LATITUDES = [-79.5, -71.25, -60, -45.5, -33, -17.75, -5, 0, 3.5, 12, 27.3, 41, 52.75, 66.5, 75, 80]
LONGITUDES = [-178.5, -131, -90.25, -47.5, -20, -2.5, 0, 8, 33.3, 71, 100, 142.6, 177]

FIELDS = [
    ("h", r"Meridian scale \(h\) :\s*(\S+)"),
    ("k", r"Parallel scale \(k\) :\s*(\S+)"),
    ("s", r"Areal scale \(s\):\s*(\S+)"),
    ("omega", r"Angular distortion \(w\):\s*(\S+)"),
    ("theta", r"Meridian/Parallel angle:\s*(\S+)"),
    ("ab", r"Max-min \(Tissot axis a-b\) scale error:\s*(\S+)\s+(\S+)"),
]


def factors(definition, points):
    text = "".join(f"{lon} {lat}\n" for lat, lon in points)
    out = subprocess.run(["proj", "-V"] + definition.split(), input=text, capture_output=True, text=True, check=True).stdout
    blocks = out.split("Longitude:")[1:]
    assert len(blocks) == len(points), (definition, len(blocks))
    rows = []
    for block in blocks:
        values = []
        for _, pattern in FIELDS:
            m = re.search(pattern, block)
            assert m, (definition, block)
            values.extend(m.groups())
        rows.append(values)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    points = [(lat, lon) for lat in LATITUDES for lon in LONGITUDES]
    with open(os.path.join(here, "proj_factors.txt"), "w") as f:
        f.write("# proj -V factors: name latitude longitude h k s omega(deg) theta(deg) a b\n")
        for name, definition in TRANSFORMS:
            for (lat, lon), values in zip(points, factors(definition, points)):
                f.write(" ".join([name, repr(lat), repr(lon)] + values) + "\n")


if __name__ == "__main__":
    main()
