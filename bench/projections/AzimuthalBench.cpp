// The azimuthal family against PROJ: per-point forward and inverse through the full projection a
// map builds, beside PROJ's proj_trans_generic on the same points, in one run. The points are rings
// about the centre taken ring by ring, 64 distances out to each map's reach by 128 azimuths; the
// inverses start from the forward images of the same points. Compare items_per_second of the
// Lumora and PROJ rows of a case; each Lumora inverse row is labelled "closed" or "numeric" by how
// the full projection inverts.
//
// On the unit sphere at an oblique centre (40 N, 100 W):
//   azimuthal equidistant     aeqd +R=1      out to 170°
//   Lambert equal-area        laea +R=1      out to 170°
//   stereographic             stere +R=1     out to 120° (the map's extent)
//   orthographic              ortho +R=1     out to 85°
//   gnomonic                  gnom +R=1      out to 60° (the map's extent)
//   vertical perspective      nsper +R=1 +h  the default 15,000 km, out to 65° (horizon 72.6°)
//   gnomonic, WGS 84          no peer: this PROJ's gnom is spherical only
//
// On WGS 84 a map of these sphere-only classes runs them through an auxiliary latitude (authalic
// for the equal-area map, conformal for the stereographic, rectifying for the equidistant one).
// PROJ draws the same map only where its ellipsoidal form is that construction, which its check
// of every 97th point confirms (else the row is skipped); PROJ in units of the semi-major axis
// (+a=1 +rf=298.257223563), the unit of our plane:
//   Lambert equal-area, north pole   laea +lat_0=90
//   stereographic, north pole        stere +lat_0=90 +k_0=sqrt((1+e)^(1+e) (1-e)^(1-e)): ours is
//                                    2 a tan(pi/4 - chi/2), PROJ's that times k_0 over the root
//   stereographic, equator           stere +lat_0=0: the stereographic of the conformal sphere
//   Lambert equal-area, equator      no peer: PROJ's equatorial map is ours stretched by 1/R_q
//                                    across and R_q along the meridian (R_q the authalic radius
//                                    over a), for true scale at the centre (the row times ours)
//   azimuthal equidistant, north pole  no peer: ours scales only y of the class by the rectifying
//                                    radius, which squeezes the polar map across (8.4 km at 45°
//                                    from the pole) against PROJ's meridian arcs
// At oblique centres PROJ's ellipsoidal forms are other maps again, and are not timed against ours.
//
// Construction: the two-point equidistant and two-point azimuthal projections from their anchors,
// as a map makes them: the centre found by the centre seeker (ConstrainCenter), then the full
// projection built; several anchor pairs, one construction per item.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/parameters/PointParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include "PeerTiming.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRings = 64;
constexpr int kAzimuths = 128;
constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double kCenterLatitude = 40, kCenterLongitude = -100;  // degrees

struct Case {
    const char* label;
    const char* name;  // registered
    bool ellipsoid;
    double reach;      // degrees from the centre
    const char* proj;  // PROJ's definition without the centre, or none
    double centreLatitude = kCenterLatitude, centreLongitude = kCenterLongitude;  // degrees
};

const Case kCases[] = {
    {"azimuthal equidistant", "azimuthal equidistant", false, 170, "+proj=aeqd +R=1"},
    {"Lambert equal-area", "Lambert azimuthal equal-area", false, 170, "+proj=laea +R=1"},
    {"stereographic", "stereographic", false, 120, "+proj=stere +R=1"},
    {"orthographic", "orthographic", false, 85, "+proj=ortho +R=1"},
    {"gnomonic", "gnomonic", false, 60, "+proj=gnom +R=1"},
    {"vertical perspective", "vertical perspective", false, 65, "+proj=nsper +R=1"},
    {"gnomonic, WGS 84", "gnomonic", true, 60, nullptr},
    {"azimuthal equidistant, WGS 84 north pole", "azimuthal equidistant", true, 170, nullptr, 90, -100},
    {"Lambert equal-area, WGS 84 north pole", "Lambert azimuthal equal-area", true, 170, "+proj=laea", 90, -100},
    {"stereographic, WGS 84 north pole", "stereographic", true, 120, "+proj=stere", 90, -100},
    {"stereographic, WGS 84 equator", "stereographic", true, 120, "+proj=stere", 0, -100},
    {"Lambert equal-area, WGS 84 equator", "Lambert azimuthal equal-area", true, 170, nullptr, 0, -100},
};

std::shared_ptr<const Datum> DatumOf(const Case& c) {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    static const auto wgs84 = std::make_shared<const Datum>(Datum::WGS84());
    return c.ellipsoid ? wgs84 : sphere;
}

// The rings about the centre, in radians.
std::vector<Spherical> Points(const Case& c) {
    const double p0 = c.centreLatitude * kDegree, l0 = c.centreLongitude * kDegree;
    std::vector<Spherical> points;
    for (int i = 0; i < kRings; ++i) {
        const double d = c.reach * kDegree * (i + 0.5) / kRings;
        for (int j = 0; j < kAzimuths; ++j) {
            const double a = 2 * lum::kPi * (j + 0.5) / kAzimuths;
            const double s = std::sin(p0) * std::cos(d) + std::cos(p0) * std::sin(d) * std::cos(a);
            const double l = l0 + std::atan2(std::sin(a) * std::sin(d) * std::cos(p0), std::cos(d) - std::sin(p0) * s);
            points.emplace_back(std::asin(s), std::remainder(l, 2 * lum::kPi), 0);
        }
    }
    return points;
}

// The full projection a map of that name builds at the centre, with its default parameters.
std::shared_ptr<IFullProjection> Made(const Case& c) {
    const auto entry = ProjectionManager::FindEntry(UTF8String(c.name));
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(c.name);
    spec.fDatum = DatumOf(c);
    spec.fParameters = entry->descriptor->GetAspectList()->At(entry->aspects.front())->GetDefaultValues()->Clone();
    spec.fCenter = ProjectionCenter(c.centreLatitude * kDegree, c.centreLongitude * kDegree, 0);
    spec.fInterruption = IInterruption::MakeNil();
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

// PROJ's definition at the centre; the perspective's height in radii of our sphere.
std::string ProjDefinition(const Case& c) {
    char centre[96];
    std::snprintf(centre, sizeof centre, " +lat_0=%.17g +lon_0=%.17g", c.centreLatitude, c.centreLongitude);
    std::string definition = std::string(c.proj) + centre;
    if (std::string(c.name) == "vertical perspective") {
        char height[64];
        std::snprintf(height, sizeof height, " +h=%.17g", 15000e3 / DatumOf(c)->GetSemiMajorAxis().ToMeters());
        definition += height;
    }
    if (c.ellipsoid) {
        // WGS 84 in units of the semi-major axis, the unit of our map's plane.
        definition += " +a=1 +rf=298.257223563";
        // Our polar stereographic is 2 a tan(pi/4 - chi/2) of the conformal latitude chi; PROJ's
        // is that times k_0 / sqrt((1+e)^(1+e) (1-e)^(1-e)).
        if (std::string(c.name) == "stereographic" && std::fabs(c.centreLatitude) == 90) {
            const double e = std::sqrt(DatumOf(c)->GetEccentricitySquared());
            char scale[64];
            std::snprintf(scale, sizeof scale, " +k_0=%.17g", std::sqrt(std::pow(1 + e, 1 + e) * std::pow(1 - e, 1 - e)));
            definition += scale;
        }
    }
    return definition;
}

void LumoraForward(benchmark::State& state, const Case* c) { PeerTiming::Forward(state, *Made(*c), Points(*c)); }

void LumoraInverse(benchmark::State& state, const Case* c) { PeerTiming::Inverse(state, *Made(*c), Points(*c)); }

void ProjRun(benchmark::State& state, const Case* c, PJ_DIRECTION direction) {
    const std::vector<Spherical> points = Points(*c);
    const auto full = Made(*c);
    PeerTiming::Proj(state, ProjDefinition(*c).c_str(), points, direction, [&](PJ* operation) { return PeerTiming::SameMap(operation, *full, points); });
}

// Anchor pairs (latitude, longitude of each, degrees): the default pair, short, long, polar,
// across the date line.
const double kAnchors[][4] = {{29, 64.5, -39, 158}, {10, 10, 10.5, 10.2}, {40, -100, 50, 10}, {80, 0, 80, 179}, {-20, 170, 15, -160}};

void TwoPointConstruction(benchmark::State& state, const char* name) {
    const auto entry = ProjectionManager::FindEntry(UTF8String(name));
    const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    std::size_t k = 0;
    for (auto _ : state) {
        const double* a = kAnchors[k++ % std::size(kAnchors)];
        auto parameters = factory->GetDefaultValues()->Clone();
        dynamic_cast<SphericalPointParameterValue&>(*parameters->Value(0)).SetValue({a[0], a[1], 0});
        dynamic_cast<SphericalPointParameterValue&>(*parameters->Value(1)).SetValue({a[2], a[3], 0});
        ProjectionCenter center = factory->GetDefaultCenter();
        factory->ConstrainCenter(center, *parameters);
        ProjectionSpec spec;
        spec.fProjectionName = UTF8String(name);
        spec.fDatum = DatumOf(kCases[0]);
        spec.fParameters = std::move(parameters);
        spec.fCenter = center;
        spec.fInterruption = IInterruption::MakeNil();
        spec.BuildFullProjection();
        benchmark::DoNotOptimize(spec.fFullProjection.get());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

[[maybe_unused]] const bool gRegistered = [] {
    for (const Case& c : kCases) {
        const std::string label = c.label;
        benchmark::RegisterBenchmark(("Azimuthal/forward/" + label + "/Lumora").c_str(), LumoraForward, &c);
        if (c.proj)
            benchmark::RegisterBenchmark(("Azimuthal/forward/" + label + "/PROJ").c_str(),
                                         [](benchmark::State& s, const Case* k) { ProjRun(s, k, PJ_FWD); }, &c);
        benchmark::RegisterBenchmark(("Azimuthal/inverse/" + label + "/Lumora").c_str(), LumoraInverse, &c);
        if (c.proj)
            benchmark::RegisterBenchmark(("Azimuthal/inverse/" + label + "/PROJ").c_str(),
                                         [](benchmark::State& s, const Case* k) { ProjRun(s, k, PJ_INV); }, &c);
    }
    for (const char* name : {"two-point equidistant", "two-point azimuthal"})
        benchmark::RegisterBenchmark((std::string("Azimuthal/construction/") + name).c_str(), TwoPointConstruction, name)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
