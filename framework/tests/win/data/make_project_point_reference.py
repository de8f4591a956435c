#!/usr/bin/env python3
"""Writes project-point-reference.csv: for maps of a few catalogue projections as a new map makes
them (the authalic sphere, unit radius, the aspect's default centre), points typed into the
Project Point dialog as degree-minute-second texts, with where PROJ puts them (x, y), or "nan" when
PROJ finds no place for the point (the far side of an orthographic map). A point on the horizon
of the orthographic map is left out: PROJ keeps it, the map's domain ends just before it. Needs
proj-bin. Run from this folder: python3 make_project_point_reference.py"""
import re
import subprocess

# The program's projection name and the matching PROJ definition.
PROJECTIONS = [
    ("Mercator", "+proj=merc"),
    ("Mollweide", "+proj=moll"),
    ("sinusoidal", "+proj=sinu"),
    ("Winkel tripel", "+proj=wintri"),
    ("Equal Earth", "+proj=eqearth"),
    ("Eckert IV", "+proj=eck4"),
    ("Lambert azimuthal equal-area", "+proj=laea +lat_0=90"),
    ("orthographic", "+proj=ortho +lat_0=90"),
]

# Latitude and longitude as a user types them.
POINTS = [
    ("0\u00b0N", "0\u00b0E"),
    ("45N", "100W"),
    ("12\u00b030'S", "45\u00b015'30\"E"),
    ("89\u00b054'N", "179\u00b054'W"),
    ("60S", "200E"),
    ("33.25N", "0.5W"),
    ("1\u00b02'3.5\"S", "170\u00b0E"),
]


def degrees(text):
    """The angle of a text as the dialog reads it: degrees, minutes and seconds, a hemisphere letter."""
    numbers = [float(n) for n in re.findall(r"[0-9.]+", text)]
    value = sum(n / 60 ** i for i, n in enumerate(numbers))
    return -value if text[-1] in "SW" else value


rows = []
for name, definition in PROJECTIONS:
    for lat_text, lon_text in POINTS:
        lat, lon = degrees(lat_text), degrees(lon_text)
        if "ortho" in definition and lat == 0:
            continue
        # The dialog reads longitudes up to 360; PROJ is given the same meridian.
        lon_proj = lon - 360 if lon > 180 else lon
        out = subprocess.run(["proj", *definition.split(), "+R=1", "-f", "%.17g"], input=f"{lon_proj!r} {lat!r}\n",
                             capture_output=True, text=True, check=True).stdout.split()
        x, y = ("nan", "nan") if out[0].startswith("*") or out[0] == "inf" else (out[0], out[1])
        rows.append(f"{name}|{lat_text}|{lon_text}|{x}|{y}")

with open("project-point-reference.csv", "w", encoding="utf-8") as f:
    f.write("projection|latitude|longitude|x|y\n")
    f.write("\n".join(rows) + "\n")
