#!/usr/bin/env python3
"""Checks what the shell printed to Wine's PostScript printer against what the shell's test says
each sheet must show. Usage: check-printout.py PRINTED.ps EXPECTATIONS. The expectations hold
"pages N", then one line a sample, "PAGE X Y RRGGBB", X and Y fractions of the paper. Each sheet
is rasterised by Ghostscript; a sample is the mean of the 3 x 3 pixels around its place and
matches within 48 levels a channel. Prints one line a check; the exit code counts the failures."""
import pathlib
import subprocess
import sys
import tempfile

# The shared checks are read from beside this script; nothing is written into the checkout.
sys.dont_write_bytecode = True
from shellchecks import check, read_ppm  # noqa: E402


def main(printed, expectations):
    lines = pathlib.Path(expectations).read_text().split("\n")
    pages = int(lines[0].split()[1])
    samples = [line.split() for line in lines[1:] if line.strip()]
    text = pathlib.Path(printed).read_bytes()
    failures = check(text.count(b"\n%%Page:") == pages,
                     f"the PostScript holds {pages} pages ({text.count(b'%%Page:')} %%Page: lines)")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r24",
                        f"-sOutputFile={folder}/sheet-%d.ppm", printed], check=True)
        sheets = sorted(pathlib.Path(folder).glob("sheet-*.ppm"), key=lambda p: int(p.stem.split("-")[1]))
        failures += check(len(sheets) == pages, f"Ghostscript draws {len(sheets)} sheets")
        for page, fx, fy, colour in samples:
            page = int(page)
            if page > len(sheets):
                failures += check(False, f"sheet {page} is missing")
                continue
            width, height, pixels = read_ppm(sheets[page - 1])
            x, y = int(float(fx) * width), int(float(fy) * height)
            mean = [0, 0, 0]
            count = 0
            for yy in range(max(0, y - 1), min(height, y + 2)):
                for xx in range(max(0, x - 1), min(width, x + 2)):
                    at = 3 * (yy * width + xx)
                    for channel in range(3):
                        mean[channel] += pixels[at + channel]
                    count += 1
            mean = [round(value / count) for value in mean]
            wanted = [int(colour[i:i + 2], 16) for i in (0, 2, 4)]
            found = "%02X%02X%02X" % tuple(mean)
            failures += check(all(abs(a - b) <= 48 for a, b in zip(mean, wanted)),
                              f"sheet {page} at ({fx}, {fy}) shows {colour}: {found}")
    return failures


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
