#pragma once
// Table-driven world maps in the manner of Flex Projector: four tables, each sampled at fixed
// steps and interpolated by a cubic spline, give the spacing of the meridians M (every 15 degrees
// of longitude), and the length Lg, the distance D and the bending Bd of the parallels (every 5
// degrees of latitude); with the scale s and the vertical factor k (the height-to-width ratio a
// of the pole's y over the x of the equator at 180 degrees):
//   x = s (lambda + sign(lambda) (pi/12) M(|lambda| 12/pi)) Lg(|phi| 36/pi)
//   y = s k pi sign(phi) D(|phi| 36/pi), then bent: y (1 + m cos(lambda/2)) for m = Bd < 0, else
//       y (1 - m |cos(lambda/2)|).
// A4 is such a map. Natural Earth is one without bending (y of the latitude alone), offered with
// the Natural Earth polynomial as a second computational style:
//   x = lambda (0.8707 - 0.131979 phi^2 - 0.013791 phi^4 + 0.003971 phi^10 - 0.001529 phi^12)
//   y = phi (1.007226 + 0.015085 phi^2 - 0.044475 phi^6 + 0.028874 phi^8 - 0.005916 phi^10).
// The table style maps only the world (NaN outside it), the polynomial every point. Natural Earth
// inverts exactly in both styles (y of the latitude alone, x linear in the longitude); A4 through
// the generic numeric inverse.

#include "numerics/methods/Spline.h"
#include "projections/miscellaneous/MiscellaneousFamily.h"

#include <memory>

namespace MiscellaneousFamily {

// The four splines of one map and its constants.
struct FlexTables {
    std::shared_ptr<const Spline> meridians, lengths, distances, bending;
    double a, s;
};

// A spline through (i, table[i]) for i up to the first NaN of `table`; a NaN slope is a natural end.
std::shared_ptr<const Spline> MakeTableSpline(const double* table, double startSlope, double endSlope);

struct FlexMap {
    explicit FlexMap(const FlexTables& tables);
    // The table forward; NaN outside the world.
    Vector2 Table(const Spherical& p) const noexcept;

    FlexTables tables;
    double k;  // k = X180 a / Ypole
};

struct A4 : Formulas, FlexMap {
    static constexpr auto kHooks = kit::Provides<A4>(kit::Hook::kInDomain);
    static const FlexTables& Tables();
    A4() : FlexMap(Tables()) {}

    Vector2 Forward(const Spherical& p) const noexcept { return Table(p); }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlineLinePoles(projection); }
};

struct NaturalEarth : Formulas, FlexMap {
    static constexpr auto kHooks = kit::Provides<NaturalEarth>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static constexpr const char* kStyle = "Computational style";
    static constexpr std::uint16_t kSpline = 0, kPolynomial = 1;
    static const FlexTables& Tables();
    explicit NaturalEarth(const kit::Inputs& in);

    // Of the longitude as given: the table style maps the world only, the polynomial any point.
    Vector2 Forward(const Spherical& p) const noexcept {
        if (style == kSpline && !InWorld(p)) return kit::kNoImage;
        return {Abscissa(p.latitude, p.longitude), Ordinate(p.latitude)};
    }
    double Ordinate(double phi) const noexcept;
    double Abscissa(double phi, double lambda) const noexcept;
    // The latitude by Newton's method on the polynomial (from a table of its latitudes; the table
    // style searches its spline), then the longitude x / Width; NaN off the map.
    Spherical Inverse(const Vector2& p) const noexcept;
    // The longitude of x on the parallel phi; NaN off the map.
    double LongitudeAt(double x, double phi) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlineLinePoles(projection); }

    // The factor of lambda in x at phi.
    double Width(double phi) const noexcept;

    std::uint16_t style;
};

}  // namespace MiscellaneousFamily

class A4 final : public kit::Aspect<A4, MiscellaneousFamily::A4> {
public:
    using Aspect::Aspect;
};
class NaturalEarth final : public kit::Aspect<NaturalEarth, MiscellaneousFamily::NaturalEarth> {
public:
    using Aspect::Aspect;
};
