#!/usr/bin/env python3
"""Writes the shapefile fixtures and what GDAL reads in them.

  pyshp-*.shp/.shx/.dbf   written by pyshp: points with a Null record, multipoints, polylines
                          of several parts, polygons with holes and several rings, and a PointZ
                          file the reader refuses
  ogr-*.shp/.shx/.dbf/.prj written by ogr2ogr from GeoJSON, with its ESRI-flavoured .prj
  *.segments              ogr-segments.py's view of each readable fixture

Needs python3-pyshp and gdal-bin. Usage: /usr/bin/python3 make-shapefiles.py (from this folder)
"""
import json
import os
import subprocess

import shapefile

WGS84_PRJ = ('GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],'
             'PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]]')


def writer(name, shape_type):
    w = shapefile.Writer(name, shapeType=shape_type)
    w.field('id', 'N')
    return w


def pyshp_fixtures():
    with writer('pyshp-points', shapefile.POINT) as w:
        for i, (x, y) in enumerate([(10, 20), (-73.9857, 40.7484), (190, 10), (0.5, -89.999999)]):
            w.point(x, y)
            w.record(i)
        w.null()
        w.record(4)
        w.point(179.999999999, -0.000000001)
        w.record(5)
    with writer('pyshp-multipoints', shapefile.MULTIPOINT) as w:
        w.multipoint([(1, 2), (3, 4), (5, 6), (7, 8), (9, 10)])
        w.record(0)
        w.multipoint([(-120.25, 35.5)])
        w.record(1)
    with writer('pyshp-lines', shapefile.POLYLINE) as w:
        w.line([[(0, 0), (1, 1), (2, 0), (3, 1)], [(10, 10), (11, 11)], [(20, 0), (21, 1), (22, 2), (23, 3), (24, 4)]])
        w.record(0)
        w.null()
        w.record(1)
        w.line([[(-179.5, 60), (179.5, 61), (-179.5, 62)]])
        w.record(2)
    with writer('pyshp-polygons', shapefile.POLYGON) as w:
        # An outer ring (clockwise) with a hole (counter-clockwise), then a second outer ring.
        w.poly([[(0, 0), (0, 10), (10, 10), (10, 0), (0, 0)], [(2, 2), (4, 2), (4, 4), (2, 4), (2, 2)]])
        w.record(0)
        w.poly([[(20, 20), (20, 30), (30, 30), (30, 20), (20, 20)], [(22, 22), (24, 22), (24, 24), (22, 24), (22, 22)],
                [(40, 40), (40, 45), (45, 45), (45, 40), (40, 40)]])
        w.record(1)
        w.null()
        w.record(2)
    with writer('pyshp-pointz', shapefile.POINTZ) as w:
        w.pointz(1, 2, 3)
        w.record(0)
    for name in ('pyshp-points', 'pyshp-multipoints', 'pyshp-lines', 'pyshp-polygons'):
        with open(name + '.prj', 'w') as f:
            f.write(WGS84_PRJ)


def feature(geometry):
    return {'type': 'Feature', 'properties': {'id': 1}, 'geometry': geometry}


def ogr_fixtures():
    collections = {
        'ogr-lines': [
            feature({'type': 'MultiLineString', 'coordinates': [[[2.35, 48.85], [13.4, 52.52], [21.0, 52.23]],
                                                                [[-0.13, 51.5], [-3.7, 40.42]]]}),
            feature({'type': 'LineString', 'coordinates': [[139.69, 35.69], [151.21, -33.87]]}),
        ],
        'ogr-polygons': [
            feature({'type': 'Polygon', 'coordinates': [
                [[-10, -10], [10, -10], [10, 10], [-10, 10], [-10, -10]],
                [[-5, -5], [-5, 5], [5, 5], [5, -5], [-5, -5]]]}),
            feature({'type': 'MultiPolygon', 'coordinates': [
                [[[100, 0], [101, 0], [101, 1], [100, 1], [100, 0]]],
                [[[102, 2], [103, 2], [103, 3], [102, 3], [102, 2]], [[102.2, 2.2], [102.2, 2.8], [102.8, 2.8], [102.2, 2.2]]]]}),
        ],
        'ogr-points': [feature({'type': 'Point', 'coordinates': [x, y]}) for x, y in
                       [(-122.4194, 37.7749), (18.4241, -33.9249), (-179.9, 89.9), (0, 0)]],
        'ogr-multipoints': [feature({'type': 'MultiPoint', 'coordinates': [[1.5, 2.5], [3.5, 4.5], [-5.5, -6.5]]})],
    }
    for name, features in collections.items():
        source = name + '.geojson'
        with open(source, 'w') as f:
            json.dump({'type': 'FeatureCollection', 'features': features}, f)
        for extension in ('shp', 'shx', 'dbf', 'prj', 'cpg'):
            if os.path.exists('%s.%s' % (name, extension)):
                os.remove('%s.%s' % (name, extension))
        subprocess.run(['ogr2ogr', '-f', 'ESRI Shapefile', name + '.shp', source], check=True)
        os.remove(source)
        if os.path.exists(name + '.cpg'):
            os.remove(name + '.cpg')


def main():
    pyshp_fixtures()
    ogr_fixtures()
    here = os.path.dirname(os.path.abspath(__file__))
    for name in sorted(os.listdir('.')):
        if name.endswith('.shp') and name != 'pyshp-pointz.shp':
            segments = subprocess.run(['/usr/bin/python3', os.path.join(here, 'ogr-segments.py'), name],
                                      capture_output=True, text=True, check=True).stdout
            with open(name[:-4] + '.segments', 'w') as f:
                f.write(segments)


if __name__ == '__main__':
    main()
