#!/usr/bin/python3
# Compares the built-in datum table (core/src/earth/DatumTableRows.cpp) with the EPSG
# dataset in PROJ's proj.db and writes proj_db_comparison.txt: every disagreement and every
# deprecated EPSG entry, one line each, then a summary. Nothing reads the output; it documents
# where the table stands against EPSG.
#   apt-get install proj-data        (proj.db; sqlite3 comes with Python)
#   /usr/bin/python3 compare_with_proj_db.py [path/to/proj.db]
# Ellipsoids: name, code, a and b after the database's unit conversion, exact where both define
# the row the same way in metres (a and 1/f, a and b, or a sphere), else within 5 mm.
# Transformations: the EPSG transformation's source CRS against the row's datum code, its target
# (WGS 84, 4326), dX, dY, dZ exactly, and whether EPSG adds rotations or scale; also the
# ellipsoid of the source CRS's datum against the row's ellipsoid.
import math
import os
import re
import sqlite3
import sys

from mpmath import mp, ellipe

here = os.path.dirname(os.path.abspath(__file__))
rows_file = os.path.normpath(os.path.join(here, "../../../../src/earth/DatumTableRows.cpp"))
db_path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/proj/proj.db"
TOLERANCE = 0.005  # metres

source = open(rows_file, encoding="utf-8").read()
ellipsoid_rows = re.findall(
    r'\{"([^"]+)", ([-\d.e]+), Definition::(\w+), ([-\d.e]+), (-?\d+), (true|false)\}', source)
transform_rows = re.findall(
    r'\{"([^"]+)", "([^"]+)", (-?\d+), "([^"]+)", ([-\d.e]+), ([-\d.e]+), ([-\d.e]+), (-?\d+)\}', source)
assert len(ellipsoid_rows) == 67 and len(transform_rows) == 87, (len(ellipsoid_rows), len(transform_rows))

# The table's own numbers, as the loader computes them.
wgs_a, wgs_rf = 6378137.0, 298.257223563
wgs_b = wgs_a * (1 - 1 / wgs_rf)
wgs_e = math.sqrt((1 / wgs_rf) * (2 - 1 / wgs_rf))
mp.dps = 30
s = math.sqrt(wgs_a * wgs_a - wgs_b * wgs_b)
derived = {
    "kWgs84AuthalicSphere": math.sqrt((math.log((s + wgs_a) / wgs_b) * wgs_a * wgs_b * wgs_b / s + wgs_a * wgs_a) * 0.5),
    "kWgs84AverageSphere": math.sqrt(3 * wgs_a * wgs_a + wgs_b * wgs_b) * 0.5,
    "kWgs84RectifyingSphere": float(2 * wgs_a * ellipe(wgs_e * wgs_e) / mp.pi),
    "kWgs84EquatorialSphere": wgs_a,
    "kWgs84VolumetricSphere": math.exp(math.log(wgs_a * wgs_a * wgs_b) * 0.3333333333333333),
}


def ours(definition, a, value):
    """(kind, a, b, 1/f) of a row; kind is 'rf', 'b' or 'sphere'."""
    if definition in derived:
        r = derived[definition]
        return "sphere", r, r, None
    if definition == "kSphere":
        return "sphere", a, a, None
    if definition in ("kInverseFlattening", "kWgs84"):
        return "rf", a, a * (1 - 1 / value), value
    return "b", a, value, None


db = sqlite3.connect(db_path)
db.row_factory = sqlite3.Row


def unit_factor(auth, code):
    return db.execute("select conv_factor from unit_of_measure where auth_name=? and code=?", (auth, code)).fetchone()[0]


def epsg_ellipsoid(code):
    r = db.execute("select * from ellipsoid where auth_name='EPSG' and code=?", (str(code),)).fetchone()
    if r is None:
        return None
    factor = unit_factor(r["uom_auth_name"], r["uom_code"])
    a = r["semi_major_axis"] * factor
    metres = factor == 1.0
    if r["inv_flattening"] is not None:
        rf = r["inv_flattening"]
        if rf == 0:
            return dict(name=r["name"], kind="sphere", a=a, b=a, rf=None, metres=metres, deprecated=r["deprecated"])
        return dict(name=r["name"], kind="rf", a=a, b=a * (1 - 1 / rf), rf=rf, metres=metres, deprecated=r["deprecated"])
    b = r["semi_minor_axis"] * factor
    kind = "sphere" if b == a else "b"
    return dict(name=r["name"], kind=kind, a=a, b=b, rf=None, metres=metres, deprecated=r["deprecated"])


lines = []
counts = {"ellipsoids compared": 0, "transformations compared": 0}


def report(tag, text):
    lines.append("%-8s %s" % (tag, text))


for name, a, definition, value, code, by_code in ellipsoid_rows:
    a, value, code = float(a), float(value), int(code)
    kind, oa, ob, orf = ours(definition, a, value)
    if code == -1:
        same = db.execute("select code from ellipsoid where auth_name='EPSG' and name=?", (name,)).fetchone()
        report("E-1", '"%s": no EPSG code in the table%s' % (
            name, "" if same is None else "; EPSG has this name as %s" % same[0]))
        continue
    e = epsg_ellipsoid(code)
    if e is None:
        report("E%d" % code, '"%s": code %d is not in EPSG' % (name, code))
        continue
    counts["ellipsoids compared"] += 1
    tag = "E%d" % code
    if e["deprecated"]:
        report(tag, '"%s": EPSG %d ("%s") is deprecated' % (name, code, e["name"]))
    if e["name"] != name:
        report(tag, '"%s": EPSG %d is named "%s"' % (name, code, e["name"]))
    exact = e["metres"] and e["kind"] == kind
    if exact:
        if kind == "rf":
            differs = oa != e["a"] or orf != e["rf"]
            detail = "a %r 1/f %r, EPSG a %r 1/f %r" % (oa, orf, e["a"], e["rf"])
        else:
            differs = oa != e["a"] or ob != e["b"]
            detail = "a %r b %r, EPSG a %r b %r" % (oa, ob, e["a"], e["b"])
        if differs:
            report(tag, '"%s": defined alike but different: %s' % (name, detail))
    else:
        da, db_ = oa - e["a"], ob - e["b"]
        if abs(da) > TOLERANCE or abs(db_) > TOLERANCE:
            report(tag, '"%s": a %.4f b %.4f (%s), EPSG a %.4f b %.4f (%s%s): differ by %.4f and %.4f m' % (
                name, oa, ob, kind, e["a"], e["b"], e["kind"], "" if e["metres"] else ", not in metres", da, db_))

ellipsoid_of_row = {r[0]: int(r[4]) for r in ellipsoid_rows}
for datum, ellipsoid, datum_code, method, dx, dy, dz, code in transform_rows:
    datum_code, code = int(datum_code), int(code)
    d = (float(dx), float(dy), float(dz))
    key = "%s::%s" % (datum, method)
    if code == -1:
        report("T-1", '"%s": no EPSG transformation code in the table' % key)
        continue
    tag = "T%d" % code
    h = db.execute("select * from helmert_transformation_table where auth_name='EPSG' and code=?", (str(code),)).fetchone()
    if h is None:
        elsewhere = [t for t in ("grid_transformation", "other_transformation", "concatenated_operation")
                     if db.execute("select 1 from %s where auth_name='EPSG' and code=?" % t, (str(code),)).fetchone()]
        report(tag, '"%s": code %d is not a Helmert transformation in EPSG%s' % (
            key, code, "" if not elsewhere else " (found in %s)" % ", ".join(elsewhere)))
        continue
    counts["transformations compared"] += 1
    if h["deprecated"]:
        report(tag, '"%s": EPSG %d ("%s") is deprecated' % (key, code, h["name"]))
    if int(h["source_crs_code"]) != datum_code:
        report(tag, '"%s": EPSG source CRS %s, the table has %d' % (key, h["source_crs_code"], datum_code))
    if h["target_crs_code"] != "4326" and int(h["target_crs_code"]) != 4326:
        report(tag, '"%s": EPSG target CRS %s, not WGS 84 (4326)' % (key, h["target_crs_code"]))
    factor = unit_factor(h["translation_uom_auth_name"], h["translation_uom_code"])
    epsg_d = tuple(x * factor for x in (h["tx"], h["ty"], h["tz"]))
    if epsg_d != d:
        report(tag, '"%s": dX dY dZ %s, EPSG %s' % (key, " ".join("%g" % x for x in d),
                                                  " ".join("%g" % x for x in epsg_d)))
    rotations = [h[c] for c in ("rx", "ry", "rz", "scale_difference")]
    if any(x not in (None, 0) for x in rotations):
        report(tag, '"%s": EPSG adds rotations/scale %s' % (key, rotations))
    crs = db.execute("select datum_code from geodetic_crs where auth_name='EPSG' and code=?",
                     (str(datum_code),)).fetchone()
    if crs is not None:
        ell = db.execute("select ellipsoid_code from geodetic_datum where auth_name='EPSG' and code=?",
                         (crs[0],)).fetchone()
        ours_code = ellipsoid_of_row[ellipsoid]
        if ell is not None and int(ell[0]) != ours_code:
            report(tag, '"%s": the datum of EPSG CRS %d is on ellipsoid %s, the table has "%s" (%d)' % (
                key, datum_code, ell[0], ellipsoid, ours_code))

with open(os.path.join(here, "proj_db_comparison.txt"), "w", encoding="utf-8") as out:
    version = db.execute("select value from metadata where key='EPSG.VERSION'").fetchone()
    out.write("# Built-in datum table against %s (EPSG %s)\n" % (os.path.basename(db_path), version[0] if version else "?"))
    for line in lines:
        out.write(line + "\n")
    out.write("# %s\n" % ", ".join("%s: %d" % kv for kv in counts.items()))
print("\n".join(lines))
