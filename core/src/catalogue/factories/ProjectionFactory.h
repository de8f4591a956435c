#pragma once
// The factory of one aspect class T (derived from Projection). T is constructed from (datum,
// centre, second centre, parameters, property byte) and names the aspect kind it implements as
// `static constexpr std::int32_t kAspectKind`.

#include "catalogue/factories/IProjectionFactory.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"

#include <stdexcept>

template <class T>
class ProjectionFactory final : public IProjectionFactory {
public:
    ProjectionFactory() = default;
    ProjectionFactory(const ProjectionFactory&) = default;

    std::unique_ptr<IProjection> Create(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                        const ProjectionCenter& center2,
                                        std::shared_ptr<const ProjectionParameterArray> parameters) const override {
        if (const std::shared_ptr<const ParameterInjections> injections = GetParameterInjections())
            parameters = injections->Convert(std::move(parameters));
        if (!datum || !parameters) throw std::invalid_argument("A projection needs a datum and parameters.");
        ValidateParameters(*datum, center2, *parameters);
        return std::make_unique<T>(std::move(datum), center, center2, std::move(parameters), GetProperties());
    }

    std::shared_ptr<IProjectionFactory> Clone() const override { return std::make_shared<ProjectionFactory>(*this); }
};
