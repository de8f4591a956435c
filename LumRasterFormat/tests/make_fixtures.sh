#!/bin/sh
# Makes the image fixtures of the raster format tests with independent tools, and the pixels
# those tools decode from them. Run it by hand when fixtures change; the tests only read the
# results committed in fixtures/.
#
# Needs Debian's imagemagick (the real /usr/bin/convert), libtiff-tools, libjpeg-turbo-progs and
# python3-pil, and a build of the library's tests: LUM_BUILD (default build/ in the project
# root) holds LumRasterFormat/tests/write_psb_samples.
set -eu
export LC_ALL=C
CONVERT=${CONVERT:-/usr/bin/convert}
PYTHON=${PYTHON:-/usr/bin/python3}
here=$(cd "$(dirname "$0")" && pwd)
LUM_BUILD=$(cd "${LUM_BUILD:-$here/../../build}" && pwd)
out=$here/fixtures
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
awk -v w=$W -v h=$H 'BEGIN {
  printf "P5\n%d %d\n65535\n", w, h
  for (y = 0; y < h; y++) for (x = 0; x < w; x++) {
    v = (x * 2843 + y * 1031 + x * y * 17) % 65536
    printf "%c%c", int(v / 256), v % 256
  }
}' > src16.pgm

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

# Unassociated alpha (ExtraSamples 2, what both tools write for straight alpha): the straight
# samples as each tool decodes its own file.
"$CONVERT" src.ppm src.pgm -alpha off -compose CopyOpacity -composite -compress none \
  "$out/t_rgba8_unassoc_im.tif"
"$CONVERT" "$out/t_rgba8_unassoc_im.tif" -depth 8 rgba:"$out/t_rgba8_unassoc_im.rgba"
"$CONVERT" src16.pgm \( src.pgm -depth 16 \) -alpha off -compose CopyOpacity -composite \
  -depth 16 -compress zip "$out/t_ga16_unassoc_im.tif"
"$CONVERT" "$out/t_ga16_unassoc_im.tif" -depth 16 -endian LSB graya:"$out/t_ga16_unassoc_im.graya"
"$PYTHON" - "$out" <<'PIL_RGBA'
import sys
from PIL import Image
out = sys.argv[1]
image = Image.open('src.ppm').convert('RGBA')
image.putalpha(Image.open('src.pgm'))
image.save(out + '/t_rgba8_unassoc_pil.tif')
with open(out + '/t_rgba8_unassoc_pil.rgba', 'wb') as pixels:
    pixels.write(Image.open(out + '/t_rgba8_unassoc_pil.tif').tobytes())
PIL_RGBA
for tif in t_rgba8_unassoc_im t_ga16_unassoc_im t_rgba8_unassoc_pil; do
  tiffinfo "$out/$tif.tif" | grep -q 'Extra Samples: 1<unassoc-alpha>'
done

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

# Files of the Photoshop writer with alpha: ImageMagick must decode their layer ([1]) to exactly
# the straight pixels the writer was given; its decode is kept for the tests.
"$LUM_BUILD/LumRasterFormat/tests/write_psb_samples" .
for sample in w_grey8a:8:graya w_grey16a:16:graya w_rgb8a:8:rgba w_rgb16a:16:rgba; do
  name=${sample%%:*}
  depth=${sample#*:}
  depth=${depth%%:*}
  format=${sample##*:}
  "$CONVERT" "$name.psb[1]" -depth "$depth" -endian LSB "$format:${name}_layer.$format"
  if ! cmp -s "${name}_layer.$format" "$name.straight"; then
    echo "ImageMagick decodes the layer of $name.psb differently" >&2
    exit 1
  fi
  cp "${name}_layer.$format" "$out/"
done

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

# Damaged JPEG data: a normal baseline file (and its float-DCT decode), the same file cut inside
# its data and closed with an end-of-image marker, with a frame header 48 rows taller than its
# data, and with one byte of its Huffman-coded data inverted (the first from the middle of the
# data on that djpeg finds to be a bad Huffman code: most inverted bytes only shift the codes
# after them, which shows as stray bytes before the end marker); and a progressive file cut and
# closed the same way.
awk 'BEGIN {
  printf "P6\n48 96\n255\n"
  for (y = 0; y < 96; y++) for (x = 0; x < 48; x++)
    printf "%c%c%c", (x * 5 + y * 2 + (x * y) % 7 * 9) % 256, (y * 3 + (x % 6) * 21) % 256, (x * y + 60) % 256
}' > damage.ppm
cjpeg -quality 85 damage.ppm > "$out/j_damage_base.jpg"
djpeg -dct float -pnm "$out/j_damage_base.jpg" > "$out/j_damage_base.ppm"
cjpeg -quality 85 -progressive damage.ppm > progressive.jpg
"$PYTHON" - "$out" <<'DAMAGE'
import subprocess
import sys

out = sys.argv[1]

def segments(data):
    # (marker, offset) of each marker segment up to the first start of scan.
    at = 2
    while True:
        assert data[at] == 0xFF
        marker = data[at + 1]
        yield marker, at
        if marker == 0xDA:
            return
        at += 2 + (data[at + 2] << 8 | data[at + 3])

def scan_data(data):
    marker, at = list(segments(data))[-1]
    return at + 2 + (data[at + 2] << 8 | data[at + 3])

def cut_and_closed(data, fraction):
    start = scan_data(data)
    at = start + int((len(data) - 2 - start) * fraction)
    while data[at - 1] == 0xFF:
        at -= 1
    return data[:at] + b'\xff\xd9'

def djpeg(data):
    return subprocess.run(['djpeg', '-dct', 'float'], input=data, capture_output=True)

def djpeg_warns(data):
    return djpeg(data).returncode == 2

def write(name, data):
    assert djpeg_warns(data), name
    with open(out + '/' + name, 'wb') as f:
        f.write(data)

base = open(out + '/j_damage_base.jpg', 'rb').read()
assert not djpeg_warns(base)
write('j_damage_cut.jpg', cut_and_closed(base, 0.5))

taller = bytearray(base)
sof = [at for marker, at in segments(base) if marker == 0xC0][0]
height = taller[sof + 5] << 8 | taller[sof + 6]
taller[sof + 5:sof + 7] = (height + 48).to_bytes(2, 'big')
write('j_damage_tall.jpg', bytes(taller))

start = scan_data(base)
for at in range((start + len(base)) // 2, len(base) - 2):
    if base[at] in (0x00, 0xFF) or base[at - 1] == 0xFF:
        continue
    flipped = bytearray(base)
    flipped[at] ^= 0xFF
    if b'bad Huffman code' in djpeg(bytes(flipped)).stderr:
        print('Huffman byte inverted at', at, 'of', len(base))
        write('j_damage_huffman.jpg', bytes(flipped))
        break
else:
    sys.exit('no inverted byte makes a bad Huffman code')

write('j_damage_progressive_cut.jpg', cut_and_closed(open('progressive.jpg', 'rb').read(), 0.6))
DAMAGE

ls -l "$out"
