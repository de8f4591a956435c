#!/usr/bin/python3
# Writes auxiliary_reference.csv: the conformal, authalic and rectifying latitudes of geodetic
# latitudes and back, to 50 digits (mpmath) and then rounded to the nearest double, which the
# converters' sweep reads. Each row takes one double x as a geodetic latitude (To) and as an
# auxiliary latitude (From). Ellipsoids: WGS 84, f = 1/150 (the edge of the series' range) and
# f = 1/50 (beyond it, where the closed forms and iterations answer). Latitudes, in radians:
# random over [-pi/2, pi/2], random within 1e-9 and within 1e-5 of the poles, pi/2 - 10^-k, the
# poles themselves (as doubles), and next to the equator.
# Columns: 1/f, x, conformal To, From, authalic To, From, rectifying To, From.
# Run: /usr/bin/python3 make_auxiliary_reference.py   (needs python3-mpmath)
import os
import random

import mpmath as mp

mp.mp.dps = 50
here = os.path.dirname(os.path.abspath(__file__))
INVERSE_FLATTENINGS = ["298.257223563", "150", "50"]
RANDOM = 1200
NEAR_POLE = 300


class Ellipsoid:
    def __init__(self, rf):
        f = 1 / mp.mpf(rf)
        self.e2 = f * (2 - f)
        self.e = mp.sqrt(self.e2)
        self.qp = self.q(mp.mpf(1))
        self.quarter = mp.ellipe(self.e2)

    def q(self, s):
        e, e2 = self.e, self.e2
        return (1 - e2) * (s / (1 - e2 * s * s) + mp.atanh(e * s) / e)

    def conformal(self, phi):
        return mp.atan(mp.sinh(mp.asinh(mp.tan(phi)) - self.e * mp.atanh(self.e * mp.sin(phi))))

    def authalic(self, phi):
        return mp.asin(self.q(mp.sin(phi)) / self.qp)

    def rectifying(self, phi):
        s, c = mp.sin(phi), mp.cos(phi)
        arc = mp.ellipe(phi, self.e2) - self.e2 * s * c / mp.sqrt(1 - self.e2 * s * s)
        return mp.pi / 2 * arc / self.quarter

    def back(self, latitude, x):
        """The geodetic latitude whose auxiliary latitude is x, by bisection then secant steps."""
        x = mp.mpf(x)
        if abs(x) >= mp.pi / 2:
            return mp.sign(x) * mp.pi / 2
        lo, hi = -mp.pi / 2, mp.pi / 2
        for _ in range(60):
            mid = (lo + hi) / 2
            if latitude(mid) < x:
                lo = mid
            else:
                hi = mid
        return mp.findroot(lambda p: latitude(p) - x, (lo, hi), solver="anderson", tol=mp.mpf(10) ** -45)


def latitudes(rng):
    half = float(mp.pi / 2)
    xs = [0.0, 1e-300, 1e-9, 1e-5, half, -half]
    xs += [half - 10.0 ** -k for k in range(1, 16)]
    xs += [rng.uniform(-half, half) for _ in range(RANDOM)]
    for width in (1e-9, 1e-5):
        for _ in range(NEAR_POLE // 2):
            x = half - rng.uniform(0, width)
            xs.append(x if rng.random() < 0.5 else -x)
    return xs


def main():
    rng = random.Random(6)
    xs = latitudes(rng)
    with open(os.path.join(here, "auxiliary_reference.csv"), "w") as out:
        out.write("# 1/f, x, conformal To, From, authalic To, From, rectifying To, From (radians; mpmath, 50 digits)\n")
        for rf in INVERSE_FLATTENINGS:
            ellipsoid = Ellipsoid(rf)
            for x in xs:
                cells = [rf, repr(x)]
                for latitude in (ellipsoid.conformal, ellipsoid.authalic, ellipsoid.rectifying):
                    to = latitude(mp.mpf(x))
                    cells += [repr(float(to)), repr(float(ellipsoid.back(latitude, x)))]
                out.write(",".join(cells) + "\n")
    print("%d rows" % (len(xs) * len(INVERSE_FLATTENINGS)))


if __name__ == "__main__":
    main()
