#pragma once
// Making the Mercator family's projections the way the program does (by registered name, through
// the aspect's factory, or wrapped in a full projection), and checking their outlines.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "earth/DatumRecords.h"
#include "evaluation/full/FullProjection.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MercatorTest {

inline std::shared_ptr<const Datum> UnitSphere() {
    static const auto sphere = std::make_shared<const Datum>(Datum::FromEllipsoid(
        Ellipsoid::FromAxes(UTF8String(), DistanceUnits::Meters(1), DistanceUnits::Meters(1), -1)));
    return sphere;
}

inline std::shared_ptr<const Datum> Wgs84() {
    static const auto wgs84 = std::make_shared<const Datum>(Datum::FromName(UTF8String("WGS 84")));
    return wgs84;
}

// The factory of the aspect a registered name stands for.
inline std::shared_ptr<IProjectionFactory> FactoryOf(const std::string& name) {
    const auto entry = ProjectionManager::FindEntry(UTF8String(name));
    return entry->descriptor->GetAspectList()->At(entry->aspects.front());
}

// A copy of the aspect's default parameters with parameter 0 a real value `value` (its filter
// kept) or a text value `text`.
inline std::shared_ptr<ProjectionParameterArray> WithReal(const IProjectionFactory& factory, double value) {
    auto parameters = factory.GetDefaultValues()->Clone();
    auto real = std::dynamic_pointer_cast<RealParameterValue>(parameters->Value(0)->Clone());
    parameters->Value(0) = std::make_shared<RealParameterValue>(real->GetLabel(), value, real->GetFilter());
    return parameters;
}

inline std::shared_ptr<ProjectionParameterArray> WithText(const IProjectionFactory& factory, const std::string& text) {
    auto parameters = factory.GetDefaultValues()->Clone();
    auto string = std::dynamic_pointer_cast<StringParameterValue>(parameters->Value(0)->Clone());
    parameters->Value(0) = std::make_shared<StringParameterValue>(string->GetLabel(), UTF8String(text), string->GetFilter());
    return parameters;
}

// The projection of the aspect `name` stands for, on `datum`, with the factory's defaults where
// no parameters or centre are given (the centre is passed as both centres).
inline std::shared_ptr<IProjection> Make(const std::string& name, std::shared_ptr<const Datum> datum,
                                         std::shared_ptr<const ProjectionParameterArray> parameters = nullptr,
                                         std::optional<ProjectionCenter> center = std::nullopt) {
    const auto factory = FactoryOf(name);
    if (!parameters) parameters = factory->GetDefaultValues()->Clone();
    const ProjectionCenter c = center ? *center : factory->GetDefaultCenter();
    return std::shared_ptr<IProjection>(factory->Create(std::move(datum), c, c, std::move(parameters)));
}

// The same wrapped in a full projection with nothing around the class.
inline std::shared_ptr<IFullProjection> MakeFull(const std::string& name, std::shared_ptr<const Datum> datum,
                                                 std::shared_ptr<const ProjectionParameterArray> parameters = nullptr) {
    const auto projection = Make(name, datum, std::move(parameters));
    return FullProjection::Create(projection, datum);
}

// Exact equality of latitude, longitude and height (NaN never equal).
inline ::testing::AssertionResult Same(const Spherical& got, const Spherical& want) {
    if (got.latitude == want.latitude && got.longitude == want.longitude && got.height == want.height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " is not " << want;
}

// The curves of every path of an outline, path by path.
inline std::vector<std::vector<std::shared_ptr<IParametricCurve>>> CurvesOf(const IProjection::Boundary& boundary) {
    std::vector<std::vector<std::shared_ptr<IParametricCurve>>> paths;
    for (const auto& path : *boundary) {
        auto& curves = paths.emplace_back();
        for (auto it = path->Begin(), end = path->End(); !it->Equals(*end); it->Next()) curves.push_back(it->Current());
    }
    return paths;
}

// One closed path whose pieces each end where the next begins (the last where the first begins),
// with no NaN on the way (sampled at `samples` + 1 points per piece). Returns the path's curves.
inline std::vector<std::shared_ptr<IParametricCurve>> ExpectOneClosedPath(const IProjection& projection, int samples = 64) {
    const auto paths = CurvesOf(projection.GetBoundary());
    EXPECT_EQ(paths.size(), 1u);
    if (paths.size() != 1) return {};
    EXPECT_TRUE((*projection.GetBoundary())[0]->IsClosed());
    const auto& curves = paths[0];
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const Vector2 end = curves[i]->Evaluate(1), next = curves[(i + 1) % curves.size()]->Evaluate(0);
        EXPECT_LE(std::hypot(end.x - next.x, end.y - next.y), 1e-9) << "piece " << i << " ends at " << end << ", next starts at " << next;
        for (int k = 0; k <= samples; ++k) {
            const Vector2 v = curves[i]->Evaluate(static_cast<double>(k) / samples);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "piece " << i << " at t = " << k << "/" << samples << ": " << v;
        }
    }
    return curves;
}

}  // namespace MercatorTest
