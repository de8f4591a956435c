#!/usr/bin/python3
# Derives the coefficients of AuxiliarySeries.cpp: the Fourier series between the geodetic
# latitude phi and the conformal (chi), authalic (xi) and rectifying (mu) latitudes,
#   aux = phi + sum_k c_k sin 2k phi,   phi = aux + sum_k d_k sin 2k aux,
# with each c_k, d_k a power series in the third flattening n = (a - b)/(a + b), from n^k up.
# Numerically and exactly: for n on a small circle in the complex plane the Fourier coefficients
# are integrals over a period (the trapezoid rule, exact to the working precision for these
# analytic periodic integrands; the inverse's by the substitution aux = aux(phi)), and the
# coefficient of n^j is a Cauchy integral over that circle; each comes out a rational number with
# a small denominator, which the script recovers and checks to 1e-30.
# Run: /usr/bin/python3 make_auxiliary_series.py [order]   (needs python3-mpmath; order 8 by
# default; a higher order shows the size of the terms the eighth-order series drops)
import sys
from fractions import Fraction

import mpmath as mp

mp.mp.dps = 60
ORDER = int(sys.argv[1]) if len(sys.argv) > 1 else 8
M = 96  # latitude samples over a half turn
N = 48  # samples of n on its circle
RADIUS = mp.mpf("0.02")


def e2_of(n):
    return 4 * n / (1 + n) ** 2


# Each latitude: (aux(phi), aux'(phi)) for a complex n. e*atanh(e s) and atanh(e s)/e are even in
# e, so the branch of the square root does not matter.
def conformal(n):
    e2 = e2_of(n)
    e = mp.sqrt(e2)

    def f(phi):
        s = mp.sin(phi)
        chi = mp.atan(mp.sinh(mp.asinh(mp.tan(phi)) - e * mp.atanh(e * s)))
        return chi, (1 - e2) * mp.cos(chi) / ((1 - e2 * s * s) * mp.cos(phi))
    return f


def authalic(n):
    e2 = e2_of(n)
    e = mp.sqrt(e2)

    def q(s):
        return (1 - e2) * (s / (1 - e2 * s * s) + mp.atanh(e * s) / e)
    qp = q(mp.mpf(1))

    def f(phi):
        s = mp.sin(phi)
        xi = mp.asin(q(s) / qp)
        return xi, 2 * (1 - e2) * mp.cos(phi) / (1 - e2 * s * s) ** 2 / (qp * mp.cos(xi))
    return f


def rectifying(n):
    # mu' is the meridian's radius of curvature over its mean; mu - phi from mu' term by term.
    e2 = e2_of(n)
    terms = 40
    grid = [mp.pi * (m + mp.mpf(0.5)) / M for m in range(M)]
    g = [(1 - e2) / (1 - e2 * mp.sin(p) ** 2) ** mp.mpf(1.5) for p in grid]
    mean = sum(g) / M
    c = [0] + [sum(v / mean * mp.cos(2 * k * p) for v, p in zip(g, grid)) * 2 / M / (2 * k) for k in range(1, terms)]

    def f(phi):
        mu = phi + sum(c[k] * mp.sin(2 * k * phi) for k in range(1, terms))
        return mu, (1 - e2) / (1 - e2 * mp.sin(phi) ** 2) ** mp.mpf(1.5) / mean
    return f


def fourier(f):
    """c_k of aux - phi in phi and d_k of phi - aux in aux, k = 1..ORDER."""
    c = [mp.mpc(0)] * (ORDER + 1)
    d = [mp.mpc(0)] * (ORDER + 1)
    for m in range(M):
        phi = mp.pi * (m + mp.mpf(0.5)) / M
        if phi <= mp.pi / 2:
            a, da = f(phi)
        else:  # aux - phi is odd and of period pi
            a, da = f(mp.pi - phi)
            a = mp.pi - a
        for k in range(1, ORDER + 1):
            c[k] += (a - phi) * mp.sin(2 * k * phi)
            d[k] += (phi - a) * mp.sin(2 * k * a) * da
    return [x * 2 / M for x in c], [x * 2 / M for x in d]


def series(latitude):
    to = [[mp.mpc(0)] * (ORDER + 1) for _ in range(ORDER + 1)]
    back = [[mp.mpc(0)] * (ORDER + 1) for _ in range(ORDER + 1)]
    for j in range(N):
        n = RADIUS * mp.expjpi(2 * mp.mpf(j) / N)
        c, d = fourier(latitude(n))
        for k in range(1, ORDER + 1):
            for p in range(ORDER + 1):
                to[k][p] += c[k] / n ** p / N
                back[k][p] += d[k] / n ** p / N
    return to, back


def rational(v):
    assert abs(v.imag) < mp.mpf(10) ** -30, v
    r = Fraction(mp.nstr(v.real, 50)).limit_denominator(10 ** 13)
    assert abs(mp.mpf(r.numerator) / r.denominator - v.real) < mp.mpf(10) ** -30, (v, r)
    return r


def show(name, table):
    print("// %s: row k holds the coefficients of n^k .. n^%d of the k-th term" % (name, ORDER))
    for k in range(1, ORDER + 1):
        row = [rational(table[k][p]) for p in range(ORDER + 1)]
        assert all(x == 0 for x in row[:k]), (name, k, row)
        print("    " + ", ".join("%d.0 / %d" % (x.numerator, x.denominator) if x.denominator != 1 else "%d.0" % x.numerator
                                  for x in row[k:]) + ",")


def main():
    for name, latitude in [("conformal", conformal), ("authalic", authalic), ("rectifying", rectifying)]:
        to, back = series(latitude)
        show(name + " from geodetic", to)
        show("geodetic from " + name, back)


if __name__ == "__main__":
    main()
