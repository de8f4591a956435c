#!/usr/bin/python3
# Writes reference.csv: high-precision values of the complex functions and of 2F1, computed once
# with mpmath at 40 digits. Rows: function, parameters..., Re z, Im z, Re result, Im result.
# Run with Debian's python3 (python3-mpmath): /usr/bin/python3 make_reference.py
import mpmath as mp
import os

mp.mp.dps = 40
rows = []

def out(name, params, z, v):
    v = mp.mpc(v)
    rows.append([name] + [repr(float(p)) for p in params] +
                [repr(float(z.real)), repr(float(z.imag)), mp.nstr(v.real, 20), mp.nstr(v.imag, 20)])

points = [mp.mpc(x, y) for x, y in [(0.3, 0.4), (-1.2, 0.05), (2.5, -1.5), (0.01, 3.0), (-0.7, -0.2),
                                     (1e-3, 2e-4), (0.03, -0.02), (1.4, 1e-8), (-3.0, 4.0), (0.2, -0.999)]]
for z in points:
    out("sin", [], z, mp.sin(z))
    out("cos", [], z, mp.cos(z))
    out("tan", [], z, mp.tan(z))
    out("exp", [], z, mp.exp(z))
    out("log", [], z, mp.log(z))
    out("sqrt", [], z, mp.sqrt(z))
    out("lnopom", [], z, mp.log((1 + z) / (1 - z)))
    out("atan", [], z, mp.atan(z))
# Next to the axes, where the bands of sqrt and atan take over.
for x, y in [(4.0, 1e-3), (-4.0, 1e-3), (1e-9, 0.5), (-1e-9, 0.5), (1e-9, 2.0), (-2e-8, -3.0), (5e-7, 0.999)]:
    z = mp.mpc(x, y)
    out("sqrt", [], z, mp.sqrt(z))
    out("atan", [], z, mp.atan(z))

# 2F1 in each of its regions (a, b, c chosen away from poles of the gamma factors).
triples = [(0.5, 0.25, 1.25), (0.3, 0.7, 1.9), (1.0 / 3, 2.0 / 3, 4.0 / 3)]
zs = [(0.8, 0.1),    # near 1
      (0.3, 0.5),    # inside the disc
      (-2.0, 1.0), (3.0, 2.0), (0.4, -1.3),   # far out
      (0.5, 0.85), (0.45, -0.8),              # near exp(±iπ/3)
      (-0.9, 0.1),                            # the Pfaff region
      (0.9, 0.45)]                            # the series in 1 - 1/z
for a, b, c in triples:
    for x, y in zs:
        z = mp.mpc(x, y)
        out("2f1", [a, b, c], z, mp.hyp2f1(a, b, c, z))
for x, y in [(3.0, 1.0), (0.2, 0.1), (-5.0, -2.0)]:
    z = mp.mpc(x, y)
    out("2f1", [-3.0, 0.5, 1.5], z, mp.hyp2f1(-3, 0.5, 1.5, z))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "reference.csv"), "w") as f:
    f.write("# function,params...,re z,im z,re value,im value (mpmath, 40 digits)\n")
    for r in rows:
        f.write(",".join(r) + "\n")
