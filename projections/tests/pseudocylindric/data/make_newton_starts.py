#!/usr/bin/python3
"""The starting fits of the family's one-step Newton forwards (python3-mpmath): each root, found
at 40 digits, divided by its variable, fitted by a Chebyshev polynomial of the given degree over
the range the forward uses it in; printed lowest power first with its largest error, for the
Horner forms in the headers.

  putp2_theta  theta / phi in phi^2, |phi| <= 1:  theta + sin theta (cos theta - 1) = (C / 2) sin phi,
               C = (4 pi - 3 sqrt 3) / 6
  putp2_gap    t / d in d, d = pi/2 - |phi| in [0, pi/2 - 1]: t = pi/3 - |theta| of the same equation,
               next to the pole
  hatano_north theta / phi in phi^2, |phi| <= pi/2:  2 theta + sin 2 theta = 2.67595 sin phi
  hatano_south the same with 2.43763
  nell         theta / phi in phi^2, |phi| <= pi/2:  theta + sin theta = 2 sin phi
  putp6        p / phi in phi^2, |phi| <= 1.3:  (4 - h) p - asinh p = 2.14714 sin phi, h = sqrt(p^2 + 1)
               (nearer the poles the equation's slope falls to 0: the root finder's there)
  putp6p       the same with 6 and 5.61125, |phi| up to where p reaches sqrt 3 (89.926 degrees)
  mbt2         b / phi in phi^2, |phi| <= pi/2:  0.45503 sin(m b) + sin b = 1.41546 sin phi,
               m = 0.732552432440352 (the root below the left side's maximum, which at 1.42301
               lies just above the pole's 1.41546: the fit converges slowly, and two steps follow)

Each fit leaves the root within its error times |phi| (or d); one Newton step then leaves some
K e^2, K = |f''| / (2 |f'|) at most a few on these ranges, below 1e-18 for the one-step forms.

Usage: make_newton_starts.py [name ...]   (all by default)
"""
import sys

import mpmath as mp

mp.mp.dps = 40


def root(f, slope, start):
    x = mp.mpf(start)
    for _ in range(200):
        step = f(x) / slope(x)
        x -= step
        if abs(step) < mp.mpf(10) ** -36:
            return x
    raise RuntimeError("no convergence from %s" % start)


C = (4 * mp.pi - 3 * mp.sqrt(3)) / 6
M = mp.mpf("0.732552432440352")


def putp2_theta(phi):
    target = C / 2 * mp.sin(phi)
    return root(lambda t: t + mp.sin(t) * (mp.cos(t) - 1) - target, lambda t: mp.cos(t) * (2 * mp.cos(t) - 1), phi / 2)


def putp2_gap(d):
    target = C * mp.sin(d / 2) ** 2
    g = lambda t: mp.sqrt(3) * mp.sin(t / 2) ** 2 * mp.cos(t) + (2 * t - mp.sin(2 * t)) / 4 + (t - mp.sin(t)) / 2
    slope = lambda t: mp.cos(mp.pi / 3 - t) * (2 * mp.cos(mp.pi / 3 - t) - 1)
    return root(lambda t: g(t) - target, slope, mp.mpf("0.8421398792101851") * d)


def mollweide_like(k):
    return lambda phi: root(lambda t: 2 * t + mp.sin(2 * t) - k * mp.sin(phi), lambda t: 2 + 2 * mp.cos(2 * t), phi / 2)


def putnins_p6(a, b):
    def p_of(phi):
        target = b * mp.sin(phi)
        return root(lambda v: (a - mp.sqrt(v * v + 1)) * v - mp.asinh(v) - target, lambda v: a - 2 * mp.sqrt(v * v + 1),
                    phi * mp.sqrt(3) / (mp.pi / 2))
    return p_of


# P6´'s latitude where its root reaches sqrt 3 (89.926 degrees); beyond it p stays sqrt 3.
P6P_EDGE = mp.asin(((6 - 2) * mp.sqrt(3) - mp.asinh(mp.sqrt(3))) / mp.mpf("5.61125"))


def nell(phi):
    return root(lambda t: t + mp.sin(t) - 2 * mp.sin(phi), lambda t: 1 + mp.cos(t), phi)


def mbt2(phi):
    target = mp.mpf("1.41546") * mp.sin(phi)
    return root(lambda b: mp.mpf("0.45503") * mp.sin(M * b) + mp.sin(b) - target,
                lambda b: M * mp.mpf("0.45503") * mp.cos(M * b) + mp.cos(b), phi)


TINY = mp.mpf(10) ** -20


def over_variable_in_square(f):
    return lambda w: f(mp.sqrt(w)) / mp.sqrt(w) if w > 0 else f(TINY) / TINY


def over_variable(f):
    return lambda d: f(d) / d if d > 0 else f(TINY) / TINY


FITS = {
    "putp2_theta": (over_variable_in_square(putp2_theta), 0, 1, 8),
    "putp2_gap": (over_variable(putp2_gap), 0, mp.pi / 2 - 1, 12),
    "hatano_north": (over_variable_in_square(mollweide_like(mp.mpf("2.67595"))), 0, (mp.pi / 2) ** 2, 12),
    "hatano_south": (over_variable_in_square(mollweide_like(mp.mpf("2.43763"))), 0, (mp.pi / 2) ** 2, 12),
    "nell": (over_variable_in_square(nell), 0, (mp.pi / 2) ** 2, 11),
    "mbt2": (over_variable_in_square(mbt2), 0, (mp.pi / 2) ** 2, 12),
    "putp6": (over_variable_in_square(putnins_p6(4, mp.mpf("2.14714"))), 0, mp.mpf("1.3") ** 2, 14),
    "putp6p": (over_variable_in_square(putnins_p6(6, mp.mpf("5.61125"))), 0, P6P_EDGE ** 2, 16),
}


def main(names):
    for name in names or FITS:
        f, lo, hi, degree = FITS[name]
        poly, error = mp.chebyfit(f, [lo, hi], degree + 1, error=True)
        coefficients = ", ".join(repr(float(c)) for c in reversed(poly))
        print("%s (degree %d over [%s, %s], within %s): %s" % (name, degree, mp.nstr(lo, 6), mp.nstr(hi, 6), mp.nstr(error, 3), coefficients))


if __name__ == "__main__":
    main(sys.argv[1:])
