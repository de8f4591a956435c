#pragma once
// Polar azimuthals with a radial law of their own, on the unit sphere, z = pi/2 - phi the distance
// from the centre. None declares a closed-form inverse; each inverts exactly all the same (a
// closed form where there is one, else the bracketed search on its growing radius).
//
// Breusing geometric: the geometric mean of the stereographic 2 tan(z/2) and the equal-area
//   2 sin(z/2) radii, rho = 2 sin(z/2)/sqrt(cos(z/2)); the antipode runs off to infinity.
// Breusing harmonic: their harmonic mean 4 tan(z/4), scaled for a radius of minimum error R
//   (degrees, 0 <= R < 180, else 90): rho = K tan(z/4) with
//   K = 4 sin^2(h/2)/(-ln cos h - tan^2(h/2)), h = R/2 in radians (a series below h = 0.001).
// Fisheye: rho = 2 (M - 1) sin(z/2) D G + z with the central magnification M (>= 1, else 5), the
//   spread k, D = (2k)!!/(2k+1)!! and G the partial sum to c^(2k), c = cos(z/2), of the series of
//   1/sin(z/2); the radial scale at the centre is M, and far from it rho tends to z.
// Extruded globe: the natural cubic spline S through the user's radii of the parallels every
//   (pi/2)/n, scaled so that the equator lies at pi/2; the far hemisphere is its mirror about the
//   equator circle, rho = 2 S(pi/2) - S(pi - z), out to pi at the antipode.

#include "runtime/exceptions/CodedError.h"
#include "projections/azimuthal/AzimuthalFamily.h"

#include "numerics/methods/Spline.h"

#include <stdexcept>
#include <string>

namespace AzimuthalFamily {

struct BreusingGeometric : Formulas {
    static constexpr auto kHooks = kit::Provides<BreusingGeometric>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr std::int32_t kBoundaryMode = 1;
    static constexpr bool kInvertsDirectly = true;

    static double Radius(double z) noexcept {
        double s, c;
        lum::SinCos(z * 0.5, s, c);
        return 2 * s / lum::Sqrt(c);
    }
    // The radius at latitude phi: z/2 = pi/4 - phi/2, and cos(z/2) taken as sin(pi/4 + phi/2),
    // each difference exact next to its own pole. (z = pi/2 - phi itself rounds to pi within a
    // unit of the antipode, where the radius would be infinite for a point the map holds.)
    static double RadiusAt(double phi) noexcept {
        return 2 * lum::Sin(kQuarterPi - 0.5 * phi) / lum::Sqrt(lum::Sin(kQuarterPi + 0.5 * phi));
    }
    // No image at the antipode, where the radius is infinite; finite at every other latitude.
    static Vector2 Forward(const Spherical& p) noexcept {
        if (p.latitude == -kHalfPi) return kit::kNoImage;
        return AtDistance(RadiusAt(p.latitude), p.longitude);
    }
    static Spherical Inverse(const Vector2& p) noexcept {
        return RadialInverse(p, [](double z) { return z < kPi ? Radius(z) : std::numeric_limits<double>::infinity(); });
    }
    static bool InDomain(const Spherical& p) noexcept { return InSphere(p) && p.latitude != -kHalfPi; }
    static IProjection::Boundary Outline(const ForwardTransformation&) { return FarCircle(); }
};

struct BreusingHarmonic : Formulas {
    static constexpr auto kHooks = kit::Provides<BreusingHarmonic>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    static constexpr const char* kRadius = "Radius of minimum error 0 ≤ R < 180°";

    explicit BreusingHarmonic(const kit::Inputs& in) : k(Constant(in.parameters.FilteredDegrees(kRadius))) {}

    // K for a radius of minimum error R in degrees, as filtered.
    static double Constant(double degrees) noexcept;

    Vector2 Forward(const Spherical& p) const noexcept { return AtDistance(k * lum::Tan((kHalfPi - p.latitude) * 0.25), p.longitude); }
    Spherical Inverse(const Vector2& p) const noexcept {
        const double rho = DistanceOf(p);
        if (!(rho <= k)) return kit::kNoPoint;
        return {kHalfPi - 4 * lum::Atan2(rho, k).ToScalar(), DirectionOf(p), 0};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return AntipodeCircle(projection); }

    double k;
};

struct Fisheye : Formulas {
    static constexpr auto kHooks = kit::Provides<Fisheye>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    static constexpr const char* kMagnification = "Central magnification 1 ≤ ß << ∞";
    static constexpr const char* kSpread = "Spread (integer) 0 ≤ µ << ∞";

    explicit Fisheye(const kit::Inputs& in)
        : m(in.parameters.FilteredReal(kMagnification)), k(in.parameters.FilteredWhole(kSpread)) {}

    double Radius(double z) const noexcept;
    Vector2 Forward(const Spherical& p) const noexcept { return AtDistance(Radius(kHalfPi - p.latitude), p.longitude); }
    Spherical Inverse(const Vector2& p) const noexcept {
        return RadialInverse(p, [this](double z) { return Radius(z); });
    }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return AntipodeCircle(projection); }

    double m;
    std::uint32_t k;
};

// The refusals of the extruded globe's radii, with their codes.
class ExtrudedGlobeError : public lum::CodedError<ExtrudedGlobeError> {
public:
    enum : std::int32_t { kNotEnoughParameters = 0, kRadiiNotIncreasing = 1 };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kNotEnoughParameters, "ExtrudedGlobePolar::Error: Not enough parameters."},
        {kRadiiNotIncreasing, "ExtrudedGlobePolar::Error: Each successive parallel must have a greater radius than the last"},
    };
    static constexpr const char* kUnknownText = "ExtrudedGlobePolar::Error: Unknown error.";
};

struct ExtrudedGlobe : Formulas {
    static constexpr auto kHooks =
        kit::Provides<ExtrudedGlobe>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kVersion, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;

    // Reads the radii in order, without filters, and refuses fewer than four or any not greater
    // than the one before (the first than 0); a parameter that is not a real value is
    // ProjectionFactoryError 4 with its label.
    explicit ExtrudedGlobe(const kit::Inputs& in);

    double Radius(double z) const noexcept {
        return z > kHalfPi ? 2 * equator - spline.Evaluate(kPi - z) : spline.Evaluate(z);
    }
    Vector2 Forward(const Spherical& p) const noexcept { return AtDistance(Radius(kHalfPi - p.latitude), p.longitude); }
    Spherical Inverse(const Vector2& p) const noexcept {
        return RadialInverse(p, [this](double z) { return Radius(z); });
    }
    // 0x300 for the nine radii of the earlier layout, 0x301 for any other count.
    std::uint16_t Version() const noexcept { return version; }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return AntipodeCircle(projection); }

    Spline spline;
    double equator;  // S(pi/2), pi/2 up to rounding
    std::uint16_t version;
};

}  // namespace AzimuthalFamily

class BreusingGeometricPolar final : public kit::Aspect<BreusingGeometricPolar, AzimuthalFamily::BreusingGeometric> {
public:
    using Aspect::Aspect;
};

class BreusingHarmonicPolar final : public kit::Aspect<BreusingHarmonicPolar, AzimuthalFamily::BreusingHarmonic> {
public:
    using Aspect::Aspect;
};

class FisheyePolar final : public kit::Aspect<FisheyePolar, AzimuthalFamily::Fisheye> {
public:
    using Aspect::Aspect;
};

class ExtrudedGlobePolar final : public kit::Aspect<ExtrudedGlobePolar, AzimuthalFamily::ExtrudedGlobe> {
public:
    using Error = AzimuthalFamily::ExtrudedGlobeError;
    using Aspect::Aspect;
};
