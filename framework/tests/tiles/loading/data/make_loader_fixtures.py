#!/usr/bin/python3
"""Writes the raster files that the loader's tests load, with ImageMagick (convert) and GDAL,
and the pixels each tool decodes from the files it wrote.

fixtures.csv lists, for every fixture, its name, what the loader must make of it (ok, the status
text, or noreader when the raster library refuses the file), the colour space and bits per sample
delivered, whether the file has alpha and whether that alpha is unassociated, and for the files
that load the FNV-1a 64-bit hash of the tile pixels they must load into: the tool's decode of
its own file with opaque alpha added, or with the colour premultiplied as the raster library
rounds it ((v a + max / 2) / max) where the alpha is unassociated; 16-bit samples little-endian.

Needs Debian's imagemagick, gdal-bin/python3-gdal and python3-numpy; run by hand with the system
python3 when fixtures change. The tests only read the results.
"""
import os
import subprocess
import tempfile

import numpy as np
from osgeo import gdal

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 41, 37  # two tile columns of 32-pixel tiles, two bands of 32 rows
CONVERT = "/usr/bin/convert"


def ramps(bits):
    y, x = np.mgrid[0:H, 0:W]
    top = (1 << bits) - 1
    r = (x * top // (W - 1) + (x * y) % 7) % (top + 1)
    g = (y * top // (H - 1) + (x % 5) * (top // 60)) % (top + 1)
    b = ((x + y) * top // (W + H) + 3) % (top + 1)
    a = np.clip((x * 3 + y * 5) * top // (3 * W + 5 * H), 0, top)
    a[0, 0] = 0
    a[-1, -1] = top
    dtype = np.uint8 if bits == 8 else np.uint16
    return [c.astype(dtype) for c in (r, g, b, a)]


def netpbm(path, planes, bits):
    """Binary PGM or PPM (big-endian 16-bit samples, as the format wants)."""
    data = np.stack(planes, axis=-1)
    kind = "P5" if len(planes) == 1 else "P6"
    with open(path, "wb") as f:
        f.write(b"%s\n%d %d\n%d\n" % (kind.encode(), W, H, (1 << bits) - 1))
        f.write(data.astype(">u2" if bits == 16 else np.uint8).tobytes())


def fnv1a(data):
    h = 0xCBF29CE484222325
    for byte in data:
        h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def tile_pixels(samples, bits, alpha, unassociated):
    """Tile pixels from a decode of H x W x samples: opaque alpha added, or colour premultiplied."""
    top = (1 << bits) - 1
    data = samples.astype(np.uint64)
    if alpha:
        colour, a = data[..., :-1], data[..., -1:]
        if unassociated:
            colour = (colour * a + top // 2) // top
    else:
        colour, a = data, np.full(data.shape[:-1] + (1,), top, dtype=np.uint64)
    tiles = np.concatenate([colour, a], axis=-1)
    return tiles.astype("<u2" if bits == 16 else np.uint8).tobytes()


def im_decode(path, kind, bits):
    # The raster library decodes JPEG with libjpeg's floating-point inverse DCT: so does the tool.
    out = subprocess.run([CONVERT, "-define", "jpeg:dct-method=float", path, "-depth", str(bits), "-endian", "LSB",
                          kind + ":-"], check=True, capture_output=True).stdout
    return np.frombuffer(out, dtype="<u2" if bits == 16 else np.uint8).reshape(H, W, -1)


def gdal_decode(path):
    if path.endswith(".jpg"):
        # GDAL decodes with libjpeg's default integer DCT and offers no other; libjpeg's own djpeg
        # decodes GDAL's file with the floating-point one, as the raster library does.
        out = subprocess.run(["djpeg", "-dct", "float", "-pnm", path], check=True, capture_output=True).stdout
        return np.frombuffer(out[out.index(b"\n255\n") + 5:], dtype=np.uint8).reshape(H, W, -1)
    ds = gdal.Open(path)
    return np.stack([ds.GetRasterBand(i + 1).ReadAsArray() for i in range(ds.RasterCount)], axis=-1)


def gdal_write(name, planes, options, driver="GTiff"):
    dtype = gdal.GDT_UInt16 if planes[0].dtype == np.uint16 else gdal.GDT_Byte
    mem = gdal.GetDriverByName("MEM").Create("", W, H, len(planes), dtype)
    for i, plane in enumerate(planes):
        mem.GetRasterBand(i + 1).WriteArray(plane)
    path = os.path.join(HERE, name)
    if driver == "GTiff":
        gdal.GetDriverByName("GTiff").CreateCopy(path, mem, options=options)
    else:
        gdal.GetDriverByName(driver).CreateCopy(path, mem, options=options)
    for extra in (path + ".aux.xml",):
        if os.path.exists(extra):
            os.remove(extra)


def main():
    rows = []
    r8, g8, b8, a8 = ramps(8)
    r16, g16, b16, a16 = ramps(16)
    with tempfile.TemporaryDirectory() as work:
        src = lambda n: os.path.join(work, n)
        netpbm(src("grey8.pgm"), [g8], 8)
        netpbm(src("grey16.pgm"), [g16], 16)
        netpbm(src("rgb8.ppm"), [r8, g8, b8], 8)
        netpbm(src("rgb16.ppm"), [r16, g16, b16], 16)
        netpbm(src("alpha8.pgm"), [a8], 8)
        netpbm(src("alpha16.pgm"), [a16], 16)
        out = lambda n: os.path.join(HERE, n)
        im = [
            # name, convert arguments, decode kind, bits, outcome, space, bits, alpha, unassociated
            ("im_grey8.tif", [src("grey8.pgm"), "-compress", "lzw"], "gray", 8, "ok", 0, 8, 0, 0),
            ("im_grey16.tif", [src("grey16.pgm"), "-depth", "16", "-compress", "zip"], "gray", 16, "ok", 0, 16, 0, 0),
            ("im_rgb8.tif", [src("rgb8.ppm"), "-compress", "lzw"], "rgb", 8, "ok", 1, 8, 0, 0),
            ("im_rgb16.tif", [src("rgb16.ppm"), "-depth", "16", "-compress", "zip"], "rgb", 16, "ok", 1, 16, 0, 0),
            ("im_rgba8.tif", [src("rgb8.ppm"), src("alpha8.pgm"), "-alpha", "off", "-compose", "CopyOpacity", "-composite",
                              "-compress", "lzw"], "rgba", 8, "ok", 1, 8, 1, 1),
            ("im_greya16.tif", [src("grey16.pgm"), src("alpha16.pgm"), "-alpha", "off", "-compose", "CopyOpacity",
                                "-composite", "-depth", "16", "-compress", "zip"], "graya", 16, "ok", 0, 16, 1, 1),
            ("im_rgb8_planar.tif", [src("rgb8.ppm"), "-interlace", "plane", "-compress", "lzw"], "rgb", 8, "ok", 1, 8, 0, 0),
            ("im_rgb8_tiled.tif", [src("rgb8.ppm"), "-define", "tiff:tile-geometry=16x16"], None, 8, "noreader", 1, 8, 0, 0),
            ("im_cmyk8.tif", [src("rgb8.ppm"), "-colorspace", "CMYK", "-compress", "lzw"], None, 8,
             "Unsupported image color space", 2, 8, 0, 0),
            ("im_grey1.tif", [src("grey8.pgm"), "-threshold", "50%", "-type", "bilevel", "-compress", "group4"], None, 1,
             "Unsupported image bits per sample", 0, 1, 0, 0),
            ("im_grey.jpg", [src("grey8.pgm"), "-quality", "90"], "gray", 8, "ok", 0, 8, 0, 0),
            ("im_rgb.jpg", [src("rgb8.ppm"), "-quality", "90"], "rgb", 8, "ok", 1, 8, 0, 0),
            # ImageMagick's CMYK JPEG begins with an Adobe segment, which the raster library's JPEG
            # reader refuses (it reads JFIF files); with a JFIF segment put in front it is read.
            ("im_cmyk.jpg", [src("rgb8.ppm"), "-colorspace", "CMYK", "-quality", "90"], None, 8, "noreader", 2, 8, 0, 0),
        ]
        for name, args, kind, bits, outcome, space, dbits, alpha, unassoc in im:
            subprocess.run([CONVERT] + args + [out(name)], check=True)
            digest = fnv1a(tile_pixels(im_decode(out(name), kind, bits), bits, alpha, unassoc)) if kind else 0
            rows.append((name, outcome, space, dbits, alpha, unassoc, digest))
        with open(out("im_cmyk.jpg"), "rb") as f:
            adobe = f.read()
        with open(out("im_cmyk_jfif.jpg"), "wb") as f:
            f.write(b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00" + adobe[2:])
        rows.append(("im_cmyk_jfif.jpg", "Unsupported image color space", 2, 8, 0, 0, 0))
    gd = [
        ("gdal_grey8.tif", [g8], ["COMPRESS=DEFLATE"], "GTiff", "ok", 0, 8, 0, 0),
        ("gdal_grey16.tif", [g16], ["COMPRESS=LZW"], "GTiff", "ok", 0, 16, 0, 0),
        ("gdal_rgb8.tif", [r8, g8, b8], ["COMPRESS=LZW"], "GTiff", "ok", 1, 8, 0, 0),
        ("gdal_rgb16.tif", [r16, g16, b16], ["PHOTOMETRIC=RGB", "COMPRESS=DEFLATE"], "GTiff", "ok", 1, 16, 0, 0),
        ("gdal_rgba8.tif", [r8, g8, b8, a8], ["ALPHA=NON-PREMULTIPLIED"], "GTiff", "ok", 1, 8, 1, 1),
        ("gdal_rgba16_premultiplied.tif",
         [np.minimum(c, a16) for c in (r16, g16, b16)] + [a16], ["ALPHA=PREMULTIPLIED", "PHOTOMETRIC=RGB"], "GTiff", "ok",
         1, 16, 1, 0),
        ("gdal_rgb8_band.tif", [r8, g8, b8], ["INTERLEAVE=BAND", "COMPRESS=LZW"], "GTiff", "ok", 1, 8, 0, 0),
        ("gdal_rgb8_tiled.tif", [r8, g8, b8], ["TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16"], "GTiff", "noreader",
         1, 8, 0, 0),
        ("gdal_cmyk8.tif", [r8, g8, b8, a8], ["PHOTOMETRIC=CMYK"], "GTiff", "Unsupported image color space", 2, 8, 0, 0),
        ("gdal_grey.jpg", [g8], ["QUALITY=90"], "JPEG", "ok", 0, 8, 0, 0),
        ("gdal_rgb.jpg", [r8, g8, b8], ["QUALITY=90"], "JPEG", "ok", 1, 8, 0, 0),
    ]
    for name, planes, options, driver, outcome, space, dbits, alpha, unassoc in gd:
        gdal_write(name, planes, options, driver)
        digest = fnv1a(tile_pixels(gdal_decode(os.path.join(HERE, name)), dbits, alpha, unassoc)) if outcome == "ok" else 0
        rows.append((name, outcome, space, dbits, alpha, unassoc, digest))
    with open(os.path.join(HERE, "fixtures.csv"), "w") as f:
        f.write("# name,outcome,colour space,bits,alpha,unassociated alpha,fnv1a of the tile pixels (%d x %d)\n" % (W, H))
        for row in rows:
            f.write("%s,%s,%d,%d,%d,%d,%016x\n" % row)


if __name__ == "__main__":
    main()
