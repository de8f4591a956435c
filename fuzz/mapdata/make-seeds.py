#!/usr/bin/env python3
"""Writes the seeds of the map data fuzz targets from the test fixtures, in seeds/<target>/:
the native databases as they are (SMSB without its file header, as the source reads it), each
shapefile fixture framed as the shapefile target reads its input, and short .prj and WKT texts.

Usage: make-seeds.py (from this folder)
"""
import os
import shutil
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
READER = os.path.join(ROOT, 'core', 'tests', 'mapdata', 'reader', 'data')
SHAPEFILES = os.path.join(ROOT, 'core', 'tests', 'mapdata', 'shapefile', 'data')
CORPUS = os.path.join(ROOT, 'core', 'tests', 'mapdata', 'wkt', 'data', 'corpus.txt')


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(target, name, data):
    folder = os.path.join('seeds', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def main():
    shutil.rmtree('seeds', ignore_errors=True)
    write('mcam', 'coast.mcam', read(os.path.join(READER, 'coast.mcam')))
    write('smsb', 'points.smsb', read(os.path.join(READER, 'points.smsb'))[92:])
    for name in ('rivers.txt', 'rivers-utf8bom.txt', 'rivers-utf16le.txt'):
        write('text', name, read(os.path.join(READER, name)))
    for name in ('pyshp-points', 'pyshp-multipoints', 'pyshp-lines', 'pyshp-polygons', 'ogr-polygons'):
        base = os.path.join(SHAPEFILES, name)
        main_file, index, prj = read(base + '.shp'), read(base + '.shx'), read(base + '.prj')
        write('shapefile', name, b'\x01' + struct.pack('<I', len(main_file)) + main_file +
              struct.pack('<I', len(index)) + index + prj)
    texts = read(CORPUS).decode('utf-8').split('%%% ')[1:]
    for text in texts:
        ident, body = text.split('\n', 1)
        if ident.startswith(('EPSG:4807-WKT1_GDAL-line', 'EPSG:7405-WKT1_GDAL-line', 'EPSG:4978-WKT1_GDAL-lines',
                             'EPSG:27700-WKT1_ESRI-line', 'EPSG:4326-WKT1_ESRI-line')):
            write('wkt', ident.replace(':', '-'), body.encode('utf-8'))
    write('wkt', 'fitted', b'FITTED_CS["f",CONCAT_MT[INVERSE_MT[PARAM_MT["m",PARAMETER["p",1]]],PASSTHROUGH_MT[-1,'
                           b'PARAM_MT["n"]]],LOCAL_CS["l",LOCAL_DATUM["d",0],UNIT["m",1],AXIS["x",EAST]]]')
    write('wkt', 'axes', b'GEOGCS["g",DATUM["d",SPHEROID["s",1,2],TOWGS84[1,2,3,4,5,6,7]],PRIMEM["p",2.5],'
                         b'UNIT["u",0.0174532925199433,AUTHORITY["EPSG","9122"]],AXIS["a",NORTH],AXIS["b",WEST]]')


if __name__ == '__main__':
    main()
