// Datum shifts per second: DatumShift::Apply on its null, translation-only and seven-parameter
// paths, each beside PROJ's proj_trans on the same transformation written with +towgs84, over
// the same points.

#include "boundaries/datumshift/DatumShift.h"
#include "earth/Datum.h"
#include "runtime/math/Constants.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kRadian = lum::kRadiansPerDegree;
// One arc-second in radians, the unit Helmert multiplies its rotations by: 0.15 arc-seconds
// becomes about 7.27e-7 rad.
constexpr double kSecond = kRadian / 3600;
// Must stay a power of two: both timed loops wrap their index with & (kPoints - 1), so i = 1024
// reads point 0 again.
constexpr std::size_t kPoints = 1024;

// One transformation described twice, as a Datum pair for DatumShift and as CRS strings for PROJ.
// The two descriptions have to agree, or the paired rows would time different work.
struct Case {
    const char* name;
    Datum source, target;
    std::string sourceCRS, targetCRS;
};

// Takes shifts in metres, rotations in arc-seconds and scale in parts per million, as +towgs84
// does, so a case can repeat the same figures. The scale is passed on as a factor: -20.489 ppm
// gives 0.999979511.
Datum Helmert(const char* ellipsoid, double dx, double dy, double dz, double rx, double ry, double rz, double ppm) {
    return Datum::FromTransform(GeodeticTransform::FromParameters(
        "", GeodeticDatum(Ellipsoid::FromName(ellipsoid)), dx, dy, dz, rx * kSecond, ry * kSecond, rz * kSecond, 1 + ppm * 1e-6, -1));
}

// The index comes straight from the benchmark's Arg and is not range-checked, so it must be 0, 1
// or 2.
const Case& CaseOf(int which) {
    static const Case cases[] = {
        {"null", Datum::FromName("Clarke 1866"), Datum::WGS84(),
         "+proj=longlat +a=6378206.4 +b=6356583.8 +towgs84=0,0,0 +no_defs +type=crs",
         "+proj=longlat +ellps=WGS84 +towgs84=0,0,0 +no_defs +type=crs"},
        {"translation", Datum::FromName("North American Datum 1927::USA Mean Molodensky"), Datum::WGS84(),
         "+proj=longlat +a=6378206.4 +b=6356583.8 +towgs84=-8,160,176 +no_defs +type=crs",
         "+proj=longlat +ellps=WGS84 +towgs84=0,0,0 +no_defs +type=crs"},
        {"seven parameters", Helmert("Airy 1830", 446.448, -125.157, 542.06, 0.15, 0.247, 0.842, -20.489), Datum::WGS84(),
         "+proj=longlat +a=6377563.396 +b=6356256.909 +towgs84=446.448,-125.157,542.06,0.15,0.247,0.842,-20.489 +no_defs "
         "+type=crs",
         "+proj=longlat +ellps=WGS84 +towgs84=0,0,0 +no_defs +type=crs"},
    };
    return cases[which];
}

// Points in degrees (longitude, latitude) and metres of height.
const std::vector<PJ_COORD>& Points() {
    static const std::vector<PJ_COORD> points = [] {
        // The fixed seed and the static vector give both benchmarks identical points.
        std::mt19937_64 random(20240614);
        std::uniform_real_distribution<double> lat(-80, 80), lon(-180, 180), h(-100, 3000);
        std::vector<PJ_COORD> p;
        for (std::size_t i = 0; i < kPoints; ++i) p.push_back(proj_coord(lon(random), lat(random), h(random), 0));
        return p;
    }();
    return points;
}

void Lumora(benchmark::State& state) {
    const Case& c = CaseOf(static_cast<int>(state.range(0)));
    const DatumShift shift(c.source, c.target);
    const double a = c.source.GetSemiMajorAxis().ToMeters();
    std::vector<Spherical> points;
    // PROJ's coordinate holds longitude first, in degrees; Spherical is built latitude first, in
    // radians, with height as a fraction of the source's semi-major axis (3000 m on Clarke 1866 is
    // about 0.00047). Converting here keeps that cost out of the timing.
    for (const PJ_COORD& p : Points()) points.emplace_back(p.lpz.phi * kRadian, p.lpz.lam * kRadian, p.lpz.z / a);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shift.Apply(points[i++ & (kPoints - 1)]));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(c.name);
}

void Proj(benchmark::State& state) {
    const Case& c = CaseOf(static_cast<int>(state.range(0)));
    PJ_CONTEXT* context = proj_context_create();
    PJ* transformation = proj_create_crs_to_crs(context, c.sourceCRS.c_str(), c.targetCRS.c_str(), nullptr);
    if (!transformation) {
        state.SkipWithError("PROJ could not make the transformation");
        proj_context_destroy(context);
        return;
    }
    // Passed on unconverted, since a +proj=longlat CRS takes longitude and latitude in degrees and
    // height in metres.
    const std::vector<PJ_COORD>& points = Points();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(proj_trans(transformation, PJ_FWD, points[i++ & (kPoints - 1)]));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(c.name);
    // The transformation goes before the context it was created in.
    proj_destroy(transformation);
    proj_context_destroy(context);
}

// The arguments index the table in CaseOf. A new case needs its Arg on both benchmarks to keep its
// peer row.
BENCHMARK(Lumora)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(Proj)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
