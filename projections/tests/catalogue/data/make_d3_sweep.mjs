// Forward images and inverses from d3-geo-projection 4.0.1 (npm) of random and hard points for
// the sweep of the lenticular, pseudocylindric, pseudoconic, miscellaneous and retroazimuthal maps
// that the library has (D3Sweep in D3SweepTest.cpp).
//
// Each row: key, latitude, longitude (degrees), the library's x and y (its raw projection, which
// takes (lambda, phi) in radians and answers y northward on the unit sphere, our convention; for
// Wagner VII, whose raw projection it does not export, the projection at scale 1), then
// the library's inverse of that image (latitude, longitude in degrees; NaN where it has none).
// The keys and what stands behind them are in MAPS below; the test names our map for each.
//
// Points: random ones uniform over the sphere, then the poles and points 1e-12 to 1e-2 degrees from
// them along 37 meridians, the meridians +-180 and the same gaps inside them, the equator and the
// same gaps off it, and the central meridian; with --sample fewer (gaps 0, 1e-9 and 1e-5 degrees,
// 9 meridians).
//
// Run: npm install --prefix /some/dir d3-geo-projection@4.0.1, then
//      D3_GEO_PROJECTION=/some/dir/node_modules/d3-geo-projection node make_d3_sweep.mjs \
//          [--random N] [--seed S] OUTPUT
// The committed sample the suite reads (data/d3-sample.csv) is --random 16 --seed 95 --sample; the
// whole sweep runs with data/run-d3-sweep.sh.
import {writeFileSync} from "node:fs";
import {join} from "node:path";
import {pathToFileURL} from "node:url";

const library = process.env.D3_GEO_PROJECTION;
if (!library) throw new Error("set D3_GEO_PROJECTION to the folder of an installed d3-geo-projection");
const d3 = await import(pathToFileURL(join(library, "dist", "d3-geo-projection.mjs")).href);

const args = process.argv.slice(2);
let count = 5000, seed = 95, output = null, sample = false;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === "--random") count = Number(args[++i]);
  else if (args[i] === "--sample") sample = true;
  else if (args[i] === "--seed") seed = Number(args[++i]);
  else output = args[i];
}
if (!output) throw new Error("usage: make_d3_sweep.mjs [--random N] [--seed S] [--sample] OUTPUT");

// A small seeded generator (mulberry32), so the tables are the same on every run.
function random() {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}

const degree = Math.PI / 180;

// The maps whose raw projection the library does not export, through the projection itself at
// scale 1 about the origin (whose y runs south), as a raw one.
function viaProjection(make) {
  const projection = make().scale(1).translate([0, 0]);
  const raw = (lambda, phi) => {
    const p = projection([lambda / degree, phi / degree]);
    return p && [p[0], -p[1]];
  };
  raw.invert = (x, y) => {
    const q = projection.invert([x, -y]);
    return q && [q[0] * degree, q[1] * degree];
  };
  return raw;
}

const MAPS = {
  aitoff: d3.geoAitoffRaw,
  hammer: d3.geoHammerRaw(2),
  eckgr: d3.geoHammerRaw(4),
  winkel3: d3.geoWinkel3Raw,
  wagner7: viaProjection(d3.geoWagner7),
  boggs: d3.geoBoggsRaw,
  bromley: d3.geoBromleyRaw,
  collignon: d3.geoCollignonRaw,
  craster: d3.geoCrasterRaw,
  eckert1: d3.geoEckert1Raw,
  eckert2: d3.geoEckert2Raw,
  eckert3: d3.geoEckert3Raw,
  eckert4: d3.geoEckert4Raw,
  eckert5: d3.geoEckert5Raw,
  eckert6: d3.geoEckert6Raw,
  foucaut: d3.geoFoucautRaw,
  kavrayskiy7: d3.geoKavrayskiy7Raw,
  loximuthal: d3.geoLoximuthalRaw(40 * degree),
  mollweide: d3.geoMollweideRaw,
  mtfpp: d3.geoMtFlatPolarParabolicRaw,
  mtfpq: d3.geoMtFlatPolarQuarticRaw,
  mtfps: d3.geoMtFlatPolarSinusoidalRaw,
  nellhammer: d3.geoNellHammerRaw,
  robinson: d3.geoRobinsonRaw,
  sinusoidal: d3.geoSinusoidalRaw,
  sinumollweide: d3.geoSinuMollweideRaw,
  times: d3.geoTimesRaw,
  wagner4: d3.geoWagner4Raw,
  wagner6: d3.geoWagner6Raw,
  bonne45: d3.geoBonneRaw(45 * degree),
  bottomley30: d3.geoBottomleyRaw(0.5),
  polyconic: d3.geoPolyconicRaw,
  rpoly0: d3.geoRectangularPolyconicRaw(0),
  larrivee: d3.geoLarriveeRaw,
  laskowski: d3.geoLaskowskiRaw,
  ginzburg4: d3.geoGinzburg4Raw,
  ginzburg5: d3.geoGinzburg5Raw,
  ginzburg8: d3.geoGinzburg8Raw,
  vandg1: d3.geoVanDerGrintenRaw,
  vandg2: d3.geoVanDerGrinten2Raw,
  vandg3: d3.geoVanDerGrinten3Raw,
  vandg4: d3.geoVanDerGrinten4Raw,
  craig0: d3.geoCraigRaw(0),
  littrow: d3.geoLittrowRaw,
};

function points() {
  const pts = [];
  for (let i = 0; i < count; ++i) pts.push([Math.asin(2 * random() - 1) / degree, 360 * random() - 180]);
  const gaps = sample ? [0, 1e-9, 1e-5] : [0, 1e-12, 1e-9, 1e-7, 1e-5, 1e-3, 1e-2];
  const step = sample ? 45 : 10;
  for (const gap of gaps) {
    for (let i = 0; i <= 360 / step; ++i) {
      const lon = -180 + step * i + (i % 2 ? 0.37 : 0);
      pts.push([90 - gap, Math.min(lon, 180)], [-90 + gap, Math.min(lon, 180)]);
    }
    for (let i = 0; i < (sample ? 2 : 8); ++i) {
      const lat = 180 * random() - 90, lon = 360 * random() - 180;
      pts.push([lat, 180 - gap], [lat, -180 + gap], [gap, lon], [-gap, lon], [lat, gap]);
    }
  }
  return pts;
}

const lines = ["# key, latitude, longitude (degrees), d3's x, y, d3's inverse of them (degrees); make_d3_sweep.mjs"];
const pts = points();
for (const [key, raw] of Object.entries(MAPS)) {
  for (const [lat, lon] of pts) {
    const p = raw(lon * degree, lat * degree);
    if (!p || !Number.isFinite(p[0]) || !Number.isFinite(p[1])) continue;
    let back = [NaN, NaN];
    if (raw.invert) {
      const q = raw.invert(p[0], p[1]);
      if (q) back = [q[1] / degree, q[0] / degree];
    }
    lines.push([key, lat, lon, p[0], p[1], back[0], back[1]].map(String).join(","));
  }
}
writeFileSync(output, lines.join("\n") + "\n");
console.log(`${lines.length - 1} rows`);
