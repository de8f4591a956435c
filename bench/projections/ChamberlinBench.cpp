// The Chamberlin trimetric against PROJ's chamb: per-point forward through the full projection a
// map builds at the default anchors and their derived centre, beside PROJ's proj_trans_generic on
// the same points, in one run; and our inverse, which PROJ has not. The points are a grid of 100 x
// 100 over the disc the map shows (distances from the centre uniform by area, directions
// uniform). PROJ's frame is ours moved rigidly (its first anchor at the origin), so the rows are
// compared only after checking that both keep the same distances between images.
//
//   Chamberlin trimetric   chamb +R=1 +lat_1=24.41667 +lon_1=-19.05 +lat_2=24.14667 +lon_2=59.05
//                          +lat_3=-35 +lon_3=20 (the anchors in full digits)

#include "PeerTiming.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "projection/parameters/PointParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kName = "Chamberlin trimetric";
constexpr int kSteps = 100;

std::shared_ptr<IFullProjection> Made() {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    const auto entry = ProjectionManager::FindEntry(UTF8String(kName));
    const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(kName);
    spec.fDatum = sphere;
    spec.fParameters = factory->GetDefaultValues()->Clone();
    spec.fCenter = factory->GetDefaultCenter();
    spec.fInterruption = IInterruption::MakeNil();
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

// The disc of 0.6 pi about the default centre, kept just inside its rim.
std::vector<Spherical> Points() {
    const auto entry = ProjectionManager::FindEntry(UTF8String(kName));
    const ProjectionCenter& c = entry->descriptor->GetAspectList()->At(entry->aspects.front())->GetDefaultCenter();
    const Spherical centre(c.GetLatitude(), c.GetLongitude(), 0);
    const double reach = 0.6 * lum::kPi * 0.999;
    std::vector<Spherical> points;
    for (int i = 0; i < kSteps; ++i) {
        const double d = std::acos(1 - (i + 0.5) / kSteps * (1 - std::cos(reach)));
        for (int j = 0; j < kSteps; ++j) points.push_back(Geodesics::Destination(centre, d, lum::kTwoPi * (j + 0.5) / kSteps, Moduli(0, 1)));
    }
    return points;
}

std::string Definition() {
    const auto entry = ProjectionManager::FindEntry(UTF8String(kName));
    const auto defaults = entry->descriptor->GetAspectList()->At(entry->aspects.front())->GetDefaultValues();
    std::string definition = "+proj=chamb +R=1";
    for (int k = 0; k < 3; ++k) {
        const SphericalDegrees& a = dynamic_cast<const SphericalPointParameterValue&>(*defaults->Value(k)).GetValue();
        char text[96];
        std::snprintf(text, sizeof text, " +lat_%d=%.17g +lon_%d=%.17g", k + 1, a.latitude, k + 1, a.longitude);
        definition += text;
    }
    return definition;
}

// PROJ draws the same map when the distances between images agree, whatever its frame.
bool SameMap(PJ* operation, const IFullProjection& full, const std::vector<Spherical>& points) {
    const auto theirs = [&](const Spherical& p) { return proj_trans(operation, PJ_FWD, proj_coord(p.longitude, p.latitude, 0, 0)).xy; };
    const PJ_XY t0 = theirs(points[0]);
    const Vector2 o0 = full.Forward(points[0]);
    for (std::size_t k = 1; k < points.size(); k += 97) {
        const PJ_XY t = theirs(points[k]);
        const Vector2 o = full.Forward(points[k]);
        if (!(std::fabs(std::hypot(t.x - t0.x, t.y - t0.y) - std::hypot(o.x - o0.x, o.y - o0.y)) < 1e-9)) return false;
    }
    return true;
}

[[maybe_unused]] const bool gRegistered = [] {
    benchmark::RegisterBenchmark("Chamberlin/forward/Lumora", [](benchmark::State& state) {
        PeerTiming::Forward(state, *Made(), Points());
    });
    benchmark::RegisterBenchmark("Chamberlin/forward/PROJ", [](benchmark::State& state) {
        const auto full = Made();
        const std::vector<Spherical> points = Points();
        const std::string definition = Definition();
        PeerTiming::Proj(state, definition.c_str(), points, PJ_FWD, [&](PJ* operation) { return SameMap(operation, *full, points); });
    });
    benchmark::RegisterBenchmark("Chamberlin/inverse/Lumora", [](benchmark::State& state) {
        PeerTiming::Inverse(state, *Made(), Points());
    });
    return true;
}();

}  // namespace
