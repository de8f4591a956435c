#pragma once
// The Hotine oblique Mercator of the ellipsoid: conformal, true to scale k0 along a central line
// (a great circle of the aposphere) through the centre point (φc, λc) with azimuth αc there.
//
// The projection centre gives φc, λc and the rotation ρ, with αc = ρ + π/2 wrapped into [−π, π];
// parameter 0 is k0 (1 when it is not a real value). The plane point is the unrectified skew
// pair: x = u − uc along the central line, the centre at u = 0; y = −v across it. The map is the
// band |v| ≤ vmax, vmax = ln tan(π/4 + 42.5°), the isometric latitude of 85°; farther points and
// those where U = ±1 give NaN, and u is wrapped once into [−umax, umax], umax = (A/B)·π.
//
// No closed-form inverse (the generic numeric one inverts the forward). Immutable after
// construction; nothing throws or allocates per point.

#include "projection/object/Projection.h"

#include <cstdint>
#include <memory>

namespace Mercator {

class MercatorHotine final : public Projection {
public:
    static constexpr std::int32_t kAspectKind = 4;    // the centre taken whole from the user
    static constexpr std::int32_t kBoundaryMode = 1;  // the default extent moves with the centre

    MercatorHotine(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                   std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags);
    MercatorHotine(const MercatorHotine& source);

    std::shared_ptr<IProjection> Clone() const override;

    // The constants of the set-up, for inspection.
    double GetUC() const noexcept { return fUC; }
    double GetUMax() const noexcept { return fUMax; }
    double GetVMax() const noexcept { return fVMax; }
    double GetScaleFactor() const noexcept { return fK0; }

protected:
    Vector2 ForwardImpl(const Spherical& point) const override;
    // The rectangle [−umax, umax] × [−vmax, vmax] of four segments.
    void BuildBoundary() override;

private:
    void Setup();

    double fE = 0;
    double fK0 = 1;
    double fB = 0;
    double fAOverB = 0;  // A/B
    double fA = 0;
    double fH = 0;
    double fSinGamma0 = 0;
    double fCosGamma0 = 0;
    double fGamma0;   // NaN until set up
    double fLambda0;  // NaN until set up
    double fUC;       // NaN until set up
    double fUMax = 0;
    double fVMax = 0;
};

}  // namespace Mercator
