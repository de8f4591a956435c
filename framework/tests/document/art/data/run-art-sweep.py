#!/usr/bin/env python3
"""Compares the program's rendering of random art files with Ghostscript's (package ghostscript).

Writes N random art files (polylines and curves, stroked with the art reader's "S" and "s", with
random widths "w" from 0.3 to 4 points and CMYK colours "K", on a WIDTH x HEIGHT box given by
"%%TileBox:"), has the program render them (test ArtSweep.DISABLED_RenderFolder of test_document)
and Ghostscript render the same files at 72 dpi under a prolog that defines the reader's operators
as PostScript (the CMYK colour converted as the reader does, 1 - min(1, colour + black), the miter
limit of the program's rasteriser), both composited over white. Per file it measures the mean
absolute difference of the channels, the share of pixels with a channel more than 64 levels off,
and how that mean compares with the smallest mean of the same drawing moved by one pixel. Edges
differ a little: Ghostscript antialiases with 4 x 4 samples, cairo with exact coverage; and where a
curve turns sharply the program's rasteriser joins the flattened pieces with its miter limit while
Ghostscript draws the curve's own spike, which is why the widths stay small. Exits 1 when a file's
mean difference passes 6 levels, more than 1.5 % of its pixels are more than 64 levels off, or
(with ink enough to tell) its mean is more than 0.7 of a one-pixel shift's: a flipped, shifted or
miscoloured drawing fails by far.

Usage: run-art-sweep.py [BUILD_DIR [N [SEED]]]   (from the checkout's root; defaults build, 1000, 1)
"""
import operator
import os
import random
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 240, 180
PROLOG = """
/m { moveto } bind def
/l { lineto } bind def
/c { curveto } bind def
/S { stroke } bind def
/s { stroke } bind def
/w { setlinewidth } bind def
/K { /kk exch def /yy exch def /mm exch def /cc exch def
     1 cc kk add 1 .min sub 1 mm kk add 1 .min sub 1 yy kk add 1 .min sub setrgbcolor } bind def
/.min { 2 copy gt { exch } if pop } bind def
0 setlinecap 0 setlinejoin 1.2 setmiterlimit false setstrokeadjust
1 setlinewidth 0 0 0 setrgbcolor
"""


def random_art(rng):
    out = []
    for _ in range(rng.randint(1, 6)):
        c, m, y, k = (round(rng.random() * 0.5, 3) for _ in range(4))
        out.append(f"{c} {m} {y} {k} K")
        out.append(f"{round(rng.uniform(0.3, 4), 2)} w")
        pt = lambda: f"{round(rng.uniform(-20, WIDTH + 20), 2)} {round(rng.uniform(-20, HEIGHT + 20), 2)}"
        out.append(pt() + " m")
        for _ in range(rng.randint(1, 5)):
            out.append(pt() + " l" if rng.random() < 0.6 else f"{pt()} {pt()} {pt()} c")
        out.append(rng.choice(["S", "s"]))
    out.append(f"%%BoundingBox: 0 0 {WIDTH} {HEIGHT}")
    out.append(f"0 0 {WIDTH} {HEIGHT}")
    out.append("%%TileBox:")
    return "\n".join(out) + "\n"


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # The header's four fields (magic, width, height, maximum), comment lines between them.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6", path
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1: pos + 1 + w * h * 3]


def over_white(rgba):
    """Premultiplied RGBA composited over white, as RGB bytes."""
    out = bytearray(len(rgba) // 4 * 3)
    for ch in range(3):
        out[ch::3] = bytes(c + 255 - a for c, a in zip(rgba[ch::4], rgba[3::4]))
    return out


def difference(ours, ref, w, h, dx, dy):
    """Mean absolute channel difference of ours moved by (dx, dy) against ref over the pixels both
    cover, and the share of those pixels with a channel differing by more than 64."""
    total, far, pixels = 0, 0, 0
    x0, x1 = max(0, dx), w + min(0, dx)
    for y in range(max(0, dy), h + min(0, dy)):
        a = ours[3 * ((y - dy) * w + x0 - dx): 3 * ((y - dy) * w + x1 - dx)]
        b = ref[3 * (y * w + x0): 3 * (y * w + x1)]
        diffs = list(map(abs, map(operator.sub, a, b)))
        total += sum(diffs)
        far += sum(1 for p in range(0, len(diffs), 3) if max(diffs[p], diffs[p + 1], diffs[p + 2]) > 64)
        pixels += x1 - x0
    return total / (3 * pixels), far / pixels


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    folder = tempfile.mkdtemp(prefix="art-sweep-")
    names = []
    for i in range(count):
        name = os.path.join(folder, f"{i:05d}")
        with open(name + ".ai", "w") as f:
            f.write(random_art(rng))
        names.append(name)
    env = dict(os.environ, LUM_ART_SWEEP_DIR=folder)
    subprocess.run([os.path.join(build, "framework", "test_document"), "--gtest_also_run_disabled_tests",
                    "--gtest_filter=ArtSweep.DISABLED_RenderFolder"], env=env, check=True, stdout=subprocess.DEVNULL)
    # One Ghostscript run: every art file a page of its own, after the prolog.
    with open(os.path.join(folder, "all.ps"), "w") as f:
        f.write(PROLOG)
        for name in names:
            with open(name + ".ai") as art:
                f.write("gsave\n" + art.read() + "grestore showpage\n")
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r72", f"-g{WIDTH}x{HEIGHT}",
                    "-dGraphicsAlphaBits=4", "-sOutputFile=" + os.path.join(folder, "gs-%05d.ppm"),
                    os.path.join(folder, "all.ps")], check=True)
    worst_mean, worst_share, worst_ratio, failures = 0.0, 0.0, 0.0, 0
    for i, name in enumerate(names):
        w, h, ref = read_ppm(os.path.join(folder, f"gs-{i + 1:05d}.ppm"))
        with open(name + ".rgba", "rb") as f:
            rgba = f.read()
        assert (w, h) == (WIDTH, HEIGHT) and len(rgba) == w * h * 4, name
        ours = over_white(rgba)
        mean, share = difference(ours, ref, w, h, 0, 0)
        # The same drawing moved by one pixel must differ clearly more: a drawing misplaced by a
        # pixel (or flipped, or miscoloured) is then caught even where antialiasing differs.
        shifted = min(difference(ours, ref, w, h, dx, dy)[0] for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        ratio = mean / shifted if shifted else 0.0
        worst_mean, worst_share, worst_ratio = max(worst_mean, mean), max(worst_share, share), max(worst_ratio, ratio)
        # A drawing with next to no ink in the box moves by a pixel without a difference to tell.
        if mean > 6 or share > 0.015 or (ratio > 0.7 and shifted > 0.5):
            failures += 1
            print(f"{name}.ai: mean difference {mean:.2f}, {100 * share:.2f} % of pixels beyond 64, "
                  f"{ratio:.2f} of a one-pixel shift's")
    print(f"{count} art files against Ghostscript: largest mean difference {worst_mean:.3f} levels, "
          f"largest share beyond 64 levels {100 * worst_share:.3f} %, largest ratio to a one-pixel shift "
          f"{worst_ratio:.3f}; {failures} failing; files in {folder}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
