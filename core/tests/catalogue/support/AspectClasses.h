#pragma once
// Aspect classes for tests only (never in the program's catalogue), as factories make them: each
// takes (datum, centre, second centre, parameters, property byte) and names its aspect kind. The
// formulas take the datum's squared eccentricity with semimajor axis 1 and ignore the centres
// (the full projection turns the sphere). Each class's outline is the plate carree's rectangle
// of its own images, or nothing for Mercator, whose poles lie at infinity.

#include "earth/Datum.h"
#include "projection/object/Projection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>
#include <memory>

namespace TestAspects {

using lum::kPi;

// x = lambda, y = phi.
struct PlateCarreeFormula {
    static Vector2 Map(double phi, double lambda, double) { return {lambda, phi}; }
    static constexpr bool kOutline = true;
};

// x = lambda, y = ln tan(pi/4 + chi/2) of the conformal latitude chi.
struct MercatorFormula {
    static Vector2 Map(double phi, double lambda, double e2) {
        const double e = std::sqrt(e2), s = std::sin(phi);
        return {lambda, std::log(std::tan(kPi / 4 + phi / 2)) - (e2 == 0 ? 0 : e / 2 * std::log((1 + e * s) / (1 - e * s)))};
    }
    static constexpr bool kOutline = false;
};

// x = lambda, y = q(phi) / 2 (sin phi on the sphere).
struct CylindricEqualAreaFormula {
    static Vector2 Map(double phi, double lambda, double e2) {
        const double s = std::sin(phi);
        if (e2 == 0) return {lambda, s};
        const double e = std::sqrt(e2);
        return {lambda, (1 - e2) / 2 * (s / (1 - e2 * s * s) - 1 / (2 * e) * std::log((1 - e * s) / (1 + e * s)))};
    }
    static constexpr bool kOutline = true;
};

// The plate carree north of the equator, NaN south of it.
struct NorthOnlyFormula {
    static Vector2 Map(double phi, double lambda, double) {
        return phi < 0 ? Vector2(std::nan(""), std::nan("")) : Vector2(lambda, phi);
    }
    static constexpr bool kOutline = false;
};

// The plate carree stretched east-west by 1 + w, w the first parameter's value (a real).
struct StretchedFormula {
    static Vector2 Map(double phi, double lambda, double, double w) { return {lambda * (1 + w), phi}; }
    static constexpr bool kOutline = false;
};

template <class Formula, std::int32_t Kind>
class FormulaAspect final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = Kind;

    FormulaAspect(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                  std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
        : Projection(datum, center, center2, parameters, flags), fE2(datum->GetEccentricitySquared()) {
        BuildBoundary();
    }
    FormulaAspect(const FormulaAspect& source) : IProjection(source), Projection(source), fE2(source.fE2) { BuildBoundary(); }

    std::shared_ptr<IProjection> Clone() const override { return std::make_shared<FormulaAspect>(*this); }

protected:
    Vector2 ForwardImpl(const Spherical& p) const override {
        if (!(std::fabs(p.latitude) <= kPi / 2 && std::fabs(p.longitude) <= kPi)) return Vector2(std::nan(""), std::nan(""));
        if constexpr (requires { Formula::Map(0.0, 0.0, 0.0, 0.0); }) {
            const auto* w = dynamic_cast<const ScalarParameterValue*>(GetParameters()->Value(0).get());
            return Formula::Map(p.latitude, p.longitude, fE2, w ? w->GetValue() : std::nan(""));
        } else {
            return Formula::Map(p.latitude, p.longitude, fE2);
        }
    }
    void BuildBoundary() override {
        StoreBoundary(Formula::kOutline ? MakeOutlineLinePoles(*this) : std::make_shared<IPlanePath::ReadableList>());
    }

private:
    double fE2;
};

// Aspect kinds as Aspect codes them.
inline constexpr std::int32_t kPolar = 0;
inline constexpr std::int32_t kEquatorial = 1;
inline constexpr std::int32_t kOblique = 3;
inline constexpr std::int32_t kFullyOblique = 4;

using PlateCarree = FormulaAspect<PlateCarreeFormula, kFullyOblique>;
using EquatorialPlateCarree = FormulaAspect<PlateCarreeFormula, kEquatorial>;
using PolarPlateCarree = FormulaAspect<PlateCarreeFormula, kPolar>;
using Mercator = FormulaAspect<MercatorFormula, kFullyOblique>;
using CylindricEqualArea = FormulaAspect<CylindricEqualAreaFormula, kFullyOblique>;
using NorthOnly = FormulaAspect<NorthOnlyFormula, kFullyOblique>;
using Stretched = FormulaAspect<StretchedFormula, kFullyOblique>;

}  // namespace TestAspects
