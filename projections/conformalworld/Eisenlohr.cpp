#include "projections/conformalworld/Eisenlohr.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "numerics/planepath/PlanePath.h"
#include "projectionbase/ProjectionError.h"
#include "runtime/angles/Angle.h"

#include <complex>

namespace ConformalWorldFamily {

using Complex = std::complex<double>;

EisenlohrFormulas::EisenlohrFormulas(const kit::Inputs&) {
    std::shared_ptr<const IProjectionDescriptor> descriptor;
    try {
        descriptor = ProjectionManager::FindDescriptor(UTF8String(kAugust));
    } catch (const ProjectionManagerError&) {
        throw ProjectionError(ProjectionError::kMissingDependency);
    }
    const auto factory = descriptor->GetAspectList()->At(0);
    const ProjectionCenter origin(0, 0, 0);
    august = factory->Create(std::make_shared<const Datum>(Datum::DefaultSphere()), origin, origin, factory->GetDefaultValues());
}

Spherical EisenlohrFormulas::FirstGuess(const Vector2& p) const noexcept {
    // The tips (0, +-180) map to |x| = F W give or take its rounding, where the outline turns
    // back and Newton's method along it would divide by 0: they are answered here.
    // The tips' own images land up to a few units of roundoff either side of F W; the scale F
    // along the outline puts every other point of the map farther from the tip than that.
    const double c = std::fabs(p.x);
    if (std::fabs(c - F * W) <= 0x1p-48 * F * W && std::fabs(p.y) <= 0x1p-48 * F * W) return {0, std::copysign(kPi, p.x), 0};
    if (c > F * W) return kit::kNoPoint;
    if ((c > 0.2 && std::fabs(p.y) > 2.45) || c > 5.3) {
        // Next to the outline: the outline point of the same |x|, by Newton's method on its
        // parameter d in [0, pi/2] while the steps shrink.
        double d = lum::Sqrt(1 - c * iF * iW) * kHalfPi;
        double s = 0, l = 0, previous = lum::kNaN;
        bool usable = true;
        for (int i = 0; i < 64; ++i) {
            double co;
            lum::SinCos(d, s, co);
            const double t = lum::Sqrt(std::fmax(co * co + co, 0.0));
            const double u = std::log(std::fmax(2 * t + 1 + 2 * co, 0.0));
            l = (2 * t - u) * F;
            const double step = (l - c) * t / (-2 * F * s * co);
            if (step != step) {
                usable = false;
                break;
            }
            if (i > 0 && !(std::fabs(step) < std::fabs(previous))) break;
            d -= step;
            previous = step;
            if (std::isinf(step)) break;
            // The outline's |x| is even in d: a step beyond the tip (1e-9 rad from it, the
            // meridian -180's rounding below +180's) lands on the same point's mirror.
            d = std::fabs(d);
        }
        if (usable) {
            // The outline's own points land a few units of roundoff either side of it: only a
            // point clearly beyond is refused here, the closing forward check judges the rest.
            const double edge = (2 * s - d) * F;
            if (std::fabs(p.y) > edge + 0x1p-40 * F) return kit::kNoPoint;
            const double dx = std::fabs(p.x) - l, dy = std::fabs(p.y) - edge;
            if (dx * dx + dy * dy < 0.01) return {std::copysign(d, p.y), std::copysign(kPi - 128 * 0x1p-53, p.x), 0};
        }
    }
    return august->Inverse({G * p.x, G * p.y});
}

Spherical EisenlohrFormulas::Inverse(const Vector2& p) const noexcept {
    if (!(std::isfinite(p.x) && std::isfinite(p.y))) return kit::kNoPoint;
    Spherical guess = FirstGuess(p);
    if (!InWorld(guess)) return guess;
    double y = p.y;
    // Work in the southern hemisphere.
    const bool north = guess.latitude >= 0;
    if (north) {
        guess.latitude = -guess.latitude;
        y = -y;
    }
    // The map is (y + i x) / (2F) = f(z), z = tan(pi/4 + phi/2) e^(i lambda), with
    // f = (z - 1)/B - atan((z - 1)/(z + 1 + 2 sqrt 2 sqrt z)) and B^2 = z^2 + 4z + 1 + 2 sqrt 2 sqrt z
    // (z + 1). Newton's method runs in q = sqrt z, where B = q^2 + sqrt 2 q + 1: in z itself the
    // square roots' branch cut lies along the meridians +-180, and a step across it (next to the
    // outline) jumps to the other sheet and never comes back.
    const double lambda0 = Angle::NormalizedRadians(guess.longitude);
    double s, c;
    lum::SinCos(lambda0 * 0.5, s, c);
    const double rootTau = lum::Sqrt(lum::Tan(guess.latitude * 0.5 + kQuarterPi));
    Complex q(rootTau * c, rootTau * s);
    const Complex T = Complex(y, p.x) * (iF * 0.5);
    for (int i = 0; i < 40; ++i) {
        const Complex q2 = q * q;
        const Complex u = q2 - 1.0, v = q2 + r2 * q + 1.0, w = q2 + 2.0 * r2 * q + 1.0;
        const Complex f = u / v - std::atan(u / w);
        const Complex df = (2.0 * q * v - u * (2.0 * q + r2)) / (v * v) - (2.0 * q * w - u * (2.0 * q + 2.0 * r2)) / (w * w + u * u);
        const Complex delta = (f - T) / df;
        q -= delta;
        if (std::norm(delta) < 1e-28) break;
    }
    const Complex z = q * q;
    const double phi = 2 * (lum::Atan(std::abs(z)).ToScalar() - kQuarterPi);
    const Spherical point{north ? -phi : phi, 2 * lum::Atan2(q.imag(), q.real()).ToScalar(), 0};
    // A plane point off the map (beyond the notches, where the first guess still lands on the
    // globe, or beyond a tip) has no point whose image it is: the iteration ends elsewhere, or
    // next to the tip its image stops short (by 1e-8 for a point 1e-8 beyond the north tip).
    const Vector2 image = Forward(point);
    if (!(std::hypot(image.x - p.x, image.y - p.y) <= 1e-10 * std::fmax(1.0, std::hypot(p.x, p.y)))) return kit::kNoPoint;
    return point;
}

IProjection::Boundary EisenlohrFormulas::Outline(const ForwardTransformation&) const {
    const std::shared_ptr<IPlanePath::IWritable> path = IPlanePath::NewWritable();
    path->AddCurve(std::make_shared<EisenlohrBoundary>(1, F));
    path->AddCurve(std::make_shared<EisenlohrBoundary>(0, F));
    path->Finish();
    auto paths = std::make_shared<std::vector<std::shared_ptr<IPlanePath::IWritable>>>();
    paths->push_back(path);
    return IPlanePath::ToReadable(paths);
}

std::shared_ptr<IProjectionAnalyzer> EisenlohrFormulas::Analyzer(const Projection& projection) {
    return std::make_shared<EisenlohrAnalyzer>(projection, projection.GetDatum()->GetEccentricitySquared());
}

Vector2 EisenlohrBoundary::Evaluate(UnitInterval t) const {
    double b = t.Value() * kPi;
    b = fSide == 1 ? b - kHalfPi : kHalfPi - b;
    double sb, cb;
    lum::SinCos(b, sb, cb);
    const double e = 2 * lum::Sqrt(cb * cb + cb);
    const double f = std::log(e + 1 + 2 * cb);
    const double x = (e - f) * fF;
    return {fSide == 1 ? -x : x, (2 * sb - b) * fF};
}

}  // namespace ConformalWorldFamily

std::shared_ptr<IProjectionAnalyzer> EisenlohrAnalyzer::Clone() const { return std::make_shared<EisenlohrAnalyzer>(*this); }

std::complex<double> EisenlohrAnalyzer::Derivative(const Spherical& p) const noexcept {
    using ConformalWorldFamily::InWorld;
    if (!InWorld(p)) return {lum::kNaN, lum::kNaN};
    const double tau = lum::Tan((lum::kHalfPi - std::fabs(p.latitude)) * 0.5);
    double s, c;
    lum::SinCos(Angle::NormalizedRadians(p.longitude), s, c);
    const std::complex<double> z(tau * c, tau * s);
    const std::complex<double> Z = z + 1.0 + kR2 * std::sqrt(z);
    return -(tau * tau + 1) * (kD * 0.5) * std::complex<double>(c, s) / (Z * Z);
}

IProjectionAnalyzer::FirstOrder EisenlohrAnalyzer::PartialsImpl(const Spherical& p) {
    const std::complex<double> w = Derivative(p);
    const double C = lum::Cos(p.latitude), sigma = std::copysign(1.0, p.latitude);
    return {{w.imag() * sigma, -w.real()}, {-w.real() * C, -(w.imag() * sigma * C)}};
}

double EisenlohrAnalyzer::ScaleHSquaredImpl(const Spherical& p) {
    // At the poles and on the meridians +-180 the limit along the outline, (3 + 2 sqrt 2)^2.
    if (std::fabs(p.latitude) == lum::kHalfPi || std::fabs(p.longitude) == lum::kPi) return kD * 0.25 * kD;
    return std::norm(Derivative(p));
}

Vector2 EisenlohrAnalyzer::ScaleSlopes(const Spherical& p) const noexcept {
    using C = std::complex<double>;
    const C w = Derivative(p);
    if (!(w == w)) return {lum::kNaN, lum::kNaN};
    // ln w = ln(tau^2 + 1) + i lambda - 2 ln Z + const, z = tau e^(i lambda), Z = z + 1 + sqrt 2 sqrt z;
    // d tau/dphi = -sigma (1 + tau^2)/2.
    const double sigma = std::copysign(1.0, p.latitude);
    const double tau = lum::Tan((lum::kHalfPi - std::fabs(p.latitude)) * 0.5);
    double s, c;
    lum::SinCos(Angle::NormalizedRadians(p.longitude), s, c);
    const C z(tau * c, tau * s), q = std::sqrt(z);
    const C Z = z + 1.0 + kR2 * q, dZ = 1.0 + kR2 / (2.0 * q);  // dZ/dz
    const double dTau = -sigma * (1 + tau * tau) * 0.5;
    const C dLnZ = dZ / Z;
    const double h = std::abs(w);
    // d ln h/dphi = 2 tau dtau / (tau^2 + 1) - 2 Re(dLnZ dz/dphi), dz/dphi = e^(i lambda) dtau.
    const double lnPhi = 2 * tau * dTau / (tau * tau + 1) - 2 * (dLnZ * C(c, s) * dTau).real();
    // d ln h/dlambda = -2 Re(dLnZ i z).
    const double lnLambda = -2 * (dLnZ * C(0, 1) * z).real();
    return {h * lnPhi, h * lnLambda};
}

double EisenlohrAnalyzer::ArealIsocolImpl(const Spherical& p, Gradient* gradient) {
    const Vector2 dh = ScaleSlopes(p);
    const double h = lum::Sqrt(ScaleHSquared(p));
    const double north = 2 * h * dh.x, east = 2 * h * dh.y / lum::Cos(p.latitude);
    if (gradient) *gradient = {north, east};
    double a = lum::Atan2(north, -east).ToScalar();
    if (a < 0) a += lum::kPi;
    if (a >= lum::kPi) a -= lum::kPi;
    return a;
}

double EisenlohrAnalyzer::IsocolCurvatureImpl(const Spherical& p) {
    using C = std::complex<double>;
    if (!ConformalWorldFamily::InWorld(p)) return lum::kNaN;
    // In the hemisphere's conformal coordinate zeta = ln z = -psi + i lambda (psi the isometric
    // latitude of |phi|) the sphere's metric is cos phi |d zeta| and the map's derivative is
    // D z / Z^2, so ln h = u = Re G - sigma with G = ln(D z / Z^2) analytic and sigma = ln cos phi.
    // The isocol is a level line of u; its curvature in the zeta plane is the divergence of
    // grad u / |grad u|, and the metric's factor adds d sigma/dn and divides by cos phi:
    //   kg = (div(grad u / |grad u|) + sigma_x u_x / |grad u|) / cos phi, sigma_x = sin|phi|.
    // On the unit sphere the curve's normal curvature is 1: the radius is 1 / sqrt(1 + kg^2).
    const double latitude = std::fabs(p.latitude);
    double sinPhi, cosPhi, sl, cl;
    lum::SinCos(latitude, sinPhi, cosPhi);
    lum::SinCos(Angle::NormalizedRadians(p.longitude) * 0.5, sl, cl);
    // tau = tan(pi/4 - phi/2) and 1 - z = (1 - tau) + tau (2 sin^2(lambda/2) - i sin lambda) with
    // 1 - tau = (sin phi + 2 sin^2(phi/2)) / (1 + sin phi): G' = (1 - z)/Z is small next to the
    // centre, and 1 - z taken as a difference would lose the digits of tau there.
    const double tau = cosPhi / (1 + sinPhi);
    const double sp = lum::Sin(latitude * 0.5);
    const double sinLambda = 2 * sl * cl;
    const C oneMinusZ((sinPhi + 2 * sp * sp) / (1 + sinPhi) + tau * 2 * sl * sl, -tau * sinLambda);
    const C z(tau * (cl - sl) * (cl + sl), tau * sinLambda), q = lum::Sqrt(tau) * C(cl, sl);
    const C Z = z + 1.0 + kR2 * q;
    // G' = 1 - (2z + sqrt 2 q)/Z = (1 - z)/Z; G'' = -(2z + q/sqrt 2)/Z + (2z + sqrt 2 q)^2/(2 Z^2).
    const C n = 2.0 * z + kR2 * q;
    const C g1 = oneMinusZ / Z;
    const C g2 = -(2.0 * z + q / kR2) / Z + n * n / (2.0 * Z * Z);
    const double ux = g1.real() - sinPhi, uy = -g1.imag();
    const double uxx = g2.real() + cosPhi * cosPhi, uxy = -g2.imag(), uyy = -g2.real();
    const double g = std::hypot(ux, uy);
    const double flat = (uxx * uy * uy - 2 * uxy * ux * uy + uyy * ux * ux) / (g * g * g);
    const double kg = (flat + sinPhi * ux / g) / cosPhi;
    return 1 / lum::Sqrt(1 + kg * kg);
}
