#!/bin/sh
# Writes the recognition fixtures into recognition/: one file of every kind of database, two
# JPEGs (ImageMagick's convert: one twice as wide as high, one not), junk, a text file that is a
# vector database by its name only, and a UTF-16 typesetting database whose first 256 bytes end
# inside a surrogate pair. The vector databases are copies of the map data readers' fixtures.
#
# Usage: make-fixtures.sh (from this folder)
set -eu
out=recognition
mapdata=../../mapdata
rm -rf "$out"
mkdir -p "$out"

cp "$mapdata/reader/data/coast.mcam" "$mapdata/reader/data/points.smsb" "$mapdata/reader/data/rivers.txt" "$out/"
for ext in shp shx prj dbf; do cp "$mapdata/shapefile/data/pyshp-lines.$ext" "$out/lines.$ext"; done

printf 'Lumora Typesetting Data Base Version 1\n%% 5 "Times-Roman" 9 0 0 0 0 100 0\n2.35 48.86 "Paris"\n' > "$out/labels.txt"

cat > "$out/roads.metric.txt" <<'XML'
<metric_lines>
  <style coverage="Coverage/Political boundary/Provincial">
    <geodesic start="0,0" end="10,10"/>
  </style>
  <rhumb start="0,0" bearing="45" cycles="1"/>
</metric_lines>
XML
xmllint --noout "$out/roads.metric.txt"

# A smooth picture compresses to a few kilobytes.
convert -size 1000x500 gradient:navy-khaki -quality 20 "$out/world.jpg"
convert -size 1000x400 gradient:navy-khaki -quality 20 "$out/narrow.jpg"

printf 'not a database of any kind \001\002\003\n' > "$out/junk.bin"
printf 'this is not\ta text vector database\n' > "$out/junk.txt"

python3 - "$out/split-surrogate.txt" <<'PY'
import sys
text = 'Lumora Typesetting Data Base Version 1\n'
body = text.encode('utf-16-le')
body += ':'.encode('utf-16-le') * ((254 - 2 - len(body)) // 2)
body += '\U0001F5FC'.encode('utf-16-le')  # bytes 254 to 257 of the file
body += '\n2.35 48.86 "Paris"\n'.encode('utf-16-le')
assert len(b'\xff\xfe' + body) > 258
open(sys.argv[1], 'wb').write(b'\xff\xfe' + body)
PY
