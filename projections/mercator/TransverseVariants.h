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

#include "projections/mercator/GaussSchreiberCore.h"
#include "projections/mercator/MercatorFamily.h"
#include "projections/mercator/ThompsonCore.h"
#include "projections/mercator/WallisCores.h"

namespace Mercator {

// The transverse aspect of a core of the family (Forward, Inverse, IsInDomain) made from the
// datum's moduli.
template <class Core>
struct TransverseOf : Core {
    static constexpr std::int32_t kAspectKind = kTransverse;
    static constexpr std::int32_t kBoundaryMode = 0;

    explicit TransverseOf(const kit::Inputs& in) : Core(in.datum.GetModuli()) {}
    bool InDomain(const Spherical& p) const noexcept { return this->IsInDomain(p); }
};

// Domain: the sphere's ranges; on the equator |λ| ≤ (1 − e)·π/2; nowhere within
// 2·asin(√3e-7) = 0.0010954451697825953 rad of the four branch points (0, ±(1 ∓ e)·π/2). The
// inverse serves |x| ≤ π.
struct Wallis1 : TransverseOf<Wallis1Core> {
    static constexpr auto kHooks = kit::Provides<Wallis1>(kit::Hook::kInverse, kit::Hook::kInDomain);
    using TransverseOf::TransverseOf;
    // Twelve pieces: the parallels just off the equator and small arcs around the branch points.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

// Domain: the sphere's ranges; on the equator |λ| ≤ (1 − e)·π/2. The inverse serves |x| ≤ π and
// |y| up to the easting of (0+, 90°).
struct Wallis2 : TransverseOf<Wallis2Core> {
    static constexpr auto kHooks = kit::Provides<Wallis2>(kit::Hook::kInverse, kit::Hook::kInDomain);
    using TransverseOf::TransverseOf;
    // The parallels just north and south of the equator beyond ±(1 − e)·π/2, closed by the
    // meridians there.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

// Domain: the sphere's ranges. The map fills |x| ≤ 2K, |y| < K'; (0, π) maps to (2K, 0). The
// inverse serves |x| < 2K, |y| < K' (strict). K = F(π/2, e) and K' = F(π/2, k').
struct Thompson : TransverseOf<ThompsonCore> {
    static constexpr auto kHooks = kit::Provides<Thompson>(kit::Hook::kInverse, kit::Hook::kInDomain);
    using TransverseOf::TransverseOf;
    // The parallels just north and south of the equator beyond ±(1 − e)·π/2, joined by
    // segments across the branch points' images.
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

// Defined wherever its forward gives two numbers (the equator at λ = ±π/2 goes to y = ±∞). The
// inverse serves |x| ≤ π and |y| ≤ ln tan(π/4 + 42.5°) = 3.131301331471645 (each with 1e-13 to
// spare), which is also its outline.
struct GaussSchreiberOf : GaussSchreiberCore {
    static constexpr auto kHooks = kit::Provides<GaussSchreiberOf>(kit::Hook::kInverse);
    static constexpr std::int32_t kAspectKind = kTransverse;
    static constexpr std::int32_t kBoundaryMode = 0;

    explicit GaussSchreiberOf(const kit::Inputs& in) : GaussSchreiberCore(in.datum.GetModuli()) {}
    IProjection::Boundary Outline(const ForwardTransformation&) const;
};

class Wallis1TransverseMercator final : public kit::Aspect<Wallis1TransverseMercator, Wallis1> {
public:
    using Aspect::Aspect;
};

class Wallis2TransverseMercator final : public kit::Aspect<Wallis2TransverseMercator, Wallis2> {
public:
    using Aspect::Aspect;
};

class ThompsonTransverseMercator final : public kit::Aspect<ThompsonTransverseMercator, Thompson> {
public:
    using Aspect::Aspect;
};

class GaussSchreiber final : public kit::Aspect<GaussSchreiber, GaussSchreiberOf> {
public:
    using Aspect::Aspect;
};

}  // namespace Mercator
