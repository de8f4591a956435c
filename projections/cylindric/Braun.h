#pragma once
// Braun cylindric, a sphere: a cylinder tangent at the equator, each meridian plane projected
// from a point of the equator's plane behind the axis; x = lambda and
//   from the antipodal point   y = 2 tan(phi/2)                 (poles at +-2),
//   from two fifths of R       y = 1.4 sin phi / (cos phi + 0.4)  (poles at +-3.5).
// The enumeration "Perspective" (0 "Antipodal", 1 "From ⅖R") chooses; an empty parameter array
// is the antipodal form of version 768, an array with the choice reports 769. Inverted by the
// one-dimensional search.

#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct Braun : Formulas {
    static constexpr auto kHooks = kit::Provides<Braun>(kit::Hook::kSearch, kit::Hook::kInDomain, kit::Hook::kVersion);
    static constexpr const char* kPerspective = "Perspective";

    explicit Braun(const kit::Inputs& in) {
        if (in.parameters.Array().Count() == 0) return;
        antipodal = in.parameters.Choice(kPerspective) == 0;
        version = Projection::kVersion + 1;
    }

    double Ordinate(double phi) const {
        if (antipodal) return lum::Tan(phi * 0.5) * 2;
        double s, c;
        lum::SinCos(phi, s, c);
        return s * 1.4 / (c + 0.4);
    }
    std::uint16_t Version() const noexcept { return version; }
    bool IsAntipodal() const noexcept { return antipodal; }

    bool antipodal = true;
    std::uint16_t version = Projection::kVersion;
};

}  // namespace CylindricFamily

class BraunEquatorial final : public kit::Aspect<BraunEquatorial, CylindricFamily::Braun> {
public:
    using Aspect::Aspect;
};
