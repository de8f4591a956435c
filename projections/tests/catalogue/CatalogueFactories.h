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

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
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
