// Writes the pseudocylindric family's reference tables from d3-geo-projection, for the maps PROJ
// lacks: Hufnagel (the general map's defaults and the presets III, V, IX, XII) and the
// hyperelliptical (its defaults), on the unit sphere. Every row: latitude,
// longitude (degrees), then the library's raw x and y.
//   hufnagel_<name>.csv    geoHufnagelRaw(A, B, psi_max, 1 / ratio): the library's ratio is the
//                          map's width over its height, ours height over width.
//   hyperelliptical_<alpha>.csv   geoHyperellipticalRaw(alpha, k = 2.5, gamma = 1.183136): the
//                          library's map is ours shrunk by sqrt(2 gamma / pi) in both directions.
// Points: random points uniform over the sphere, and the poles, 1e-6 degrees from them, the side
// meridians and the equator.
// Run: npm install --prefix /some/dir d3-geo-projection@4.0.0, then
//      D3_GEO_PROJECTION=/some/dir/node_modules/d3-geo-projection node make_d3_tables.mjs
import {writeFileSync} from "node:fs";
import {dirname, join} from "node:path";
import {fileURLToPath, pathToFileURL} from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const library = process.env.D3_GEO_PROJECTION;
if (!library) throw new Error("set D3_GEO_PROJECTION to the folder of an installed d3-geo-projection");
const {geoHufnagelRaw, geoHyperellipticalRaw} = await import(pathToFileURL(join(library, "src", "index.js")).href);

// A small seeded generator (mulberry32), so the tables are the same on every run.
let seed = 74;
function random() {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}

const points = [];
for (let i = 0; i < 1000; ++i) points.push([Math.asin(2 * random() - 1) * 180 / Math.PI, 360 * random() - 180]);
for (const lat of [90, -90, 89.999999, -89.999999, 0, 45, -60])
  for (const lon of [0, 180, -180, 179.999999, -179.999999, 90, -45]) points.push([lat, lon]);

function write(file, raw, header) {
  const lines = [header];
  for (const [lat, lon] of points) {
    const [x, y] = raw(lon * Math.PI / 180, lat * Math.PI / 180);
    if (Number.isFinite(x) && Number.isFinite(y)) lines.push(`${lat},${lon},${x},${y}`);
  }
  writeFileSync(join(here, file), lines.join("\n") + "\n");
  console.log(file, lines.length - 1);
}

const hufnagel = {
  "hufnagel": [1 / 18, -1 / 18, 90, 0.5],
  "hufnagel_III": [0.5, 1 / 18, 90, 0.5],
  "hufnagel_V": [-2 / 21, 2 / 21, 60, 0.5],
  "hufnagel_IX": [2 / 3, 1 / 3, 45, 0.5],
  "hufnagel_XII": [0, -1 / 9, 40, 25 / 61],
};
for (const [name, [a, b, psiMax, ratio]] of Object.entries(hufnagel))
  write(name + ".csv", geoHufnagelRaw(a, b, psiMax * Math.PI / 180, 1 / ratio),
        `# latitude, longitude, x, y; d3-geo-projection geoHufnagelRaw(${a}, ${b}, ${psiMax} degrees, ${1 / ratio})`);
for (const alpha of [0])
  write(`hyperelliptical_${alpha}.csv`, geoHyperellipticalRaw(alpha, 2.5, 1.183136),
        `# latitude, longitude, x, y; d3-geo-projection geoHyperellipticalRaw(${alpha}, 2.5, 1.183136)`);
