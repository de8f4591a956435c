#!/usr/bin/env bash
# A small Mercator map drawn by the reference warper from a world image, nearest neighbour with
# an exact transform for every pixel (-et 0), for the tests of how a map's projection is built.
#
# The source is 1440 x 720 cells of a quarter degree from 180 W, 90 N, each holding its own
# index (row * 1440 + column). The map is 96 x 80 square pixels across the whole width of the
# plane (2 pi a), centred on the origin. Two maps:
#   mercator_wgs84.asc   EPSG:3395 (Mercator of the WGS 84 ellipsoid) from WGS 84 geographic;
#   mercator_sphere.asc  Mercator of the sphere of radius a from geographic coordinates on that
#                        same sphere: the WGS 84 latitude taken as the sphere's own.
# Written as ASCII grids (the cell of each map pixel, 4294967295 off the map). Run from this folder.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/source.asc" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    out.write("ncols 1440\nnrows 720\nxllcorner -180\nyllcorner -90\ncellsize 0.25\n")
    for r in range(720):
        out.write(" ".join(str(r * 1440 + c) for c in range(1440)) + "\n")
PY
a=6378137
cell=$(python3 -c "import math; print(repr(2 * math.pi * $a / 96))")
extent=$(python3 -c "import math; c = 2 * math.pi * $a / 96; print(-48 * c, -40 * c, 48 * c, 40 * c)")
warp() {
    gdalwarp -q -overwrite -s_srs "$1" -t_srs "$2" -r near -et 0 -te $extent -ts 96 80 -ot UInt32 \
        -dstnodata 4294967295 "$work/source.asc" "$work/out.tif"
    gdal_translate -q -of AAIGrid "$work/out.tif" "$3"
    rm -f "$3.aux.xml" "${3%.asc}.prj"
}
warp EPSG:4326 EPSG:3395 mercator_wgs84.asc
warp "+proj=longlat +R=$a +no_defs" "+proj=merc +R=$a +no_defs" mercator_sphere.asc
echo "cell $cell"
