/*
 * Carries an aspect's declaration over to its factory. The AddAspect templates create the factory
 * and pass it to Initialized, which builds the name lists and the datum requirement, initialises
 * the factory and returns it for filing in the aspect list.
 */
#include "catalogue/registry/AddAspect.h"

#include "catalogue/factories/Aspect.h"

std::unique_ptr<AspectDatum> DatumRequirement::Make() const {
    // A particular datum takes precedence over the kind; without one, the kind alone decides.
    if (fOnly) return std::make_unique<CustomAspectDatum>(fOnly);
    return std::make_unique<AspectDatum>(fKind);
}

namespace AspectAdding {

std::shared_ptr<IProjectionFactory> Initialized(std::shared_ptr<IProjectionFactory> factory, std::uint16_t version,
                                                std::int32_t aspectKind, std::int32_t aspectCode,
                                                const AspectDeclaration& d) {
    auto names = std::make_shared<NameList>();
    auto labels = std::make_shared<NameList>();
    for (const AspectName& n : d.names) {
        names->push_back(UTF8String(n.name));
        labels->push_back(UTF8String(n.label));
    }
    const std::unique_ptr<AspectDatum> datum = d.datum.Make();
    // Flags that are present but fix nothing still go through Initialize; only absent flags choose
    // InitializeFrom.
    if (d.flags)
        factory->Initialize(version, aspectKind, *datum, d.parameters, std::move(names), std::move(labels), *d.flags, d.extent,
                            aspectCode, d.center, d.properties, d.interruption, d.primeMeridian, d.parametricCenter);
    else
        factory->InitializeFrom(version, aspectKind, *datum, d.parameters, std::move(names), std::move(labels), d.extent,
                                aspectCode, d.center, d.properties, d.interruption, d.primeMeridian, d.parametricCenter);
    // Comes after initialisation, and a declaration without injections leaves the factory's
    // setting alone.
    if (d.injections) factory->SetParameterInjections(d.injections);
    return factory;
}

}  // namespace AspectAdding
