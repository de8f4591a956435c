#pragma once
// The tilted perspective: the vertical perspective from a camera h kilometres above the centre,
// turned by the azimuth gamma and projected onto a picture plane tilted by omega. With (X, Y) the
// untilted picture, u = Y cos gamma + X sin gamma and the tilt denominator
// w = u sin omega / a + cos omega:
//   x = (X cos gamma - Y sin gamma) cos omega / w,   y = u / w.
// The picture runs off to infinity where w falls to 0, so points with w < 0.01 are not drawn; the
// outline follows the horizon and, where the line w = 0.05 crosses the horizon circle, that line
// (TiltedBoundary) across the part beyond it. A tilt of 0 is the vertical perspective.

#include "projections/azimuthal/Perspective.h"

namespace AzimuthalFamily {

struct Tilted : Formulas, View {
    static constexpr auto kHooks = kit::Provides<Tilted>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static constexpr const char* kAzimuth = "Azimuth intersecting top in degrees";
    static constexpr const char* kHeight = "Height above surface in kms";
    static constexpr const char* kTilt = "Tilt from vertical in degrees";
    // Where the outline cuts the map, and the least w drawn.
    static constexpr double kCut = 0.05;
    static constexpr double kLeastW = 0.01;

    // The three parameters as stored (not filtered again).
    explicit Tilted(const kit::Inputs& in);

    // The untilted picture (X, Y), u and w of a point; false behind the horizon or where w < 0.01.
    struct Tilt {
        bool ok;
        double w, u, x, y;
    };
    Tilt ProjectToTilt(double phi, double lambda) const noexcept;

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    bool InDomain(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    double sinGamma, cosGamma;
    double sinOmega, cosOmega;
    double k;
    // The cut misses the horizon, which is then the whole outline; otherwise the longitudes where
    // the cut's outline starts and ends, going westward over the part beyond it.
    bool fullHorizon = true;
    double cutStart = lum::kNaN, cutEnd = lum::kNaN;
};

// The cut w = 0.05 across the part of the horizon beyond it, from longitude `start` westward to
// `end` (lowered by whole turns to lie below the start), each point found on its meridian.
class TiltedBoundary final : public IParametricCurve {
public:
    TiltedBoundary(double start, double end, double q, double sinGamma, double cosGamma, double p,
                   const ForwardTransformation& projection) noexcept;
    Vector2 Evaluate(UnitInterval t) const override;
    // The point of the cut on the meridian start + t span, 1e-8 to the drawn side.
    Spherical PointAt(double t) const noexcept;

private:
    double fStart;
    double fSpan;
    double fQ;  // sin omega / (0.05 - cos omega)
    double fSinGamma, fCosGamma;
    double fP;
    const ForwardTransformation* fProjection;
};

}  // namespace AzimuthalFamily

class TiltedPerspective final : public kit::Aspect<TiltedPerspective, AzimuthalFamily::Tilted> {
public:
    using Aspect::Aspect;
};
