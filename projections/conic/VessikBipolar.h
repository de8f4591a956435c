#pragma once
// A conformal imitation of the bipolar oblique conic of the Americas: the oblique Mercator
// registered as "Hotine" (scale 0.97, about the map's first centre with rotation 65 degrees),
// turned by -65 degrees and shifted to agree with the bipolar picture at that centre, then carried
// by the complex polynomial of degree 8 through nine control points onto their bipolar images.
// A polynomial of the complex plane coordinate keeps the map conformal where its derivative does
// not vanish. Fixed regions (the far south, the Old World, parts of the southern ocean) have no
// image; outline and domain are the bipolar projection's. No closed-form inverse.
//
// Not offered in the catalogue: the class is made directly (or through its factory) by whoever
// wants it.

#include "projections/conic/BipolarOblique.h"

#include <complex>

namespace ConicFamily {

struct VessikBipolar {
    static constexpr auto kHooks = kit::Provides<VessikBipolar>(kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 5;
    static constexpr std::int32_t kBoundaryMode = 0;
    // cos and sin of -65 degrees, the turn of the Hotine plane.
    static constexpr double kCosTurn = 0.42261826174069944;
    static constexpr double kSinTurn = -0.9063077870366499;

    // Throws ProjectionManagerError 1 when no "Hotine" is registered, and what the delegate's
    // factory throws for its parameters.
    explicit VessikBipolar(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const;
    bool InDomain(const Spherical& p) const { return bipolar.InDomain(p); }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return bipolar.Outline(projection); }

    // The delegate's image turned and shifted.
    Vector2 TurnedHotine(const Spherical& p) const;
    // Whether the point lies in a region the polynomial is not used for (the longitude wrapped).
    static bool CutAway(double phi, double lambda) noexcept;

    Bipolar bipolar;
    std::shared_ptr<IProjection> hotine;
    Vector2 offset{0, 0};
    std::complex<double> controlPoints[9];
    std::complex<double> controlValues[9];
};

}  // namespace ConicFamily

class VessikBipolarOblique final : public kit::Aspect<VessikBipolarOblique, ConicFamily::VessikBipolar> {
public:
    using Aspect::Aspect;
};
