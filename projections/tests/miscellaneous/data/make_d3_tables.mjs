// Writes the miscellaneous family's tables from d3-geo-projection and d3-geo (npm), run from a
// folder where both are installed (copied there, so that its imports resolve):
//   node make_d3_tables.mjs <output folder>. Every row of d3_<name>.csv:
// latitude, longitude (degrees, as given), then d3's x and y. The raw projections of d3 take
// (lambda, phi) in radians and answer y northward on the unit sphere, our convention:
//   armadillo   geoArmadilloRaw(20 degrees)            (our domain only: d3's raw maps every point)
//   vandg1..4   geoVanDerGrintenRaw, 2, 3, 4
//   larrivee    geoLarriveeRaw
//   natearth1   d3-geo's geoNaturalEarth1Raw           (our polynomial style)
//   ginzburg8   geoGinzburg8Raw                        (our TsNIIGAiK)
//   gilbert     geoGilbert over an orthographic of scale 1 and no translation, rotated to look
//               from above the auxiliary latitude asin(tan 2.5 degrees); d3's y runs south, so the
//               row holds -y, and both are in d3's units: ours are these times 2 cos(2.5 deg)
//               sqrt(cos 5 deg) (the scale that makes the map true at (5 N, 0)). Points beyond the
//               horizon are left out.
// Points: random ones uniform over the sphere (a fixed seed) and the poles, the meridians +-180 and
// +-179.999999, the equator and the central meridian.
import * as projections from "d3-geo-projection";
import * as geo from "d3-geo";
import { writeFileSync } from "fs";
import { join } from "path";

const out = process.argv[2];
const degree = Math.PI / 180;
let seed = 76;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
function points() {
  const pts = [];
  // With the series thresholds of van der Grinten I to IV (in radians: |phi| 1e-5, 1e-4, 0.002,
  // |lambda| 1e-6, 1e-4, 0.001).
  const r = 180 / Math.PI;
  for (const lat of [90, -90, 89.999999, -89.999999, 0, 1e-7, 45, -45, 1e-5 * r, 0.9e-5 * r, 1e-4 * r, 0.99e-4 * r, 0.002 * r, 0.0019 * r])
    for (const lon of [0, 180, -180, 179.999999, -179.999999, 90, -33.3, 1e-6 * r, 0.9e-6 * r, 1e-4 * r, 0.99e-4 * r, 0.001 * r, 0.00099 * r])
      pts.push([lat, lon]);
  for (let i = 0; i < 2000; ++i) pts.push([Math.asin(2 * random() - 1) / degree, 360 * random() - 180]);
  return pts;
}
function write(name, map, keep = () => true) {
  const rows = [`# latitude, longitude, x, y; d3 ${name} (see the script)`];
  for (const [lat, lon] of points()) {
    if (!keep(lat, lon)) continue;
    const p = map(lon * degree, lat * degree);
    if (!p || !Number.isFinite(p[0]) || !Number.isFinite(p[1])) continue;
    rows.push([lat, lon, p[0], p[1]].map(v => String(v)).join(","));
  }
  writeFileSync(join(out, `d3_${name}.csv`), rows.join("\n") + "\n");
  console.log(name, rows.length - 1);
}

const phi0 = 20 * degree;
write("armadillo", projections.geoArmadilloRaw(phi0),
      (lat, lon) => lat * degree >= -Math.atan(Math.cos(lon * degree / 2) / Math.tan(phi0)));
write("vandg1", projections.geoVanDerGrintenRaw);
write("vandg2", projections.geoVanDerGrinten2Raw);
write("vandg3", projections.geoVanDerGrinten3Raw);
write("vandg4", projections.geoVanDerGrinten4Raw);
write("larrivee", projections.geoLarriveeRaw);
write("natearth1", geo.geoNaturalEarth1Raw);
write("ginzburg8", projections.geoGinzburg8Raw);

const centre = Math.asin(Math.tan(2.5 * degree)) / degree;
const gilbert = projections.geoGilbert(() => geo.geoOrthographic().rotate([0, -centre])).scale(1).translate([0, 0]);
write("gilbert", (l, p) => { const q = gilbert([l / degree, p / degree]); return [q[0], -q[1]]; },
      (lat, lon) => {
        const t = Math.tan(lat * degree / 2), c = Math.sqrt(1 - t * t), k = Math.tan(2.5 * degree);
        return Math.sqrt(1 - k * k) * c * Math.cos(lon * degree / 2) + k * t > 1e-9;
      });
