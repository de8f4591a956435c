#!/usr/bin/env python3
"""The factors of whole distortion maps against the reference tool's, pixel by pixel.

Reads NAME.bin from the folder given (written by the test DistortionWholeMaps.
DISABLED_FactorsAtFullSizeForTheReferenceTool: per pixel column, row, latitude, longitude in
radians, h, k, s, a, b, omega in radians), asks pyproj for the factors at each pixel's point and
prints, per map and quantity, the worst error (relative for h, k, s, a and b, in radians for
omega), where it lies, and how many pixels are off by more than 1e-6.
"""
import sys

import numpy as np
import pyproj

DEFINITIONS = {
    "cea": "+proj=cea +lat_ts=30 +ellps=WGS84",
    "laea": "+proj=laea +lat_0=90 +R=1",
    "aeqd": "+proj=aeqd +lat_0=90 +R=1",
    "moll": "+proj=moll +R=1",
    "tmerc": "+proj=tmerc +ellps=WGS84",
    "stere": "+proj=stere +lat_0=90 +R=1",
}
TOLERANCE = 1e-6


def main(folder):
    failed = False
    for name, definition in DEFINITIONS.items():
        ours = np.fromfile(f"{folder}/{name}.bin", dtype=np.float64).reshape(-1, 10)
        column, row, latitude, longitude = ours[:, 0], ours[:, 1], np.degrees(ours[:, 2]), np.degrees(ours[:, 3])
        factors = pyproj.Proj(definition).get_factors(longitude, latitude)
        reference = {
            "h": np.asarray(factors.meridional_scale),
            "k": np.asarray(factors.parallel_scale),
            "s": np.asarray(factors.areal_scale),
            "a": np.asarray(factors.tissot_semimajor),
            "b": np.asarray(factors.tissot_semiminor),
            "omega": np.radians(np.asarray(factors.angular_distortion)),
        }
        # Where the reference has no finite factors (a pole of a map whose parallels there are
        # lines, the rim of a map of the whole sphere) there is nothing to compare.
        finite = np.all([np.isfinite(v) for v in reference.values()], axis=0) & (reference["b"] > 0)
        print(f"{name}: {len(ours)} pixels, {int((~finite).sum())} without finite reference factors")
        for index, (quantity, exact) in enumerate(reference.items()):
            value = ours[:, 4 + index]
            with np.errstate(invalid="ignore", divide="ignore"):
                error = np.abs(value - exact)
                if quantity != "omega":
                    error = error / np.abs(exact)
            error = np.where(finite, error, 0.0)
            error = np.where(np.isnan(error), np.inf, error)
            worst = int(np.argmax(error))
            over = int((error > TOLERANCE).sum())
            failed = failed or over > 0
            print(f"  {quantity:5s} worst {error[worst]:.3g} at pixel ({int(column[worst])}, {int(row[worst])}), "
                  f"latitude {latitude[worst]:.6f}, longitude {longitude[worst]:.6f}; "
                  f"median {np.median(error[finite]):.2g}; {over} over {TOLERANCE:g}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
