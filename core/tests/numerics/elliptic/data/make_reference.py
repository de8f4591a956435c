#!/usr/bin/python3
# Writes reference.csv: elliptic integrals computed once with mpmath at 40 digits.
# Rows: function, arguments..., value (complex rows: re, im). Run: /usr/bin/python3 make_reference.py
import mpmath as mp
import os

mp.mp.dps = 40
rows = []

def row(name, args, *values):
    rows.append([name] + [repr(float(a)) for a in args] + [mp.nstr(v, 22) for v in values])

def cel(kc, p, a, b):
    # a·Π(n) - (a - b)/n·(Π(n) - K) with n = 1 - p, m = 1 - kc²; b·... when n = 0 it is a·K... .
    kc, p, a, b = mp.mpf(kc), mp.mpf(p), mp.mpf(a), mp.mpf(b)
    m = 1 - kc * kc
    f = lambda t: (a * mp.cos(t)**2 + b * mp.sin(t)**2) / ((mp.cos(t)**2 + p * mp.sin(t)**2) *
                                                           mp.sqrt(mp.cos(t)**2 + kc * kc * mp.sin(t)**2))
    if p > 0:
        return mp.quad(f, mp.linspace(0, mp.pi / 2, 9))
    n = 1 - p  # > 1: the Cauchy principal value is K - Π(m/n)
    P = mp.ellipk(m) - mp.ellippi(m / n, m)
    return a * P - (a - b) / n * (P - mp.ellipk(m))

for kc, p, a, b in [(0.5, 1, 1, 1), (0.5, 1, 1, 0.25), (0.1, 2.5, 1, 1), (0.9, 0.3, 2, -1), (1e-3, 1, 1, 1e-6),
                    (0.999999, 1, 1, 1), (0.2, -0.5, 1, 1), (0.7, -3.0, 1, 0.3), (0.3, 1e-4, 1, 1),
                    (1.0, 1, 1, 1), (2.0, 1, 1, 1), (0.05, 50, 0.5, 3)]:
    row("cel", [kc, p, a, b], cel(kc, p, a, b))

def el2(x, kc, a, b):
    x, kc, a, b = mp.mpf(x), mp.mpf(kc), mp.mpf(a), mp.mpf(b)
    f = lambda t: (a + b * mp.tan(t)**2) / mp.sqrt((1 + mp.tan(t)**2) * (1 + kc * kc * mp.tan(t)**2))
    return mp.quad(f, mp.linspace(0, mp.atan(x), 9))

for x, kc, a, b in [(0.5, 0.5, 1, 1), (3, 0.5, 1, 0.25), (-2, 0.1, 1, 0.01), (100, 0.8, 1, 1), (1e5, 0.3, 1, 0.09),
                    (0.01, 0.2, 1, 1), (7, 1e-4, 1, 1e-8), (1.5, 0.9999, 2, 1), (-40, 0.6, 1, 0.36),
                    (2, 0, 1, 1), (2, 0, 1, 0)]:
    row("el2", [x, kc, a, b], el2(x, kc, a, b))

def el3(x, kc, p):
    x, kc, p = mp.mpf(x), mp.mpf(kc), mp.mpf(p)
    f = lambda t: 1 / ((mp.cos(t)**2 + p * mp.sin(t)**2) * mp.sqrt(mp.cos(t)**2 + kc * kc * mp.sin(t)**2))
    return mp.quad(f, mp.linspace(0, mp.atan(x), 17))

def el3_principal(x, kc, p):
    # Past the pole (1 + p·x² < 0, p < 0) the Cauchy principal value. In t = tan θ the integrand is
    # t0·h(t)/(t0 - t) with t0 = 1/√(-p); the pole's part is integrated in closed form.
    x, kc, p = mp.mpf(x), mp.mpf(kc), mp.mpf(p)
    sign = 1 if x > 0 else -1
    x = abs(x)
    t0 = 1 / mp.sqrt(-p)
    h = lambda t: mp.sqrt(1 + t * t) / (mp.sqrt(1 + kc * kc * t * t) * (1 + t / t0))
    g = lambda t: (h(t) - h(t0)) / (t0 - t)
    return sign * t0 * (mp.quad(g, [0, t0, x]) + h(t0) * mp.log(t0 / (x - t0)))

for x, kc, p in [(0.2, 0.5, 0.5), (0.1, 0.3, -0.5), (0.25, 0.9, 0.9),           # the series region
                 (1, 0.5, 2), (5, 0.2, 1.5), (50, 0.05, 11), (-3, 0.7, 0.25),    # Carlson region
                 (2, 0.8, -0.2), (1e3, 0.01, 1.0001), (0.7, 0.6, 0),             # p = 0
                 (10, 0.1, 0), (1.2, 0.3, 300), (4, 0.99, 1)]:
    row("el3", [x, kc, p], el3(x, kc, p))

for x, kc, p in [(2, 0.05, -4), (2, 0.6, -4), (30, 0.6, -0.3), (-3, 0.3, -1), (30, 0.99, -4)]:  # principal values
    row("el3", [x, kc, p], el3_principal(x, kc, p))

for k, phi in [(0.0818191908426215, 0.7), (0.0818191908426215, 1.565), (0.5, -1.5699), (0.9, 1.2), (0.999, 1.4),
               (0.3, 1e-3), (0.0818191908426215, -0.2)]:
    m = mp.mpf(k)**2
    row("F", [k, phi], mp.ellipf(phi, m))
    row("E", [k, phi], mp.ellipe(phi, m))

# Complex amplitudes w = u + iv (Re tan w >= 0, Im w > 0).
for k, u, v in [(0.5, 0.4, 0.3), (0.7071067811865476, 1.0, 0.8), (0.9, 0.2, 1.5), (0.2, 1.5, 0.1),
                (0.7071067811865476, 0.05, 0.02), (0.99, 0.8, 0.4), (0.1, 1.2, 2.0)]:
    m = mp.mpf(k)**2
    w = mp.mpc(u, v)
    row("cF", [k, u, v], mp.re(mp.ellipf(w, m)), mp.im(mp.ellipf(w, m)))
    row("cE", [k, u, v], mp.re(mp.ellipe(w, m)), mp.im(mp.ellipe(w, m)))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "reference.csv"), "w") as f:
    f.write("# function,arguments...,value[,imaginary part] (mpmath, 40 digits)\n")
    for r in rows:
        f.write(",".join(r) + "\n")
