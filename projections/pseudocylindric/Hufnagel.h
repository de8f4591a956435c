#pragma once
// Hufnagel's family of equal-area maps. The outline meridian is the polar curve
// r(psi) = sqrt(1 + A cos 2 psi + B cos 4 psi), psi running from 0 at the equator to psi_max at
// the pole; the other meridians are it scaled in x with the longitude, and v stretches the map to
// the height:width ratio rho:
//   sin phi = k^2 S(psi) / (4 pi),  S(psi) = sin 2psi (A + 1 - B/2) + 2 psi + sin 4psi (A + B)/2
//                                            + sin 6psi B/2,
//   x = (k v / pi) r(psi) cos psi lambda,  y = (k / v) r(psi) sin psi,
//   k = sqrt(4 pi / S(psi_max)),  v = sqrt(r(psi_max) sin psi_max / (r(0) rho)).
// psi follows phi by Newton's method started in 101-entry tables built at construction; the
// inverse searches the latitude of y exactly and takes the longitude from x.
// A psi_max of exactly 0 is the cylindric equal-area map x = lambda / sqrt(rho pi),
// y = sin phi sqrt(rho pi). Parameters whose tables do not rise strictly throw ProjectionError 2.
// The forward tests the domain and reads the stored longitude; the inverse has no point off the
// map. Flat-pole outline whatever the poles are.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

#include <vector>

namespace PseudocylindricFamily {

struct Hufnagel : Formulas {
    static constexpr auto kHooks = kit::Provides<Hufnagel>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr const char* kPsiMax = "0\u00B0 << \u03A8[max] \u2264 90\u00B0";
    static constexpr const char* kA = "A";
    static constexpr const char* kB = "B";
    static constexpr const char* kRatio = "aspect ratio";
    static constexpr int kTableSize = 101;

    explicit Hufnagel(const kit::Inputs& in);

    double Radius(double psi) const { return lum::Sqrt(lum::Cos(2 * psi) * a + 1 + lum::Cos(4 * psi) * b); }
    double S(double psi) const {
        return lum::Sin(2 * psi) * (a + 1 - b / 2) + 2 * psi + lum::Sin(4 * psi) * ((b + a) / 2) + lum::Sin(6 * psi) * (b / 2);
    }
    // S(psi) - S(psi_max), without the cancellation of the difference, and S'(psi).
    double SFromMaximum(double psi) const;
    double SlopeOfS(double psi) const;
    // psi next to a pole where S'(psi_max) = 0, from k^2/4 (S(psi) - S(psi_max)) = target <= 0.
    double PolarAuxiliary(double target) const;
    double AuxiliaryFromLatitude(double phi) const;
    Vector2 PlaneFromAuxiliary(double psi, double lambda) const {
        double s, c;
        lum::SinCos(psi, s, c);
        const double r = Radius(psi);
        return {k * v * r * kOneOverPi * c * lambda, k * (1 / v) * r * s};
    }

    Vector2 Forward(const Spherical& p) const {
        if (!InWorld(p)) return kit::kNoImage;
        if (cylindric) return {p.longitude * k, lum::Sin(p.latitude) * oneOverK};
        return PlaneFromAuxiliary(AuxiliaryFromLatitude(p.latitude), p.longitude);
    }
    Spherical Inverse(const Vector2& p) const;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }

    bool cylindric = false;
    bool flatTop = false;  // S'(psi_max) = 0: the pole a point
    double a, b;
    double k, oneOverK;  // the cylindric case: 1 / sqrt(rho pi) and sqrt(rho pi)
    double v = 1;
    double rho;
    double psiMax;
    std::vector<double> ordinates, auxiliaries, latitudes;  // q_i = r(psi_i) sin psi_i, psi_i, phi_i
};

}  // namespace PseudocylindricFamily

class HufnagelEquatorial final : public kit::Aspect<HufnagelEquatorial, PseudocylindricFamily::Hufnagel> {
public:
    using Aspect::Aspect;
};
