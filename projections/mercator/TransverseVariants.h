#pragma once
// Four more conformal transverse Mercators of the whole ellipsoid, differing in what their central
// meridian shows:
//
//   Wallis1TransverseMercator    the geodetic latitude, x = −φ (the complex geodetic latitude)
//   Wallis2TransverseMercator    the parametric latitude, x = −β (the complex amplitude itself)
//   ThompsonTransverseMercator   x = −F(φ, e) (the first-kind integral of the geodetic latitude)
//   GaussSchreiber               the conformal latitude, x = −χ (the conformal sphere's map)
//
// Plane frame of every transverse Mercator here: x along the central meridian, north towards
// −x; y the easting; units of the semimajor axis; no scale factor. On a sphere all four are the
// spherical transverse Mercator. Each has a closed-form inverse and the generic analyzer.
// Outside the domain, and off the map in the plane, the results are NaN. Immutable after
// construction; nothing throws or allocates per point.

#include "projection/object/Projection.h"
#include "projections/mercator/GaussSchreiberCore.h"
#include "projections/mercator/ThompsonCore.h"
#include "projections/mercator/WallisCores.h"

#include <cstdint>
#include <memory>

namespace Mercator {

// Domain: the sphere's ranges; on the equator |λ| ≤ (1 − e)·π/2; nowhere within
// 2·asin(√3e-7) = 0.0010954451697825953 rad of the four branch points (0, ±(1 ∓ e)·π/2). The
// inverse serves |x| ≤ π.
class Wallis1TransverseMercator final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 2;
    static constexpr std::int32_t kBoundaryMode = 0;

    Wallis1TransverseMercator(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                              const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                              std::uint8_t flags);
    Wallis1TransverseMercator(const Wallis1TransverseMercator& source);

    std::shared_ptr<IProjection> Clone() const override;
    bool IsForwardDefined(const Spherical& point) const override;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    Spherical InverseImpl(const Vector2& point) const override;
    // Twelve pieces: the parallels just off the equator and small arcs around the branch points.
    void BuildBoundary() override;

private:
    Wallis1Core fCore;
};

// Domain: the sphere's ranges; on the equator |λ| ≤ (1 − e)·π/2. The inverse serves |x| ≤ π and
// |y| up to the easting of (0+, 90°).
class Wallis2TransverseMercator final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 2;
    static constexpr std::int32_t kBoundaryMode = 0;

    Wallis2TransverseMercator(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                              const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                              std::uint8_t flags);
    Wallis2TransverseMercator(const Wallis2TransverseMercator& source);

    std::shared_ptr<IProjection> Clone() const override;
    bool IsForwardDefined(const Spherical& point) const override;
    double GetYMax() const noexcept { return fCore.GetYMax(); }

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    Spherical InverseImpl(const Vector2& point) const override;
    // The parallels just north and south of the equator beyond ±(1 − e)·π/2, closed by the
    // meridians there.
    void BuildBoundary() override;

private:
    Wallis2Core fCore;
};

// Domain: the sphere's ranges. The map fills |x| ≤ 2K, |y| < K'; (0, π) maps to (2K, 0). The
// inverse serves |x| < 2K, |y| < K' (strict).
class ThompsonTransverseMercator final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 2;
    static constexpr std::int32_t kBoundaryMode = 0;

    ThompsonTransverseMercator(std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                               const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters,
                               std::uint8_t flags);
    ThompsonTransverseMercator(const ThompsonTransverseMercator& source);

    std::shared_ptr<IProjection> Clone() const override;
    bool IsForwardDefined(const Spherical& point) const override;
    // K = F(π/2, e) and K' = F(π/2, k').
    double GetK() const noexcept { return fCore.GetK(); }
    double GetKPrime() const noexcept { return fCore.GetKPrime(); }

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    Spherical InverseImpl(const Vector2& point) const override;
    // The parallels just north and south of the equator beyond ±(1 − e)·π/2, joined by
    // segments across the branch points' images.
    void BuildBoundary() override;

private:
    ThompsonCore fCore;
};

// Defined wherever its forward gives two numbers (the equator at λ = ±π/2 goes to y = ±∞). The
// inverse serves |x| ≤ π and |y| ≤ ln tan(π/4 + 42.5°) = 3.131301331471645 (each with 1e-13 to
// spare), which is also its outline.
class GaussSchreiber final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 2;
    static constexpr std::int32_t kBoundaryMode = 0;

    GaussSchreiber(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                   std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    GaussSchreiber(const GaussSchreiber& source);

    std::shared_ptr<IProjection> Clone() const override;

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    Spherical InverseImpl(const Vector2& point) const override;
    void BuildBoundary() override;

private:
    GaussSchreiberCore fCore;
};

}  // namespace Mercator
