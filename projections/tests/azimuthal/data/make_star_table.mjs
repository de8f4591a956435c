// Writes star.csv, the regular star's reference table, from d3-geo-projection's Berghaus star
// (an independent implementation that takes the number of spikes as its lobes), on the unit
// sphere. Every row: latitude, longitude (degrees, seen from the map's centre at the north pole),
// the spike count n, then x and y.
// The convention transform: our polar picture puts a point at distance z = 90 - latitude from the
// centre in the plane direction lambda - 90 degrees, with the spike of meridian 0 pointing down;
// the library's raw equatorial form has one spike pointing up. So each row is the library's raw
// image of the point at distance z in the plane direction lambda + 90 degrees, turned by half a
// turn (both coordinates negated).
// Points: random points uniform over the sphere and the hard ones: the centre, the equator, just
// south of it, the antipode's neighbourhood (not nearer than 0.1 degrees: the library's
// azimuthal equidistant divides by the sine of an arc cosine there and loses digits), the spikes' central meridians and points next to the
// notches (never on them: the two implementations round a tie differently).
// Run: npm install --prefix /some/dir d3-geo-projection@4.0.0, then
//      D3_GEO_PROJECTION=/some/dir/node_modules/d3-geo-projection node make_star_table.mjs
import {writeFileSync} from "node:fs";
import {dirname, join} from "node:path";
import {fileURLToPath, pathToFileURL} from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const library = process.env.D3_GEO_PROJECTION;
if (!library) throw new Error("set D3_GEO_PROJECTION to the folder of an installed d3-geo-projection");
const {geoBerghausRaw} = await import(pathToFileURL(join(library, "src", "index.js")).href);

// A small seeded generator (mulberry32), so the table is the same on every run.
let seed = 43;
function random() {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}

const radians = Math.PI / 180;
function image(raw, latitude, longitude) {
  const z = (90 - latitude) * radians, psi = (longitude + 90) * radians;
  const lambda = Math.atan2(Math.sin(z) * Math.cos(psi), Math.cos(z));
  const phi = Math.asin(Math.sin(z) * Math.sin(psi));
  const [x, y] = raw(lambda, phi);
  return [-x, -y];
}

const rows = ["# latitude, longitude (degrees), spike count n, x, y; d3-geo-projection geoBerghausRaw(n), turned half a turn"];
for (const n of [3, 5, 6, 7, 12, 24]) {
  const raw = geoBerghausRaw(n);
  const w = 360 / n;
  const points = [];
  for (let i = 0; i < 600; ++i) points.push([Math.asin(2 * random() - 1) / radians, 360 * random() - 180]);
  for (const latitude of [90, 45, 0, -1e-9, -0.001, -30, -89.9]) {
    for (let k = -n; k <= n; ++k) {
      // With three spikes the spikes' sides touch the equator circle at the notches, where the
      // library's arc sine of 1 loses half the digits: no points next to them there.
      for (const offset of n === 3 ? [0, 0.25, -0.25, 0.45] : [0, 0.25, 0.49, -0.49, 0.4999999]) {
        const longitude = (k + offset) * w;
        if (longitude > -180 && longitude < 180) points.push([latitude, longitude]);
      }
    }
  }
  for (const [latitude, longitude] of points) {
    const [x, y] = image(raw, latitude, longitude);
    rows.push([latitude, longitude, n, x, y].map(v => String(v)).join(","));
  }
}
writeFileSync(join(here, "star.csv"), rows.join("\n") + "\n");
console.log(`star.csv: ${rows.length - 1} rows`);
