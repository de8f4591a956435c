/*
 * Builds composite maps by passing points through registered component maps, with plane scalings,
 * a bend or a polynomial between them. Constructors fetch the components and work out the
 * constants; the mapping methods only read them, and Forward first turns away points outside the
 * world. Two maps invert by running their steps backwards, one of them using the other for its
 * northern half; the rest polish a numeric inverse against their own Forward.
 */
#include "projections/lenticular/Vessik.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/methods/NumericalMethods.h"
#include "projection/object/Outline.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/WrappedLongitude.h"
#include "projections/lenticular/LenticularFilters.h"

namespace LenticularFamily {

std::shared_ptr<ProjectionParameterArray> VessikParameters() {
    // 1.35 is both the starting value and what the filter stores for a refused one: 2.5 lies above
    // 2.0 and becomes 1.35.
    return RealParameter(kVessikFitting, 1.35, std::make_shared<VessikFittingFilter>(0.963, 1.35, 2.0));
}

// ---- Vessik 1995 ----

Vessik1995::Vessik1995(const kit::Inputs& in)
    : eckert(Component("Eckert IV", in.projection.GetDatum())),
      mollweide(Component("Mollweide", in.projection.GetDatum())),
      hammer(Component("Hammer", in.projection.GetDatum())),
      k(in.parameters.FilteredReal(kVessikFitting)),
      invK(1 / k) {}

Vector2 Vessik1995::Forward(const Spherical& p) const {
    if (!InWorld(p)) return kNoImage;
    const Vector2 e = eckert->Forward(p);
    const Spherical m = mollweide->Inverse({k * 0.5 * e.x, invK * e.y});
    const Vector2 h = hammer->Forward({m.latitude, m.longitude + m.longitude, m.height});
    return {invK * h.x, k * h.y};
}

Spherical Vessik1995::Inverse(const Vector2& p) const {
    Spherical h = hammer->Inverse({p.x * k, p.y * invK});
    // Forward gave the Hammer a doubled longitude, up to 2 pi, so it must be halved before the
    // world test: 5 radians is really 2.5.
    h.longitude *= 0.5;
    if (!InWorld(h)) return kNoPoint;
    const Vector2 m = mollweide->Forward(h);
    const Spherical e = eckert->Inverse({(invK + invK) * m.x, m.y * k});
    return {e.latitude, e.longitude, e.height};
}

// ---- the curvature family ----

namespace {

// The curvature in degrees through its own filter, which stores its default in place of a value
// it refuses.
double FilteredCurvature(const kit::ParameterReader& parameters, const char* label) {
    const auto& value = parameters.Find<LatitudeParameterValue>(ProjectionParameterValue::kLatitude, label);
    lum::Degrees filtered(value.GetValue());
    // The same object is input and output. VessikCurvatureFilter allows this because it decides
    // validity before it writes; a filter used here must not write first.
    value.GetFilter()->Filter(filtered, filtered);
    return filtered.ToScalar();
}

std::shared_ptr<IProjection> BentComponent(const kit::Inputs& in, const char* name) {
    if (std::string_view(name) != "Hammer") return Component(name, in.projection.GetDatum());
    // The Hammer takes the composite's W, under its own label and filter.
    const double w = in.parameters.FilteredReal(kVessikHammerCurvature);
    return Component(name, in.projection.GetDatum(), RealParameter(kHammerCurvature, w, std::make_shared<HammerFittingFilter>()));
}

}  // namespace

VessikBent::VessikBent(const kit::Inputs& in, const char* name, const char* curvatureLabel, double stretch, bool flat)
    : component(BentComponent(in, name)),
      scale(stretch),
      invScale(1 / stretch),
      flatPoles(flat),
      interrupted(in.parameters.Choice(kInterrupt) == 1) {
    // At 45 degrees mu is 0.785, cotMu 1 and rho0 1.785. A negative curvature makes cotMu and rho0
    // negative too.
    const double mu = FilteredCurvature(in.parameters, curvatureLabel) * kRadiansPerDegree;
    cotMu = 1 / lum::Tan(mu);
    rho0 = mu + cotMu;
    invRho0 = 1 / rho0;
}

Vector2 VessikBent::Forward(const Spherical& p) const {
    if (!InWorld(p)) return kNoImage;
    // Only the quadrant of positive latitude and longitude is computed; the signs come back at the
    // end, so the map is symmetric about both axes.
    const Vector2 v = component->Forward({std::fabs(p.latitude), std::fabs(p.longitude), 0});
    const double rho = rho0 - v.y;
    double s, c;
    lum::SinCos(v.x / rho, s, c);
    // On the equator v.y is 0 and rho equals rho0. With rho0 = 1.785 and v.x = 1, c is 0.847 and
    // so is o, which makes y 0; interrupted, o = 1 leaves y = 0.273 before the stretch, and the
    // halves part.
    const double o = interrupted ? 1 : lum::Sqrt(1 - (s * rho * invRho0) * (s * rho * invRho0));
    return {std::copysign(scale, p.longitude) * (s * rho), std::copysign(invScale, p.latitude) * ((cotMu - c * rho) - (cotMu - rho0 * o))};
}

IProjection::Boundary VessikBent::Outline(const ForwardTransformation& projection) const {
    if (!interrupted) return flatPoles ? FlatPoles(projection) : PointedPoles(projection);
    using namespace BoundingPlaneCurves;
    // The gap's edges run at latitudes e and -e because Forward picks the half by the latitude's
    // sign: a single equator value would give only one bank.
    constexpr double e = kPi - kE8;
    const auto at = [&projection](double phi, double lambda) { return projection.Forward({phi, lambda, 0}); };
    std::vector<std::shared_ptr<IParametricCurve>> edges;
    // Each edge starts at the latitude and longitude where the one before ended, and the last
    // returns to this start, so edges cannot be reordered or dropped singly.
    edges.push_back(MakeMeridian(projection, -kPi, -kHalfPi, -e));
    edges.push_back(MakeParallel(projection, -e, -kPi, -e, 1));
    edges.push_back(LineCurve::Create(at(-e, -e), at(e, -e)));
    edges.push_back(MakeParallel(projection, e, -e, -kPi, 0));
    edges.push_back(MakeMeridian(projection, -kPi, e, kHalfPi));
    if (flatPoles) edges.push_back(MakeParallel(projection, kHalfPi, -kPi, kE8, 1));
    edges.push_back(MakeMeridian(projection, kE8, kHalfPi, e));
    edges.push_back(MakeParallel(projection, e, kE8, e, 0));
    edges.push_back(LineCurve::Create(at(e, e), at(-e, e)));
    edges.push_back(MakeParallel(projection, -e, e, kE8, 1));
    edges.push_back(MakeMeridian(projection, kE8, -e, -kHalfPi));
    if (flatPoles) edges.push_back(MakeParallel(projection, -kHalfPi, kE8, -kPi, 0));
    return kit::OutlineOf(edges);
}

// ---- Vessik asymmetric ----

VessikAsymmetricMap::VessikAsymmetricMap(const kit::Inputs& in)
    : north(Component("Vessik 1995", in.projection.GetDatum(), VessikParameters())),
      south(Component("McBryde-Thomas II", in.projection.GetDatum(), std::make_shared<ProjectionParameterArray>())),
      k(in.parameters.FilteredReal(kAsymmetricFitting)),
      invK(1 / k),
      xScale(-kPi / south->Forward({0, -kPi, 0}).x),
      invXScale(1 / xScale) {}

Vector2 VessikAsymmetricMap::Forward(const Spherical& p) const {
    if (!InWorld(p)) return kNoImage;
    Vector2 v = north->Forward(p);
    // The axis itself stays with the northern map. The southern one meets it there because xScale
    // brings its equator to the same width, -pi at longitude -pi.
    if (v.y < 0) {
        Spherical reading{v.y * invK, 0, 0};
        // With k = 1.62, the image (1, -0.81) reads as latitude -0.5 and longitude 1 / 0.878 =
        // 1.14. Inverse undoes this with WrappedLongitude::Value, so the two must change together.
        WrappedLongitude::Set(reading, v.x / lum::Cos(reading.latitude));
        const Vector2 s = south->Forward(reading);
        v = {xScale * s.x, invXScale * k * s.y};
    }
    return v;
}

Spherical VessikAsymmetricMap::Inverse(const Vector2& p) const {
    Vector2 q = p;
    if (p.y < 0) {
        // The unscaled x: McBryde-Thomas II's longitude is proportional to x along a parallel, so
        // 1/d is applied to the longitude it gives.
        const Spherical r = south->Inverse({p.x, p.y * (xScale * invK)});
        if (!(r.latitude == r.latitude && r.longitude == r.longitude)) return kNoPoint;
        q = {lum::Cos(r.latitude) * WrappedLongitude::Value(r) * invXScale, r.latitude * k};
    }
    const Spherical s = north->Inverse(q);
    if (s.latitude == s.latitude || !(p.y < 0)) return s;
    // South of the axis the reading and McBryde-Thomas II's inverse put the images of the South
    // Pole's curve, and of points next to it, a unit or two in the last place beyond Vessik 1995's
    // own, which its inverse refuses: pulled towards the origin by 8, then 128 units, the point
    // is taken where its image is p within the pull (which the plane maps between stretch by
    // less than 4).
    const double size = std::fmax(std::fabs(p.x), std::fabs(p.y));
    for (const double pull : {8 * lum::kUnitRoundoff, 128 * lum::kUnitRoundoff}) {
        const Spherical t = north->Inverse({q.x - q.x * pull, q.y - q.y * pull});
        // A latitude unequal to itself is NaN, meaning this pull still gave no point; the larger
        // pull is tried next.
        if (t.latitude != t.latitude) continue;
        const Vector2 image = Forward(t);
        // With size 2 and the pull of 8 units, each coordinate may differ from p by (32 + 32) * 2
        // = 128 units. If neither pull passes, the NaN result s is returned.
        const double allowed = (pull * 4 + 32 * lum::kUnitRoundoff) * size;
        if (std::fabs(image.x - p.x) <= allowed && std::fabs(image.y - p.y) <= allowed) return t;
    }
    return s;
}

// ---- smooth Vessik-Snyder ----

namespace {

// Horner's rule over coefficients, highest power first; none: 0.
double Horner(double t, const std::vector<double>& coefficients) {
    // For t = 2 and coefficients 2, 3, 4 the value runs 2, 7, 18.
    double value = 0;
    for (const double c : coefficients) value = value * t + c;
    return value;
}

}  // namespace

SmoothVessikSnyderMap::SmoothVessikSnyderMap(const kit::Inputs& in)
    : pointed(Component("Vessik-Snyder pointed-pole", in.projection.GetDatum())),
      flat(Component("McBryde-Thomas flat-pole sinusoidal", in.projection.GetDatum())),
      equatorScale(flat->Forward({0, -kPi, 0}).x * -kOneOverPi) {
    std::vector<double> ordinates;
    for (unsigned i = 0; i <= kDegree; ++i) {
        // Seven samples, i = 0 to 6, fix a polynomial of degree 6; i = 3 samples longitude pi / 2.
        // The western x is negated to give a positive ordinate.
        const double lambda = i * ((1.0 / kDegree) * kPi);
        abscissas.push_back(lambda * equatorScale);
        ordinates.push_back(-pointed->Forward({0, -lambda, 0}).x);
    }
    NumericalMethods::PolynomialCoefficients(abscissas, ordinates, coefficients);
    // The leading 0 leaves Horner's result unchanged and keeps this list as long as coefficients.
    // The loop then adds 6 c0, 5 c1, down to 1 c5; the constant c6 drops out.
    derivative.push_back(0);
    for (unsigned j = 0; j < kDegree; ++j) derivative.push_back((kDegree - j) * coefficients[j]);
}

Vector2 SmoothVessikSnyderMap::Forward(const Spherical& p) const {
    if (!InWorld(p)) return kNoImage;
    const Vector2 v = flat->Forward(p);
    const double m = std::fabs(v.x);
    const double x = Horner(m, coefficients);
    // Both polynomials must be taken at the same m: where P widens x by 1.1, y shrinks by 1.1. The
    // derivative must therefore not vanish within the map's width.
    return {v.x < 0 ? -x : x, v.y * (1 / Horner(m, derivative))};
}

}  // namespace LenticularFamily
