#!/usr/bin/python3
"""Images and inverses from PROJ (Debian's python3-pyproj) and d3-geo-projection 4.0.1 (npm) at
the very edges of the globe and of the plane, for the edge sweep against them (EdgeSweepTest.cpp,
EdgeReference.AgainstProjAndD3).

Rows, one a line (angles in degrees, plane coordinates in units of the sphere's radius or the
ellipsoid's semi-major axis):
  key, kind, latitude, longitude, x, y, source
      kind: pole (at a pole, pi/2 - 1e-15 rad or 1e-9 degrees from it), seam (+-180, and 1e-12
      degrees either side), random; x, y the reference's image of the point. A longitude past
      +-180 is given to the reference wrapped (the map is to wrap it, and PROJ leaves 1e-12 past
      the seam as it stands); source: proj, d3, or mp40 where the row holds mpmath's image at 40
      digits instead (FORMULAS: the maps where a reference and ours disagreed).
  key, plane, x, y, latitude, longitude, x', y'
      the plane points of magnitude 1e300, DBL_MAX, 1e-300 and 5e-324 in 8 directions, the
      reference's inverse of them (nan where it has none) and its forward of that answer (mpmath's
      at 40 digits where FORMULAS has the map), which says whether the answer is a preimage.
The test reads our map for each key (its table of keys names ours, with the parameters the
definitions below set), and the oblique maps' own poles from the pole rows: a point next to the
class's pole, turned onto the globe by the map's centre, has the same image.

Left out, as the references draw another map: PROJ's Adams world squares (half our scale, and
good to 1e-4 to 1e-8 only), Guyou (another orientation), van der Grinten II (1e-9 off everywhere,
3e-5 at the equator by the seam; d3's stands for it), Foucaut (another normalisation), Wagner VI
(another scale), HEALPix (another scale), Winkel II (the mean with Mollweide's, ours with
the ellipse's), the ellipsoidal sinusoidal (PROJ's is the true
ellipsoidal one, ours the authalic sphere's); d3's hyperelliptical and rectangular polyconic
(other parameters).

Keys: PROJ's names (on the unit sphere unless _e, WGS 84 scaled to a = 1) and d3's raw names,
with the parameters written out where ours differ from the reference's defaults.

Run: npm install --prefix DIR d3-geo-projection@4.0.1, then
     D3_GEO_PROJECTION=DIR/node_modules/d3-geo-projection /usr/bin/python3 make_edge_sweep.py \
         [--random N] [--seed S] OUTPUT
The committed table (data/edge-sample.csv) is --random 8 --seed 116.
"""
import argparse
import json
import math
import os
import random
import subprocess
import sys

import mpmath
from pyproj import Transformer

# 80 digits of working precision, so that the cancellations next to a pole or an antipode (1 +
# cos c of 1e-28) leave the 40 the references are held to.
mpmath.mp.dps = 80
WGS84 = '+a=1 +rf=298.257223563'

PROJ = {
    # conics at our defaults
    'aea': '+proj=aea +lat_0=0 +lat_1=29.5 +lat_2=45.5',
    'aea_e': '+proj=aea +lat_0=0 +lat_1=29.5 +lat_2=45.5 ' + WGS84,
    'leac': '+proj=aea +lat_0=45 +lat_1=45 +lat_2=90',
    'eqdc': '+proj=eqdc +lat_0=0 +lat_1=20 +lat_2=60',
    'eqdc_e': '+proj=eqdc +lat_0=0 +lat_1=20 +lat_2=60 ' + WGS84,
    'lcc': '+proj=lcc +lat_0=0 +lat_1=30 +lat_2=60',
    'herschel': '+proj=lcc +lat_0=%.17g +lat_1=%.17g +lat_2=%.17g' % ((math.degrees(math.asin(1 / 3)),) * 3),
    'pconic': '+proj=pconic +lat_0=40 +lat_1=20 +lat_2=60',
    'poly': '+proj=poly',
    # azimuthals, centred on the equator, and the orthographic on the south pole
    'stere': '+proj=stere +lat_0=0',
    'gnom': '+proj=gnom +lat_0=0',
    'ortho': '+proj=ortho +lat_0=0',
    'ortho_s': '+proj=ortho +lat_0=-90',
    'aeqd': '+proj=aeqd +lat_0=0',
    'laea': '+proj=laea +lat_0=0',
    # globulars, lenticulars and the like
    'apian': '+proj=apian', 'bacon': '+proj=bacon', 'ortel': '+proj=ortel',
    'august': '+proj=august', 'vandg': '+proj=vandg', 'vandg3': '+proj=vandg3',
    'vandg4': '+proj=vandg4', 'larr': '+proj=larr', 'lask': '+proj=lask', 'gins8': '+proj=gins8',
    'denoy': '+proj=denoy', 'adams_hemi': '+proj=adams_hemi',
    'aitoff': '+proj=aitoff', 'hammer': '+proj=hammer',
    'eckgr': '+proj=hammer +W=0.25', 'wintri': '+proj=wintri', 'wag7': '+proj=wag7',
    'wink1': '+proj=wink1 +lat_ts=%.17g' % (50 + 27 / 60 + 35.194507883297 / 3600),
    # pseudocylindrics and cylindrics
    'sinu': '+proj=sinu', 'moll': '+proj=moll', 'eck1': '+proj=eck1', 'eck2': '+proj=eck2', 'eck3': '+proj=eck3',
    'eck4': '+proj=eck4', 'eck5': '+proj=eck5', 'eck6': '+proj=eck6', 'collg': '+proj=collg', 'crast': '+proj=crast',
    'fouc_s': '+proj=fouc_s +n=0.5', 'kav5': '+proj=kav5', 'kav7': '+proj=kav7',
    'mbtfps': '+proj=mbtfps', 'mbtfpq': '+proj=mbtfpq', 'mbtfpp': '+proj=mbtfpp', 'putp1': '+proj=putp1',
    'putp2': '+proj=putp2', 'putp4p': '+proj=putp4p', 'putp5p': '+proj=putp5p', 'putp6p': '+proj=putp6p',
    'wag1': '+proj=wag1', 'wag2': '+proj=wag2', 'wag3': '+proj=wag3 +lat_ts=30',
    'nell': '+proj=nell', 'nell_h': '+proj=nell_h', 'hatano': '+proj=hatano', 'eqearth': '+proj=eqearth',
    'natearth': '+proj=natearth', 'robin': '+proj=robin', 'loxim': '+proj=loxim +lat_1=30', 'goode': '+proj=goode',
    'boggs': '+proj=boggs', 'qua_aut': '+proj=qua_aut', 'patterson': '+proj=patterson', 'gall': '+proj=gall',
    'mill': '+proj=mill', 'merc': '+proj=merc', 'cea': '+proj=cea +lat_ts=30', 'eqc': '+proj=eqc +lat_ts=30',
    'cc': '+proj=cc', 'tobmerc': '+proj=tobmerc',
}

D3 = {
    'eisenlohr': 'd3.geoEisenlohrRaw',
    'larrivee': 'd3.geoLarriveeRaw',
    'littrow': 'd3.geoLittrowRaw',
    'vandg2': 'd3.geoVanDerGrinten2Raw',
    'vandg3': 'd3.geoVanDerGrinten3Raw',
    'ginzburg8': 'd3.geoGinzburg8Raw',
    'ginzburg4': 'd3.geoGinzburg4Raw',
    'august': 'd3.geoAugustRaw',
    'bromley': 'd3.geoBromleyRaw',
    'craster': 'd3.geoCrasterRaw',
    'foucaut': 'd3.geoFoucautRaw',
    'nellhammer': 'd3.geoNellHammerRaw',
    'wagner6': 'd3.geoWagner6Raw',
    'mtfpp': 'd3.geoMtFlatPolarParabolicRaw',
    'mtfps': 'd3.geoMtFlatPolarSinusoidalRaw',
    'laskowski': 'd3.geoLaskowskiRaw',
    'winkel3': 'd3.geoWinkel3Raw',
    'polyconic': 'd3.geoPolyconicRaw',
    'bottomley30': 'd3.geoBottomleyRaw(0.5)',
    'bonne45': 'd3.geoBonneRaw(Math.PI / 4)',
    'gallstereo': 'd3.geoCylindricalStereographicRaw(Math.PI / 4)',
}

# The reference's own forward and inverse of the d3 maps, through node (the raw projections take
# (lambda, phi) in radians; a missing answer is nan).
D3_RUNNER = r'''
import {readFileSync} from "node:fs";
import {join} from "node:path";
import {pathToFileURL} from "node:url";
const d3 = await import(pathToFileURL(join(process.env.D3_GEO_PROJECTION, "dist", "d3-geo-projection.mjs")).href);
const job = JSON.parse(readFileSync(0, "utf8"));
const degree = Math.PI / 180;
const finite = (p) => (p && Number.isFinite(p[0]) && Number.isFinite(p[1]) ? p : null);
const out = {};
for (const [key, expr] of Object.entries(job.maps)) {
  const raw = new Function("d3", "return " + expr)(d3);
  const forward = (lat, lon) => {
    const p = finite(raw(lon * degree, lat * degree));
    return p ? [p[0], p[1]] : [NaN, NaN];
  };
  const points = job.points.map(([lat, lon]) => forward(lat, lon));
  const planes = job.planes.map(([x, y]) => {
    const q = raw.invert ? finite(raw.invert(x, y)) : null;
    if (!q) return [NaN, NaN, NaN, NaN];
    const lat = q[1] / degree, lon = q[0] / degree;
    return [lat, lon, ...forward(lat, lon)];
  });
  out[key] = {points, planes};
}
process.stdout.write(JSON.stringify(out, (k, v) => (typeof v === "number" && !Number.isFinite(v) ? String(v) : v)));
'''


def radians(lat, lon):
    return mpmath.radians(lat), mpmath.radians(lon)


def solve(f, target, lo, hi):
    """The root of f(t) = target between lo and hi, f increasing, by bisection: next to a pole
    the auxiliary angles below have a double root, where Newton's steps stall."""
    for _ in range(200):
        mid = (lo + hi) / 2
        if f(mid) < target:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def cone(n, rho, rho0, lam):
    return rho * mpmath.sin(n * lam), rho0 - rho * mpmath.cos(n * lam)


def lambert_conformal(lat0, lat1, lat2):
    p0, p1, p2 = (mpmath.radians(mpmath.mpf(v)) for v in (lat0, lat1, lat2))
    t = lambda p: mpmath.tan(mpmath.pi / 4 + p / 2)
    n = mpmath.sin(p1) if lat1 == lat2 else mpmath.log(mpmath.cos(p1) / mpmath.cos(p2)) / mpmath.log(t(p2) / t(p1))
    big_f = mpmath.cos(p1) * t(p1) ** n / n

    def forward(lat, lon):
        phi, lam = radians(lat, lon)
        if lat <= -90:
            return None
        rho = big_f / t(phi) ** n if lat < 90 else mpmath.mpf(0)
        return cone(n, rho, big_f / t(p0) ** n, lam)
    return forward


def ellipsoid_q(e2):
    e = mpmath.sqrt(e2)
    if e2 == 0:
        return lambda p: 2 * mpmath.sin(p)
    return lambda p: (1 - e2) * (mpmath.sin(p) / (1 - e2 * mpmath.sin(p) ** 2) - mpmath.log((1 - e * mpmath.sin(p)) / (1 + e * mpmath.sin(p))) / (2 * e))


def albers(lat0, lat1, lat2, e2=0):
    p0, p1, p2 = (mpmath.radians(mpmath.mpf(v)) for v in (lat0, lat1, lat2))
    m = lambda p: mpmath.cos(p) / mpmath.sqrt(1 - e2 * mpmath.sin(p) ** 2)
    q = ellipsoid_q(mpmath.mpf(e2))
    n = (m(p1) ** 2 - m(p2) ** 2) / (q(p2) - q(p1))
    c = m(p1) ** 2 + n * q(p1)
    rho = lambda p: mpmath.sqrt(c - n * q(p)) / n

    def forward(lat, lon):
        phi, lam = radians(lat, lon)
        return cone(n, rho(phi), rho(p0), lam)
    return forward


def equidistant_conic(lat0, lat1, lat2, e2):
    p0, p1, p2 = (mpmath.radians(mpmath.mpf(v)) for v in (lat0, lat1, lat2))
    m = lambda p: mpmath.cos(p) / mpmath.sqrt(1 - e2 * mpmath.sin(p) ** 2)
    arc = lambda p: (1 - e2) * mpmath.quad(lambda t: (1 - e2 * mpmath.sin(t) ** 2) ** mpmath.mpf(-1.5), [0, p])
    n = (m(p1) - m(p2)) / (arc(p2) - arc(p1))
    g = m(p1) / n + arc(p1)

    def forward(lat, lon):
        phi, lam = radians(lat, lon)
        return cone(n, g - arc(phi), g - arc(p0), lam)
    return forward


def collignon(lat, lon):
    phi, lam = radians(lat, lon)
    w = mpmath.sqrt(1 - mpmath.sin(phi))
    return 2 / mpmath.sqrt(mpmath.pi) * lam * w, mpmath.sqrt(mpmath.pi) * (1 - w)


def mollweide_theta(phi):
    return solve(lambda t: 2 * t + mpmath.sin(2 * t), mpmath.pi * mpmath.sin(phi), -mpmath.pi / 2, mpmath.pi / 2)


def mollweide(lat, lon):
    phi, lam = radians(lat, lon)
    theta = mollweide_theta(phi)
    return 2 * mpmath.sqrt(2) / mpmath.pi * lam * mpmath.cos(theta), mpmath.sqrt(2) * mpmath.sin(theta)


def bromley(lat, lon):
    phi, lam = radians(lat, lon)
    theta = mollweide_theta(phi)
    return lam * mpmath.cos(theta), 4 / mpmath.pi * mpmath.sin(theta)


def eckert4(lat, lon):
    phi, lam = radians(lat, lon)
    theta = solve(lambda t: t + mpmath.sin(t) * mpmath.cos(t) + 2 * mpmath.sin(t), (2 + mpmath.pi / 2) * mpmath.sin(phi), -mpmath.pi / 2, mpmath.pi / 2)
    k = mpmath.sqrt(mpmath.pi * (4 + mpmath.pi))
    return 2 / k * lam * (1 + mpmath.cos(theta)), 2 * mpmath.pi / k * mpmath.sin(theta)


def van_der_grinten(lat, lon):
    """van der Grinten I (Snyder's formulas, the central meridian and the equator apart)."""
    phi, lam = radians(lat, lon)
    pi = mpmath.pi
    theta = mpmath.asin(min(1, abs(2 * phi / pi)))
    if phi == 0:
        return lam, mpmath.mpf(0)
    if lam == 0 or abs(lat) == 90:
        return mpmath.mpf(0), mpmath.sign(phi) * pi * mpmath.tan(theta / 2)
    a = abs(pi / lam - lam / pi) / 2
    g = mpmath.cos(theta) / (mpmath.sin(theta) + mpmath.cos(theta) - 1)
    p = g * (2 / mpmath.sin(theta) - 1)
    q = a * a + g
    x = pi * (a * (g - p * p) + mpmath.sqrt(a * a * (g - p * p) ** 2 - (p * p + a * a) * (g * g - p * p))) / (p * p + a * a)
    y = pi * (p * q - a * mpmath.sqrt((a * a + 1) * (p * p + a * a) - q * q)) / (p * p + a * a)
    return mpmath.sign(lam) * x, mpmath.sign(phi) * y


def azimuthal(k):
    """An azimuthal map centred on (0, 0) whose radial scale is k(cos c)."""
    def forward(lat, lon):
        phi, lam = radians(lat, lon)
        cos_c = mpmath.cos(phi) * mpmath.cos(lam)
        scale = k(cos_c)
        if scale is None:
            return None
        return scale * mpmath.cos(phi) * mpmath.sin(lam), scale * mpmath.sin(phi)
    return forward


def equidistant_scale(cos_c):
    c = mpmath.acos(max(-1, min(1, cos_c)))
    return mpmath.mpf(1) if c == 0 else None if c == mpmath.pi else c / mpmath.sin(c)


# The maps whose rows hold mpmath's images at 40 digits, where PROJ or d3 and ours disagreed by
# more than the rounding (the references put points within 1e-10 rad of a pole on it, or stop their
# iterations short there): key -> forward(latitude, longitude in degrees) -> (x, y) or None.
_E2 = (1 / mpmath.mpf('298.257223563')) * (2 - 1 / mpmath.mpf('298.257223563'))
FORMULAS = {
    'lcc': lambert_conformal(0, 30, 60),
    'herschel': lambert_conformal(*(mpmath.degrees(mpmath.asin(mpmath.mpf(1) / 3)),) * 3),
    'leac': albers(45, 45, 90),
    'aea_e': albers(0, 29.5, 45.5, _E2),
    'eqdc_e': equidistant_conic(0, 20, 60, _E2),
    'collg': collignon,
    'moll': mollweide,
    'd3:bromley': bromley,
    'eck4': eckert4,
    'vandg': van_der_grinten,
    # next to the antipode PROJ's azimuthals lose digits to 1 + cos c
    'stere': azimuthal(lambda cos_c: None if cos_c == -1 else 2 / (1 + cos_c)),
    'laea': azimuthal(lambda cos_c: None if cos_c == -1 else mpmath.sqrt(2 / (1 + cos_c))),
    'aeqd': azimuthal(equidistant_scale),
}


def wrapped(lon):
    return lon - 360 if lon > 180 else lon + 360 if lon < -180 else lon


def edge_points(rng, count):
    rows = []
    next_to_pole = math.degrees(math.pi / 2 - 1e-15)
    for lat in [90.0, -90.0, next_to_pole, -next_to_pole, 90 - 1e-9, -90 + 1e-9]:
        for lon in [0.0, 37.3, -114.59155902616465, 180.0, -160.0]:
            rows.append(('pole', lat, lon))
    for lon in [180.0, -180.0, 180 - 1e-12, -180 + 1e-12, 180 + 1e-12, -180 - 1e-12]:
        for lat in [0.0, 45.5, -64.0, 89.0, -70.25]:
            rows.append(('seam', lat, lon))
    for _ in range(count):
        rows.append(('random', math.degrees(math.asin(rng.uniform(-1, 1))), rng.uniform(-180, 180)))
    return rows


def plane_points():
    out = []
    for m in [1e300, sys.float_info.max, 1e-300, 5e-324]:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if dx or dy:
                    out.append((dx * m, dy * m))
    return out


def number(v):
    return '%.17g' % v if math.isfinite(v) else 'nan'


def proj_rows(key, definition, points, planes):
    t = Transformer.from_pipeline('+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step %s%s' %
                                  (definition, '' if '+a=' in definition else ' +R=1'))
    rows = []
    for kind, lat, lon in points:
        x, y = t.transform(wrapped(lon), lat, errcheck=False)
        rows.append((key, kind, lat, lon, x, y))
    answers = []
    for x, y in planes:
        lon, lat = t.transform(x, y, errcheck=False, direction='INVERSE')
        if math.isfinite(lat) and math.isfinite(lon) and abs(lat) <= 90:
            fx, fy = t.transform(lon, lat, errcheck=False)
        else:
            lat = lon = fx = fy = math.nan
        answers.append((lat, lon, fx, fy))
    return rows, answers


def d3_rows(points, planes):
    library = os.environ.get('D3_GEO_PROJECTION')
    if not library:
        sys.exit('set D3_GEO_PROJECTION to the folder of an installed d3-geo-projection')
    job = {'maps': D3, 'points': [(lat, wrapped(lon)) for _, lat, lon in points], 'planes': planes}
    done = subprocess.run(['node', '--input-type=module', '-e', D3_RUNNER], input=json.dumps(job), env=dict(os.environ, D3_GEO_PROJECTION=library),
                          capture_output=True, text=True, check=True)
    return {key: {k: [[float(v) for v in row] for row in rows] for k, rows in value.items()} for key, value in json.loads(done.stdout).items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--random', type=int, default=8)
    parser.add_argument('--seed', type=int, default=116)
    parser.add_argument('output')
    args = parser.parse_args()
    rng = random.Random(args.seed)
    points = edge_points(rng, args.random)
    planes = plane_points()
    lines = ['# key, kind, latitude, longitude, x, y, source | key, plane, x, y, latitude, longitude, x\', y\'; make_edge_sweep.py']
    mp40 = 0

    def emit(key, source, rows, answers):
        nonlocal mp40
        formula = FORMULAS.get(key)
        for (k, kind, lat, lon, x, y) in rows:
            src = source
            if formula:
                image = formula(mpmath.mpf(lat), mpmath.mpf(wrapped(lon)))
                if image is not None:
                    x, y, src = float(image[0]), float(image[1]), 'mp40'
                    mp40 += 1
            if not (math.isfinite(x) and math.isfinite(y)):
                continue
            lines.append(','.join([key, kind, number(lat), number(lon), number(x), number(y), src]))
        for (px, py), (lat, lon, fx, fy) in zip(planes, answers):
            if formula and math.isfinite(lat):
                image = formula(mpmath.mpf(lat), mpmath.mpf(lon))
                fx, fy = (float(image[0]), float(image[1])) if image is not None else (math.nan, math.nan)
            lines.append(','.join([key, 'plane', number(px), number(py), number(lat), number(lon), number(fx), number(fy)]))

    for key, definition in PROJ.items():
        rows, answers = proj_rows(key, definition, points, planes)
        emit(key, 'proj', rows, answers)
    for key, result in d3_rows(points, planes).items():
        rows = [('d3:' + key, kind, lat, lon, x, y) for (kind, lat, lon), (x, y) in zip(points, result['points'])]
        emit('d3:' + key, 'd3', rows, [tuple(a) for a in result['planes']])
    with open(args.output, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print('%d rows, %d of them mpmath\'s' % (len(lines) - 1, mp40))


if __name__ == '__main__':
    main()
