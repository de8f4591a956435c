// The pseudocylindric family against PROJ: per-point forward and inverse through the full
// projection, beside PROJ's proj_trans_generic on the same points, in one run. The points form a
// grid taken row by row (as a map is drawn and read back): 64 parallels from 85 S to 85 N by 512
// meridians; the inverses start from the forward images of the same grid.
//
// Cases: Eckert IV (its closed-form inverse), Equal Earth (Newton's method on its polynomial),
// Goode homolosine (the sinusoidal and Mollweide parts in closed form; the tool rounds its
// junction, so the two maps agree within 1e-5 only), Kavrayskiy VII and the McBryde-Thomas
// flat-pole sinusoidal (inverses in closed form, forward by Newton's method); Mollweide (its
// angle by Newton's method, inverse in closed form), the sinusoidal, Robinson (its interpolation
// style: a cubic through four rows, inverted by secant steps; the tool's cubics differ between
// the rows by up to 2e-3), Wagner IV (Newton forward, closed inverse; the tool's factors are the
// exact ones where ours are rounded to 1e-6) and Putniņš P4´ (closed forms both ways). Compare
// items_per_second of the Lumora and PROJ rows of a case.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include "PeerTiming.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPseudocylindricRows = 64;
constexpr int kPseudocylindricColumns = 512;

struct PseudocylindricCase {
    const char* label;
    const char* name;   // registered name
    const char* proj;   // PROJ's definition
    double agreement;   // how closely the two maps agree
};

const PseudocylindricCase kPseudocylindricCases[] = {
    {"Eckert IV", "Eckert IV", "+proj=eck4 +R=1", 1e-9},
    {"Equal Earth", "Equal Earth", "+proj=eqearth +R=1", 1e-9},
    {"Goode homolosine", "Goode homolosine", "+proj=goode +R=1", 1e-5},
    {"Kavrayskiy VII", "Kavrayskiy VII", "+proj=kav7 +R=1", 1e-9},
    {"McBryde-Thomas flat-pole sinusoidal", "McBryde-Thomas flat-pole sinusoidal", "+proj=mbtfps +R=1", 1e-9},
    {"Mollweide", "Mollweide", "+proj=moll +R=1", 1e-9},
    {"sinusoidal", "sinusoidal", "+proj=sinu +R=1", 1e-9},
    {"Robinson", "Robinson", "+proj=robin +R=1", 2e-3},
    {"Wagner IV", "Wagner IV", "+proj=wag4 +R=1", 1e-5},
    {"Putnins P4'", "Putni\u1E47\u0161 P4\u00B4", "+proj=putp4p +R=1", 1e-8},
};

const std::vector<Spherical>& PseudocylindricGrid() {
    static const std::vector<Spherical> grid = [] {
        std::vector<Spherical> points;
        for (int i = 0; i < kPseudocylindricRows; ++i)
            for (int j = 0; j < kPseudocylindricColumns; ++j)
                points.emplace_back((-85 + 170 * (i + 0.5) / kPseudocylindricRows) * lum::kRadiansPerDegree,
                                    (-180 + 360 * (j + 0.5) / kPseudocylindricColumns) * lum::kRadiansPerDegree, 0);
        return points;
    }();
    return grid;
}

std::shared_ptr<const IFullProjection> PseudocylindricFull(const PseudocylindricCase& c) {
    const auto datum = std::make_shared<const Datum>(Datum::DefaultSphere());
    const auto factory = ProjectionManager::FindEntry(UTF8String(c.name))->descriptor->GetAspectList()->At(0);
    const ProjectionCenter center = factory->GetDefaultCenter();
    std::shared_ptr<const IProjection> projectionClass = factory->Create(datum, center, center, factory->GetDefaultValues()->Clone());
    return FullProjection::Create(std::move(projectionClass), datum);
}

void PseudocylindricForward(benchmark::State& state, const PseudocylindricCase* c) {
    PeerTiming::Forward(state, *PseudocylindricFull(*c), PseudocylindricGrid());
}

void PseudocylindricInverse(benchmark::State& state, const PseudocylindricCase* c) {
    PeerTiming::Inverse(state, *PseudocylindricFull(*c), PseudocylindricGrid());
}

// The two maps agree within the case's bound on every 97th point.
bool Agree(PJ* operation, const IFullProjection& full, double bound) {
    const auto& points = PseudocylindricGrid();
    for (std::size_t k = 0; k < points.size(); k += 97) {
        const PJ_COORD xy = proj_trans(operation, PJ_FWD, proj_coord(points[k].longitude, points[k].latitude, 0, 0));
        const Vector2 v = full.Forward(points[k]);
        if (!(std::fabs(xy.xy.x - v.x) < bound && std::fabs(xy.xy.y - v.y) < bound)) return false;
    }
    return true;
}

void PseudocylindricProj(benchmark::State& state, const PseudocylindricCase* c, PJ_DIRECTION direction) {
    const auto full = PseudocylindricFull(*c);
    PeerTiming::Proj(state, c->proj, PseudocylindricGrid(), direction, [&](PJ* operation) { return Agree(operation, *full, c->agreement); });
}

bool RegisterPseudocylindric() {
    for (const PseudocylindricCase& c : kPseudocylindricCases) {
        const std::string label(c.label);
        benchmark::RegisterBenchmark(("Forward/" + label + "/Lumora").c_str(), PseudocylindricForward, &c)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Forward/" + label + "/PROJ").c_str(), PseudocylindricProj, &c, PJ_FWD)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Inverse/" + label + "/Lumora").c_str(), PseudocylindricInverse, &c)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Inverse/" + label + "/PROJ").c_str(), PseudocylindricProj, &c, PJ_INV)->Unit(benchmark::kMicrosecond);
    }
    return true;
}

[[maybe_unused]] const bool gPseudocylindricRegistered = RegisterPseudocylindric();

}  // namespace
