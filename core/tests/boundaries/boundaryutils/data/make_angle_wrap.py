#!/usr/bin/python3
# Writes angle-wrapping cases with their exact answers, worked out by mpmath (Debian's
# python3-mpmath) at 2400 bits, where every double and every difference of two is exact: huge
# angles up to the largest double, moderate and small ones, exact halves of a turn and the
# doubles next to them, and the doubles next to whole turns.
#
#   make_angle_wrap.py              writes angle-wrap.csv here: the fixed sample the tests read
#   make_angle_wrap.py --full DIR   writes DIR/angle-wrap-full.csv: 50,000 cases of each kind
#
# Rows, every number as a C hexadecimal float:
#   R,x,r        Angle::NormalizedRadians(x) is exactly r (x less its nearest whole number of
#                turns of the double 2 pi; half a turn gives -pi; [-pi, pi] unchanged)
#   D,x,r        the same in degrees with turns of 360
#   A,x,c,r      Angle::NormalizeAround(x, c): r is x less whole turns of the double 2 pi, in
#                [c - pi, c + pi), rounded to the nearest double
#   M,w,e,r      MidLongitudeDegrees(w, e): east moved up by whole turns of 360 until not below
#                west, then (e + w) / 2 wrapped into [-180, 180] (180 stays), rounded
import math
import os
import random
import sys

import mpmath

mpmath.mp.prec = 2400
TWO_PI = 6.283185307179586
PI = TWO_PI / 2


H = float.fromhex


def hexf(x):
    return float(x).hex()


def exact(x):
    return mpmath.mpf(x)


def reduced(x, turn):
    """x less its nearest whole number of turns (ties to the even number), exactly; half a turn
    on the negative side, so the result lies in [-turn/2, turn/2)."""
    t = exact(turn)
    q = mpmath.nint(exact(x) / t)  # nint rounds halves to even
    r = exact(x) - q * t
    if r == t / 2:
        r = -r
    return r


def normalized(x, turn):
    if -turn / 2 <= x <= turn / 2:
        return x
    r = reduced(x, turn)
    value = float(r)
    assert exact(value) == r, "an exact remainder is a double"
    return value


def around(x, c):
    """x less whole turns into [c - pi, c + pi), exactly, then rounded."""
    t = exact(TWO_PI)
    low = exact(c) - t / 2
    k = mpmath.floor((exact(x) - low) / t)
    return float(exact(x) - k * t)


def mid_longitude(w, e):
    ew, ee = exact(w), exact(e)
    if ee < ew:
        ee += 360 * mpmath.ceil((ew - ee) / 360)
    m = (ee + ew) / 2
    if -180 <= m <= 180:
        return float(m)
    k = mpmath.nint(m / 360)
    m -= 360 * k
    if m == 180:
        m = -m
    return float(m)


def random_double(rng, low_exponent, high_exponent):
    mantissa = 1 + rng.getrandbits(52) / 2**52
    x = mpmath.ldexp(mantissa, rng.randint(low_exponent, high_exponent))
    return float(x) * rng.choice((1, -1))


def neighbours(x, rng):
    """x or one of the three doubles on either side of it."""
    direction = rng.choice((math.inf, -math.inf))
    for _ in range(rng.randint(0, 3)):
        x = math.nextafter(x, direction)
    return x


def angle(rng, turn):
    """One angle of a kind drawn at random: huge, moderate, small, next to a half turn, next to a
    whole turn."""
    kind = rng.randrange(5)
    if kind == 0:
        return random_double(rng, 60, 1023)
    if kind == 1:
        return random_double(rng, 0, 60)
    if kind == 2:
        return random_double(rng, -1022, 0)
    k = rng.getrandbits(rng.randint(1, 60))
    if kind == 3:
        return neighbours(float((k + mpmath.mpf(1) / 2) * exact(turn)), rng) * rng.choice((1, -1))
    return neighbours(float(k * exact(turn)), rng) * rng.choice((1, -1))


FIXED = [0.0, 1e308, -1e308, 1.7976931348623157e308, -1.7976931348623157e308, 2.0**53 * 360 + 90,
         4.7585086100917034e+92, 1e16, 1e22, 3 * PI, -3 * PI, 540.0, 900.0, -540.0]


def write(path, count, seed):
    rng = random.Random(seed)
    with open(path, "w") as out:
        out.write("# Written by make_angle_wrap.py; see there for the columns.\n")
        for x in FIXED + [angle(rng, TWO_PI) for _ in range(count)]:
            out.write(f"R,{hexf(x)},{hexf(normalized(x, TWO_PI))}\n")
        for x in FIXED + [angle(rng, 360.0) for _ in range(count)]:
            out.write(f"D,{hexf(x)},{hexf(normalized(x, 360.0))}\n")
        # Angles a rounding away from an end of the turn, and references whose last place is
        # beyond a turn.
        edges = [("0x1.921fb54442d1bp+1", "-0x1.06398d4433528p+14"),
                 ("-0x1.5f7736ae6966ap+11", "0x1.0b090e5f545f2p+11"),
                 ("0x1.534ac0f19860ap+7", "-0x1.9868341953dcdp+7"),
                 ("-0x1.6dedf9184ee95p-300", "0x1.46b9c347764a4p+5"),
                 ("0x1.5a1ddf34e6341p+19", "0x1.da3addbd0b4e2p-927"),
                 ("-0x1.fcp+7", "-0x1.ad29eeaf29bc8p+51"),
                 ("0x1.7e43c8800759cp+996", "0x1.7e43c8800759cp+996"),
                 ("0x1p+0", "-0x1.158e460913dp+66")]
        for x, c in ((H(x), H(c)) for x, c in edges):
            out.write(f"A,{hexf(x)},{hexf(c)},{hexf(around(x, c))}\n")
        for _ in range(count):
            x = angle(rng, TWO_PI)
            c = angle(rng, TWO_PI) if rng.randrange(4) == 0 else rng.uniform(-10, 10)
            out.write(f"A,{hexf(x)},{hexf(c)},{hexf(around(x, c))}\n")
        pairs = [(-4.7585086100917034e+92, 1.4516382459046576e-47), (1e300, -1e300), (-1e300, 1e300),
                 (170.0, -170.0), (540.0, 180.0), (0.0, 540.0), (22500.0, 179.99999999999997)]
        for _ in range(count):
            w = angle(rng, 360.0)
            e = angle(rng, 360.0) if rng.randrange(3) else w + rng.uniform(-720, 720)
            pairs.append((w, e))
        for w, e in pairs:
            out.write(f"M,{hexf(w)},{hexf(e)},{hexf(mid_longitude(w, e))}\n")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--full":
        write(os.path.join(sys.argv[2], "angle-wrap-full.csv"), 50000, 2)
    else:
        write(os.path.join(os.path.dirname(os.path.abspath(__file__)), "angle-wrap.csv"), 400, 1)
