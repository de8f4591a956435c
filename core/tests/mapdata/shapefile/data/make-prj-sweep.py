#!/usr/bin/python3
"""Writes .prj texts of EPSG coordinate systems and how GDAL reads each, for the .prj sweep.

For every geographic (2D and 3D) EPSG system that PROJ's database holds and does not deprecate,
and for a few projected ones, GDAL (python3-gdal) writes the system as WKT1 in its own form and
in ESRI's form (the form a .prj file usually holds; a form that cannot say the system is left
out), then reads each text back as its shapefile
driver does and reports:

  code <TAB> form <TAB> outcome <TAB> primeMeridianRadians <TAB> unitFactor <TAB> text

outcome is "geographic" (the text must be accepted) or "projected" (refused with error 6);
primeMeridianRadians and unitFactor (radians per unit) are GDAL's reading of the text (from its
PROJJSON), whatever the form writes. The text is on one line.

Usage: make-prj-sweep.py OUTPUT [--sample]   (--sample: the codes of SAMPLE only)
"""
import json
import math
import sqlite3
import sys

import osgeo
from osgeo import osr

osr.UseExceptions()

PROJ_DB = '/usr/share/proj/proj.db'
# The committed sample: every grad-unit system, several prime meridians, 3D forms, a few
# projected systems (Web Mercator with its EXTENSION among them).
SAMPLE = [4326, 4979, 4807, 4810, 4811, 4816, 4821, 4901, 4801, 4802, 4803, 4805, 4806, 4809, 4814, 4815,
          4817, 4903, 4904, 4269, 4258, 4230, 4937, 4277, 3857, 27572, 32633, 2154]
PROJECTED = [3857, 27572, 32633, 2154, 27700, 3395, 5070, 2193]


def geographic_codes():
    db = sqlite3.connect(PROJ_DB)
    rows = db.execute("select code from geodetic_crs where auth_name = 'EPSG' and deprecated = 0 and "
                      "type in ('geographic 2D', 'geographic 3D') order by cast(code as integer)")
    return [int(r[0]) for r in rows]


def angle_radians(value):
    # PROJJSON writes an angle as a bare number of degrees or as a value with its unit.
    if isinstance(value, dict):
        unit = value['unit']
        factor = math.pi / 180 if unit == 'degree' else unit['conversion_factor']
        return value['value'] * factor
    return value * math.pi / 180


def gdal_reading(text):
    srs = osr.SpatialReference()
    srs.ImportFromWkt(text)
    if srs.IsProjected():
        return 'projected', 0.0, 0.0
    crs = json.loads(srs.ExportToPROJJSON())
    pm = crs.get('datum', {}).get('prime_meridian')
    pm_radians = angle_radians(pm['longitude']) if pm else 0.0
    return 'geographic', pm_radians, srs.GetAngularUnits()


def texts(code):
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(code)
    # WKT1 in GDAL's form, where it can say the system (not three-dimensional geographic ones).
    try:
        yield 'gdal', srs.ExportToWkt(['FORMAT=WKT1_GDAL'])
    except RuntimeError:
        pass
    esri = srs.Clone()
    try:
        esri.MorphToESRI()
        yield 'esri', esri.ExportToWkt()
    except RuntimeError:
        pass


def main():
    sample = '--sample' in sys.argv
    codes = SAMPLE if sample else geographic_codes() + PROJECTED
    lines = []
    for code in codes:
        try:
            forms = list(texts(code))
        except RuntimeError:
            continue
        for form, text in forms:
            outcome, pm, factor = gdal_reading(text)
            lines.append('%d\t%s\t%s\t%r\t%r\t%s' % (code, form, outcome, pm, factor, text.replace('\n', ' ')))
    with open(sys.argv[1], 'w') as f:
        f.write('# Written by make-prj-sweep.py from GDAL %s; see its docstring.\n' % osgeo.__version__)
        f.write('\n'.join(lines) + '\n')
    print('%d codes, %d texts' % (len(codes), len(lines)))


if __name__ == '__main__':
    main()
