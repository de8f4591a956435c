#pragma once
// Projection classes for tests and benchmarks only (never registered): the plate carree, the
// sinusoidal, Mercator and the cylindric equal-area on the sphere and on an ellipsoid, the
// Winkel tripel (no inverse), a plate carree that is undefined south of the equator and one that
// jumps across the central meridian. Each counts the forward evaluations of its own object
// (copies start at 0). The ellipsoidal forms take the datum's squared eccentricity with semimajor
// axis 1.

#include "earth/Datum.h"
#include "numerics/ellipsoid/ConformalLatitude.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projection/object/Projection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace TestProjections {

using lum::kPi;
using lum::kHalfPi;

inline std::shared_ptr<const Datum> Sphere() {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    return sphere;
}

inline std::shared_ptr<const Datum> WGS84() {
    static const auto wgs84 = std::make_shared<const Datum>(Datum::WGS84());
    return wgs84;
}

inline std::shared_ptr<const ProjectionParameterArray> NoParameters() {
    static const auto none = std::make_shared<const ProjectionParameterArray>();
    return none;
}

// The base of the test classes: Map gives the image of (phi, lambda) without counting.
class Counted : public Projection {
public:
    virtual Vector2 Map(double phi, double lambda) const = 0;

    const double e2;  // the datum's squared eccentricity
    const double e;
    mutable std::atomic<long> evaluations{0};

protected:
    Counted(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, std::uint8_t flags)
        : Projection(datum, center, center, NoParameters(), flags),
          e2(datum->GetEccentricitySquared()),
          e(std::sqrt(e2)) {}
    Counted(const Counted& source) : IProjection(source), Projection(source), e2(source.e2), e(source.e) {}

    // The count is a plain relaxed load and store, not an atomic increment, so that it costs the
    // timings next to nothing; threads evaluating one object at once may lose counts.
    Vector2 ForwardImpl(const Spherical& p) const final {
        evaluations.store(evaluations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return Map(p.latitude, p.longitude);
    }
    void BuildBoundary() override { StoreBoundary(std::make_shared<IPlanePath::ReadableList>()); }

    static Spherical Point(double phi, double lambda) {
        if (!(std::fabs(phi) <= kHalfPi && std::fabs(lambda) <= kPi)) return {std::nan(""), std::nan(""), 0};
        return {phi, lambda, 0};
    }
};

// Clone for every class: a copy made by its copy constructor.
template <class Derived>
class Cloned : public Counted {
public:
    std::shared_ptr<IProjection> Clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }

protected:
    using Counted::Counted;
    Cloned(const Cloned& source) : IProjection(source), Counted(source) {}
};

// x = lambda, y = phi; closed-form inverse; poles are lines (flags 19).
class PlateCarree final : public Cloned<PlateCarree> {
public:
    explicit PlateCarree(std::shared_ptr<const Datum> datum = Sphere(), const ProjectionCenter& center = {0, 0, 0})
        : Cloned(std::move(datum), center, kHasInverse | kFlag1 | kEquidistant) {
        BuildBoundary();
    }
    PlateCarree(const PlateCarree& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override { return {lambda, phi}; }

protected:
    Spherical InverseImpl(const Vector2& v) const override { return Point(v.y, v.x); }
    void BuildBoundary() override { StoreBoundary(MakeOutlineLinePoles(*this)); }
};

// x = lambda cos(phi) / sqrt(1 - e^2 sin^2 phi), y = the meridian arc to phi. Inverted
// numerically (flags 10: the second flag and equal-area); poles are points.
class Sinusoidal final : public Cloned<Sinusoidal> {
public:
    explicit Sinusoidal(std::shared_ptr<const Datum> datum = Sphere())
        : Cloned(datum, {0, 0, 0}, kFlag1 | kEqualArea), fArc(Moduli(std::sqrt(datum->GetEccentricitySquared()))) {
        BuildBoundary();
    }
    Sinusoidal(const Sinusoidal& source) : IProjection(source), Cloned(source), fArc(source.fArc) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override {
        if (e2 == 0) return {lambda * std::cos(phi), phi};
        const double s = std::sin(phi);
        return {lambda * std::cos(phi) / std::sqrt(1 - e2 * s * s), fArc.MeridianArc(phi)};
    }

protected:
    void BuildBoundary() override { StoreBoundary(MakeOutlinePointPoles(*this)); }

private:
    RectifyingLatitude fArc;
};

// x = lambda, y = ln tan(pi/4 + chi/2) of the conformal latitude chi; closed-form inverse
// (flags 7 on the sphere, 5 on the ellipsoid). No outline: the poles lie at infinity.
class Mercator final : public Cloned<Mercator> {
public:
    explicit Mercator(std::shared_ptr<const Datum> datum = Sphere())
        : Cloned(datum, {0, 0, 0}, datum->IsSphere() ? kHasInverse | kFlag1 | kConformal : kHasInverse | kConformal),
          fConformal(Moduli(std::sqrt(datum->GetEccentricitySquared()))) {
        BuildBoundary();
    }
    Mercator(const Mercator& source) : IProjection(source), Cloned(source), fConformal(source.fConformal) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override {
        const double s = std::sin(phi);
        return {lambda, std::log(std::tan(kPi / 4 + phi / 2)) - (e2 == 0 ? 0 : e / 2 * std::log((1 + e * s) / (1 - e * s)))};
    }

protected:
    Spherical InverseImpl(const Vector2& v) const override {
        return Point(fConformal.From(std::atan(std::sinh(v.y))), v.x);
    }

private:
    ConformalLatitude fConformal;
};

// x = lambda, y = q(phi) / 2 (sin phi on the sphere). The sphere has a closed-form inverse
// (flags 9); the ellipsoid is inverted numerically (flags 8). Poles are lines.
class CylindricEqualArea final : public Cloned<CylindricEqualArea> {
public:
    explicit CylindricEqualArea(std::shared_ptr<const Datum> datum = Sphere())
        : Cloned(datum, {0, 0, 0}, datum->IsSphere() ? kHasInverse | kEqualArea : kEqualArea) {
        BuildBoundary();
    }
    CylindricEqualArea(const CylindricEqualArea& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override {
        const double s = std::sin(phi);
        if (e2 == 0) return {lambda, s};
        const double q = (1 - e2) * (s / (1 - e2 * s * s) - 1 / (2 * e) * std::log((1 - e * s) / (1 + e * s)));
        return {lambda, q / 2};
    }

protected:
    Spherical InverseImpl(const Vector2& v) const override {
        if (e2 != 0) return Projection::InverseImpl(v);
        return Point(std::asin(v.y), v.x);
    }
    void BuildBoundary() override { StoreBoundary(MakeOutlineLinePoles(*this)); }
};

// The Winkel tripel with the standard parallel acos(2 / pi): no closed-form inverse (flags 0).
class WinkelTripel final : public Cloned<WinkelTripel> {
public:
    explicit WinkelTripel(std::shared_ptr<const Datum> datum = Sphere()) : Cloned(std::move(datum), {0, 0, 0}, 0) {
        BuildBoundary();
    }
    WinkelTripel(const WinkelTripel& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override {
        const double alpha = std::acos(std::cos(phi) * std::cos(lambda / 2));
        const double sincAlpha = alpha == 0 ? 1 : std::sin(alpha) / alpha;
        return {0.5 * (lambda * (2 / kPi) + 2 * std::cos(phi) * std::sin(lambda / 2) / sincAlpha),
                0.5 * (phi + std::sin(phi) / sincAlpha)};
    }

protected:
    void BuildBoundary() override { StoreBoundary(MakeOutlineLinePoles(*this)); }
};

// The plate carree north of the equator; NaN south of it (flags 0, no outline).
class NorthOnly final : public Cloned<NorthOnly> {
public:
    explicit NorthOnly(std::shared_ptr<const Datum> datum = Sphere()) : Cloned(std::move(datum), {0, 0, 0}, 0) {
        BuildBoundary();
    }
    NorthOnly(const NorthOnly& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override { return phi < 0 ? Vector2() : Vector2(lambda, phi); }
};

// The plate carree split along the central meridian: the eastern half moved east by kGap / 2,
// the western half west by as much (flags 0, no outline).
class Jump final : public Cloned<Jump> {
public:
    static constexpr double kGap = 0.5;
    explicit Jump(std::shared_ptr<const Datum> datum = Sphere()) : Cloned(std::move(datum), {0, 0, 0}, 0) { BuildBoundary(); }
    Jump(const Jump& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override { return {lambda + (lambda < 0 ? -kGap / 2 : kGap / 2), phi}; }
};

}  // namespace TestProjections
