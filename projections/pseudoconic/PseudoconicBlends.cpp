#include "projections/pseudoconic/PseudoconicBlends.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "numerics/curves/CircleCurve.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/geometry/IntRange.h"
#include "numerics/methods/NumericalMethods.h"
#include "projection/object/Outline.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/angles/Angle.h"

#include <vector>

namespace PseudoconicFamily {

namespace {

// Weights (and their square roots) below this are 0.
constexpr double kBlendZero = 1e-8;
// The thresholds of the expansions in f and in phi3.
constexpr double kBlendSeries = 4e-21;

}  // namespace

std::shared_ptr<IProjection> Component(const char* name, std::initializer_list<LatitudeDefault> latitudes) {
    static const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    return ProjectionManager::CreateByName(UTF8String(name), sphere, LatitudeParameters(latitudes));
}

// ---- equal-area pseudoconic ----

PseudoconicEA::PseudoconicEA(const kit::Inputs& in) {
    // The components take the latitudes in degrees as given.
    const double origin = in.parameters.Latitude(kLatitudeOfOrigin), first = in.parameters.Latitude(kPhi1);
    const double second = in.parameters.Latitude(kPhi2), bonneParallel = in.parameters.Latitude(kPhi3);
    const double phi0 = origin * kRadiansPerDegree, phi1 = first * kRadiansPerDegree, phi2 = second * kRadiansPerDegree;
    phi3 = bonneParallel * kRadiansPerDegree;
    W = in.parameters.Real(kWeight);
    if (W < kBlendZero) W = 0;
    invW = 1 / W;
    lum::SinCos(phi1, s1, c1);
    k1 = 1 / c1;
    s2 = lum::Sin(phi2);
    tan3 = lum::Tan(phi3);
    B = 1 / tan3 + phi3;
    if (W == 1)
        component = Component("Bonne", {{kLatitudeOfOrigin, origin}, {kStandardParallel, bonneParallel}});
    else if (W == 0)
        component = Component("Albers equal-area conic", {{kLatitudeOfOrigin, origin}, {"Standard parallel 1", first}, {"Standard parallel 2", second}});
    y0 = -Blend(phi0, 0).y;
}

Vector2 PseudoconicEA::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    if (component) return component->Forward(p);
    return Blend(p.latitude, p.longitude);
}

Vector2 PseudoconicEA::Blend(double phi, double lambda) const noexcept {
    double s, c;
    lum::SinCos(phi, s, c);
    const double V = 1 - W, f = s1 + s2;
    const double g = lum::Sqrt(1 + s1 * s2 - f * s);
    const double b = W > 0 ? W * (B - phi) : 0;
    const double R = 2 * V * g / f + b;
    const double u = V * c + W * c1;
    if (f == 0) return {c1 * lambda * c / u, (V * s + W * phi * c1) / c1 + y0};
    const double phi3Fourth = phi3 * phi3 * phi3 * phi3;
    if (std::fabs(f * f * f) < kBlendSeries && phi3Fourth > kBlendSeries) {
        // The closed form expanded in f to f^2, while its second-order terms stay below 1e-8.
        const double I = lambda * c / u, d = s1 - s, f2 = f * f;
        const double X2 = (W / (2 * u) - W * V * c / (u * u)) * d * d * k1 * k1 / 4 - d * d * k1 * k1 * k1 / 8 - c1 * I * I / (24 * V * V);
        const double Y2 = (s1 * s1 * s1 - d * d * d) * V * k1 * k1 * k1 * k1 * k1 / 8 +
                          (d * k1 / (8 * V) - W * d / (4 * V * u) - W * (B - phi) / (8 * V * V)) * I * I;
        if (std::fabs(f2 * I * X2) < 1e-8 && std::fabs(f2 * Y2) < 1e-8) {
            const double x = c1 * I + f * (k1 - W / u) * d * I / 2 + f2 * I * X2;
            const double y = V * s * k1 + W * phi + f * (V * (d * d - s1 * s1) * k1 * k1 * k1 / 4 + c1 * I * I / (4 * V)) + f2 * Y2 + y0;
            return {x, y};
        }
    }
    const double r = W * g + V * c;
    if (phi3Fourth <= kBlendSeries) {
        const double K = invW, ratio = phi3 * K;
        if (ratio * ratio * ratio * ratio < kBlendSeries) {
            // The closed form expanded in e = phi3 to e^3; W / e, the same for every point, cancels
            // against y0 and is left out.
            const double e = phi3, o = lambda * c * g / r, v = 2 * V * g / f - W * phi, E = o * o / 2;
            const double K2 = K * K, K3 = K2 * K, o3 = o * o * o;
            const double x = o - K2 * e * e * o3 / 6 + K3 * v * e * e * e * o3 / 3;
            const double y = y0 - v + e * (K * E - 2 * W / 3) - e * e * K2 * v * E +
                             e * e * e * (W / 45 - K * o * o / 3 + K3 * v * v * E - K3 * o3 * o / 24);
            return {x, y};
        }
    }
    const double theta = lambda * c * g / (r * R);
    double st, ct;
    lum::SinCos(theta, st, ct);
    return {R * st, y0 - R * ct};
}

// ---- Albers-Bonne homotopy ----

AlbersBonne::AlbersBonne(const kit::Inputs& in) {
    initialAlbers = in.parameters.Choice(kInitial) == 0;
    const double w = in.parameters.Real(kWeight);
    const double phi1 = in.parameters.Latitude("Albers standard parallel 1") * kRadiansPerDegree;
    const double phi2 = in.parameters.Latitude("Albers standard parallel 2") * kRadiansPerDegree;
    const double bonneParallel = in.parameters.Latitude("Bonne standard parallel");
    const double phiB = bonneParallel * kRadiansPerDegree;
    const double s1 = lum::Sin(phi1), s2 = lum::Sin(phi2);
    double sB, cB;
    lum::SinCos(phiB, sB, cB);
    K = lum::Sqrt(w);
    if (K < kBlendZero) K = 0;
    invK = 1 / K;
    double t = K;
    if (!initialAlbers) {
        // cot Nb = K cot phiB: the initial map's standard parallel's radius scaled by K.
        const double Nb = lum::Atan(sB / (K * cB)).ToScalar();
        const double Y = (Nb - phiB) * K + phiB;
        auxiliary = Component("Bonne", {{kLatitudeOfOrigin, Y * kDegreesPerRadian}, {kStandardParallel, Nb * kDegreesPerRadian}});
        t = 1 - K;
    }
    const double M = s1 + (sB - s1) * t, L = s2 + (sB - s2) * t;
    const double n = (M + L) / 2;
    const double N = lum::Asin(n).ToScalar();
    if (initialAlbers) {
        scaleA = lum::Cos(N) / lum::Sqrt(2 * n * M + (1 - M * M) - 2 * n * lum::Sin(N));
        scaleB = 1 / scaleA;
    }
    bonne = Component("Bonne", {{kLatitudeOfOrigin, bonneParallel}, {kStandardParallel, bonneParallel}});
    // At the Albers end (t = 0) the parallels are the user's, in degrees as given, so that the end
    // is the registered map exactly: their sines' arc sines come back only within rounding.
    albers = Component("Albers equal-area conic",
                       {{kLatitudeOfOrigin, N * kDegreesPerRadian},
                        {"Standard parallel 1", t == 0 ? in.parameters.Latitude("Albers standard parallel 1") : lum::Asin(M).ToScalar() * kDegreesPerRadian},
                        {"Standard parallel 2", t == 0 ? in.parameters.Latitude("Albers standard parallel 2") : lum::Asin(L).ToScalar() * kDegreesPerRadian}});
    if (initialAlbers) e = bonne->Forward({N, 0, 0}).y;
}

Vector2 AlbersBonne::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    const IProjection& initial = initialAlbers ? *albers : *bonne;
    const IProjection& terminal = initialAlbers ? *bonne : *albers;
    if (K == 0) return initial.Forward(p);
    if (K == 1) return terminal.Forward(p);
    const Vector2 first = initial.Forward(p);
    const Spherical back = initialAlbers ? albers->Inverse({K * first.x, K * (first.y + e)}) : auxiliary->Inverse({K * first.x, K * first.y});
    const Vector2 second = terminal.Forward(back);
    return initialAlbers ? Vector2(second.x * scaleB * invK, second.y * scaleA * invK) : Vector2(second.x * scaleA * invK, second.y * scaleB * invK);
}

// ---- the pole curve ----

Vector2 AlbersPole::Evaluate(UnitInterval t) const {
    const double side = fNorth ? 1 : -1;
    const Vector2 v = fProjection->Forward({side * kHalfPi, side * (lum::kTwoPi * t.Value() - kPi), 0});
    return {fScale * v.x, fScale * v.y};
}

// ---- Albers-Lambert homotopy ----

namespace {

// The registered Lambert azimuthal equal-area map's first (polar) aspect, centred on the north pole.
std::shared_ptr<IProjection> PolarLambert(const kit::Inputs& in) {
    const ProjectionCenter pole(kHalfPi, 0, 0);
    const auto entry = ProjectionManager::FindEntry(UTF8String("Lambert azimuthal equal-area"));
    return std::shared_ptr<IProjection>(
        entry->descriptor->GetAspectList()->At(0)->Create(in.projection.GetDatum(), pole, pole, std::make_shared<ProjectionParameterArray>()));
}

// The Albers map with the parallels whose sines are given; at the end of the blend where these
// are the user's parallels, those in degrees as given, so that the end is the registered map exactly.
std::shared_ptr<IProjection> BlendAlbers(double origin, double sine1, double sine2, const kit::Inputs& in, bool given) {
    return Component("Albers equal-area conic",
                     {{kLatitudeOfOrigin, origin * kDegreesPerRadian},
                      {"Standard parallel 1", given ? in.parameters.Latitude("Standard parallel 1") : lum::Asin(sine1).ToScalar() * kDegreesPerRadian},
                      {"Standard parallel 2", given ? in.parameters.Latitude("Standard parallel 2") : lum::Asin(sine2).ToScalar() * kDegreesPerRadian}});
}

// Zero at the sine of the matching Albers' first parallel (for a cone opening to the north).
class SinPhi4Equation final : public ScalarFunction {
public:
    SinPhi4Equation(double Q, double B) noexcept : fQ(Q), fB(B) {}
    double Evaluate(double x) const override {
        const double c = lum::Sqrt(1 - x * x);
        return (2 * lum::Sqrt(fB * (1 - x * x) + 4) - fB * x) / (fB + 4) - 2 * c * fQ + x;
    }

private:
    double fQ, fB;
};

// Half of the Lambert-to-Albers outline: the far circle of the shrunk Lambert image (radius 2w)
// carried back to the sphere and through the blended Albers, enlarged by 1/w. The first half runs
// its circle's angle from -2 pi 1e-10 to about -pi, the second from about -pi to -2 pi.
class LambertAlbersBounds final : public IParametricCurve {
public:
    LambertAlbersBounds(const LambertAlbers& formulas, bool firstHalf) : fFormulas(formulas), fFirstHalf(firstHalf) {}
    Vector2 Evaluate(UnitInterval t) const override {
        UnitInterval f = 0.4999999995 * t.Value();
        f = f + 1e-10;
        if (!fFirstHalf) f = f + 0.5;
        const double alpha = Angle::NormalizedRadians(-lum::kTwoPi * f);
        double s, c;
        lum::SinCos(alpha, s, c);
        const double w = fFormulas.w;
        const Vector2 v = fFormulas.albers->Forward(fFormulas.ObliqueInverse({2 * w * s, -2 * w * c}));
        return {v.x * fFormulas.iw, v.y * fFormulas.iw};
    }

private:
    LambertAlbers fFormulas;  // shares the components, so the curve outlives no one
    bool fFirstHalf;
};

bool Differ(const Vector2& a, const Vector2& b) { return !(a.x == b.x && a.y == b.y); }

}  // namespace

double AlbersLambert::FindSinPhi4(double a, double b) {
    double Q = 1 / a;
    const double sigma = a + b < 0 ? -1 : 1;
    if (sigma < 0) Q = -Q;
    return sigma * NumericalMethods::FindRoot(0, 0.5, 1, 1e-9, SinPhi4Equation(Q, b * b));
}

AlbersLambert::AlbersLambert(const kit::Inputs& in) {
    const double s1 = lum::Sin(in.parameters.Latitude("Standard parallel 1") * kRadiansPerDegree);
    const double s2 = lum::Sin(in.parameters.Latitude("Standard parallel 2") * kRadiansPerDegree);
    const double u = lum::Asin((s1 + s2) / 2).ToScalar(), n = lum::Sin(u);
    w = lum::Sqrt(in.parameters.Real(kComponentWeight));
    if (w < kBlendZero) w = 0;
    iw = 1 / w;
    const double b1 = (n - s1) * w + s1, b2 = (n - s2) * w + s2;
    const double c1 = lum::Sqrt(1 - b1 * b1), c2 = lum::Sqrt(1 - b2 * b2);
    if (w == 0) {
        // No matching map: the root problem has no answer here, and the origin only shifts the
        // Albers map along y. The mean-sine parallel is the origin the Lambert end's Albers map
        // takes, so the round trip ends on the very map it starts from.
        phi0 = phi3 = phi4 = u;
    } else {
        double N, sin3;
        if (std::fabs(b1 + b2) < 1e-6) {
            // Parallels symmetric about the equator: the cylindrical case.
            phi4 = lum::Atan(w * b1 / c1).ToScalar();
            N = lum::Sin(phi4);
            phi3 = -phi4;
            sin3 = -N;
        } else {
            const double m = (b1 + b2) / 2;
            const double R = lum::Sqrt(b1 * b2 + 1 - 2 * m * b1), P = lum::Sqrt(b1 * b2 + 1 - 2 * m * b2);
            N = FindSinPhi4(R * w / m, P * w / m);
            phi4 = lum::Asin(N).ToScalar();
            phi3 = lum::Acos(lum::Cos(phi4) * c2 / c1).ToScalar();
            if (b2 < 0) phi3 = -phi3;
            sin3 = lum::Sin(phi3);
        }
        phi0 = lum::Asin((sin3 + N) / 2).ToScalar();
        matching = Component("Albers equal-area conic", {{kLatitudeOfOrigin, phi0 * kDegreesPerRadian},
                                                         {"Standard parallel 1", phi4 * kDegreesPerRadian},
                                                         {"Standard parallel 2", phi3 * kDegreesPerRadian}});
        lambert = PolarLambert(in);
        rotation = std::make_shared<const CoordinateRotation>(ProjectionCenter(kHalfPi, 0, 0), ProjectionCenter(phi0, 0, 0));
    }
    blended = BlendAlbers(phi0, b1, b2, in, w == 0);
}

Vector2 AlbersLambert::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    if (w == 0) return blended->Forward(p);
    if (w == 1) return lambert->Forward(rotation->Apply(p));
    const Vector2 v = blended->Forward(p);
    const Vector2 X = lambert->Forward(rotation->Apply(matching->Inverse({w * v.x, w * v.y})));
    return {X.x * iw, X.y * iw};
}

IProjection::Boundary AlbersLambert::Outline(const ForwardTransformation& projection) const {
    if (w == 1) return kit::OutlineOf({CircleCurve::Create({2, 0}, 2, 0, -lum::kTwoPi)});
    return Projection::MakeOutlineLinePoles(projection);
}

LambertAlbers::LambertAlbers(const kit::Inputs& in) {
    const double s1Given = lum::Sin(in.parameters.Latitude("Standard parallel 1") * kRadiansPerDegree);
    const double s2Given = lum::Sin(in.parameters.Latitude("Standard parallel 2") * kRadiansPerDegree);
    u = lum::Asin((s1Given + s2Given) / 2).ToScalar();
    lum::SinCos(u, su, cu);
    w = lum::Sqrt(in.parameters.Real(kComponentWeight));
    if (w < kBlendZero) w = 0;
    iw = 1 / w;
    s1 = (su - s1Given) * (1 - w) + s1Given;
    const double s2 = (su - s2Given) * (1 - w) + s2Given;
    c1Squared = 1 - s1 * s1;
    lambert = PolarLambert(in);
    rotation = std::make_shared<const CoordinateRotation>(ProjectionCenter(kHalfPi, 0, 0), ProjectionCenter(u, 0, 0));
    back = std::make_shared<const InverseCoordinateRotation>(ProjectionCenter(kHalfPi, 0, 0), ProjectionCenter(u, 0, 0));
    albers = BlendAlbers(u, s1, s2, in, w == 1);
    n = (s1 + s2) / 2;
    invN = 1 / n;
    rho0 = lum::Sqrt(2 * n * (s1 - su) + c1Squared) * invN;
}

Spherical LambertAlbers::ObliqueInverse(const Vector2& p) const noexcept { return back->Apply(lambert->Inverse(p)); }

Vector2 LambertAlbers::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    if (w == 0) return lambert->Forward(rotation->Apply(p));
    if (w == 1) return albers->Forward(p);
    // The shrunk oblique Lambert image and its inverse, in closed form.
    double s, c, sl, cl;
    lum::SinCos(p.latitude, s, c);
    lum::SinCos(p.longitude, sl, cl);
    const double k = lum::Sqrt(2 / (1 + su * s + cu * c * cl));
    const double X = w * k * c * sl, Y = w * k * (cu * s - su * c * cl);
    const double m = lum::Sqrt(X * X + Y * Y);
    double phi = u, lambda = 0;
    if (m != 0) {
        double sc, cc;
        lum::SinCos(2 * lum::Asin(m / 2).ToScalar(), sc, cc);
        phi = lum::Asin(cc * su + sc * Y * cu / m).ToScalar();
        lambda = lum::Atan2(sc * X, m * cu * cc - Y * su * sc).ToScalar();
    }
    const double rho = lum::Sqrt(2 * n * (s1 - lum::Sin(phi)) + c1Squared) * invN;
    double st, ct;
    lum::SinCos(n * lambda, st, ct);
    return {st * rho * iw, (rho0 - ct * rho) * iw};
}

IProjection::Boundary LambertAlbers::Outline(const ForwardTransformation& projection) const {
    if (w == 1) return Projection::MakeOutlineLinePoles(projection);
    if (w == 0) return kit::OutlineOf({CircleCurve::Create({2, 0}, 2, 0, -lum::kTwoPi)});
    const auto first = std::make_shared<LambertAlbersBounds>(*this, true), second = std::make_shared<LambertAlbersBounds>(*this, false);
    const Vector2 e1 = first->Evaluate(1), s2 = second->Evaluate(0), s1Point = first->Evaluate(0), e2 = second->Evaluate(1);
    std::vector<std::shared_ptr<IParametricCurve>> curves{first};
    // Where the halves' images come apart at a pole, the cap covers it: the pole's line joins them.
    auto join = [&](const Vector2& from, const Vector2& to, bool north) {
        if (std::fabs(from.x - to.x) > 1e-5) {
            const auto pole = std::make_shared<AlbersPole>(albers, w, north);
            const Vector2 q0 = pole->Evaluate(0), q1 = pole->Evaluate(1);
            if (Differ(from, q0)) curves.push_back(LineCurve::Create(from, q0));
            curves.push_back(pole);
            if (Differ(q1, to)) curves.push_back(LineCurve::Create(q1, to));
        } else if (Differ(from, to)) {
            curves.push_back(LineCurve::Create(from, to));
        }
    };
    join(e1, s2, true);
    curves.push_back(second);
    join(e2, s1Point, false);
    return kit::OutlineOf(curves);
}

AlbersLambertHomotopy::AlbersLambertHomotopy(const kit::Inputs& in) {
    const std::uint16_t initial = in.parameters.Choice(kInitial);
    const double d = in.parameters.Real(kWeight);
    double weight = d;
    bool albersStart = initial == 0, lambertStart = initial == 1;
    if (initial == 2) {
        // Albers to Lambert on the first half, back to Albers on the second; 0.5 is the first's.
        albersStart = d <= 0.5;
        lambertStart = d > 0.5;
        weight = d <= 0.5 ? 2 * d : 2 * (d - 0.5);
    }
    auto parameters = LatitudeParameters({{"Standard parallel 1", in.parameters.Latitude("Standard parallel 1")},
                                          {"Standard parallel 2", in.parameters.Latitude("Standard parallel 2")}});
    parameters->Append(
        std::make_shared<RealParameterValue>(UTF8String(kComponentWeight), UnitInterval(weight).Value(), std::make_shared<ParametricFilter>()), 1,
        1);
    const Projection& self = in.projection;
    if (albersStart)
        component = std::make_shared<::AlbersLambert>(self.GetDatum(), self.GetCenter(), self.GetCenter2(), parameters, self.GetFlags());
    else if (lambertStart)
        component = std::make_shared<::LambertAlbers>(self.GetDatum(), self.GetCenter(), self.GetCenter2(), parameters, self.GetFlags());
}

Vector2 AlbersLambertHomotopy::Forward(const Spherical& p) const noexcept { return component ? component->Forward(p) : kit::kNoImage; }

IProjection::Boundary AlbersLambertHomotopy::Outline(const ForwardTransformation&) const {
    return component ? component->GetBoundary() : IProjection::Boundary();
}

}  // namespace PseudoconicFamily
