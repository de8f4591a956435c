#!/usr/bin/env python3
"""Writes the hostile PDFs of the import's tests: each must end in a clear error, in bounded time
and memory. Run from this folder: python3 make_hostile.py"""
import zlib

def pdf(objects, trailer_extra=b"", xref_prev=None, content_override=None):
    """A PDF of the given object bodies (numbered from 1) with a correct cross-reference table."""
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    prev = b"" if xref_prev is None else b" /Prev %d" % (xref if xref_prev == "self" else xref_prev)
    out += b"trailer\n<< /Size %d /Root 1 0 R%s%s >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, prev, trailer_extra, xref)
    return bytes(out)

def stream(dictionary, data):
    return b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"

def image_page(image_dict, image_data, content=b"q 48 0 0 32 0 0 cm /Im0 Do Q", kids=b"[3 0 R]"):
    return [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids " + kids + b" /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 48 32] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
        stream(b"", content),
        stream(image_dict, image_data),
    ]

gray = bytes(i % 256 for i in range(24 * 16))
good_dict = b"/Type /XObject /Subtype /Image /Width 24 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8"
files = {}
files["hostile-good.pdf"] = pdf(image_page(good_dict, gray[:384]))
files["hostile-truncated.pdf"] = files["hostile-good.pdf"][: len(files["hostile-good.pdf"]) // 2]
# 32768 x 32768 RGB claims 3 GiB; the stream itself is a few bytes.
files["hostile-huge-claim.pdf"] = pdf(image_page(
    b"/Type /XObject /Subtype /Image /Width 32768 /Height 32768 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
    zlib.compress(b"\0" * 1000)))
# 1,000,000 x 1,000,000 grey: beyond the pixel budget of any image, refused before its size is
# compared with the decoding limit.
files["hostile-lying-million.pdf"] = pdf(image_page(
    b"/Type /XObject /Subtype /Image /Width 1000000 /Height 1000000 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
    zlib.compress(b"\0" * 1000)))
# A small claim whose Flate stream inflates to 16 MiB.
files["hostile-flate-bomb.pdf"] = pdf(image_page(good_dict + b" /Filter /FlateDecode", zlib.compress(b"\0" * (16 << 20), 9)))
# The cross-reference table names itself as its predecessor.
files["hostile-xref-self.pdf"] = pdf(image_page(good_dict, gray[:384]), xref_prev="self")
# The pages tree lists itself among its kids.
files["hostile-pages-loop.pdf"] = pdf(image_page(good_dict, gray[:384], kids=b"[2 0 R]"))
# A content stream whose arrays nest past the tokeniser's limit.
files["hostile-content-nesting.pdf"] = pdf(image_page(good_dict, gray[:384], content=b"[" * 1000 + b" /Im0 Do"))
# Page-object nesting 50000 arrays deep inside the page dictionary.
deep = b"[" * 50000 + b"]" * 50000
objects = image_page(good_dict, gray[:384])
objects[2] = objects[2].replace(b"/Contents 4 0 R", b"/Contents 4 0 R /Deep " + deep)
files["hostile-object-nesting.pdf"] = pdf(objects)
# Resources that name themselves as their XObject dictionary.
objects = image_page(good_dict, gray[:384])
objects[2] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 48 32] /Resources 6 0 R /Contents 4 0 R >>"
objects.append(b"<< /XObject 6 0 R >>")
files["hostile-resources-loop.pdf"] = pdf(objects)
for name, data in files.items():
    open(name, "wb").write(data)
