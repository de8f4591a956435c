// Writes the reference tables of the retroazimuthal maps from d3-geo-projection (npm
// d3-geo-projection 4, run with Node beside an installed copy: `npm install d3-geo-projection@4`
// in some folder, copy this script there and run `node make_d3_tables.mjs`; it writes the tables
// beside itself, to be moved here). The raw projections on the unit sphere; every row: latitude,
// longitude (degrees, the very decimals used), then d3's x and y (d3's raw y points north as ours).
//   littrow_d3.csv   geoLittrowRaw, the front hemisphere within 89.9 degrees of longitude
//   craig_d3.csv     geoCraigRaw(21 25' in radians), the whole globe (ours leaves out what lies
//                    beyond the fold and the cut; the test compares where ours has an image)
//   hammer_d3.csv    geoHammerRetroazimuthalRaw(45 degrees in radians), the whole globe
// d3 has no Cox triangle and no conformal polyhedral map (its polyhedral butterfly is gnomonic),
// so those maps are checked against mpmath instead (../../polyhedral/data).
// Points: 3000 uniform random (a fixed linear congruential sequence) and the hard ones: the
// meridians 0, +-90, +-180, the equator, points within 1e-9 degrees of them and of the poles.
import {geoLittrowRaw, geoCraigRaw, geoHammerRetroazimuthalRaw} from "d3-geo-projection";
import {writeFileSync} from "fs";
import {dirname, join} from "path";
import {fileURLToPath} from "url";

const out = dirname(fileURLToPath(import.meta.url));
const degree = Math.PI / 180;
let seed = 7707;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};

const world = [];
const tiny = 1e-9;
for (const lat of [-90 + tiny, -89.999, -60, -30, -tiny, 0, tiny, 30, 60, 89.999, 90 - tiny])
  for (const lon of [-180, -180 + tiny, -135, -90, -45, -tiny, 0, tiny, 45, 90, 135, 180 - tiny, 180]) world.push([lat, lon]);
while (world.length < 3000 + 143) {
  const lat = Math.asin(2 * random() - 1) / degree;
  const lon = 360 * random() - 180;
  world.push([Number(lat.toFixed(12)), Number(lon.toFixed(12))]);
}
const front = world.filter(([lat, lon]) => Math.abs(lon) <= 89.9 && Math.abs(lat) < 89.99);

const tables = [
  ["littrow_d3.csv", geoLittrowRaw, front],
  ["craig_d3.csv", geoCraigRaw((21 + 25 / 60) * degree), world],
  ["hammer_d3.csv", geoHammerRetroazimuthalRaw(45 * degree), world],
];
for (const [name, raw, points] of tables) {
  const lines = [`# latitude,longitude,x,y from d3-geo-projection ${name.split("_")[0]} (raw, unit sphere)`];
  for (const [lat, lon] of points) {
    const [x, y] = raw(lon * degree, lat * degree);
    lines.push(`${lat},${lon},${x},${y}`);
  }
  writeFileSync(join(out, name), lines.join("\n") + "\n");
  console.log(`${name}: ${points.length} rows`);
}
