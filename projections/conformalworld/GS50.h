#pragma once
// The GS50 map of the 50 United States: an oblique stereographic projection about (45 N, 120 W)
// (on an ellipsoid, of the conformal latitude) bent by a complex polynomial of degree 10 whose
// coefficients were fitted for the sphere, the Clarke 1866 and the GRS 1980 ellipsoid. The map
// covers the quadrangle 17..76 N, 179 E eastward across 180 to 64 W (limits included); any other
// point has no image. Plane units: the datum's semimajor axis. No closed inverse.

#include "numerics/ellipsoid/AuxiliaryLatitude.h"
#include "numerics/elliptic/Moduli.h"
#include "projections/conformalworld/ConformalWorldFamily.h"

#include <array>

namespace ConformalWorldFamily {

// The coefficients A_j + i B_j of z^j, j = 1..10.
using GS50Coefficients = std::array<std::array<double, 2>, 10>;

inline constexpr GS50Coefficients kGS50Sphere{{{0.984299, 0.0},
                                               {0.0211642, 0.0037608},
                                               {-0.1036018, -0.0575102},
                                               {-0.0329095, -0.0320119},
                                               {0.0499471, 0.1223335},
                                               {0.026046, 0.0899805},
                                               {0.0007388, -0.1435792},
                                               {0.0075848, -0.1334108},
                                               {-0.0216473, 0.0776645},
                                               {-0.0225161, 0.0853673}}};
inline constexpr GS50Coefficients kGS50Clarke1866{{{0.9827497, 0.0},
                                                   {0.0210669, 0.0053804},
                                                   {-0.1031415, -0.0571664},
                                                   {-0.0323337, -0.0322847},
                                                   {0.0502303, 0.1211983},
                                                   {0.0251805, 0.0895678},
                                                   {-0.0012315, -0.1416121},
                                                   {0.0072202, -0.1317091},
                                                   {-0.0194029, 0.0759677},
                                                   {-0.0210072, 0.0834037}}};
inline constexpr GS50Coefficients kGS50GRS80{{{0.9827669300852031, 0.0},
                                              {0.021063993142462, 0.0053827307683637},
                                              {-0.103151905030827, -0.057159493324841},
                                              {-0.0323278122713461, -0.0322931464201015},
                                              {0.0502465990291597, 0.1211858816563949},
                                              {0.0251748428655798, 0.0895681289539603},
                                              {-0.0012419966015897, -0.1416068732149881},
                                              {0.0072296265967113, -0.1317056853680969},
                                              {-0.0194046246337975, 0.0759768748394546},
                                              {-0.0210186467297283, 0.0834122452667951}}};

struct GS50Formulas {
    static constexpr std::int32_t kAspectKind = 5;
    static constexpr std::int32_t kBoundaryMode = 0;
    static constexpr double kCentralLongitude = -2.0943951023931953;  // -120 degrees
    static constexpr double kSouth = 0.29670597283903605;              // 17 degrees
    static constexpr double kNorth = 1.3264502315156905;               // 76 degrees
    static constexpr double kWest = 3.12413936106985;                  // 179 degrees
    static constexpr double kEast = -1.117010721276371;                // -64 degrees

    const GS50Coefficients* coefficients;
    Moduli moduli;
    double sinChi1 = lum::kNaN, cosChi1 = lum::kNaN;

    GS50Formulas(const kit::Inputs& in, const GS50Coefficients& table) : coefficients(&table), moduli(in.datum.GetModuli()) {
        const double chi1 = moduli.GetK() == 0 ? kQuarterPi : AuxiliaryLatitude::ConformalFromGeodetic(kQuarterPi, moduli);
        lum::SinCos(chi1, sinChi1, cosChi1);
    }

    static bool InDomain(const Spherical& p) noexcept {
        return InWorld(p) && p.latitude >= kSouth && p.latitude <= kNorth && (p.longitude >= kWest || p.longitude <= kEast);
    }

    Vector2 Forward(const Spherical& p) const noexcept {
        if (!InDomain(p)) return kit::kNoImage;
        double sc, cc, sd, cd;
        ConformalSinCos(p.latitude, sc, cc);
        lum::SinCos(p.longitude - kCentralLongitude, sd, cd);
        const double k = 2 / (cosChi1 * cc * cd + (sinChi1 * sc + 1));
        const double zr = sd * cc * k, zi = (cosChi1 * sc - sinChi1 * cc * cd) * k;
        // sum of (A_j + i B_j) z^j
        double wr = zr, wi = zi, sr = 0, si = 0;
        for (const auto& [A, B] : *coefficients) {
            sr += A * wr - B * wi;
            si += A * wi + B * wr;
            const double r = wr * zr - wi * zi;
            wi = wr * zi + wi * zr;
            wr = r;
        }
        return {sr, si};
    }

    // sin and cos of the conformal latitude chi of phi: on an ellipsoid from the isometric
    // latitude without an angle, tan(pi/4 + chi/2)^2 = ((1 + s)/(1 - s)) X with
    // X = ((1 - e s)/(1 + e s))^e = 1 + m, m = expm1(-2e atanh(e s)): sin chi =
    // (m + s (2 + m)) / (2 + m (1 + s)) and cos chi = 2 cos phi sqrt X / (2 + m (1 + s)).
    void ConformalSinCos(double phi, double& sinChi, double& cosChi) const noexcept {
        double sp, cp;
        lum::SinCos(phi, sp, cp);
        const double e = moduli.GetK();
        if (e == 0) {
            sinChi = sp;
            cosChi = cp;
            return;
        }
        const double t = -2 * e * std::atanh(e * sp);
        const double m = std::expm1(t), den = 2 + m * (1 + sp);
        sinChi = (m + sp * (2 + m)) / den;
        cosChi = 2 * cp * std::exp(0.5 * t) / den;
    }

    // The quadrangle's edges drawn through the map: meridian 179 E up, parallel 76 N eastward
    // across 180, meridian 64 W down, parallel 17 N westward.
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

struct GS50SphereFormulas : GS50Formulas {
    static constexpr auto kHooks = kit::Provides<GS50SphereFormulas>(kit::Hook::kInDomain);
    explicit GS50SphereFormulas(const kit::Inputs& in) : GS50Formulas(in, kGS50Sphere) {}
};
struct GS50Clarke1866Formulas : GS50Formulas {
    static constexpr auto kHooks = kit::Provides<GS50Clarke1866Formulas>(kit::Hook::kInDomain);
    explicit GS50Clarke1866Formulas(const kit::Inputs& in) : GS50Formulas(in, kGS50Clarke1866) {}
};
struct GS50GRS80Formulas : GS50Formulas {
    static constexpr auto kHooks = kit::Provides<GS50GRS80Formulas>(kit::Hook::kInDomain);
    explicit GS50GRS80Formulas(const kit::Inputs& in) : GS50Formulas(in, kGS50GRS80) {}
};

}  // namespace ConformalWorldFamily

class GS50ObliqueSpherical final : public kit::Aspect<GS50ObliqueSpherical, ConformalWorldFamily::GS50SphereFormulas> {
public:
    using Aspect::Aspect;
};
class GS50ObliqueClarke1866 final : public kit::Aspect<GS50ObliqueClarke1866, ConformalWorldFamily::GS50Clarke1866Formulas> {
public:
    using Aspect::Aspect;
};
class GS50ObliqueGRS80 final : public kit::Aspect<GS50ObliqueGRS80, ConformalWorldFamily::GS50GRS80Formulas> {
public:
    using Aspect::Aspect;
};
