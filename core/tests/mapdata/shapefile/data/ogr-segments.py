#!/usr/bin/env python3
"""Prints the segments GDAL's ogrinfo sees in a shapefile, one record a line, in the order a
segment source yields them:

  <record> null                         a record without geometry
  <record> <x>,<y> <x>,<y> ...          one segment (a point, the points of a multipoint record,
                                         one part of a polyline or one ring of a polygon)

Coordinates are as ogrinfo prints them, with 17 significant digits. Usage: ogr-segments.py FILE.shp
"""
import re
import subprocess
import sys


def rings(text):
    """The innermost parenthesised coordinate lists of a WKT geometry, in order."""
    return [inner for inner in re.findall(r'\(([^()]*)\)', text)]


def coordinates(inner):
    points = []
    for pair in inner.split(','):
        values = pair.split()
        if values:
            points.append('%s,%s' % (values[0], values[1]))
    return points


def main(path):
    out = subprocess.run(['ogrinfo', '--config', 'OGR_WKT_PRECISION', '17', '-al', '-q', path], capture_output=True, text=True, check=True).stdout
    features = re.split(r'^OGRFeature\([^)]*\):(\d+)\n', out, flags=re.M)
    lines = []
    for fid, body in zip(features[1::2], features[2::2]):
        geometry = None
        for line in body.splitlines():
            stripped = line.strip()
            if re.match(r'^(MULTI)?(POINT|LINESTRING|POLYGON)\b', stripped):
                geometry = stripped
        if geometry is None or geometry.endswith('EMPTY'):
            lines.append('%s null' % fid)
            continue
        if geometry.startswith('MULTIPOINT') and '((' not in geometry.replace(' ', ''):
            parts = [geometry[geometry.index('(') + 1:geometry.rindex(')')]]  # MULTIPOINT (x y, x y)
        elif geometry.startswith('MULTIPOINT'):
            parts = [','.join(rings(geometry))]
        else:
            parts = rings(geometry)
        for part in parts:
            lines.append('%s %s' % (fid, ' '.join(coordinates(part))))
    print('\n'.join(lines))


if __name__ == '__main__':
    main(sys.argv[1])
