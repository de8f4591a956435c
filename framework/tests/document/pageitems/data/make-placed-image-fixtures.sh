#!/usr/bin/env bash
# Writes the placed-image test fixtures with ImageMagick and libtiff's tools (Debian packages
# imagemagick and libtiff-tools): small raster files whose sizes and recorded resolutions the
# placed-image tests probe and load. Run from this folder; the outputs are committed.
set -euo pipefail
IM=/usr/bin/convert

# 600 x 300 RGB at 300 pixels per inch: red at the left, blue at the right, a black band along
# the top 30 rows so that a loaded image shows which way is up.
$IM -size 300x600 gradient:red-blue -rotate -90 -fill black -draw 'rectangle 0,0 599,29' \
    -density 300 -units PixelsPerInch -compress lzw -depth 8 -type TrueColor placed-600x300-300dpi.tif
# The same pixels without any resolution.
$IM placed-600x300-300dpi.tif -strip -compress lzw placed-nores.tif
tiffset -u 282 placed-nores.tif 2>/dev/null || true
tiffset -u 283 placed-nores.tif 2>/dev/null || true
tiffset -u 296 placed-nores.tif 2>/dev/null || true
# 200 x 100 grey at 40 pixels per centimetre (101.6 per inch), 16-bit samples.
$IM -size 100x200 gradient:white-black -rotate -90 -density 40 -units PixelsPerCentimeter -depth 16 \
    -compress zip -type Grayscale placed-200x100-40dpcm-16bit.tif
# A JPEG at 144 pixels per inch, and a Photoshop file at 96.
$IM -size 120x60 gradient:green-yellow -density 144 -units PixelsPerInch -quality 90 placed-120x60-144dpi.jpg
$IM -size 90x45 xc:orange -density 96 -units PixelsPerInch -compress RLE placed-90x45-96dpi.psd
# CMYK, which the loader does not take.
$IM -size 40x20 xc:cyan -colorspace CMYK -compress lzw placed-cmyk.tif
