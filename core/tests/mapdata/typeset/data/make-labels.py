#!/usr/bin/env python3
"""Writes the typesetting database fixtures and what the TypesetTest self-test prints for them.

labels.txt is UTF-8 with LF line ends, labels-utf16.txt the same text in UTF-16 (little-endian,
with its byte-order mark), labels-crlf.txt the same with CR LF line ends after a UTF-8 mark; the
last line of each has no line end; the UTF-8 one is also the self-tests' copy of the world
cities labels (Testfiles/Labels), which TypesetTest reads where no databases are installed.
labels.expected holds one line per toponym as the self-test
writes it: the location as "(latitude, longitude, height)" in radians, then the name, placement,
name stylesheet, marker, marker stylesheet and the two extra values, tab-separated, numbers as
C's %g. The expected values are written out below by hand, with the fields each line inherits.

Usage: make-labels.py (from this folder)
"""
import os

TEXT = '\n'.join([
    'Lumora Typesetting Data Base Version 1 (test labels)',
    ': two stylesheets, the first redefined below',
    '% 12 "Helvetica-Bold" 11 1 0 0 0 100 0',
    '%\t5 "Times-Roman" 9.5 3 0 100 100 0 0.5',
    ':',
    '',
    '% 12 "Helvetica" 10 0 0 0 0 100 -0.25',
    ': toponyms',
    '-0.1278 51.5074 "London"',
    '2.3522 48.8566 "Paris" 9 12 \\ 5 1.5 -2',
    '',
    '13.405 52.52 "Berlin"   ',
    ': a comment between toponyms',
    '-74.006\t40.7128 "New York"0 5 "" 12',
    '  139.6917 35.6895 "T\u014dky\u014d \U0001F5FC"',
    '151.2093 -33.8688 "Sydney',
])

# name, longitude, latitude, placement, name stylesheet, marker, marker stylesheet, extras
EXPECTED = [
    ('London', -0.1278, 51.5074, 3, 5, '', 5, 0, 0),
    ('Paris', 2.3522, 48.8566, 9, 12, '\\', 5, 1.5, -2),
    ('Berlin', 13.405, 52.52, 9, 12, '\\', 5, 1.5, -2),
    ('New York', -74.006, 40.7128, 0, 5, '', 12, 1.5, -2),
    ('T\u014dky\u014d \U0001F5FC', 139.6917, 35.6895, 0, 5, '', 12, 1.5, -2),
    ('Sydney', 151.2093, -33.8688, 0, 5, '', 12, 1.5, -2),
]

RADIANS_PER_DEGREE = 0.017453292519943295


def g(x):
    return '%g' % x


def main():
    with open('labels.txt', 'wb') as f:
        f.write(TEXT.encode('utf-8'))
    testfiles = os.path.join('..', '..', '..', '..', '..', 'Testfiles', 'Labels')
    os.makedirs(testfiles, exist_ok=True)
    with open(os.path.join(testfiles, 'World cities detail labels.txt'), 'wb') as f:
        f.write(TEXT.encode('utf-8'))
    with open('labels-utf16.txt', 'wb') as f:
        f.write(b'\xff\xfe' + TEXT.encode('utf-16-le'))
    with open('labels-crlf.txt', 'wb') as f:
        f.write(b'\xef\xbb\xbf' + TEXT.replace('\n', '\r\n').encode('utf-8'))
    with open('labels.expected', 'wb') as f:
        for name, lon, lat, placement, sheet, marker, marker_sheet, e1, e2 in EXPECTED:
            location = '(%s, %s, 0)' % (g(lat * RADIANS_PER_DEGREE), g(lon * RADIANS_PER_DEGREE))
            fields = [location, name, str(placement), str(sheet), marker, str(marker_sheet), g(e1), g(e2)]
            f.write(('\t'.join(fields) + '\n').encode('utf-8'))


if __name__ == '__main__':
    main()
