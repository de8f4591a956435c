#!/bin/sh
# Fetches the 1:50m land outlines of Natural Earth as npm's package world-atlas carries them
# (TopoJSON) and writes them as a polyline shapefile of coastlines, the real data the vector
# layer's benchmark draws. Needs npm and GDAL's ogr2ogr (gdal-bin).
#
#   bench/vector/fetch-coastline.sh [OUTPUT]
#
# OUTPUT is the shapefile to write (default: coastline-50m.shp in the folder the benchmark looks
# in, bench/vector of the build folder "build"); the npm package is installed into
# LUM_NPM_PREFIX (default: $HOME/.cache/lumora/npm), outside the checkout. The benchmark reads
# the file named by LUM_BENCH_COASTLINE, or the default OUTPUT.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
output=${1:-"$here/../../build/bench/vector/coastline-50m.shp"}
prefix=${LUM_NPM_PREFIX:-"$HOME/.cache/lumora/npm"}

mkdir -p "$prefix" "$(dirname "$output")"
if [ ! -f "$prefix/node_modules/world-atlas/land-50m.json" ]; then
    npm install --prefix "$prefix" --no-audit --no-fund --silent world-atlas@2
fi
# Every ring of the land polygons becomes one part of a polyline: a closed coastline.
rm -f "${output%.shp}".shp "${output%.shp}".shx "${output%.shp}".dbf "${output%.shp}".prj "${output%.shp}".cpg
ogr2ogr -f "ESRI Shapefile" -nlt MULTILINESTRING -a_srs EPSG:4326 "$output" "$prefix/node_modules/world-atlas/land-50m.json" land
ogrinfo -so "$output" "$(basename "${output%.shp}")" | grep -E "Feature Count|Extent"
echo "written: $output"
