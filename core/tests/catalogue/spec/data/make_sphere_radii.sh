#!/bin/sh
# Writes sphere_radii.txt: the radii of the spheres that stand in for WGS 84 under a projection
# that works on the sphere only, as PROJ computes them (needs proj-bin):
#   rectifying: 2/pi times the quarter meridian, the northing of the pole in a transverse
#     Mercator with scale 1;
#   authalic: sqrt(a y), y the northing of the pole in the cylindric equal-area projection.
set -e
cd "$(dirname "$0")"
quarter=$(echo "0 90" | proj -f "%.9f" +proj=tmerc +ellps=WGS84 +k=1 | cut -f2)
pole=$(echo "0 90" | proj -f "%.9f" +proj=cea +ellps=WGS84 | cut -f2)
{
    echo "# Written by make_sphere_radii.sh from $(proj 2>&1 | head -1 | cut -d, -f1): radius in metres."
    awk -v q="$quarter" 'BEGIN { printf "rectifying %.6f\n", 2 * q / 3.14159265358979323846 }'
    awk -v y="$pole" 'BEGIN { printf "authalic %.6f\n", sqrt(6378137 * y) }'
} > sphere_radii.txt
