#!/usr/bin/env python3
"""Writes ellipsoid-reference.csv: for every EPSG ellipsoid code from 7000 to 7099 that PROJ
knows, its name and how PROJ defines it: the semimajor axis in metres and the inverse flattening,
or the semiminor axis in metres (the inverse flattening then a / (a - b)), or a sphere's radius
(a and b equal, no inverse flattening). The
Datum dialog's test chooses each code its own table has and compares the axes and the inverse
flattening the dialog shows. Needs proj-bin. Run from this folder: python3 make_ellipsoid_reference.py"""
import json
import subprocess


def metres(value):
    # PROJJSON gives a plain number in metres, or {"value", "unit"} for other units.
    if isinstance(value, dict):
        unit = value["unit"]
        factor = unit["conversion_factor"] if isinstance(unit, dict) else {"metre": 1.0}[unit]
        return value["value"] * factor
    return float(value)


rows = []
for code in range(7000, 7100):
    run = subprocess.run(["projinfo", "-k", "ellipsoid", f"EPSG:{code}", "-o", "PROJJSON", "-q"],
                         capture_output=True, text=True)
    if run.returncode != 0 or not run.stdout.strip().startswith("{"):
        continue
    e = json.loads(run.stdout)
    if "radius" in e:
        a = b = metres(e["radius"])
        rf = ""
    else:
        a = metres(e["semi_major_axis"])
        if "inverse_flattening" in e:
            rf = repr(float(e["inverse_flattening"]))
            b = a * (1 - 1 / float(e["inverse_flattening"]))
        else:
            b = metres(e["semi_minor_axis"])
            rf = repr(a / (a - b))
    rows.append(f'{code},"{e["name"]}",{a!r},{b!r},{rf}')

with open("ellipsoid-reference.csv", "w") as out:
    out.write("code,name,a,b,inverse_flattening\n")
    out.write("\n".join(rows) + "\n")
print(len(rows), "ellipsoids")
