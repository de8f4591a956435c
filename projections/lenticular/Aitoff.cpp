#include "projections/lenticular/Aitoff.h"

namespace LenticularFamily {

namespace {

// The partial derivatives of the Aitoff image at (phi, lambda): d/dphi and d/dlambda of (x, y).
struct AitoffPartials {
    Vector2 image, phi, lambda;
};

AitoffPartials AitoffWithPartials(double phi, double lambda) noexcept {
    double sPhi, cPhi, sMu, cMu;
    lum::SinCos(phi, sPhi, cPhi);
    lum::SinCos(lambda * 0.5, sMu, cMu);
    const double across = cPhi * sMu;
    const double s = lum::Sqrt(sPhi * sPhi + across * across);  // sin alpha
    if (s == 0) return {{0, 0}, {0, 1}, {1, 0}};
    const double alpha = lum::Atan2(s, cPhi * cMu).ToScalar();
    // One quotient serves the four below.
    const double invS = 1 / s;
    const double ratio = alpha * invS;
    // d(alpha / sin alpha)/d alpha = (sin alpha - alpha cos alpha) / sin^2 alpha, by its series
    // where the difference cancels.
    const double a2 = alpha * alpha;
    const double numerator = alpha < 0.01 ? alpha * a2 * (1.0 / 3 - a2 * (1.0 / 30 - a2 / 840)) : s - alpha * cPhi * cMu;
    const double dRatio = numerator * invS * invS;
    // cos alpha = cos phi cos(lambda/2): the derivatives of alpha.
    const double alphaPhi = sPhi * cMu * invS, alphaLambda = 0.5 * across * invS;
    const double rPhi = dRatio * alphaPhi, rLambda = dRatio * alphaLambda;
    return {{2 * ratio * across, ratio * sPhi},
            {2 * sMu * (rPhi * cPhi - ratio * sPhi), rPhi * sPhi + ratio * cPhi},
            {2 * cPhi * (rLambda * sMu + ratio * cMu * 0.5), rLambda * sPhi}};
}

}  // namespace

Spherical WinkelTripel::Inverse(const Vector2& p) const noexcept {
    double phi = Math::Clamp(-kHalfPi, p.y, kHalfPi);
    // x is about lambda (cos phi1 + cos phi) / 2 away from the edges.
    double lambda = Math::Clamp(-kPi, 2 * p.x / (cosPhi1 + lum::Cos(phi)), kPi);
    for (int step = 0; step < 40; ++step) {
        const AitoffPartials a = AitoffWithPartials(phi, lambda);
        const double fx = (cosPhi1 * lambda + a.image.x) * 0.5 - p.x, fy = (a.image.y + phi) * 0.5 - p.y;
        const double xPhi = a.phi.x * 0.5, xLambda = (cosPhi1 + a.lambda.x) * 0.5;
        const double yPhi = (a.phi.y + 1) * 0.5, yLambda = a.lambda.y * 0.5;
        const double invDet = 1 / (xPhi * yLambda - xLambda * yPhi);
        const double dPhi = (fx * yLambda - fy * xLambda) * invDet, dLambda = (fy * xPhi - fx * yPhi) * invDet;
        const double nextPhi = phi - dPhi, nextLambda = lambda - dLambda;
        phi = Math::Clamp(-kHalfPi, nextPhi, kHalfPi);
        lambda = Math::Clamp(-kPi, nextLambda, kPi);
        // Newton's steps shrink quadratically: after one below 1e-8 the error is of its square.
        // Such a step inside the globe can only close on a root, so the point is the image's;
        // one the globe's edges cut short may have stopped against them, off the map.
        if (!(std::fabs(dPhi) > 1e-8 || std::fabs(dLambda) > 1e-8)) {
            if (phi == nextPhi && lambda == nextLambda) return {phi, lambda, 0};
            break;
        }
    }
    // A point of the map comes back onto its image; one off the map does not.
    const Vector2 back = Forward({phi, lambda, 0});
    if (!(std::fabs(back.x - p.x) <= 1e-12 && std::fabs(back.y - p.y) <= 1e-12)) return kNoPoint;
    return {phi, lambda, 0};
}

}  // namespace LenticularFamily
