#!/bin/bash
# Writes the PDF image-import fixtures with independent tools, and for each the reference the
# tests compare against: poppler's pdfimages list (size, colour, components, bits) and a pdftoppm
# rendering of the page. Every page is exactly as large as the painted image (48 x 32 pt, the
# 24 x 16 samples at 36 dpi); the page is rendered at 360 dpi and the pixel at each sample's
# centre kept, so poppler's smoothing between samples does not enter and the reference is one
# pixel per sample (24 x 16). Needs: python3-cairo (/usr/bin/python3), ghostscript (ps2pdf),
# img2pdf, ImageMagick (convert, for the source pictures), qpdf, poppler-utils.
# Run from this folder: bash make_fixtures.sh
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The source picture: 24 x 16 samples, colour ramps with a checker, so a transposed, mirrored or
# shifted reading shows.
python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
w, h = 24, 16
rgb = bytearray()
gray = bytearray()
for y in range(h):
    for x in range(w):
        check = ((x // 4 + y // 4) % 2) * 200
        rgb += bytes([x * 10, y * 15, check])
        gray.append(min(255, x * 8 + y * 4 + check // 4))
open(d + "/rgb.ppm", "wb").write(b"P6 24 16 255\n" + rgb)
open(d + "/gray.pgm", "wb").write(b"P5 24 16 255\n" + gray)
PY
convert "$work/rgb.ppm" "$work/rgb.png"
convert "$work/gray.pgm" "$work/gray.png"
convert "$work/rgb.ppm" -quality 95 "$work/rgb.jpg"
convert "$work/rgb.ppm" -colorspace CMYK -quality 95 "$work/cmyk.jpg"
# A soft mask: the left third transparent, the rest opaque.
convert "$work/rgb.ppm" \( -size 24x16 xc:white -fill black -draw "rectangle 0,0 7,15" \) -alpha off -compose CopyOpacity -composite "$work/rgba.png"

# cairo: page 48 x 32 pt, the picture scaled 2x, unsmoothed; an RGBA picture gets a soft mask.
cairo_pdf() {  # $1 picture (PNG), $2 output
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys, cairo
src = cairo.ImageSurface.create_from_png(sys.argv[1])
pdf = cairo.PDFSurface(sys.argv[2], 48, 32)
cr = cairo.Context(pdf)
cr.scale(2, 2)
cr.set_source_surface(src, 0, 0)
cr.get_source().set_filter(cairo.FILTER_NEAREST)
cr.paint()
pdf.finish()
PY
}
cairo_pdf "$work/rgb.png" cairo-rgb.pdf
cairo_pdf "$work/rgba.png" cairo-smask.pdf

# Ghostscript: an EPS painting the samples with colorimage and image, scaled to 48 x 32 pt.
eps() {  # $1 output, $2 sample file, $3 components
  local hex
  hex=$(tail -c +$(( $(head -c 20 "$2" | grep -a -b -o $'255\n' | head -1 | cut -d: -f1) + 5 )) "$2" | od -An -v -tx1 | tr -d ' \n')
  {
    echo "%!PS-Adobe-3.0 EPSF-3.0"
    echo "%%BoundingBox: 0 0 48 32"
    echo "48 32 scale"
    if [ "$3" = 3 ]; then
      echo "24 16 8 [24 0 0 -16 0 16] currentfile /ASCIIHexDecode filter false 3 colorimage"
    else
      echo "24 16 8 [24 0 0 -16 0 16] currentfile /ASCIIHexDecode filter image"
    fi
    echo "${hex}>"
    echo "showpage"
  } > "$1"
}
eps "$work/rgb.eps" "$work/rgb.ppm" 3
eps "$work/gray.eps" "$work/gray.pgm" 1
# Lossless, so the pixels compare closely.
gsflags=(-dEPSCrop -dMaxInlineImageSize=0 -dAutoFilterColorImages=false -dColorImageFilter=/FlateEncode -dAutoFilterGrayImages=false -dGrayImageFilter=/FlateEncode)
ps2pdf "${gsflags[@]}" "$work/rgb.eps" gs-rgb.pdf
ps2pdf "${gsflags[@]}" "$work/gray.eps" gs-gray.pdf

# img2pdf: the JPEG (DCT) in RGB and CMYK, and the grey PNG (Flate), at 36 dpi: 48 x 32 pt.
img2pdf --imgsize 36dpi -o img2pdf-dct-rgb.pdf "$work/rgb.jpg"
img2pdf --imgsize 36dpi -o img2pdf-dct-cmyk.pdf "$work/cmyk.jpg"
img2pdf --imgsize 36dpi -o img2pdf-flate-gray.pdf "$work/gray.png"

# Each rewritten by qpdf with object streams and a compressed cross-reference stream, and in QDF.
for f in cairo-rgb gs-rgb gs-gray img2pdf-dct-rgb img2pdf-dct-cmyk img2pdf-flate-gray cairo-smask; do
  qpdf --object-streams=generate --compress-streams=y "$f.pdf" "$f.objstm.pdf"
  qpdf --qdf "$f.pdf" "$f.qdf.pdf"
done

# The references: "name width height color comp bpc" from pdfimages, and the page's sample centres.
: > references.txt
for f in *.pdf; do
  n=${f%.pdf}
  pdfimages -list "$f" | awk -v n="$n" 'NR > 2 && $3 == "image" { print n, $4, $5, $6, $7, $8; exit }' >> references.txt
  pdftoppm -r 360 -singlefile "$f" "$work/$n"
  python3 - "$work/$n.ppm" "$n.render.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)
w, h = int(fields[1]), int(fields[2])
pixels = fields[4]
assert (w, h) == (240, 160), (w, h)
out = bytearray()
for y in range(16):
    for x in range(24):
        i = ((10 * y + 5) * w + 10 * x + 5) * 3
        out += pixels[i:i + 3]
open(sys.argv[2], "wb").write(b"P6\n24 16\n255\n" + out)
PY
done
