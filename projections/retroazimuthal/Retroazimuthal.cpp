/*
 * Maps the globe so that the bearing to a target can be read off the plane, in three forms, each
 * with its outline. The two Hammer halves share HammerCommon's formula and differ in the
 * longitudes they admit. Littrow also inverts, through a quadratic whose result Newton's method
 * refines. Craig's constructor finds the cut longitudes l1 and l2 and builds the fold curve;
 * Forward and Outline both read these, so their limits must agree.
 */
#include "projections/retroazimuthal/Retroazimuthal.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/curves/CircleCurve.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/methods/NumericalMethods.h"
#include "numerics/planepath/PlanePath.h"
#include "projection/object/Outline.h"
#include "projections/lenticular/LenticularFamily.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <vector>

namespace Retroazimuthal {

using lum::kHalfPi;
using lum::kPi;
using Curve = std::shared_ptr<IParametricCurve>;

namespace {

// Several plane paths, each of its curves in order, finished (closed or open as their ends meet).
IProjection::Boundary RetroPaths(const std::vector<std::vector<Curve>>& paths) {
    auto list = std::make_shared<std::vector<std::shared_ptr<IPlanePath::IWritable>>>();
    for (const auto& curves : paths) {
        const auto path = IPlanePath::NewWritable();
        for (const Curve& c : curves) path->AddCurve(c);
        path->Finish();
        list->push_back(path);
    }
    return IPlanePath::ToReadable(list);
}

// x is the arc's starting point, not its centre: every call passes radius cos(startAngle), the
// circles here being centred on the origin.
Curve Arc(double x, double radius, double startAngle, double sweep) { return CircleCurve::Create({x, 0}, radius, startAngle, sweep); }

}  // namespace

// ---- Hammer ----

HammerCommon::HammerCommon(const kit::Inputs& in) : phi1(in.parameters.Latitude(kLatitudeOfOrigin) * lum::kRadiansPerDegree) {
    lum::SinCos(phi1, sinPhi1, cosPhi1);
}

// The image lies at the great-circle distance acos c from the origin, and the origin lies from it
// at the target's bearing. With phi1 = 0, the equator's point 90 degrees east has k = pi/2 and the
// image (pi/2, 0): target due west.
Vector2 HammerCommon::Image(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    double sPhi, cPhi, sLambda, cLambda;
    lum::SinCos(phi, sPhi, cPhi);
    lum::SinCos(lambda, sLambda, cLambda);
    const double c = cosPhi1 * cPhi * cLambda + sinPhi1 * sPhi;
    double k;
    // k = acos c / sqrt(1 - c^2). At the target c may round to 1 or past it, where the quotient
    // fails and its limit is 1. Near c = 0 a series serves; its first omitted term, (8/15) c^5, is
    // below 1e-15.
    if (c >= 1)
        k = 1;
    else if (std::fabs(c) < 0.001)
        k = (((c * 0.5890486225480862 - 0.6666666666666666) * c + 0.7853981633974483) * c - 1) * c + 1.5707963267948966;
    else
        k = lum::Acos(c).ToScalar() / lum::Sqrt(1 - c * c);
    // The target's antipode is the whole circle of radius pi: no one point.
    if (!std::isfinite(k)) return kit::kNoImage;
    // y is phi + phi1 + pi brought below pi: phi = 20 and phi1 = 30 degrees give 230, then -130.
    // The test sees the raw longitude, so +pi takes the general formula.
    if (lambda == -kPi) {
        // On the antimeridian itself: the limit of the general y from the east.
        double y = phi + kPi + phi1;
        while (y >= kPi) y -= 2 * kPi;
        return {cosPhi1 * k * sLambda, y};
    }
    return {cosPhi1 * sLambda * k, -(sinPhi1 * cPhi - cosPhi1 * sPhi * cLambda) * k};
}

bool HammerBack::InDomain(const Spherical& p) const noexcept {
    return kit::InWorld(p) && std::fabs(Angle::NormalizedRadians(p.longitude)) >= kHalfPi;
}

Vector2 HammerBack::Forward(const Spherical& p) const noexcept { return InDomain(p) ? Image(p) : kit::kNoImage; }

bool HammerFront::InDomain(const Spherical& p) const noexcept {
    return kit::InWorld(p) && std::fabs(Angle::NormalizedRadians(p.longitude)) <= kHalfPi;
}

Vector2 HammerFront::Forward(const Spherical& p) const noexcept { return InDomain(p) ? Image(p) : kit::kNoImage; }

IProjection::Boundary HammerBack::Outline(const ForwardTransformation& projection) const {
    const double s = std::copysign(1.0, phi1), a0 = s > 0 ? 0 : kPi;
    // Distances from the target to the farther and the nearer pole, the radii of the circles onto
    // which the poles map: phi1 = 30 degrees gives 120 and 60, and so does -30.
    const double bigR = s * (s * kHalfPi + phi1), smallR = s * (s * kHalfPi - phi1);
    using BoundingPlaneCurves::MakeMeridian;
    // First the rim at distance pi. Then a closed loop of the farther pole's half circle, a side
    // meridian, a half circle at the nearer pole's radius and the other meridian. Last, an open
    // path: the half circle that the nearer pole itself draws in this half.
    return RetroPaths({
        {Arc(kPi, kPi, 0, -2 * kPi)},
        {Arc(s * kHalfPi + phi1, bigR, 2 * kPi - a0, kPi), MakeMeridian(projection, -s * kHalfPi, -s * kHalfPi, s * kHalfPi),
         Arc(phi1 - s * kHalfPi, smallR, kPi - a0, -kPi), MakeMeridian(projection, s * kHalfPi, s * kHalfPi, -s * kHalfPi)},
        {Arc(phi1 - s * kHalfPi, smallR, kPi - a0, kPi)},
    });
}

IProjection::Boundary HammerFront::Outline(const ForwardTransformation& projection) const {
    const double s = std::copysign(1.0, phi1), a0 = s > 0 ? 0 : kPi;
    const double smallR = s * (s * kHalfPi - phi1);
    using BoundingPlaneCurves::MakeMeridian;
    return kit::OutlineOf({MakeMeridian(projection, -s * kHalfPi, -s * kHalfPi, s * kHalfPi), Arc(phi1 - s * kHalfPi, smallR, kPi - a0, -kPi),
                           MakeMeridian(projection, s * kHalfPi, s * kHalfPi, -s * kHalfPi),
                           BoundingPlaneCurves::MakeParallel(projection, -s * kHalfPi, s * kHalfPi, -s * kHalfPi, s < 0 ? 1 : 0)});
}

// ---- Littrow ----

const char* const Littrow::kExtentXML =
    "<boundary inside='0.0, 0.0'>\n"
    "  <path>\n"
    "    <segment start='0.0, -89.999999999999' middle='30.0, -89.999999999999' end='60.0, -89.999999999999' />\n"
    "    <segment start='60.0, -89.999999999999' middle='60.0, -45.0' end='60.0, 0.0' />\n"
    "    <segment start='60.0, 0.0' middle='60.0, 45.0' end='60.0, 89.999999999999' />\n"
    "    <segment start='60.0, 89.999999999999' middle='30.0, 89.999999999999' end='0.0, 89.999999999999' />\n"
    "    <segment start='0.0, 89.999999999999' middle='-30.0, 89.999999999999' end='-60.0, 89.999999999999' />\n"
    "    <segment start='-60.0, 89.999999999999' middle='-60.0, 45.0' end='-60.0, 0.0' />\n"
    "    <segment start='-60.0, 0.0' middle='-60.0, -45.0' end='-60.0, -89.999999999999' />\n"
    "    <segment start='-60.0, -89.999999999999' middle='-30.0, -89.999999999999' end='0.0, -89.999999999999' />\n"
    "  </path>\n"
    "</boundary>\n";

// Scaled by cos phi cos phi1, the vector from the image to (0, tan phi1) points along the bearing
// to latitude phi1 on the central meridian, so any point there serves as target.
Vector2 Littrow::Forward(const Spherical& p) const noexcept {
    if (std::fabs(p.latitude) == kHalfPi) return kit::kNoImage;
    if (!(std::fabs(Angle::NormalizedRadians(p.longitude)) <= kHalfPi)) return kit::kNoImage;
    double sPhi, cPhi, sLambda, cLambda;
    lum::SinCos(p.latitude, sPhi, cPhi);
    lum::SinCos(p.longitude, sLambda, cLambda);
    const double k = 1 / cPhi;
    return {sLambda * k, cLambda * sPhi * k};
}

Spherical Littrow::Inverse(const Vector2& p) const noexcept {
    const double x = p.x, y = p.y;
    // The central meridian: sin lambda = 0 and y = tan phi (the quotient below has no value).
    if (x == 0) return {lum::Atan(y).ToScalar(), 0, 0};
    double c1, c2;
    // The unknown is c = sin^2 lambda. The polynomial is x^2 at c = 0 and -y^2 at c = 1, so a root
    // lies between. Latitude 45, longitude 30 degrees has x^2 = 0.5 and y^2 = 0.75: the roots are
    // 2 and 0.25, and sin lambda = 0.5.
    lum::SolveQuadratic(1, -(y * y + x * x + 1), x * x, c1, c2);
    double c = c1;
    if (!(c >= 0 && c <= 1)) c = c2;
    if (!(c >= 0 && c <= 1)) return kit::kNoPoint;
    const double d = std::copysign(lum::Sqrt(c), x);
    double e = d / x;
    // On the equator e is 1 exactly, which the rounding of the smaller root may carry past.
    if (e > 1 && e < 1 + 1e-12) e = 1;
    if (!(e >= 0 && e <= 1)) return kit::kNoPoint;
    // acos and asin lose half the digits next to the equator and next to longitude +-90 degrees:
    // Newton's method on the forward restores them.
    return LenticularFamily::PolishInverse(*this, p, {std::copysign(lum::Acos(e).ToScalar(), y), lum::Asin(d).ToScalar(), 0});
}

bool Littrow::InDomain(const Spherical& p) const noexcept {
    return std::fabs(Angle::NormalizedRadians(p.longitude)) <= kHalfPi && std::fabs(p.latitude) <= kHalfPi * kPoleFactor;
}

IProjection::Boundary Littrow::Outline(const ForwardTransformation& projection) {
    using BoundingPlaneCurves::MakeMeridian;
    using BoundingPlaneCurves::MakeParallel;
    // The side meridians are split at the equator because they double back there: at longitude 90
    // degrees x = 1 / cos phi and y = 0, so the image runs in to x = 1 and out again.
    const double h = kHalfPi, top = kPoleFactor * h;
    return kit::OutlineOf({MakeMeridian(projection, -h, 0, top), MakeParallel(projection, top, -h, h, 1), MakeMeridian(projection, h, top, 0),
                           MakeMeridian(projection, h, 0, -top), MakeParallel(projection, -top, h, -h, 0), MakeMeridian(projection, -h, -top, 0)});
}

// ---- Craig ----

namespace {

// lambda / sin lambda, its series where lambda^6 is below 2^-53.
double CraigRatio(double lambda) noexcept {
    const double l2 = lambda * lambda;
    if (l2 * l2 * l2 < 1.1102230246251565e-16) return ((l2 * 0.00205026455026455 + 0.019444444444444445) * l2 + 0.16666666666666666) * l2 + 1;
    return lambda / lum::Sin(lambda);
}

// tan(x) k - x: its root in (pi/2, pi) is where the pole line reaches -|yL| (k = -|yL|).
class CraigFindLforY final : public ScalarFunction {
public:
    explicit CraigFindLforY(double k) : fK(k) {}
    double Evaluate(double x) const override { return lum::Tan(x) * fK - x; }

private:
    double fK;
};

// Zero where (x / sin x) sqrt(c^2 + cos^2 x) = -a: the fold envelope at the y limit.
class CraigFindLforMin final : public ScalarFunction {
public:
    CraigFindLforMin(double a, double c) : fA(a), fC(c), fInvC(1 / c), fInvC2(1 / (c * c)) {}
    double Evaluate(double x) const override {
        double s, co;
        lum::SinCos(x, s, co);
        return lum::Sqrt(co * co * fInvC2 + 1) * (s * fA) / x + co * co * fInvC + fC;
    }

private:
    double fA, fC, fInvC, fInvC2;
};

}  // namespace

// The fold's y has the sign opposite to fS. For phi1 = 30 degrees and lambda = 0 it is -sqrt(1/3 +
// 1) = -1.1547, which Craig::Forward also gives at the fold latitude, -60 degrees.
Vector2 CraigBound::Evaluate(UnitInterval t) const {
    const double lambda = t.Value() * fSpan + fStart;
    const double c = lum::Cos(lambda);
    const double q = fS * fS + c * c;
    const double sigma = fS < 0 ? -1 : 1;
    return {lambda, -sigma * CraigRatio(lambda) * (q / lum::Sqrt(q))};
}

double CraigBound::MinLongitude() const noexcept {
    double a = fStart;
    const double b = fStart + fSpan;
    if (b == b && !(b > a)) a = b;
    return Angle::NormalizedRadians(a);
}

double CraigBound::MaxLongitude() const noexcept {
    double a = fStart;
    const double b = fStart + fSpan;
    if (b == b && !(b < a)) a = b;
    return Angle::NormalizedRadians(a);
}

// Here the derivative of y along the meridian, proportional to cos lambda cos phi + tan phi1 sin
// phi, is zero; past this latitude the map would fold back over itself.
double CraigBound::FoldLatitude(double lambda) const noexcept { return -lum::Atan(lum::Cos(lambda) * fInvS).ToScalar(); }

Craig::Craig(const kit::Inputs& in)
    : phi1(in.parameters.Latitude(kLatitudeOfOrigin) * lum::kRadiansPerDegree * lum::kDegreesPerRadian * lum::kRadiansPerDegree),
      tanPhi1(lum::Tan(phi1)), yLimit(phi1 * -8) {
    if (tanPhi1 == 0) {
        // A target on the equator: no cut, the central hemisphere between the pole lines.
        l1 = l2 = kHalfPi;
    } else {
        const double limit = std::fabs(yLimit);
        // On the pole line |y| = |lambda cot lambda|. For phi1 = 30 degrees the limit is 4.189 and
        // l1 about 2.588 rad (148 degrees).
        l1 = NumericalMethods::FindRoot(kHalfPi, 3, kPi, 1e-12, CraigFindLforY(-limit));
        // The fold lies farther out in y than the pole line at l1, so it meets the limit earlier
        // and l1 can bound the search: about 2.507 rad for phi1 = 30 degrees.
        l2 = NumericalMethods::FindRoot(kHalfPi, (l1 + kHalfPi) * 0.5, l1, 1e-12, CraigFindLforMin(-limit, std::fabs(tanPhi1)));
    }
    bound = std::make_shared<CraigBound>(tanPhi1, std::copysign(l2, tanPhi1), -std::copysign(l2, tanPhi1));
}

Vector2 Craig::Forward(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return kit::kNoImage;
    const double lambdaN = Angle::NormalizedRadians(p.longitude);
    double sPhi, cPhi, sLambda, cLambda;
    lum::SinCos(p.latitude, sPhi, cPhi);
    lum::SinCos(p.longitude, sLambda, cLambda);
    const double t = cPhi * tanPhi1;
    const double l2 = lambdaN * lambdaN;
    double y;
    // Series of lambda cot lambda and lambda / sin lambda in lambda^2, since the quotient below is
    // 0 / 0 on the central meridian.
    if (l2 * l2 * l2 < 1.1102230246251565e-16) {
        const double poly = ((t * 0.00205026455026455 + sPhi * 0.0021164021164021165) * l2 + sPhi * 0.022222222222222223 + t * 0.019444444444444445) * l2 +
                            sPhi * 0.3333333333333333 + t * 0.16666666666666666;
        y = sPhi - poly * l2 - t;
    } else {
        y = (cLambda * sPhi - t) * lambdaN / sLambda;
    }
    // On the antimeridian itself y has no finite value.
    if (!std::isfinite(y)) return kit::kNoImage;
    Vector2 result{lambdaN, y};
    const double fold = -lum::Atan(cLambda * bound->InverseS()).ToScalar();
    // The comparisons are strict so that the fold itself keeps its image: Outline takes its
    // corners b and c exactly there.
    if ((tanPhi1 >= 0 && fold > p.latitude) || (tanPhi1 < 0 && p.latitude > fold)) return kit::kNoImage;
    // The y limit cuts only beyond the fold curve's ends. The 1e-8 slack admits Outline's corners
    // on the limit, whose longitudes are numerical roots.
    if (lambdaN < bound->MinLongitude() || lambdaN > bound->MaxLongitude()) {
        if ((tanPhi1 >= 0 && y < yLimit - 1e-8) || (tanPhi1 < 0 && y > yLimit + 1e-8)) return kit::kNoImage;
    }
    return result;
}

bool Craig::InDomain(const Spherical& p) const noexcept {
    const Vector2 v = Forward(p);
    // Relies on kNoImage having NaN coordinates, the only values unequal to themselves.
    return v.x == v.x && v.y == v.y;
}

IProjection::Boundary Craig::Outline(const ForwardTransformation& projection) const {
    using BoundingPlaneCurves::MakeParallel;
    // The two pole lines, y = +-lambda cot lambda, meet at longitude +-90 degrees, where y = 0,
    // and so close without side curves.
    if (tanPhi1 == 0) return kit::OutlineOf({MakeParallel(projection, kHalfPi, -kHalfPi, kHalfPi, 1), MakeParallel(projection, -kHalfPi, kHalfPi, -kHalfPi, 0)});
    const double fold = bound->FoldLatitude(l2);
    const auto at = [this](double phi, double lambda) { return Forward({phi, lambda, 0}); };
    if (tanPhi1 > 0) {
        const Vector2 a = at(kHalfPi, l1), b = at(fold, l2), c = at(fold, -l2), d = at(kHalfPi, -l1);
        // a and b both lie at y = yLimit, as do c and d, so straight segments join the pole line's
        // ends to those of the fold curve.
        return kit::OutlineOf({MakeParallel(projection, kHalfPi, -l1, l1, 1), LineCurve::Create(a, b), bound, LineCurve::Create(c, d)});
    }
    const Vector2 a = at(-kHalfPi, -l1), b = at(fold, -l2), c = at(fold, l2), d = at(-kHalfPi, l1);
    return kit::OutlineOf({MakeParallel(projection, -kHalfPi, l1, -l1, 0), LineCurve::Create(a, b), bound,
                           LineCurve::Create(c, d)});
}

}  // namespace Retroazimuthal
