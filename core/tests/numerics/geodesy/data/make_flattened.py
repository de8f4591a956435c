#!/usr/bin/python3
# Writes flattened.csv: geodesic problems on ellipsoids flatter than any real one (f from 1/50 to
# 0.7, semimajor axis 1), solved to 25 digits by quadrature of the defining integrals with mpmath
# (python3-mpmath), independently of any series. Run: /usr/bin/python3 make_flattened.py
#
# On the auxiliary sphere of parametric latitude β a geodesic is a great circle with arc σ from
# its northward equator crossing and equator azimuth α0; with k² = e'² cos² α0:
#   s(σ) = b ∫ √(1 + k² sin² t) dt,   λ(σ) = ω(σ) - f sin α0 ∫ (2 - f) / (1 + (1 - f) √(1 + k² sin² t)) dt
# Rows (angles in degrees, distances in units of a):
#   D,f,lat1,lon1,azi1,s12,lat2,lon2
#   I,f,lat1,lon1,lat2,lon2,s12,azi1
import os
import random

import mpmath as mp

mp.mp.dps = 30


class Ellipsoid:
    def __init__(self, f):
        self.f = mp.mpf(f)
        self.b = 1 - self.f
        self.e2 = self.f * (2 - self.f)
        self.ep2 = self.e2 / self.b ** 2

    def direct(self, lat1, lon1, azi1, s12):
        """(lat2, lon2) in degrees, for angles in degrees and s12 in units of a."""
        f, b = self.f, self.b
        phi1, alpha1 = mp.radians(lat1), mp.radians(azi1)
        beta1 = mp.atan2(b * mp.sin(phi1), mp.cos(phi1))
        salp0 = mp.sin(alpha1) * mp.cos(beta1)
        calp0 = mp.sqrt(mp.cos(alpha1) ** 2 + (mp.sin(alpha1) * mp.sin(beta1)) ** 2)
        sigma1 = mp.atan2(mp.sin(beta1), mp.cos(alpha1) * mp.cos(beta1))
        k2 = self.ep2 * calp0 ** 2
        dist = lambda s: b * mp.quad(lambda t: mp.sqrt(1 + k2 * mp.sin(t) ** 2), [sigma1, s])
        # σ2: a Newton iteration on the distance, whose slope is b √(1 + k² sin² σ).
        sigma2 = sigma1 + s12 / b
        for _ in range(60):
            step = (dist(sigma2) - s12) / (b * mp.sqrt(1 + k2 * mp.sin(sigma2) ** 2))
            sigma2 -= step
            if abs(step) < mp.mpf(10) ** -27:
                break
        beta2 = mp.asin(calp0 * mp.sin(sigma2))
        # ω continuous along the line: tan ω = sin α0 tan σ within each half turn of σ.
        def omega(s):
            m = mp.nint(s / mp.pi)
            return m * mp.pi * (1 if salp0 >= 0 else -1) + mp.atan(salp0 * mp.tan(s - m * mp.pi))
        i3 = mp.quad(lambda t: (2 - f) / (1 + (1 - f) * mp.sqrt(1 + k2 * mp.sin(t) ** 2)), [sigma1, sigma2])
        lam12 = omega(sigma2) - omega(sigma1) - f * salp0 * i3
        phi2 = mp.atan2(mp.sin(beta2), b * mp.cos(beta2))
        return mp.degrees(phi2), mp.degrees(mp.radians(lon1) + lam12)

    def inverse(self, lat1, lon1, lat2, lon2, azi_start, s_start):
        """Shooting from a start (azimuth, distance) near the solution: Newton in both."""
        azi, s = mp.mpf(azi_start), mp.mpf(s_start)
        target = mp.matrix([mp.radians(lat2), mp.radians(lon2)])
        for _ in range(30):
            def miss(a, d):
                la, lo = self.direct(lat1, lon1, a, d)
                dl = mp.radians(lo) - target[1]
                dl = dl - 2 * mp.pi * mp.nint(dl / (2 * mp.pi))
                return mp.matrix([mp.radians(la) - target[0], dl])
            m0 = miss(azi, s)
            h = mp.mpf(10) ** -12
            ja = (miss(azi + h, s) - m0) / h
            js = (miss(azi, s + h) - m0) / h
            J = mp.matrix([[ja[0], js[0]], [ja[1], js[1]]])
            step = mp.lu_solve(J, m0)
            azi -= step[0]
            s -= step[1]
            if abs(step[0]) < mp.mpf(10) ** -20 and abs(step[1]) < mp.mpf(10) ** -20:
                break
        return s, azi


def main():
    rng = random.Random(11)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "flattened.csv"), "w") as out:
        out.write("# Written by make_flattened.py; see there for the columns.\n")
        for f in [1 / 50, 1 / 10, 1 / 3, 0.7]:
            e = Ellipsoid(f)
            for _ in range(12):
                lat1, lon1 = rng.uniform(-89, 89), rng.uniform(-180, 180)
                azi1, s12 = rng.uniform(-180, 180), rng.uniform(0.001, 4.0)
                lat2, lon2 = e.direct(lat1, lon1, azi1, s12)
                out.write("D,%r,%r,%r,%r,%r,%s,%s\n" % (f, lat1, lon1, azi1, s12, mp.nstr(lat2, 20), mp.nstr(lon2, 20)))
            # Inverse problems whose ends are well apart but far short of a conjugate point, so that
            # the geodesic of a direct problem is the shortest line between its ends; shooting
            # finds it again from its azimuth and distance, perturbed.
            for _ in range(4):
                lat1, lon1 = rng.uniform(-80, 80), rng.uniform(-180, 180)
                azi1, s12 = rng.uniform(-180, 180), rng.uniform(0.1, 0.5) * (1 - f)
                lat2, lon2 = e.direct(lat1, lon1, azi1, s12)
                lat2, lon2 = float(lat2), float(lon2)
                s, azi = e.inverse(lat1, lon1, lat2, lon2, azi1 + 0.01, s12 * 1.001)
                out.write("I,%r,%r,%r,%r,%r,%s,%s\n" % (f, lat1, lon1, lat2, lon2, mp.nstr(s, 20), mp.nstr(azi, 20)))


if __name__ == "__main__":
    main()
