#!/bin/bash
# Writes the coastline both maps of the publication benchmark draw: the shorelines of GSHHG's low
# resolution (the data of Debian's gmt-gshhg-low) as GMT's `coast -Dl` draws them, one polyline a
# shore piece, as the shapefile FOLDER/gshhg-low-shore.shp (with .shx, .dbf and .prj).
# Usage: make-coastline.sh FOLDER. Needs gmt, gmt-gshhg-low and gdal-bin (ogr2ogr).
set -euo pipefail
folder=${1:?usage: make-coastline.sh FOLDER}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# GMT leaves its history file where it runs.
cd "$work"

# GMT's multisegment dump, each piece headed by a ">" line, turned into GDAL's GMT vector format:
# its header names the geometry and the coordinate system, and each ">" starts a feature.
gmt coast -Rd -Dl -W -M > "$work/shore.txt"
{
  printf '# @VGMT1.0 @GLINESTRING\n# @R-180/180/-90/90\n# @Je4326\n'
  printf '# @Jp"+proj=longlat +datum=WGS84 +no_defs"\n# FEATURE_DATA\n'
  sed 's/^>.*/>/' "$work/shore.txt"
} > "$work/shore.gmt"
rm -f "$folder"/gshhg-low-shore.{shp,shx,dbf,prj,cpg}
ogr2ogr -f "ESRI Shapefile" "$folder/gshhg-low-shore.shp" "$work/shore.gmt"
echo "$folder/gshhg-low-shore.shp: $(grep -c '^>' "$work/shore.txt") shore pieces, $(grep -vc '^>' "$work/shore.txt") points"
