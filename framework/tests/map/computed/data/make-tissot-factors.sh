#!/bin/sh
# Writes tissot-factors.txt: PROJ's distortion at 100 random points of each of three maps on the
# unit sphere ("proj -V": meridian scale h, parallel scale k, angular distortion omega and the
# meridian/parallel angle theta', degrees), the reference of the Tissot ellipse tests.
# Needs proj-bin and python3. Usage: sh make-tissot-factors.sh   (from this folder)
set -eu
python3 - <<'PY'
import random, re, subprocess

# label, PROJ definition
MAPS = [("mercator", "+proj=merc +R=1"), ("cylindric-equal-area", "+proj=cea +R=1"), ("van-der-grinten", "+proj=vandg +R=1")]
rng = random.Random(62)
KEYS = {"Meridian scale (h)": "h", "Parallel scale (k)": "k", "Angular distortion (w)": "w",
        "Meridian/Parallel angle": "t"}
with open("tissot-factors.txt", "w") as out:
    out.write("# label lon lat h k omega thetaprime (proj -V, degrees)\n")
    for label, definition in MAPS:
        points = [(rng.uniform(-179, 179), rng.uniform(-80, 80)) for _ in range(100)]
        text = "".join(f"{lon:.9f} {lat:.9f}\n" for lon, lat in points)
        report = subprocess.run(["proj", "-V", *definition.split()], input=text, capture_output=True, text=True,
                                check=True).stdout
        values, found = [], {}
        for line in report.splitlines():
            for key, name in KEYS.items():
                if line.startswith(key):
                    found[name] = float(re.split(r"[:\s]+", line.split(":", 1)[1].strip())[0])
            if len(found) == len(KEYS):
                values.append(found)
                found = {}
        assert len(values) == len(points), (label, len(values))
        for (lon, lat), v in zip(points, values):
            out.write(f"{label} {lon:.9f} {lat:.9f} {v['h']!r} {v['k']!r} {v['w']!r} {v['t']!r}\n")
PY
