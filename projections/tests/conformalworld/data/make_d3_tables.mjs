// Writes the reference tables of the Eisenlohr and August maps from d3-geo-projection (npm
// d3-geo-projection 4, run with Node beside an installed copy: `npm install d3-geo-projection@4`
// in some folder, copy this script there and run `node make_d3_tables.mjs`; it writes the tables
// beside itself, to be moved here). The raw projections on the unit sphere, whose pictures are ours as they are. Every
// row: latitude, longitude (degrees, the very decimals used), then d3's x and y (d3's y points
// north as ours does in its raw form).
//   eisenlohr_d3.csv  geoEisenlohrRaw       august_d3.csv  geoAugustRaw
// Points: 3000 uniform random over the globe (a fixed linear congruential sequence, so that the
// tables are reproducible), and the hard ones: the poles at many longitudes, the meridians 0,
// +-90, +-180, points within 1e-9 degrees of +-180 and of the poles.
import {geoEisenlohrRaw, geoAugustRaw} from "d3-geo-projection";
import {writeFileSync} from "fs";
import {dirname, join} from "path";
import {fileURLToPath} from "url";

const out = dirname(fileURLToPath(import.meta.url));
const degree = Math.PI / 180;
let seed = 4545;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};

const points = [];
const tiny = 1e-9;
for (const lat of [-90, -90 + tiny, -89.999, -60, -30, -tiny, 0, tiny, 30, 60, 89.999, 90 - tiny, 90])
  for (const lon of [-180, -180 + tiny, -135, -90, -45, -tiny, 0, tiny, 45, 90, 135, 180 - tiny, 180]) points.push([lat, lon]);
while (points.length < 3000 + 169) {
  const lat = Math.asin(2 * random() - 1) / degree;
  const lon = 360 * random() - 180;
  points.push([Number(lat.toFixed(12)), Number(lon.toFixed(12))]);
}

for (const [name, raw] of [["eisenlohr_d3.csv", geoEisenlohrRaw], ["august_d3.csv", geoAugustRaw]]) {
  const lines = [`# latitude,longitude,x,y from d3-geo-projection ${name.split("_")[0]} (raw, unit sphere)`];
  for (const [lat, lon] of points) {
    const [x, y] = raw(lon * degree, lat * degree);
    lines.push(`${lat},${lon},${x},${y}`);
  }
  writeFileSync(join(out, name), lines.join("\n") + "\n");
  console.log(`${name}: ${points.length} rows`);
}
