#!/usr/bin/env python3
"""Writes small vector databases in the three native formats:

  coast.mcam            MCAM: a coast with a nested run, a boundary, a river with a closed ring
  points.smsb           SMSB: a 92-byte header, a record of 3 points, an empty record, a record of 2
  rivers.txt            text: two segments, LF line ends
  rivers-utf8bom.txt    the same with a UTF-8 byte-order mark and CR LF line ends
  rivers-utf16le.txt    the same as UTF-16, little-endian, with its byte-order mark
  rivers-utf16be.txt    the same as UTF-16, big-endian, with its byte-order mark

Usage: make-native-fixtures.py (from this folder)
"""
import struct

MCAM = [(1000, 0, 0), (3, 600, 1200), (3, 1200, 2400), (5, 1800, 3600), (5, 2400, 4800),
        (2001, -60, -120), (5, -600, -1200),
        (7002, 300, 600), (4, 360, 720), (3, 420, 840), (5, 300, 600)]

SMSB_RECORDS = [[(10.0, -20.0), (11.5, -21.25), (-179.5, 45.0)], [], [(0.0, 0.0), (1.0, 1.0)]]

TEXT = ('Rhine\tupper\t3\n7.59\t47.56\n7.83\t48.0\n8.2\t48.9\n'
        'Danube\tsource\t-2\n8.5\t47.95\n9.0\t48.1\n')


def main():
    with open('coast.mcam', 'wb') as f:
        for word, lat, lon in MCAM:
            f.write(struct.pack('<Hhh', word, lat, lon))
    with open('points.smsb', 'wb') as f:
        f.write(b'SMSB header, not read'.ljust(92, b'\0'))
        for points in SMSB_RECORDS:
            f.write(b'\0' * 34 + struct.pack('>H', len(points)) + b'\0' * 26)
            for lon, south in points:
                f.write(struct.pack('>ff', lon, south))
    with open('rivers.txt', 'wb') as f:
        f.write(TEXT.encode('utf-8'))
    with open('rivers-utf8bom.txt', 'wb') as f:
        f.write(b'\xef\xbb\xbf' + TEXT.replace('\n', '\r\n').encode('utf-8'))
    with open('rivers-utf16le.txt', 'wb') as f:
        f.write(b'\xff\xfe' + TEXT.encode('utf-16-le'))
    with open('rivers-utf16be.txt', 'wb') as f:
        f.write(b'\xfe\xff' + TEXT.encode('utf-16-be'))


if __name__ == '__main__':
    main()
