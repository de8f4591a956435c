#!/usr/bin/python3
"""Writes the vector layer's fixtures and references (run from this folder with Debian's python3,
which has python3-geopandas, python3-shapely and python3-pyproj):

coast.shp/.shx/.dbf/.prj  coastline rings of Natural Earth's 1:110m countries as shipped with
                          geopandas (the boundary of their union), seven of them: Australia,
                          Antarctica and the small rings that touch the 180th meridian, with a few
                          mid-sized islands; polylines in degrees on WGS 84.
coast-proj.txt            PROJ's image of every vertex as the map reads it (packed into 64 bits,
                          about 3e-9 rad a step, see packed()), in file order: x y of
                          "+proj=merc +R=1" and of "+proj=laea +lat_0=90 +R=1" (unit sphere).
douglas-peucker.txt       GEOS's Douglas-Peucker (shapely's simplify without topology) of 1,000
                          random polylines that the test makes again from the same generator
                          (splitmix64, seed = line number): per line the kept points as a hex mask.
"""
import os

import geopandas as gpd
import pyproj
import shapely
from shapely.geometry import LineString
from shapely.ops import unary_union

SOURCE = "/usr/lib/python3/dist-packages/geopandas/datasets/naturalearth_lowres/naturalearth_lowres.shp"


def packed(lon_degrees, lat_degrees):
    """The vertex as the shapefile reader packs it and the layer unpacks it, in radians: each
    field is the angle's fraction of its range times the field's maximum, rounded half to even."""
    def field(fraction, maximum):
        fraction = min(max(fraction, 0.0), 1.0)
        return int((fraction * maximum + 2.0 ** 52) - 2.0 ** 52)
    one_over_two_pi = 0.15915494309189535
    degree = 0.017453292519943295
    lat, lon = lat_degrees * degree, lon_degrees * degree
    lat_field = field(lat * (2 * one_over_two_pi) + 0.5, 1073741823)
    lon_field = field(lon * one_over_two_pi + 0.5, 2147483647)
    return (lon_field * (6.283185307179586 / 2147483647.0) - 3.141592653589793,
            lat_field * (3.141592653589793 / 1073741823.0) - 1.5707963267948966)


def coast():
    countries = gpd.read_file(SOURCE)
    rings = list(unary_union(list(countries.geometry)).boundary.geoms)

    def touches_seam(ring):
        return max(abs(x) for x, _ in ring.coords) > 179.9

    chosen = [r for r in rings if touches_seam(r) and len(r.coords) < 600]
    chosen += [r for r in rings if not touches_seam(r) and 60 <= len(r.coords) <= 230]
    frame = gpd.GeoDataFrame({"ring": list(range(len(chosen)))}, geometry=chosen, crs="EPSG:4326")
    frame.to_file("coast.shp")
    # The reader takes no code page; the fixture keeps the four files it reads or names.
    os.remove("coast.cpg")
    merc = pyproj.Transformer.from_crs("+proj=longlat +R=1 +no_defs", "+proj=merc +R=1", always_xy=True)
    laea = pyproj.Transformer.from_crs("+proj=longlat +R=1 +no_defs", "+proj=laea +lat_0=90 +R=1", always_xy=True)
    with open("coast-proj.txt", "w") as out:
        for ring in chosen:
            for lon_degrees, lat_degrees in ring.coords:
                lon, lat = packed(lon_degrees, lat_degrees)
                mx, my = merc.transform(lon, lat, radians=True)
                lx, ly = laea.transform(lon, lat, radians=True)
                out.write(" ".join("%.12g" % v for v in (mx, my, lx, ly)) + "\n")
    print(len(chosen), "rings,", sum(len(r.coords) for r in chosen), "vertices")


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def unit(self):
        return (self.next() >> 11) * 2.0 ** -53


def random_polyline(seed):
    """The same polyline and tolerance as RandomPolyline in the test."""
    g = SplitMix64(seed)
    n = 2 + g.next() % 149
    x, y = g.unit() * 1000, g.unit() * 1000
    points = [(x, y)]
    for _ in range(n - 1):
        x += (g.unit() - 0.5) * 40
        y += (g.unit() - 0.5) * 40
        points.append((x, y))
    tolerance = 0.25 + g.unit() * 12
    return points, tolerance


def drop_collinear(points):
    """The first step of the layer's thinning, kept as indices."""
    if len(points) < 3:
        return list(range(len(points)))
    kept = [0]
    for i in range(1, len(points) - 1):
        px, py = points[kept[-1]]
        cx, cy = points[i]
        nx, ny = points[i + 1]
        if not abs((cx - px) * (ny - cy) - (cy - py) * (nx - cx)) < 0.001:
            kept.append(i)
    kept.append(len(points) - 1)
    return kept


def douglas_peucker():
    with open("douglas-peucker.txt", "w") as out:
        out.write("# seed kept-mask (hex, bit i = point i)\n")
        for seed in range(1, 1001):
            points, tolerance = random_polyline(seed)
            indices = drop_collinear(points)
            simplified = list(LineString([points[i] for i in indices]).simplify(tolerance, preserve_topology=False).coords)
            mask, k = 0, 0
            for i in indices:
                if k < len(simplified) and points[i] == simplified[k]:
                    mask |= 1 << i
                    k += 1
            assert k == len(simplified), seed
            out.write("%d %x\n" % (seed, mask))


if __name__ == "__main__":
    print("shapely", shapely.__version__, "geos", shapely.geos.geos_version_string)
    coast()
    douglas_peucker()
