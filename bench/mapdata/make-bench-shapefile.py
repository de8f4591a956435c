#!/usr/bin/env python3
"""Writes the shapefile the map data benchmark reads: 100,000 polyline records of two parts of
50 points each, 10 million points in all, wandering over the globe in degrees, with its index,
a one-field attribute table and a WGS 84 .prj.

Usage: make-bench-shapefile.py BASE   (writes BASE.shp, BASE.shx, BASE.dbf, BASE.prj)
"""
import array
import random
import struct
import sys

RECORDS, PARTS, POINTS_PER_PART = 100000, 2, 50
PRJ = ('GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],'
       'PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]]')


def header(length_words, box):
    return (struct.pack('>7i', 9994, 0, 0, 0, 0, 0, length_words) + struct.pack('<2i', 1000, 3) +
            struct.pack('<4d', *box) + struct.pack('<4d', 0, 0, 0, 0))


def main(base):
    rng = random.Random(20240601)
    points = PARTS * POINTS_PER_PART
    content_words = (44 + 4 * PARTS + 16 * points) // 2
    record_words = 4 + content_words
    with open(base + '.shp', 'wb') as shp:
        shp.write(header(50 + RECORDS * record_words, (-180, -90, 180, 90)))
        for record in range(RECORDS):
            x, y = rng.uniform(-170, 170), rng.uniform(-80, 80)
            coordinates = array.array('d')
            for _ in range(points):
                x += rng.uniform(-0.05, 0.05)
                y += rng.uniform(-0.05, 0.05)
                coordinates.append(x)
                coordinates.append(y)
            shp.write(struct.pack('>2i', record + 1, content_words))
            shp.write(struct.pack('<i4d2i', 3, -180, -90, 180, 90, PARTS, points))
            shp.write(struct.pack('<%di' % PARTS, *[p * POINTS_PER_PART for p in range(PARTS)]))
            if sys.byteorder != 'little':
                coordinates.byteswap()
            shp.write(coordinates.tobytes())
    with open(base + '.shx', 'wb') as shx:
        shx.write(header(50 + RECORDS * 4, (-180, -90, 180, 90)))
        shx.write(b''.join(struct.pack('>2i', 50 + r * record_words, content_words) for r in range(RECORDS)))
    with open(base + '.dbf', 'wb') as dbf:
        dbf.write(struct.pack('<4BIHH20x', 3, 124, 6, 1, RECORDS, 32 + 32 + 1, 1 + 10))
        dbf.write(b'ID'.ljust(11, b'\0') + b'N' + b'\0' * 4 + bytes([10, 0]) + b'\0' * 14 + b'\r')
        dbf.write(b''.join(b' ' + str(r).rjust(10).encode() for r in range(RECORDS)) + b'\x1a')
    with open(base + '.prj', 'w') as prj:
        prj.write(PRJ)


if __name__ == '__main__':
    main(sys.argv[1])
