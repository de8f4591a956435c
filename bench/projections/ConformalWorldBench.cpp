// The conformal world maps against PROJ: per-point forward and inverse through the full projection
// a map builds at its default centre, beside PROJ's proj_trans_generic on the same points, in one
// run. Points: a grid of 64 latitudes by 128 longitudes over each map's domain (inside +-85 degrees
// of latitude and +-175 of longitude for the world maps, the GS50 quadrangle for GS50); the
// inverses start from the forward images of the same points. Compare items_per_second of the
// Lumora and PROJ rows of a case; each Lumora inverse row is labelled "closed" or "numeric" by how
// the full projection inverts.
//
//   August epicycloidal   august +R=1                           PROJ has no inverse
//   Adams world II        adams_ws2 +R=1                        ours = 2 PROJ
//   Guyou                 guyou +R=1, lon moved 90 towards 0    ours = PROJ +- (K, 0); PROJ's
//                                                               inverse does not give the points
//                                                               back, and is left out
//   Peirce quincuncial    peirce_q +R=1 +lat_0=90 +shape=square, lon - 45; PROJ has no inverse
//   Lagrange              lagrng +R=1 +W=4/3 +lat_1=30          ours = (4/3) PROJ (the defaults)
//   GS50 (Clarke 1866)    gs50 +ellps=clrk66                    ours = PROJ / 6378206.4 (the tool's
//                                                               sphere has no working inverse)

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include "PeerTiming.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double K = 1.8540746773013719;

struct Case {
    const char* label;
    const char* name;  // registered
    const char* proj;  // PROJ's definition
    bool projInverse;
    // The point PROJ is given for ours (radians): its longitude moved where the conventions differ.
    double lonShift;  // degrees
    bool guyou;       // Guyou's longitude moves by 90 towards Greenwich
    // Ours from PROJ's picture.
    std::function<Vector2(const Spherical&, double, double)> ours;
    bool gs50;
};

Vector2 Times(double s, double x, double y) { return {s * x, s * y}; }

const Case kCases[] = {
    {"August", "August epicycloidal", "+proj=august +R=1", false, 0, false,
     [](const Spherical&, double x, double y) { return Times(1, x, y); }, false},
    {"Adams world II", "Adams world in a square II", "+proj=adams_ws2 +R=1", true, 0, false,
     [](const Spherical&, double x, double y) { return Times(2, x, y); }, false},
    {"Guyou", "Guyou", "+proj=guyou +R=1", false, 0, true,
     [](const Spherical& p, double x, double y) { return Vector2(x + (p.longitude >= 0 ? K : -K), y); }, false},
    {"Peirce quincuncial", "Peirce quincuncial", "+proj=peirce_q +R=1 +lat_0=90 +shape=square", false, -45, false,
     [](const Spherical&, double x, double y) { return Times(1, x, y); }, false},
    {"Lagrange", "Lagrange", "+proj=lagrng +R=1 +W=1.3333333333333333 +lat_1=30", true, 0, false,
     [](const Spherical&, double x, double y) { return Times(4.0 / 3, x, y); }, false},
    {"GS50 Clarke 1866", "GS50", "+proj=gs50 +ellps=clrk66", true, 0, false,
     [](const Spherical&, double x, double y) { return Times(1 / 6378206.4, x, y); }, true},
};

std::vector<Spherical> Points(const Case& c) {
    std::vector<Spherical> points;
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 128; ++j) {
            if (c.gs50) {
                const double lat = 17.5 + 58.0 * i / 63, lon = 179.5 + 116.0 * j / 127;
                points.emplace_back(lat * kDegree, (lon > 180 ? lon - 360 : lon) * kDegree, 0);
            } else {
                points.emplace_back((-85 + 170.0 * i / 63) * kDegree, (-175 + 350.0 * j / 127) * kDegree, 0);
            }
        }
    }
    return points;
}

// PROJ's input (longitude, latitude in radians) for our point.
void ProjInput(const Case& c, const Spherical& p, double& lon, double& lat) {
    lat = p.latitude;
    lon = p.longitude + c.lonShift * kDegree;
    if (c.guyou) lon = p.longitude >= 0 ? p.longitude - lum::kHalfPi : p.longitude + lum::kHalfPi;
    if (lon < -lum::kPi) lon += 2 * lum::kPi;
}

std::shared_ptr<IFullProjection> Made(const Case& c) {
    const auto entry = ProjectionManager::FindEntry(UTF8String(c.name));
    const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(c.name);
    spec.fDatum = std::make_shared<const Datum>(c.gs50 ? Datum::FromName(UTF8String("Clarke 1866")) : Datum::DefaultSphere());
    spec.fParameters = factory->GetDefaultValues()->Clone();
    spec.fCenter = factory->GetDefaultCenter();
    spec.fInterruption = IInterruption::MakeNil();
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

// PROJ's operation and our full projection agree on every 97th point, and PROJ's inverse gives
// those points back, else the benchmark would compare different maps.
bool Agree(const Case& c, PJ* operation, const IFullProjection& full, const std::vector<Spherical>& points) {
    for (std::size_t k = 0; k < points.size(); k += 97) {
        double lon, lat;
        ProjInput(c, points[k], lon, lat);
        const PJ_COORD xy = proj_trans(operation, PJ_FWD, proj_coord(lon, lat, 0, 0));
        const Vector2 want = c.ours(points[k], xy.xy.x, xy.xy.y), got = full.Forward(points[k]);
        if (!(std::fabs(want.x - got.x) < 1e-6 && std::fabs(want.y - got.y) < 1e-6)) return false;
        if (c.projInverse) {
            const PJ_COORD back = proj_trans(operation, PJ_INV, xy);
            if (!(std::fabs(std::remainder(back.lp.lam - lon, 2 * lum::kPi)) < 1e-6 && std::fabs(back.lp.phi - lat) < 1e-6))
                return false;
        }
    }
    return true;
}

void LumoraForward(benchmark::State& state, const Case* c) { PeerTiming::Forward(state, *Made(*c), Points(*c)); }

void LumoraInverse(benchmark::State& state, const Case* c) { PeerTiming::Inverse(state, *Made(*c), Points(*c)); }

void ProjRun(benchmark::State& state, const Case* c, PJ_DIRECTION direction) {
    const std::vector<Spherical> points = Points(*c);
    const auto full = Made(*c);
    std::vector<double> lon(points.size()), lat(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) ProjInput(*c, points[k], lon[k], lat[k]);
    PeerTiming::Proj(state, c->proj, std::move(lon), std::move(lat), direction,
                     [&](PJ* operation) { return Agree(*c, operation, *full, points); });
}

[[maybe_unused]] const bool gRegistered = [] {
    for (const Case& c : kCases) {
        const std::string label = c.label;
        benchmark::RegisterBenchmark(("ConformalWorld/forward/" + label + "/Lumora").c_str(), LumoraForward, &c);
        benchmark::RegisterBenchmark(("ConformalWorld/forward/" + label + "/PROJ").c_str(),
                                     [](benchmark::State& s, const Case* k) { ProjRun(s, k, PJ_FWD); }, &c);
        benchmark::RegisterBenchmark(("ConformalWorld/inverse/" + label + "/Lumora").c_str(), LumoraInverse, &c);
        if (c.projInverse)
            benchmark::RegisterBenchmark(("ConformalWorld/inverse/" + label + "/PROJ").c_str(),
                                         [](benchmark::State& s, const Case* k) { ProjRun(s, k, PJ_INV); }, &c);
    }
    return true;
}();

}  // namespace
