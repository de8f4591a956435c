#!/usr/bin/env python3
"""Writes the WKT corpus and what PROJ says of each text, for the parser's corpus test.

For every EPSG code below, PROJ's projinfo writes the coordinate system as WKT1 in GDAL's and in
ESRI's flavour, each on several lines and on one line (a flavour that cannot express the system
is left out), and as PROJJSON, from which the expected values are taken:

  corpus.txt     "%%% <id>" lines, each followed by its text
  expected.csv   id,kind,a,invF,invFExact,primeMeridianDegrees,unitFactor,crsCode,geographicCode

kind is that of the outermost system of the text (geographic, projected, compound, geocentric);
the ellipsoid, prime meridian (in degrees, as both WKT1 flavours write it) and unit (radians per
unit of the geographic system, metres per unit of a geocentric one) are those of its geographic
part. invFExact is 0 where PROJJSON gives the semi-minor axis instead of the inverse flattening.
The codes are empty for ESRI's flavour, which writes no AUTHORITY, and "*" (not compared) where
PROJJSON names none, as for the members of some compound systems.

Needs proj-bin. Usage: make-wkt-corpus.py (from this folder)
"""
import json
import math
import subprocess

CODES = [
    # geographic
    4326, 4269, 4267, 4258, 4283, 4230, 4277, 4807, 4806, 4301, 4322, 4612, 4674, 4148, 4204, 4314, 4818, 4901,
    4047, 4019, 4229, 4236,
    # projected
    27700, 32633, 32755, 3857, 2154, 3035, 26918, 28992, 21781, 31467, 2193, 3067, 5070, 3395, 27572, 2056, 3005,
    6933, 3413, 3031, 2263, 25832, 3112, 22275,
    # compound
    7405, 5972, 7415, 9518, 6697, 8360,
    # geocentric
    4978, 4936, 4919,
]
DEGREE = math.pi / 180


def projinfo(code, fmt, single):
    args = ['projinfo', '-q', '-o', fmt, 'EPSG:%d' % code] + (['--single-line'] if single else [])
    run = subprocess.run(args, capture_output=True, text=True)
    if run.returncode != 0 or 'Error' in run.stdout or not run.stdout.strip():
        return None
    return run.stdout.strip()


def unit_factor(unit):
    if isinstance(unit, dict):
        return unit['conversion_factor']
    return {'degree': DEGREE, 'metre': 1.0, 'radian': 1.0, 'grad': math.pi / 200}[unit]


def geodetic_part(crs):
    """The geographic (or geocentric) system whose datum a WKT1 text shows first."""
    kind = crs.get('type', 'GeographicCRS')  # a projected system's base names no type
    if kind == 'CompoundCRS':
        return geodetic_part(crs['components'][0])
    if kind in ('ProjectedCRS', 'DerivedProjectedCRS'):
        return crs['base_crs']
    return crs


def kind_of(crs, esri):
    kind = crs.get('type', 'GeographicCRS')  # a projected system's base names no type
    if kind == 'CompoundCRS':
        # ESRI's flavour writes the members one after the other: the text starts with the first.
        return kind_of(crs['components'][0], esri) if esri else 'compound'
    if kind == 'ProjectedCRS':
        return 'projected'
    if kind == 'GeographicCRS':
        return 'geographic'
    if kind == 'GeodeticCRS' and crs['coordinate_system']['subtype'] == 'Cartesian':
        return 'geocentric'
    raise ValueError(kind)


def code_of(crs):
    ident = crs.get('id')
    return str(ident['code']) if ident and ident['authority'] == 'EPSG' else '*'


def expected(crs, esri):
    part = geodetic_part(crs)
    datum = part.get('datum') or part.get('datum_ensemble')
    ellipsoid = datum['ellipsoid']
    a = ellipsoid.get('semi_major_axis', ellipsoid.get('radius'))
    if 'inverse_flattening' in ellipsoid:
        inv_f, exact = ellipsoid['inverse_flattening'], 1
    elif 'semi_minor_axis' in ellipsoid and ellipsoid['semi_minor_axis'] != a:
        inv_f, exact = a / (a - ellipsoid['semi_minor_axis']), 0
    else:
        inv_f, exact = 0.0, 1  # a sphere
    pm = datum.get('prime_meridian') or part.get('prime_meridian')
    pm_degrees = 0.0
    if pm:
        longitude = pm['longitude']
        if isinstance(longitude, dict):
            pm_degrees = longitude['value'] * unit_factor(longitude['unit']) / DEGREE
        else:
            pm_degrees = float(longitude)
    factor = unit_factor(part['coordinate_system']['axis'][0]['unit'])
    top = crs if not (esri and crs['type'] == 'CompoundCRS') else crs['components'][0]
    crs_code = '' if esri else code_of(top)
    geographic_code = '' if esri or kind_of(part, False) == 'geocentric' else code_of(part)
    return [kind_of(crs, esri), repr(float(a)), repr(float(inv_f)), str(exact), repr(pm_degrees), repr(factor),
            crs_code, geographic_code]


def main():
    corpus, rows = [], []
    for code in CODES:
        crs = json.loads(projinfo(code, 'PROJJSON', False))
        for fmt in ('WKT1_GDAL', 'WKT1_ESRI'):
            for single in (False, True):
                text = projinfo(code, fmt, single)
                if text is None:
                    continue
                ident = 'EPSG:%d-%s-%s' % (code, fmt, 'line' if single else 'lines')
                corpus.append('%%%%%% %s\n%s\n' % (ident, text))
                values = expected(crs, fmt == 'WKT1_ESRI')
                rows.append(','.join([ident] + values))
    with open('corpus.txt', 'w') as f:
        f.write(''.join(corpus))
    with open('expected.csv', 'w') as f:
        f.write('# Written by make-wkt-corpus.py from projinfo\'s PROJJSON; see its docstring.\n')
        f.write('\n'.join(rows) + '\n')
    print('%d codes, %d texts' % (len(CODES), len(rows)))


if __name__ == '__main__':
    main()
