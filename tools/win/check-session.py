#!/usr/bin/env python3
"""Checks what a session of the desktop program wrote (test_win_shell /session FOLDER) with the
standard tools, against the core's own render of the page. Usage: check-session.py FOLDER.
FOLDER/session.txt names the files, one a line:
  page WIDTH HEIGHT                  the page in points
  reference FILE.ppm                 the core's render of the page, a pixel a point, over white
  pdf FILE.pdf                       Export Document to PDF
  tiff FILE.tif                      Export Document to TIFF (a pixel a point)
  jpeg FILE.jpg X0 Y0 X1 Y1          Export Selected Items to JPEG (a pixel a point) of that area
  print FILE.ps SAMPLES              printed to the PostScript printer; checked by check-printout.py
A raster export must match the reference pixel for pixel within its format's loss (a JPEG's grey
values, since it keeps the colour at half the resolution); the PDF, drawn
by poppler at 72 dpi, must match it within the differences of two renderers. Prints one line a
check; the exit code counts the failures."""
import pathlib
import subprocess
import sys
import tempfile

# The shared checks are read from beside this script; nothing is written into the checkout.
sys.dont_write_bytecode = True
from shellchecks import check, read_ppm  # noqa: E402


def to_ppm(source, folder, name, flatten=True):
    """The picture as an 8-bit RGB PPM by ImageMagick (over white when it has alpha)."""
    out = pathlib.Path(folder) / (name + ".ppm")
    command = ["convert", str(source)]
    if flatten:
        command += ["-background", "white", "-alpha", "remove", "-alpha", "off"]
    subprocess.run(command + ["-depth", "8", f"ppm:{out}"], check=True)
    return out


def luma(picture):
    """The picture's grey values (ITU-R BT.601 weights) as a one-channel picture."""
    width, height, pixels = picture
    grey = bytes((299 * pixels[i] + 587 * pixels[i + 1] + 114 * pixels[i + 2] + 500) // 1000
                 for i in range(0, len(pixels), 3))
    return width, height, grey


def compare(picture, reference, crop, tolerance, allowed, what, channels=3):
    """Pixels of `picture` against `reference` at the offset `crop` (x, y): the share of channel
    values farther apart than `tolerance` must stay at or below `allowed`."""
    width, height, pixels = picture
    rwidth, rheight, rpixels = reference
    x0, y0 = crop
    if x0 + width > rwidth or y0 + height > rheight:
        return check(False, f"{what}: {width} x {height} at {x0}, {y0} lies outside the {rwidth} x {rheight} reference")
    far = 0
    total = 0
    worst = 0
    for y in range(height):
        row = pixels[channels * y * width:channels * (y + 1) * width]
        at = channels * ((y0 + y) * rwidth + x0)
        rrow = rpixels[at:at + channels * width]
        for a, b in zip(row, rrow):
            d = abs(a - b)
            worst = max(worst, d)
            if d > tolerance:
                far += 1
        total += len(row)
    share = far / total if total else 1
    return check(share <= allowed, f"{what}: {far} of {total} channel values ({100 * share:.3f} %) differ by more than "
                                   f"{tolerance} from the core's render (at most {100 * allowed:g} %; the largest difference {worst})")


def check_printout(printed, layout, reference):
    """The PostScript holds one page a sheet of the layout, and on each sheet every cell of 4 x 4
    pixels of the reduced reference (32 x 32 printer pixels) shows its mean colour within 24
    levels a channel, over at most 2 % of the cells; the sheet is drawn by Ghostscript at 72 dpi
    and a cell measured inside its edges."""
    lines = [line.split() for line in pathlib.Path(layout).read_text().splitlines() if line.strip()]
    reduce = int(lines[0][1])
    sheets = [(int(l[1]), *map(int, l[2:6]), *map(float, l[6:10])) for l in lines[1:]]
    text = pathlib.Path(printed).read_bytes()
    failures = check(text.count(b"\n%%Page:") == len(sheets),
                     f"{pathlib.Path(printed).name} holds {len(sheets)} pages ({text.count(b'%%Page:')} %%Page: lines)")
    rwidth, rheight, rpixels = reference
    cell = 4
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r72",
                        f"-sOutputFile={work}/sheet-%d.ppm", str(printed)], check=True)
        for page, tx, ty, tw, th, fx0, fy0, fx1, fy1 in sheets:
            path = pathlib.Path(work) / f"sheet-{page}.ppm"
            if not path.exists():
                failures += check(False, f"Ghostscript drew no sheet {page}")
                continue
            swidth, sheight, spixels = read_ppm(path)
            # The tile's reduced pixels, and where one of them lands on the sheet.
            rx0, ry0, rw, rh = tx // reduce, ty // reduce, tw // reduce, th // reduce
            sx = (fx1 - fx0) * swidth / (tw / reduce)
            sy = (fy1 - fy0) * sheight / (th / reduce)
            cells = bad = 0
            worst = 0
            for cy in range(0, rh - cell + 1, cell):
                for cx in range(0, rw - cell + 1, cell):
                    want = [0, 0, 0]
                    for y in range(ry0 + cy, ry0 + cy + cell):
                        for x in range(rx0 + cx, rx0 + cx + cell):
                            at = 3 * (y * rwidth + x)
                            for c in range(3):
                                want[c] += rpixels[at + c]
                    want = [v / (cell * cell) for v in want]
                    left = int(fx0 * swidth + cx * sx) + 1
                    top = int(fy0 * sheight + cy * sy) + 1
                    right = int(fx0 * swidth + (cx + cell) * sx) - 1
                    bottom = int(fy0 * sheight + (cy + cell) * sy) - 1
                    if right <= left or bottom <= top:
                        continue
                    got = [0, 0, 0]
                    for y in range(top, bottom):
                        for x in range(left, right):
                            at = 3 * (y * swidth + x)
                            for c in range(3):
                                got[c] += spixels[at + c]
                    count = (right - left) * (bottom - top)
                    difference = max(abs(got[c] / count - want[c]) for c in range(3))
                    worst = max(worst, difference)
                    cells += 1
                    bad += difference > 24
            failures += check(cells > 0 and bad <= 0.02 * cells,
                              f"sheet {page} shows its part of the page: {bad} of {cells} cells differ by more than 24 "
                              f"(the largest difference {worst:.0f})")
    return failures


def main(folder):
    folder = pathlib.Path(folder)
    lines = [line.split() for line in (folder / "session.txt").read_text().splitlines() if line.strip()]
    # Names hold no spaces here; the JPEG's area comes as four numbers after its name.
    entries = {line[0]: line[1:] for line in lines}
    failures = 0
    page_w, page_h = (float(v) for v in entries["page"])
    reference = read_ppm(folder / entries["reference"][0])
    failures += check(reference[0] >= int(page_w) and reference[1] >= int(page_h),
                      f"the reference is the {reference[0]} x {reference[1]} page")
    with tempfile.TemporaryDirectory() as work:
        # PDF: one page of the document's size, sound to qpdf, drawn by poppler like the core.
        pdf = folder / entries["pdf"][0]
        info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True)
        fields = dict(line.split(":", 1) for line in info.stdout.splitlines() if ":" in line)
        size = fields.get("Page size", "").split()
        failures += check(info.returncode == 0 and fields.get("Pages", "").strip() == "1" and len(size) >= 3
                          and abs(float(size[0]) - page_w) < 0.5 and abs(float(size[2]) - page_h) < 0.5,
                          f"pdfinfo: {pdf.name} has 1 page of {page_w:g} x {page_h:g} points ({fields.get('Page size', '?').strip()})")
        qpdf = subprocess.run(["qpdf", "--check", str(pdf)], capture_output=True, text=True)
        failures += check(qpdf.returncode == 0, f"qpdf --check: {pdf.name} is sound")
        subprocess.run(["pdftoppm", "-r", "72", "-singlefile", str(pdf), f"{work}/pdf"], check=True)
        drawn = read_ppm(f"{work}/pdf.ppm")
        failures += compare(drawn, reference, (0, 0), 48, 0.03, f"{pdf.name} drawn by poppler")

        # TIFF: the page, a pixel a point; libtiff reads it whole.
        tiff = folder / entries["tiff"][0]
        info = subprocess.run(["tiffinfo", str(tiff)], capture_output=True, text=True)
        failures += check(info.returncode == 0 and f"Image Width: {reference[0]} Image Length: {reference[1]}" in info.stdout,
                          f"tiffinfo: {tiff.name} is {reference[0]} x {reference[1]}")
        failures += compare(read_ppm(to_ppm(tiff, work, "tiff")), reference, (0, 0), 2, 0.001, tiff.name)

        # JPEG of the selected map: its export area of the page, a pixel a point.
        jpeg_name, *area = entries["jpeg"]
        jpeg = folder / jpeg_name
        x0, y0, x1, y1 = (float(v) for v in area)
        identify = subprocess.run(["identify", "-format", "%m %w %h", str(jpeg)], capture_output=True, text=True)
        picture = read_ppm(to_ppm(jpeg, work, "jpeg", flatten=False))
        failures += check(identify.stdout.startswith("JPEG ") and abs(picture[0] - (x1 - x0)) <= 1 and abs(picture[1] - (y1 - y0)) <= 1,
                          f"identify: {jpeg.name} is a JPEG of {picture[0]} x {picture[1]}, the map's "
                          f"{x1 - x0:.1f} x {y1 - y0:.1f} points")
        # JPEG keeps the colour at half the resolution (thin red lines blur), the grey values whole.
        failures += compare(luma(picture), luma(reference), (int(x0), int(y0)), 12, 0.005, f"{jpeg.name}'s grey values",
                            channels=1)

    # The printout: Ghostscript draws each sheet, and each sheet shows its part of the page.
    printed, layout, printed_reference = entries["print"]
    failures += check_printout(folder / printed, folder / layout, read_ppm(folder / printed_reference))
    return failures


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
