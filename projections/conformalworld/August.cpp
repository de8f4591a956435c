/*
 * Gives the August map's distortion in closed form, through the same half-longitude disc
 * coordinate zeta that the forward projection uses. The base class reads single partials off the
 * first-order result and reuses the squared meridian scale as the parallel and areal scales; the
 * isocol's gradient is built on that areal scale.
 */
#include "projections/conformalworld/August.h"

namespace ConformalWorldFamily {

std::shared_ptr<IProjectionAnalyzer> AugustFormulas::Analyzer(const Projection& projection) {
    return std::make_shared<AugustAnalyzer>(projection, projection.GetDatum()->GetEccentricitySquared());
}

}  // namespace ConformalWorldFamily

std::shared_ptr<IProjectionAnalyzer> AugustAnalyzer::Clone() const { return std::make_shared<AugustAnalyzer>(*this); }

IProjectionAnalyzer::FirstOrder AugustAnalyzer::PartialsImpl(const Spherical& p) {
    using C = std::complex<double>;
    double sh, ch;
    lum::SinCos(p.longitude * 0.5, sh, ch);
    const double t = lum::Tan(p.latitude * 0.5);
    const double c = lum::Sqrt(1 - t * t);
    const double q = 1 / (c * ch + 1);
    // d/dphi: t' = (1 + t^2)/2, c' = -t t'/c, q' = -q^2 ch c'; d/dlambda: q' = q^2 c sh / 2.
    const double dt = (1 + t * t) * 0.5, dc = -t * dt / c;
    const double dqPhi = -q * q * ch * dc, dqLambda = q * q * c * sh * 0.5;
    const C zeta(c * sh * q, t * q);
    const C zetaPhi(sh * (dc * q + c * dqPhi), dt * q + t * dqPhi);
    const C zetaLambda(c * ch * 0.5 * q + c * sh * dqLambda, t * dqLambda);
    // 4 (1 + zeta^2) written out in parts. Multiplied by a partial of zeta, it leaves x's partial
    // in the real part and y's in the imaginary part.
    const C w = 4.0 * C(1 + zeta.real() * zeta.real() - zeta.imag() * zeta.imag(), 2 * zeta.real() * zeta.imag());
    const C phi = w * zetaPhi, lambda = w * zetaLambda;
    return {{phi.real(), phi.imag()}, {lambda.real(), lambda.imag()}};
}

double AugustAnalyzer::ScaleHSquaredImpl(const Spherical& p) {
    const Vector2 phi = Partials(p).phi;
    return phi.x * phi.x + phi.y * phi.y;
}

double AugustAnalyzer::ArealIsocolImpl(const Spherical& p, Gradient* gradient) {
    double sh, ch, sphi, cphi;
    lum::SinCos(p.longitude * 0.5, sh, ch);
    lum::SinCos(p.latitude, sphi, cphi);
    const double t = lum::Tan(p.latitude * 0.5);
    const double c = lum::Sqrt(1 - t * t);
    const double q = 1 / (c * ch + 1);
    const double re = c * sh * q, im = t * q;  // zeta
    const double s = ArealScale(p);
    const double north = 2 * s * (sphi / cphi - im / cphi), east = 2 * s * re / cphi;
    if (gradient) *gradient = {north, east};
    // The level line is at right angles to the gradient, so its azimuth has sine north and cosine
    // -east. A gradient due east gives pi, which the folding below turns into 0, the meridian.
    double a = lum::Atan2(north, -east).ToScalar();
    if (a < 0) a += lum::kPi;
    if (a >= lum::kPi) a -= lum::kPi;
    return a;
}
