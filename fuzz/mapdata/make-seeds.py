#!/usr/bin/env python3
"""Writes the seeds of the map data fuzz targets from the test fixtures, in seeds/<target>/:
the native databases as they are (SMSB without its file header, as the source reads it), each
shapefile fixture framed as the shapefile target reads its input, short .prj and WKT texts, the
metric-line and typesetting fixtures. The record target's seeds (seeds/record) are the stored
records the record tests write and compare (LUM_WRITE_FIXTURES=1); they are kept.

Usage: make-seeds.py (from this folder)
"""
import os
import shutil
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
READER = os.path.join(ROOT, 'core', 'tests', 'mapdata', 'reader', 'data')
SHAPEFILES = os.path.join(ROOT, 'core', 'tests', 'mapdata', 'shapefile', 'data')
CORPUS = os.path.join(ROOT, 'core', 'tests', 'mapdata', 'wkt', 'data', 'corpus.txt')
METRIC = os.path.join(ROOT, 'core', 'tests', 'mapdata', 'metric', 'data')
TYPESET = os.path.join(ROOT, 'core', 'tests', 'mapdata', 'typeset', 'data')
RECOGNITION = os.path.join(ROOT, 'core', 'tests', 'databases', 'data', 'recognition')


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(target, name, data):
    folder = os.path.join('seeds', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def main():
    for target in ('mcam', 'smsb', 'text', 'shapefile', 'wkt', 'metric', 'typeset'):
        shutil.rmtree(os.path.join('seeds', target), ignore_errors=True)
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

    # Forms other writers add, and the prime meridian of ESRI's form in degrees beside grads.
    write('wkt', 'esri-3d-linunit', b'GEOGCS["WGS_1984_3D",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,'
                                    b'298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433],'
                                    b'LINUNIT["Meter",1.0]]')
    write('wkt', 'gdal-extension', b'PROJCS["WGS 84 / Pseudo-Mercator",GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID['
                                   b'"WGS 84",6378137,298.257223563]],PRIMEM["Greenwich",0],UNIT["degree",'
                                   b'0.0174532925199433,AUTHORITY["EPSG","9122"]]],PROJECTION["Mercator_1SP"],'
                                   b'UNIT["metre",1],AXIS["Easting",EAST],AXIS["Northing",NORTH],EXTENSION["PROJ4",'
                                   b'"+proj=merc +a=6378137 +b=6378137 +nadgrids=@null +wktext"],'
                                   b'AUTHORITY["EPSG","3857"]]')
    esri_paris = (b'GEOGCS["GCS_NTF_Paris",DATUM["D_NTF",SPHEROID["Clarke_1880_IGN",6378249.2,293.466021293627]],'
                  b'PRIMEM["Paris",2.33722917],UNIT["Grad",0.0157079632679489]]')
    write('wkt', 'esri-grads-paris', esri_paris)
    base = os.path.join(SHAPEFILES, 'pyshp-points')
    main_file, index = read(base + '.shp'), read(base + '.shx')
    framed = b'\x01' + struct.pack('<I', len(main_file)) + main_file + struct.pack('<I', len(index)) + index
    write('shapefile', 'esri-grads-paris', framed + esri_paris)
    write('shapefile', 'latitude-first-grads', framed +
          b'GEOGCS["NTF (Paris)",DATUM["d",SPHEROID["s",6378249.2,293.466021293627]],PRIMEM["Paris",2.33722917],'
          b'UNIT["grad",0.0157079632679489,AUTHORITY["EPSG","9105"]],AXIS["Latitude",NORTH],'
          b'AXIS["Longitude",EAST],AUTHORITY["EPSG","4807"]]')
    # Entries: code 1000 at (0, 0), level 5 out to (60, 60) and back: an empty out-and-back ring.
    write('mcam', 'out-and-back.mcam', struct.pack('<HhhHhhHhh', 1000, 0, 0, 5, 60, 60, 5, 0, 0))
    write('text', 'cut-pair-utf16le.txt', b'\xff\xfeA\x00\x3d\xd8')
    write('typeset', 'cut-pair-utf16.txt',
          b'\xff\xfe' + 'Lumora Typesetting Data Base Version 1\n'.encode('utf-16-le') + b'\x3d\xd8')

    write('metric', 'every-form.metric.txt', read(os.path.join(METRIC, 'every-form.metric.txt')))
    write('metric', 'roads.metric.txt', read(os.path.join(RECOGNITION, 'roads.metric.txt')))
    write('metric', 'tissot.metric.txt',
          b"<metric_lines>\n  <tissot_ellipse coord='10,20' radius='2'/>\n</metric_lines>\n")
    for name in ('labels.txt', 'labels-utf16.txt', 'labels-crlf.txt'):
        write('typeset', name, read(os.path.join(TYPESET, name)))
    write('typeset', 'split-surrogate.txt', read(os.path.join(RECOGNITION, 'split-surrogate.txt')))


if __name__ == '__main__':
    main()
