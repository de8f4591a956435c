#!/bin/sh
# The reference of the raster layer's comparison: a plate carree world image (the whole globe,
# west -180 to east 180, north 90 to south -90) georeferenced on SOURCE_SRS and warped by GDAL,
# nearest neighbour without its row interpolation (-et 0), into the map's box and grid.
# Usage: sh warp-earth.sh IMAGE OUT.tif SOURCE_SRS TARGET_SRS XMIN YMIN XMAX YMAX WIDTH HEIGHT
# Needs gdal-bin. Writes OUT.tif (RGB, 8 bits, 0 where GDAL has no source) and OUT.tif.geo.tif.
set -eu
image=$1 out=$2 source=$3 target=$4
shift 4
georeferenced="$out.geo.tif"
gdal_translate -q -of GTiff -b 1 -b 2 -b 3 -a_srs "$source" -a_ullr -180 90 180 -90 "$image" "$georeferenced"
rm -f "$out"
gdalwarp -q -et 0 -r near -s_srs "$source" -t_srs "$target" -te "$1" "$2" "$3" "$4" -ts "$5" "$6" "$georeferenced" "$out"
