#pragma once
// Equal-area maps between the Albers conic and Bonne, made with the registered projections
// "Bonne" and "Albers equal-area conic", which these formulas create by name.
//
// Equal-area pseudoconic, weight W of Bonne: parallels arcs about one apex with the radius
//   R = (1 - W) rho_Albers + W rho_Bonne = 2 V g / f + W (B - phi),  V = 1 - W, f = sin phi1 + sin phi2,
//   g = sqrt(1 + sin phi1 sin phi2 - f sin phi), B = cot phi3 + phi3,
// and the angle about the apex that keeps areas: theta = lambda cos phi g / ((W g + V cos phi) R);
// x = R sin theta, y = y0 - R cos theta. Where f or phi3 vanishes the radius is infinite and the
// expansions in f (to f^2) and in phi3 (to phi3^3) serve; W = 0 and W = 1 are the registered
// Albers (phi0, phi1, phi2) and Bonne (phi0, phi3) themselves.
//
// Albers-Bonne homotopy, weight w = K^2 of the terminal projection: the initial map scaled by K
// about its origin, carried back to the sphere by the inverse of a map of the initial kind whose
// parallels depend on K, projected by the terminal map and scaled by 1/K: equal-area at every K.
// K = 0 is the initial map, K = 1 the terminal one, each used itself.
//
// Albers-Lambert homotopy: one of two equal-area blends with w = sqrt(weight). From the Albers
// end: the Albers map with parallels moved toward the mean-sine parallel, shrunk by w, carried
// back through a "matching" Albers whose parallels a root search sets so that the shrunk image is
// its image of a cap, then the Lambert azimuthal map centred on that cap, enlarged by 1/w. From
// the Lambert end: the Lambert map centred on the mean-sine parallel u, shrunk by w, carried back
// through its own inverse, then an Albers map with parallels moved toward u, enlarged by 1/w.

#include "boundaries/transforms/CoordinateRotation.h"
#include "numerics/curves/ParametricCurve.h"
#include "projections/pseudoconic/PseudoconicFamily.h"

#include <memory>

namespace PseudoconicFamily {

// A registered projection by name, its first aspect on the unit sphere with the latitudes given
// (label, degrees), each guarded by a StandardParallelWithPolesFilter. ProjectionManagerError 1
// when the name is not registered.
std::shared_ptr<IProjection> Component(const char* name, std::initializer_list<LatitudeDefault> latitudes);

struct PseudoconicEA : Formulas {
    static constexpr auto kHooks = kit::Provides<PseudoconicEA>(kit::Hook::kInDomain);
    static constexpr const char* kWeight = "Weight of Bonne";
    static constexpr const char* kPhi1 = "\xCF\x86\xE2\x82\x81";
    static constexpr const char* kPhi2 = "\xCF\x86\xE2\x82\x82";
    static constexpr const char* kPhi3 = "\xCF\x86\xE2\x82\x83";
    explicit PseudoconicEA(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlineLinePoles(projection); }

    // The formulas' image, y0 added.
    Vector2 Blend(double phi, double lambda) const noexcept;

    double W, invW, s1, c1, k1, s2, tan3, B, phi3, y0 = 0;
    std::shared_ptr<IProjection> component;
};

struct AlbersBonne : Formulas {
    static constexpr auto kHooks = kit::Provides<AlbersBonne>(kit::Hook::kInDomain);
    static constexpr const char* kInitial = "Initial projection";
    static constexpr const char* kWeight = "Weight of terminal projection";
    explicit AlbersBonne(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlineLinePoles(projection); }

    std::shared_ptr<IProjection> albers, bonne, auxiliary;
    double K, invK, scaleA = 1, scaleB = 1, e = 0;
    bool initialAlbers;
};

// The image of a pole under `projection`'s forward, divided by `divisor`: the north pole from
// longitude -pi to pi, the south pole from pi to -pi. Holds the projection alive.
class AlbersPole final : public IParametricCurve {
public:
    AlbersPole(std::shared_ptr<const IProjection> projection, double divisor, bool north) noexcept
        : fProjection(std::move(projection)), fScale(1 / divisor), fNorth(north) {}
    Vector2 Evaluate(UnitInterval t) const override;

private:
    std::shared_ptr<const IProjection> fProjection;
    double fScale;
    bool fNorth;
};

// The blend parameters every Albers-Lambert component reads.
inline constexpr const char* kComponentWeight = "Weight of Lambert";

// From the Albers conic (weight 0) to the Lambert azimuthal map (weight 1).
struct AlbersLambert : Formulas {
    static constexpr auto kHooks = kit::Provides<AlbersLambert>(kit::Hook::kInDomain);
    explicit AlbersLambert(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    // The sine of the matching Albers' first parallel for the scaled radii a and b of the blended
    // parallels (negative for a cone that opens to the south); tolerance 1e-9.
    static double FindSinPhi4(double a, double b);

    std::shared_ptr<IProjection> blended, matching, lambert;
    std::shared_ptr<const CoordinateRotation> rotation;
    double w, iw, phi0, phi3, phi4;
};

// From the Lambert azimuthal map (weight 0) to the Albers conic (weight 1).
struct LambertAlbers : Formulas {
    static constexpr auto kHooks = kit::Provides<LambertAlbers>(kit::Hook::kInDomain);
    explicit LambertAlbers(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
    // The oblique Lambert map's inverse: NaN beyond the radius 2.
    Spherical ObliqueInverse(const Vector2& p) const noexcept;

    std::shared_ptr<IProjection> albers, lambert;
    std::shared_ptr<const CoordinateRotation> rotation;
    std::shared_ptr<const InverseCoordinateRotation> back;
    double w, iw, n, invN, rho0, u, su, cu, s1, c1Squared;
};

// The catalogue entry: picks the end, builds one component with its own weight, and is that
// component. A component weight outside [0, 1] throws IntRangeError (0 below, 1 above).
struct AlbersLambertHomotopy : Formulas {
    static constexpr auto kHooks = kit::Provides<AlbersLambertHomotopy>(kit::Hook::kInDomain);
    static constexpr const char* kInitial = "Initial projection";
    static constexpr const char* kWeight = "Weight of terminal projection";
    explicit AlbersLambertHomotopy(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    std::shared_ptr<IProjection> component;
};

}  // namespace PseudoconicFamily

class PseudoconicEAEquatorial final : public kit::Aspect<PseudoconicEAEquatorial, PseudoconicFamily::PseudoconicEA> {
public:
    using Aspect::Aspect;
};
class AlbersBonne final : public kit::Aspect<AlbersBonne, PseudoconicFamily::AlbersBonne> {
public:
    using Aspect::Aspect;
};
class AlbersLambert final : public kit::Aspect<AlbersLambert, PseudoconicFamily::AlbersLambert> {
public:
    using Aspect::Aspect;
};
class LambertAlbers final : public kit::Aspect<LambertAlbers, PseudoconicFamily::LambertAlbers> {
public:
    using Aspect::Aspect;
};
class AlbersLambertHomotopy final : public kit::Aspect<AlbersLambertHomotopy, PseudoconicFamily::AlbersLambertHomotopy> {
public:
    using Aspect::Aspect;
};
