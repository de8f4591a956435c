// Writes the d3-geo-projection reference tables of the lenticular family's tests. Every row:
// latitude, longitude (degrees), then d3's x and y on the unit sphere (north up), from d3's raw
// forwards (radians, longitude first) or, where d3 exports no raw form, from the projection at
// scale 1 about the origin with its y turned north up:
//   ginzburg4.csv  geoGinzburg4Raw     our Ginzburg IV
//   ginzburg6.csv  geoGinzburg6Raw     our Ginzburg BSE (Ginzburg VI)
//   ginzburg9.csv  geoGinzburg9Raw     our Ginzburg 1966
//   ginzburg5.csv  geoGinzburg5Raw     our Ginzburg V, whose published coefficients d3 carries to
//                                      more digits (2.583819 for 2.5838, ...): it differs by up to
//                                      a few units in 1e-5
//   hammer8.csv    geoHammerRaw(1/W), W = 0.8 (d3's coefficient is 1/W)
//   wagner7.csv    geoWagner7 (no raw form exported)
//   aitoff_d3.csv  geoAitoffRaw
//   winkel3.csv    geoWinkel3Raw
// d3 has no Gott, Dietrich-Kitada or Wagner VIII projection (checked against its exports).
// Points: random points uniform over the sphere (a fixed generator) and the hard ones: the poles,
// next to them, the meridians +-180 and next to them, the equator and next to it, the centre.
// Run (node and a scratch folder holding d3-geo-projection, never this repository):
//   mkdir -p /tmp/d3 && (cd /tmp/d3 && npm install d3-geo-projection)
//   node make_d3_tables.js /tmp/d3/node_modules/d3-geo-projection [RANDOM_ROWS]
const fs = require("fs");
const path = require("path");
const d3 = require(path.resolve(process.argv[2]));
const randomRows = Number(process.argv[3] || 1500);
const radians = Math.PI / 180;

function raw(f) {
    return (lat, lon) => f(lon * radians, lat * radians);
}
function projected(p) {
    p.scale(1).translate([0, 0]);
    return (lat, lon) => {
        const v = p([lon, lat]);
        return [v[0], -v[1]];
    };
}

const maps = {
    ginzburg4: raw(d3.geoGinzburg4Raw),
    ginzburg6: raw(d3.geoGinzburg6Raw),
    ginzburg9: raw(d3.geoGinzburg9Raw),
    ginzburg5: raw(d3.geoGinzburg5Raw),
    hammer8: raw(d3.geoHammerRaw(1 / 0.8)),
    wagner7: projected(d3.geoWagner7()),
    aitoff_d3: raw(d3.geoAitoffRaw),
    winkel3: raw(d3.geoWinkel3Raw),
};

// A fixed generator (a 32-bit xorshift), so the tables are the same at every run.
function generator(seed) {
    let s = seed >>> 0 || 1;
    return () => {
        s ^= s << 13; s >>>= 0;
        s ^= s >>> 17;
        s ^= s << 5; s >>>= 0;
        return s / 4294967296;
    };
}

function hardPoints() {
    const pts = [];
    for (const lat of [90, -90, 90 - 1e-9, -90 + 1e-9, 0, 1e-9, -1e-9, 45, -60, 89.999999, -89.999999, 0.0005])
        for (const lon of [0, 180, -180, 179.999999, -179.999999, 90, -45.5, 1e-9, -1e-9, 120]) pts.push([lat, lon]);
    return pts;
}

let index = 0;
for (const [name, map] of Object.entries(maps)) {
    const next = generator(0x9e3779b9 + 7919 * ++index);
    const points = hardPoints();
    for (let i = 0; i < randomRows; ++i) points.push([Math.asin(2 * next() - 1) / radians, 360 * next() - 180]);
    const lines = ["# latitude, longitude, x, y; d3-geo-projection " + name + " (see make_d3_tables.js)"];
    for (const [lat, lon] of points) {
        const [x, y] = map(lat, lon);
        if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
        lines.push([lat, lon, x, y].map(String).join(","));
    }
    fs.writeFileSync(path.join(__dirname, name + ".csv"), lines.join("\n") + "\n");
    console.log(name + ": " + (lines.length - 1) + " rows of " + points.length);
}
