#pragma once
// Every aspect factory of every registered descriptor, each descriptor once (the registry lists
// a descriptor under each of its names), for the sweeps over the whole catalogue.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/IProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"

#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One aspect of one catalogue entry on one datum, or one map of it, as a sweep names and holds it.
struct CatalogueSubject {
    std::string name;
    std::shared_ptr<IFullProjection> full;
};

// Calls visit(name of the descriptor, name it is registered under) for each registered
// descriptor, once.
template <class Visit>
void ForEachCatalogueEntry(Visit&& visit) {
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    std::set<const IProjectionDescriptor*> seen;
    for (const auto& entry : entries) {
        if (!seen.insert(entry->descriptor.get()).second) continue;
        visit(std::string(reinterpret_cast<const char*>(entry->descriptor->GetName().c_str())),
              std::string(reinterpret_cast<const char*>(entry->name.c_str())));
    }
}

// Calls visit(name of the descriptor, aspect index, factory) for each.
template <class Visit>
void ForEachCatalogueFactory(Visit&& visit) {
    ForEachCatalogueEntry([&](const std::string& name, const std::string& registered) {
        const auto aspects = ProjectionManager::FindEntry(UTF8String(registered))->descriptor->GetAspectList();
        for (std::uint32_t i = 0; i < aspects->Count(); ++i) {
            const auto factory = aspects->At(i);
            if (factory) visit(name, i, factory);
        }
    });
}

// The full projection a map of the entry builds at `center` with the factory's own defaults, as a
// document builds it; null where the build refuses.
inline std::shared_ptr<IFullProjection> MapWithFactoryDefaults(const std::string& name, const IProjectionFactory& factory,
                                                               const std::shared_ptr<const Datum>& datum,
                                                               const ProjectionCenter& center) {
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(name);
    spec.fDatum = datum;
    spec.fParameters = factory.GetDefaultValues()->Clone();
    spec.fCenter = center;
    spec.fInterruption = IInterruption::MakeNil();
    try {
        spec.BuildFullProjection();
    } catch (...) {
        return nullptr;
    }
    return spec.fFullProjection;
}

// The full projection a map of `name` (as registered) builds as the program builds it, centred on `center`, with
// the defaults of the aspect the centre picks and no interruption: the aspect's class with the
// turn to the centre (and, for a sphere-only aspect on an ellipsoid, the auxiliary latitude)
// before it. Null where the registry refuses the map.
inline std::shared_ptr<IFullProjection> MapOrNull(const std::string& name, const std::shared_ptr<const Datum>& datum,
                                                  const ProjectionCenter& center) {
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(name);
    spec.fDatum = datum;
    spec.fCenter = center;
    spec.fInterruption = IInterruption::MakeNil();
    try {
        spec.BuildFullProjection();
    } catch (...) {
        return nullptr;
    }
    return spec.fFullProjection;
}

// The aspect on `datum` at `center` (constrained as the factory asks, written back) with its
// default parameters; null where the factory refuses the datum, the centre or the defaults.
inline std::shared_ptr<IProjection> CreateOrNull(const IProjectionFactory& factory, const std::shared_ptr<const Datum>& datum,
                                                 ProjectionCenter& center) {
    std::shared_ptr<const ProjectionParameterArray> parameters = factory.GetDefaultValues()->Clone();
    try {
        factory.ConstrainCenter(center, *parameters);
        return factory.Create(datum, center, center, parameters);
    } catch (...) {
        return nullptr;
    }
}

// The angle between two points of the unit sphere, by their chord: the same point written with
// another longitude (at a pole, or -pi for pi) is no error.
inline double Separation(const Spherical& a, const Spherical& b) {
    const auto unit = [](const Spherical& p) {
        const double c = std::cos(p.latitude);
        return std::array<double, 3>{c * std::cos(p.longitude), c * std::sin(p.longitude), std::sin(p.latitude)};
    };
    const auto u = unit(a), v = unit(b);
    const double chord = std::hypot(u[0] - v[0], u[1] - v[1], u[2] - v[2]);
    return 2 * std::asin(std::fmin(1.0, chord / 2));
}

inline double Ulp(double x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); }

// How far the point may move, over the ground, before its image moves by more than a few units in
// the last place of the image's coordinates: the ground the rounding of the image leaves
// undetermined, the inverse's own conditioning. Two estimates, the larger counts:
// - along each axis (the meridian towards the equator, the parallel towards the central
//   meridian), the step stretched by doubling from one unit of the angle's last place until the
//   image moves: this sees maps that flatten to second order (a pole line's neighbourhood);
// - to first order in any direction, the rounding over the smallest singular value of the
//   Jacobian in ground measure (the longitude's column over cos phi), from differences of 1e-7
//   rad: this sees maps whose two columns turn parallel (a rim where the image turns as it
//   moves out).
inline double Undetermined(const IFullProjection& full, const Spherical& p) {
    const Vector2 v = full.Forward(p);
    const double resolution = 16 * std::fmax(Ulp(std::fmax(std::fabs(v.x), std::fabs(v.y))), Ulp(1.0) * 1e-3);
    double worst = 0;
    for (int direction = 0; direction < 2; ++direction) {
        const double angle = direction == 0 ? p.latitude : p.longitude;
        const double inward = angle > 0 ? -1 : 1;
        double d = std::fmax(Ulp(angle), 1e-300);
        for (; d < 0.1; d *= 2) {
            Spherical q = p;
            (direction == 0 ? q.latitude : q.longitude) += inward * d;
            const Vector2 w = full.Forward(q);
            if (!(std::hypot(w.x - v.x, w.y - v.y) <= resolution)) break;
        }
        worst = std::fmax(worst, direction == 0 ? d : d * std::cos(p.latitude));
    }
    // The steps go towards the equator and the central meridian, or away where that leaves the
    // domain (a hemisphere's map whose rim is the equator).
    const double h = 1e-7, cosPhi = std::cos(p.latitude);
    const auto step = [&](bool alongLatitude) {
        const double angle = alongLatitude ? p.latitude : p.longitude;
        for (const double sign : {angle > 0 ? -1.0 : 1.0, angle > 0 ? 1.0 : -1.0}) {
            Spherical q = p;
            (alongLatitude ? q.latitude : q.longitude) += sign * h;
            const Vector2 w = full.Forward(q);
            if (w.IsValid()) return std::pair{sign * h, w};
        }
        return std::pair{h, Vector2::NaN()};
    };
    const auto [phiStep, alongPhi] = step(true);
    const auto [longitudeStep, alongLambda] = step(false);
    if (!alongPhi.IsValid() || !alongLambda.IsValid() || cosPhi < 1e-12) return worst;
    const double a = (alongPhi.x - v.x) / phiStep, c = (alongPhi.y - v.y) / phiStep;
    const double lambdaStep = longitudeStep * cosPhi;
    const double b = (alongLambda.x - v.x) / lambdaStep, d = (alongLambda.y - v.y) / lambdaStep;
    const double sum = a * a + b * b + c * c + d * d, det = std::fabs(a * d - b * c);
    const double largest = std::sqrt((sum + std::sqrt(std::fmax(0.0, sum * sum - 4 * det * det))) / 2);
    const double smallest = det / largest;
    return std::fmax(worst, smallest > 0 ? resolution / smallest : worst);
}

// How far the image moves when the point moves by four units in the last place of either angle
// (or, at a pole, by 1e-15 rad): what the rounding of an answer in doubles leaves open in the
// plane, large next to a pole at infinity or the horizon of a gnomonic.
inline double ImageSlack(const IFullProjection& full, const Spherical& s) {
    const Vector2 v = full.Forward(s);
    double slack = 0;
    for (int axis = 0; axis < 2; ++axis) {
        const double angle = axis == 0 ? s.latitude : s.longitude;
        const double step = std::fmax(4 * (std::nextafter(std::fabs(angle), INFINITY) - std::fabs(angle)), 1e-15);
        for (const double sign : {-1.0, 1.0}) {
            Spherical q = s;
            (axis == 0 ? q.latitude : q.longitude) += sign * step;
            const Vector2 w = full.Forward(q);
            if (w.IsValid()) slack = std::fmax(slack, std::hypot(w.x - v.x, w.y - v.y));
        }
    }
    return slack;
}
