#!/bin/sh
# Makes the image fixtures of the raster format tests with independent tools, and the pixels
# those tools decode from them. Run it by hand when fixtures change; the tests only read the
# results committed in fixtures/.
#
# Needs Debian's imagemagick (the real /usr/bin/convert), libtiff-tools and libjpeg-turbo-progs.
set -eu
export LC_ALL=C
CONVERT=${CONVERT:-/usr/bin/convert}
out=$(cd "$(dirname "$0")" && pwd)/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"

W=23
H=17

# Source pixels: smooth ramps with a little texture, written as binary PPM and PGM.
awk -v w=$W -v h=$H 'BEGIN {
  printf "P6\n%d %d\n255\n", w, h
  for (y = 0; y < h; y++) for (x = 0; x < w; x++)
    printf "%c%c%c", (x * 11 + y * 3) % 256, (y * 15 + (x % 5) * 9) % 256, (x * y * 2 + 40) % 256
}' > src.ppm
awk -v w=$W -v h=$H 'BEGIN {
  printf "P5\n%d %d\n255\n", w, h
  for (y = 0; y < h; y++) for (x = 0; x < w; x++) printf "%c", (x * 9 + y * 7 + (x * y) % 13) % 256
}' > src.pgm

# --- TIFF ---
"$CONVERT" src.pgm -define quantum:polarity=min-is-white -compress none "$out/t_miniswhite8.tif"
"$CONVERT" "$out/t_miniswhite8.tif" -depth 8 gray:"$out/t_miniswhite8.gray"

"$CONVERT" src.ppm -compress none t_rgb8.tif
tiffcp -p separate -c lzw -r 5 t_rgb8.tif "$out/t_separate_lzw.tif"
"$CONVERT" "$out/t_separate_lzw.tif" -depth 8 rgb:"$out/t_separate_lzw.rgb"

"$CONVERT" src.ppm -depth 16 -compress zip "$out/t_rgb16_zip.tif"
"$CONVERT" "$out/t_rgb16_zip.tif" -depth 16 -endian LSB rgb:"$out/t_rgb16_zip.rgb16le"

"$CONVERT" src.ppm -colors 40 -type Palette -depth 8 -compress none "$out/t_palette8.tif"
"$CONVERT" "$out/t_palette8.tif" -depth 16 -endian LSB rgb:"$out/t_palette8.rgb16le"

# Lab: the samples as stored, taken from an uncompressed single-strip copy made by tiffcp.
"$CONVERT" src.ppm -colorspace Lab -depth 8 -compress lzw "$out/t_lab8_lzw.tif"
tiffcp -c none -r $H "$out/t_lab8_lzw.tif" lab_plain.tif
offset=$(tiffinfo -s lab_plain.tif | awk '/^ *0: \[/ { gsub(/[\[\],]/, " "); print $2; exit }')
dd if=lab_plain.tif of="$out/t_lab8_lzw.lab" bs=1 skip="$offset" count=$((W * H * 3)) 2>/dev/null

# --- Photoshop: the merged image ([0]) as ImageMagick decodes it ---
"$CONVERT" src.ppm -compress RLE "$out/p_rgb_rle.psd"
"$CONVERT" src.ppm -compress None "$out/p_rgb_raw.psd"
"$CONVERT" src.ppm -compress RLE PSB:"$out/p_rgb_rle.psb"
"$CONVERT" src.ppm -compress None PSB:"$out/p_rgb_raw.psb"
"$CONVERT" "$out/p_rgb_rle.psd[0]" -depth 8 rgb:"$out/p_rgb.rgb"
"$CONVERT" src.ppm src.pgm -alpha off -compose CopyOpacity -composite -compress RLE "$out/p_rgba_rle.psd"
# ImageMagick reads a transparent merged image as if composited over white and takes the white
# out again; the straight samples it wrote are those of its layer, [1].
"$CONVERT" "$out/p_rgba_rle.psd[1]" -depth 8 rgba:"$out/p_rgba_rle.rgba"
"$CONVERT" src.ppm -colorspace CMYK -compress RLE "$out/p_cmyk_rle.psd"
"$CONVERT" "$out/p_cmyk_rle.psd[0]" -depth 8 cmyk:"$out/p_cmyk_rle.cmyk"
"$CONVERT" src.pgm -depth 16 -compress None PSB:"$out/p_grey16_raw.psb"
"$CONVERT" "$out/p_grey16_raw.psb[0]" -depth 16 -endian LSB gray:"$out/p_grey16_raw.gray16le"

# --- JPEG: pixels as djpeg decodes them with the floating-point DCT ---
cjpeg -quality 85 src.ppm > "$out/j_rgb.jpg"
djpeg -dct float -pnm "$out/j_rgb.jpg" > "$out/j_rgb.ppm"
cjpeg -grayscale -quality 90 src.ppm > "$out/j_grey.jpg"
djpeg -dct float -pnm "$out/j_grey.jpg" > "$out/j_grey.pgm"
# CMYK: ImageMagick writes an Adobe-marked CMYK JPEG; a JFIF APP0 segment is put in front of its
# markers so that it begins like a JFIF file. Expected samples: ImageMagick's float-DCT decode,
# which inverts Adobe CMYK (the reader delivers the samples as decoded, so the test inverts back).
"$CONVERT" src.ppm -colorspace CMYK -quality 90 cmyk.jpg
{ printf '\377\330\377\340\000\020JFIF\000\001\001\000\000\001\000\001\000\000'; tail -c +3 cmyk.jpg; } \
  > "$out/j_cmyk.jpg"
"$CONVERT" -define jpeg:dct-method=float "$out/j_cmyk.jpg" -depth 8 cmyk:"$out/j_cmyk.cmyk"

ls -l "$out"
