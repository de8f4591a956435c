#!/bin/sh
# PROJ's scale factors at points: reads "longitude latitude" lines (degrees) from standard input
# and writes "h k s omega a b" per line (meridian and parallel scale, areal scale, angular
# deformation in degrees, Tissot's semi-axes; proj -S, six significant digits).
# Usage: sh proj-factors.sh PROJ-DEFINITION... < points > factors. Needs proj-bin.
set -eu
proj -S "$@" | sed -e 's/.*<//' -e 's/>.*//'
