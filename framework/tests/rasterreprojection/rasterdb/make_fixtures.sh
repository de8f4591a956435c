#!/bin/sh
# Makes the raster database fixtures with ImageMagick, and the pixels ImageMagick decodes from
# them (8-bit samples, 16-bit samples little-endian). Run by hand when the fixtures change; the
# tests read what is committed in data/.
set -eu
export LC_ALL=C
CONVERT=${CONVERT:-/usr/bin/convert}
out=$(cd "$(dirname "$0")" && pwd)/data
mkdir -p "$out"
cd "$out"
rm -f ./*

# A 16 x 8 world of ramps, distinct in every column and row, and the same at 16 bits.
src="-size 16x8 gradient:red-blue ( -size 16x8 gradient:lime-black -rotate 90 -resize 16x8! ) -compose plus -composite"
# shellcheck disable=SC2086
"$CONVERT" $src -depth 8 -type TrueColor rgb8.tif
"$CONVERT" $src -depth 16 -type TrueColor rgb16.tif
"$CONVERT" $src -colorspace Gray -depth 8 grey8.tif
"$CONVERT" $src -colorspace Gray -depth 16 grey16.tif
"$CONVERT" $src -depth 8 -type TrueColor -quality 95 rgb8.jpg
"$CONVERT" $src -depth 8 -type TrueColor rgb8.psd
# Not twice as wide as high.
"$CONVERT" -size 16x9 gradient:red-blue -depth 8 -type TrueColor tall.tif

for f in rgb8 rgb16 grey8 grey16; do
  case $f in rgb*) kind=rgb ;; *) kind=gray ;; esac
  case $f in *16) depth=16 ;; *) depth=8 ;; esac
  "$CONVERT" $f.tif -endian LSB -depth $depth $kind:$f.$kind
done
"$CONVERT" rgb8.jpg -depth 8 rgb:jpg.rgb

# Raw worlds: bare rows of 8-bit RGB, and one behind a header with its own bounds.
"$CONVERT" rgb8.tif -depth 8 rgb:world.raw
cp world.raw world.RaW
cp world.raw world
cp world.raw world.bin
python3 - <<'PY'
import struct
rows = open("world.raw", "rb").read()
header = b"LumR" + bytes(4) + struct.pack(">dddd", -30.0, 60.0, 30.0, 0.0) + struct.pack(">II", 16, 8)
open("box.bin", "wb").write(header + bytes(128 - len(header)) + rows)
PY
