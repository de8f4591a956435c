// Writes the pseudoconic family's tables from d3-geo-projection (npm), run from a folder where it
// is installed (copied there, so that its imports resolve): node make_d3_tables.mjs <output folder>. Every row of d3_<name>.csv: latitude, longitude
// (degrees, as given), the case's parameter (degrees), then d3's x and y. The raw projections take
// (lambda, phi) in radians and answer y northward on the unit sphere, our convention:
//   bottomley   geoBottomleyRaw(sin phi1), phi1 = 30, 60, 90 (d3's parameter is the sine; it
//               does not mirror southern parallels as ours does, so only northern ones are compared)
//   bonne       geoBonneRaw(phi1), whose origin is the standard parallel (our latitude of origin = phi1)
//   polyconic   geoPolyconicRaw (latitude of origin 0)
//   rpoly       geoRectangularPolyconicRaw(phi0): phi0 is its standard parallel and its latitude of
//               origin both
// Points: random ones uniform over the sphere (a fixed seed) and the poles, the meridians +-180 and
// +-179.999999, the equator and the central meridian.
import * as projections from "d3-geo-projection";
import { writeFileSync } from "fs";
import { join } from "path";

const out = process.argv[2];
const degree = Math.PI / 180;
let seed = 77;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
function points() {
  const pts = [];
  for (const lat of [90, -90, 89.999999, -89.999999, 0, 1e-7, 45, -45])
    for (const lon of [0, 180, -180, 179.999999, -179.999999, 90, -33.3]) pts.push([lat, lon]);
  for (let i = 0; i < 700; ++i) pts.push([Math.asin(2 * random() - 1) / degree, 360 * random() - 180]);
  return pts;
}
function write(name, cases) {
  const rows = [`# latitude, longitude, parameter, x, y; d3 ${name} (see the script)`];
  for (const [parameter, map] of cases)
    for (const [lat, lon] of points()) {
      const p = map(lon * degree, lat * degree);
      if (!Number.isFinite(p[0]) || !Number.isFinite(p[1])) continue;
      rows.push([lat, lon, parameter, p[0], p[1]].map(v => String(v)).join(","));
    }
  writeFileSync(join(out, `d3_${name}.csv`), rows.join("\n") + "\n");
  console.log(name, rows.length - 1);
}

write("bottomley", [30, 60, 90].map(p => [p, projections.geoBottomleyRaw(Math.sin(p * degree))]));
write("bonne", [45, 30, -40, 90].map(p => [p, projections.geoBonneRaw(p * degree)]));
write("polyconic", [[0, projections.geoPolyconicRaw]]);
write("rpoly", [20, 45, -30].map(p => [p, projections.geoRectangularPolyconicRaw(p * degree)]));
