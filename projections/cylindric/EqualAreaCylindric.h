#pragma once
// The cylindric equal-area projection with one standard parallel phi0, on the sphere and on the
// ellipsoid, and its eight presets (named standard parallels).
//
// Sphere:     x = lambda cos phi0,  y = sin phi / cos phi0
//             inverse lambda = x / cos phi0, phi = asin(y cos phi0) (NaN beyond the pole lines)
// Ellipsoid:  x = lambda k0,        y = q(phi) / (2 k0),  k0 = cos phi0 / sqrt(1 - e^2 sin^2 phi0)
//             q(phi) = (1 - e^2) (sin phi / (1 - e^2 sin^2 phi) + ln((1 + e sin phi)/(1 - e sin phi)) / (2e))
//             inverse lambda = x / k0; phi by Newton's method on q from the authalic latitude
//             beta = asin(q / q_p) through its series to e^6, to the last bits (the bracketed
//             search where Newton does not settle). At e = 0 the logarithmic term is taken as its
//             limit 2 sin phi, so the ellipsoidal class on a sphere equals the spherical one.
//
// Angles in radians, lambda the unwrapped longitude; plane units are the radius (the semimajor
// axis). Both poles are straight lines of the map. NaN in gives NaN out; nothing throws while
// evaluating.

#include "catalogue/registry/ProjectionDescriptor.h"
#include "numerics/ellipsoid/Moduli.h"
#include "projection/object/Projection.h"
#include "runtime/math/Elementary.h"

#include <cstdint>
#include <memory>

class EqualAreaEquatorial final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    EqualAreaEquatorial(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                        std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    EqualAreaEquatorial(const EqualAreaEquatorial& source);

    std::shared_ptr<IProjection> Clone() const override;
    bool IsForwardDefined(const Spherical& point) const override;
    double GetCosParallel() const noexcept { return fC0; }

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // Neither coordinate is limited: a longitude beyond +-pi comes back as it is; a y beyond the
    // pole lines gives latitude NaN.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;

private:
    void Setup();

    double fC0 = 1;
    double fOneOverC0 = 1;
};

class EqualAreaEllipsoidal final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    EqualAreaEllipsoidal(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                         std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    // Keeps the source's moduli pair.
    EqualAreaEllipsoidal(const EqualAreaEllipsoidal& source);

    std::shared_ptr<IProjection> Clone() const override;
    // Its inverse is a one-dimensional search as exact as the forward.
    bool InvertsDirectly() const override { return true; }
    bool IsForwardDefined(const Spherical& point) const override;
    // The scale along the standard parallel.
    double GetK0() const noexcept { return fK0; }

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // The latitude whose ordinate is y, within a few units of the last place of what the
    // ordinate's rounding allows (Newton's method; the bracketed search as fallback), the
    // longitude from x; NaN for both beyond the poles' ordinates, the poles' own exact.
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;

private:
    void Setup();
    double Ordinate(double phi) const noexcept { return OrdinateOfSine(lum::Sin(phi)); }
    double OrdinateOfSine(double s) const noexcept;
    // Newton's method from the series start; NaN where it does not settle.
    double LatitudeByNewton(double y) const noexcept;

    Moduli fModuli;               // (e, b/a); (0, 1) until Setup
    double fK0 = 1;
    double fOneOverK0 = 1;
    double fKPrimeSquared = 1;    // 1 - e^2
    double fOneOverTwoE = 0;      // 0.5 / e (infinite on a sphere, where the limit is used)
    double fNorth = 1;            // the north pole's ordinate, q_p / (2 k0)
    double fSeries2 = 0, fSeries4 = 0, fSeries6 = 0;  // phi - beta = sum of these times sin 2j beta
};

class EqualAreaCylindricDescriptor final : public ProjectionDescriptor {
public:
    EqualAreaCylindricDescriptor();
};

// The presets, each a standard parallel of "cylindric equal-area" in its spherical aspect, with
// property byte 8 and code 768, in the group "cylindric equal-area". All but Hobo-Dyer fix their
// standard parallel, their centre (but its longitude) and the sphere; Hobo-Dyer fixes only its
// parallel and opens turned by 180 degrees.
class BalthasartDescriptor final : public SpecializationDescriptor {
public:
    BalthasartDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);
};
class BehrmannEADescriptor final : public SpecializationDescriptor {
public:
    BehrmannEADescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);
};
class CrasterRectangularDescriptor final : public SpecializationDescriptor {
public:
    CrasterRectangularDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);
};
class GallOrthographicDescriptor final : public SpecializationDescriptor {
public:
    GallOrthographicDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);
};
class HoboDyerDescriptor final : public SpecializationDescriptor {
public:
    HoboDyerDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);
};
class LambertEACylindricDescriptor final : public SpecializationDescriptor {
public:
    LambertEACylindricDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);
};
class ToblerDescriptor final : public SpecializationDescriptor {
public:
    ToblerDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);
};
class TrystanEdwardsDescriptor final : public SpecializationDescriptor {
public:
    TrystanEdwardsDescriptor(const IProjectionDescriptor& base, std::shared_ptr<IProjectionFactory> factory);
};

std::unique_ptr<IProjectionDescriptor> MakeEqualAreaCylindricDescriptor();
// The presets look "cylindric equal-area" up (ProjectionManagerError 1 while it is not registered).
std::unique_ptr<IProjectionDescriptor> MakeBalthasartDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeBehrmannEADescriptor();
std::unique_ptr<IProjectionDescriptor> MakeCrasterRectangularDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeGallOrthographicDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeHoboDyerDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeLambertEACylindricDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeToblerDescriptor();
std::unique_ptr<IProjectionDescriptor> MakeTrystanEdwardsDescriptor();
