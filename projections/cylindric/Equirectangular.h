#pragma once
// The equidistant cylindric (equirectangular) projection with one standard parallel phi0, on the
// sphere and on the ellipsoid, and the Gall isographic preset (phi0 = 45 degrees).
//
// Sphere:     x = lambda cos phi0,  y = phi;  inverse lambda = x / cos phi0, phi = y, neither
//             limited (the domain tests refuse what lies beyond the outline).
// Ellipsoid:  x = lambda k0,        y = the rectifying latitude mu(phi) = pi/2 m(phi)/M (the
//             meridian arc m scaled so that the poles lie at +-pi/2), k0 = cos phi0 /
//             sqrt(1 - e^2 sin^2 phi0); inverted by Newton's method on mu (the bracketed root
//             search only when Newton does not settle). Being mu, not the arc itself, y is
//             stretched by pi/(2M) (1.00168 on WGS 84) against the meridian's length.
//
// Angles in radians, lambda the unwrapped longitude; plane units are the radius (the semimajor
// axis). NaN in gives NaN out; nothing throws while evaluating.

#include "catalogue/registry/ProjectionDescriptor.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projection/object/Projection.h"
#include "runtime/math/Constants.h"

#include <cstdint>
#include <memory>

class EquirectangularEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    EquirectangularEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                              const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                              std::uint8_t flags);
    EquirectangularEquatorial(const EquirectangularEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;

private:
    void Setup();

    double fC0 = 1;
    double fOneOverC0 = 1;
};

class EquirectangularEllipsoidal final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    EquirectangularEllipsoidal(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                               const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                               std::uint8_t flags);
    // Keeps the source's moduli pair and converter.
    EquirectangularEllipsoidal(const EquirectangularEllipsoidal& source);

    std::shared_ptr<IProjection> Clone() const override;
    // Its inverse is a one-dimensional search as exact as the forward.
    bool InvertsDirectly() const override { return true; }
    bool IsForwardDefined(const Spherical& point) const override;
    double GetK0() const noexcept { return fK0; }

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // The latitude whose ordinate is y by Newton's method from the rectifying latitude's series,
    // to a few units in the last place (the bracketed search when Newton does not settle inside
    // [-pi/2, pi/2]); the longitude x / k0. The poles' own ordinates give +-pi/2 exactly; y
    // beyond them, or NaN, gives NaN for both.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;

private:
    void Setup();
    // The latitude whose ordinate is y; NaN for NaN and beyond the poles' ordinates.
    double LatitudeOf(double y) const;

    Moduli fModuli;  // (e, b/a); (0, 1) until Setup
    RectifyingLatitude fRectifying;
    double fK0 = 1;
    // The largest Newton step, relative to the latitude it reaches, after which nothing above
    // rounding is left: sqrt(2^-54 / (pi/2 * 1.5 e^2 / (1 - e^2))) (infinite on a sphere).
    double fSettled = 0;
    // The poles' ordinates mu(-pi/2) and mu(pi/2).
    double fSouthY = -lum::kHalfPi;
    double fNorthY = lum::kHalfPi;
};

class EquirectangularDescriptor final : public ProjectionDescriptor {
public:
    EquirectangularDescriptor();
};

// "Gall isographic": the spherical equidistant cylindric at 45 degrees, property byte 0 and code
// 768; only the central longitude may change, and only a sphere is accepted.
class GallIsographicDescriptor final : public SpecializationDescriptor {
public:
    GallIsographicDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);
};

std::unique_ptr<IProjectionDescriptor> MakeEquirectangularDescriptor();
// Looks "equidistant cylindric" up (ProjectionManagerError 1 while it is not registered).
std::unique_ptr<IProjectionDescriptor> MakeGallIsographicDescriptor();
