/*
 * Turns points of the sphere into plane points for seven conformal maps and draws the outlines
 * around them. The maps made of several pieces find the piece that holds the point, map it as one
 * standard face, then turn and shift the result to the piece's place. The larger nets keep their
 * layouts in function-local tables, built on first use from the shared family constants and
 * read-only afterwards, with the row order as the piece number. Several outlines repeat a layout's
 * geometry by hand, so the two must change together.
 */
#include "projections/polyhedral/PolyhedralMaps.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "boundaries/planepolygon/PlaneGeometry.h"
#include "numerics/curves/LineCurve.h"
#include "projection/kit/NextToPole.h"
#include "projection/object/Outline.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projectionbase/ProjectionError.h"
#include "projections/polyhedral/PolyhedralFilters.h"
#include "projections/polyhedral/Polyhedron.h"
#include "projections/polyhedral/PolyhedronConformal.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <array>
#include <cmath>

namespace PolyhedralMaps {

namespace {

using Complex::Value;
using Curve = std::shared_ptr<IParametricCurve>;
using lum::kHalfPi;
using lum::kPi;
using Polyhedral::GetConstants;

// Adds the turn by 0, which the family's table lacks and would report as an error, so layout rows
// and walks may use 0 beside the tabled angles.
const Matrix22& Rot(int degrees) {
    static const Matrix22 identity = Matrix22::Identity();
    return degrees == 0 ? identity : GetConstants().Rot(degrees);
}

Vector2 Scaled(const Vector2& p, double k) { return {p.x * k, p.y * k}; }

// Straight segments through the points in order, each coordinate times k.
IProjection::Boundary Polygon(const std::vector<Vector2>& points, double k) {
    std::vector<Curve> curves;
    // Joins consecutive points and adds no closing segment, so a caller repeats its first point at
    // the end. Testing i + 1 < size, not i < size - 1, makes an empty list give no curves instead
    // of wrapping around.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) curves.push_back(LineCurve::Create(Scaled(points[i], k), Scaled(points[i + 1], k)));
    return kit::OutlineOf(curves);
}

// The points reached from `start` by steps of the given lengths along the given directions.
std::vector<Vector2> Walk(Vector2 start, std::initializer_list<std::pair<double, int>> steps) {
    std::vector<Vector2> points{start};
    for (const auto& [length, degrees] : steps) {
        const Vector2 d = Rot(degrees)[0];
        start = {start.x + length * d.x, start.y + length * d.y};
        points.push_back(start);
    }
    return points;
}

// The octahedron's and the icosahedron's scale 1 at a face centre.
double OctahedronScale() { return PolyhedronConformal::CentreScale(Polyhedral::kOctahedron); }
double IcosahedronScale() { return PolyhedronConformal::CentreScale(Polyhedral::kIcosahedron); }

// The icosahedron face map of a point after its face's turn onto face 0 (the turn as it comes).
Vector2 IcosahedronFacePoint(const Spherical& p, std::size_t face) {
    static const std::array<Matrix33, 20> toPolar = [] {
        std::array<Matrix33, 20> m;
        for (std::size_t i = 0; i < 20; ++i) m[i] = Polyhedron::FaceToPolar(Polyhedral::kIcosahedron, i);
        return m;
    }();
    // Row vector times matrix: the point lands in the frame where its own face is the polar one,
    // so one face formula serves all twenty.
    const Spherical s = ToSpherical(ToCartesian({p.latitude, p.longitude, 0}) * toPolar[face]);
    return PolyhedronConformal::IcosahedronFace(s.latitude, s.longitude);
}

}  // namespace

// ---- Adams world in a hexagon ----

namespace {

// Within this |zeta| (62 degrees from the pole) the face map takes its series, whose terms fall by
// |zeta|^3 = 1/64 or faster: 10 terms reach the last bits.
constexpr double kHexagonSeriesRadius = 0.25;

// zeta 2F1(1/3, 2/3; 4/3; zeta^3) = sum of c_n zeta^(3n+1), c_0 = 1, c_(n+1) = c_n (n + 1/3)(n + 2/3) /
// ((n + 4/3)(n + 1)).
Value HexagonSeries(const Value& zeta) {
    const Value w = zeta * zeta * zeta;
    Value term = zeta, sum = zeta;
    for (int n = 0; n < 10; ++n) {
        // The ratio of consecutive coefficients: for n = 0 it is (1/3)(2/3) / (4/3) = 1/6, so the
        // sum starts zeta + zeta^4/6, the integral of 1 + 2t^3/3.
        term *= w * ((n + 1.0 / 3) * (n + 2.0 / 3) / ((n + 4.0 / 3) * (n + 1)));
        sum += term;
    }
    return sum;
}

}  // namespace

// Folds the sphere onto a sixth of the northern hemisphere, maps that with one formula and undoes
// the folds: the longitude mirror first, then the southern flip, then the sector's turn. Until the
// last line the image is at half its final size.
Vector2 AdamsHexagon::Forward(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return kit::kNoImage;
    const auto& k = GetConstants();
    const double t0 = k.adamsHexagon.real();
    static const Value w1(0.5, k.sqrt3 * 0.5), w2(-0.5, k.sqrt3 * 0.5);
    const bool south = p.latitude < 0;
    const double phi = std::fabs(p.latitude);
    const double lambdaN = Angle::NormalizedRadians(p.longitude);
    // Sector 0 runs from 30 to 150 degrees, sector -1 from -90 up to 30, and sector 1 takes the
    // rest across the 180 meridian. Taking off 120 degrees per sector leaves 30 to 150, which the
    // mirror folds to 90 to 150: longitude -60 is in sector -1, becomes 60 and is mirrored to 120.
    const int sector = (lambdaN >= k.deg30 && lambdaN <= k.deg150) ? 0 : (lambdaN >= -kHalfPi && lambdaN < k.deg30) ? -1 : 1;
    double l = Angle::NormalizedRadians(lambdaN - sector * 2 * k.deg60);
    const bool mirror = l < kHalfPi;
    if (mirror) l = kPi - l;
    const Vector2 zeta2 = Polyhedron::PolarStereographic(phi, l);
    const Value zeta(zeta2.x, zeta2.y);
    double sPhi, cPhi, sL, cL;
    lum::SinCos(phi, sPhi, cPhi);
    lum::SinCos(l, sL, cL);
    const Value oneMinusZeta((cPhi - sL + sL * sPhi) / cPhi, (cL - cL * sPhi) / cPhi);
    Value a;
    Vector2 uw;
    if (std::norm(zeta) < kHexagonSeriesRadius * kHexagonSeriesRadius) {
        // The face map is t0 + the integral of (1 - t^3)^(-2/3) from 0 to zeta: next to the pole
        // its power series, taken from the pole itself (the closed form's 2F1 terms lose 1e-11
        // there and its difference from t0 the rest).
        const Value offset = HexagonSeries(zeta);
        uw = {offset.real(), offset.imag()};
    } else {
        const Value rho = Complex::Reciprocal((zeta + w1) * w2);
        // z vanishes at zeta = 1 and 1 - z at zeta = w2, and each is built from its own factor
        // rather than by subtracting the other from 1. They add to 1 because w1 = 1 + w2 and w1·w2
        // = -1.
        const Value z = -(oneMinusZeta * rho * w1), oneMinusZ = (w2 - zeta) * rho;
        const Value f = PolyhedronConformal::F21(0.3333333333333333, 0.6666666666666666, 1.3333333333333333, z, oneMinusZ);
        const Value zeta2c(zeta.real() * zeta.real() - zeta.imag() * zeta.imag(), 2 * zeta.real() * zeta.imag());
        const Value e1 = Complex::Exp(PolyhedronConformal::Log(1.0 - zeta2c * zeta) * (-2.0 / 3));
        const Value w1Squared(0.5 * 0.5 - (k.sqrt3 * 0.5) * (k.sqrt3 * 0.5), 2 * 0.5 * (k.sqrt3 * 0.5));
        const Value e2 = Complex::Exp(PolyhedronConformal::Log(Complex::Divide(w1Squared - zeta, w1Squared - 1.0)) * (2.0 / 3));
        const Value e3 = Complex::Exp(PolyhedronConformal::Log(Complex::Divide(zeta + w1, w1 + 1.0)) * (1.0 / 3));
        a = e1 * (f * (e3 * (e2 * (-3.0 * oneMinusZeta))));
        // t0 is about -1.7666, the closed form's value at the pole; subtracting it puts the pole
        // at the origin, as in the series branch.
        uw = {a.real() - t0, a.imag()};
    }
    if (mirror) uw.y = -uw.y;
    if (south) {
        // Measured from the triangle's corner at (-t0, 0), negating y and turning by ±60 degrees
        // is a reflection in the line at ±30 degrees, the equator's edge. The southern half is
        // thus the northern one folded over that edge.
        const Vector2 flipped{uw.x + t0, -uw.y};
        uw = Polyhedron::Turn(flipped, Rot(flipped.y >= 0 ? 60 : -60));
        uw.x -= t0;
    }
    // The sector's 120 degrees of longitude return as the same turn about the pole. This follows
    // the southern flip, whose corner and edges are those of sector 0.
    if (sector == 1) uw = Polyhedron::Turn(uw, Rot(120));
    if (sector == -1) uw = Polyhedron::Turn(uw, Rot(-120));
    return {2 * uw.x, 2 * uw.y};
}

IProjection::Boundary AdamsHexagon::Outline(const ForwardTransformation&) {
    // The first corner is at (3.533, 0), twice the 1.7666 of -t0, because Forward doubles its
    // result. Six turns of -60 degrees give seven points, the last back at the first up to
    // rounding.
    std::vector<Vector2> points{{-2 * GetConstants().adamsHexagon.real(), -2 * 0.0}};
    for (int i = 0; i < 6; ++i) points.push_back(Polyhedron::Turn(points.back(), Rot(-60)));
    return Polygon(points, 1);
}

// ---- Cox world in a triangle ----

const CoxTriangle::Constants& CoxTriangle::Get() {
    static const Constants constants = [] {
        Constants c;
        const double ln2 = lum::Ln(2);
        // Before shifting, the map runs from 0 at the middle of the base to about 5.783 at the
        // apex. Forward subtracts baseOffset, about 1.345, which leaves the apex 4.438 above the
        // origin; both are lengths before scaling.
        c.baseOffset = lum::Exp(ln2 * 0.6666666666666666) * PolyhedronConformal::F21(0.5, 0.6666666666666666, 1.5, Value(-1, -0.0), Value(2, 0)).real();
        c.apexOffset = lum::Sqrt(kPi) * lum::Exp(ln2 / -3) * std::tgamma(1.0 / 6) / std::tgamma(2.0 / 3) - c.baseOffset;
        c.scale = 20 / (lum::Exp(lum::Ln(10) * 0.3333333333333333) * GetConstants().sqrt3 * lum::Exp(lum::Ln(5) * 0.6666666666666666));
        c.rootTwo6 = lum::Exp(ln2 / 6);
        return c;
    }();
    return constants;
}

Vector2 CoxTriangle::Forward(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return kit::kNoImage;
    const Constants& c = Get();
    // The apex, where the map is singular (the image moves as the sixth root of the distance) and
    // the rounding of the turned point would move it by 1e-3.
    if (p.latitude == kHalfPi) return {0, c.apexOffset * c.scale};
    double sL, cL;
    lum::SinCos(p.longitude - kHalfPi, sL, cL);
    Value zeta, zetaPlusOne;
    if (p.latitude >= 0) {
        // Divides the tangent of half the distance from the North Pole by 3 and goes back to a
        // latitude g: the equator gives a = atan(1/3) = 18.43 degrees and g = 53.13 degrees. The
        // lines below then move the pole of the frame onto its equator.
        const double a = lum::Atan(lum::Tan(lum::kQuarterPi - p.latitude * 0.5) / 3).ToScalar();
        const double g = kHalfPi - 2 * a;
        const double m = lum::Asin(-(lum::Cos(g) * sL)).ToScalar();
        const double turned = lum::Atan2(lum::Tan(g), cL).ToScalar();
        double sT, cT;
        lum::SinCos(turned, sT, cT);
        const double t = lum::Tan(lum::kQuarterPi - m * 0.5);
        zeta = Value(t * sT, -(t * cT));
        zetaPlusOne = zeta + 1.0;
    } else {
        // The turned frame's angle g = pi/2 - 2 atan(tan(pi/4 - phi/2) / 3) nears -pi/2 next to
        // the South Pole, where that difference kept only 1e-16 of cos g, and zeta + 1 vanishes:
        // the image, which moves as the square root of the distance from the pole there, lost
        // half its digits (the pole itself lay 2.2e-8 above the base, where the 40-digit
        // construction puts it, and the points around it with it). Here g = 2 atan(3 tan(delta/2))
        // - pi/2, delta the distance from the pole, by its sine and cosine; the turned longitude
        // atan2(tan g, cos(lambda - pi/2)) by the sine and cosine of beta, the angle + pi/2, from
        // atan2's arguments scaled by cos g >= 0 (Y = cos g cos(lambda - pi/2), X = -sin g);
        // zeta = -t (cos beta, sin beta) and zeta + 1 = ((1 - t) + 2 t sin^2(beta/2), -t sin beta),
        // 1 - t = 2 tan(m/2) / (1 + tan(m/2)) and 2 sin^2(beta/2) = Y^2 / (r (r + X)) (r = |(X, Y)|;
        // (r - X) / r where X < 0).
        double s2b, c2b;
        lum::SinCos(2 * lum::Atan(3 * lum::Tan((p.latitude + kHalfPi) * 0.5)).ToScalar(), s2b, c2b);
        const double cG = s2b, X = c2b, Y = cG * cL, r = std::hypot(X, Y);
        const double m = lum::Asin(-(cG * sL)).ToScalar();
        const double t = lum::Tan(lum::kQuarterPi - m * 0.5), half = lum::Tan(m * 0.5);
        // (Where X and Y both vanish, the turned longitude is atan2(0, 0) = 0, beta pi/2.)
        const double sB = r > 0 ? Y / r : 1.0, cB = r > 0 ? X / r : 0.0;
        // Both forms equal (r - X) / r; the sign of X picks the one that subtracts no nearly equal
        // numbers. With X = 1 and Y = 1e-9, r rounds to 1 and r - X to 0, while the first form
        // gives 5e-19.
        const double twoSin2 = r > 0 ? (X > 0 ? Y * Y / (r * (r + X)) : (r - X) / r) : 1.0;
        zeta = Value(-(t * cB), -(t * sB));
        zetaPlusOne = Value(2 * half / (1 + half) + t * twoSin2, -(t * sB));
    }
    const Value z = zetaPlusOne * 0.5, oneMinusZ(1 * 0.5 - zeta.real() * 0.5, 0 * 0.5 - zeta.imag() * 0.5);
    const Value f = PolyhedronConformal::F21(0.5, 0.8333333333333334, 1.5, z, oneMinusZ);
    // The square root vanishes with zeta + 1 at the South Pole, so tt is 0 there and the pole
    // lands on the middle of the base, (0, -baseOffset·scale).
    Value tt = f * (c.rootTwo6 * Complex::Sqrt(zetaPlusOne));
    tt.real(tt.real() - c.baseOffset);
    return {-tt.imag() * c.scale, tt.real() * c.scale};
}

Spherical CoxTriangle::Refine(const Vector2& p, const Spherical& guess) const {
    // A valid guess is kept; the search below runs for an invalid one near either singular point.
    // Elsewhere the invalid guess goes back unchanged, as it does for a NaN point, which fails the
    // comparisons.
    if (Spherical::IsValid(guess)) return guess;
    const Constants& c = Get();
    // Within 0.5 of the apex (1e-8 rad from the pole goes 0.15 from it) or 0.05 of the base's
    // middle.
    const double apex = c.apexOffset * c.scale, base = -c.baseOffset * c.scale;
    if (!((std::fabs(p.x) < 0.5 && std::fabs(p.y - apex) < 0.5) || (std::fabs(p.x) < 0.05 && std::fabs(p.y - base) < 0.05))) return guess;
    return kit::NextToEitherPole([this](double phi, double lambda) { return Forward({phi, lambda, 0}); }, p);
}

IProjection::Boundary CoxTriangle::Outline(const ForwardTransformation&) {
    const Constants& c = Get();
    // The side of an equilateral triangle from its height: 5.783·2/√3 = 6.677. The walk goes
    // clockwise from the apex back to it.
    const double b = (c.baseOffset + c.apexOffset) * (GetConstants().sqrt3 * 0.6666666666666666);
    return Polygon(Walk({0, c.apexOffset}, {{b, -60}, {b, 180}, {b, 60}}), c.scale);
}

// ---- Cahill conformal butterfly ----

Vector2 CahillButterfly::Forward(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return kit::kNoImage;
    const double f = PolyhedronConformal::VertexRadius(Polyhedral::kOctahedron);
    const PolyhedronConformal::OctantPoint o = PolyhedronConformal::OctantFace(p.latitude, p.longitude);
    // Joins the two octants of a wing along the equator. With f the distance from a face's centre
    // to a corner, y = f goes to 0 in the north and to -3f in the south, while y = -f/2 gives
    // -1.5f in both.
    const double v = (o.hemisphere > 0 ? (f * 0.5 + o.point.y) : -(f * 0.5 + o.point.y)) - f * 1.5;
    // The four wings hang from the origin 60 degrees apart, covering 240 degrees around it. A
    // quadrant other than -2, -1 and 1 takes the last turn.
    const int turn = o.quadrant == -2 ? -90 : o.quadrant == -1 ? -30 : o.quadrant == 1 ? 30 : 90;
    return Scaled(Polyhedron::Turn({o.point.x, v}, Rot(turn)), OctahedronScale());
}

IProjection::Boundary CahillButterfly::Outline(const ForwardTransformation&) {
    const double a = PolyhedronConformal::VertexRadius(Polyhedral::kOctahedron) * GetConstants().sqrt3;
    // Ten steps, each one face side long: round the tip of the wing at 0 degrees, then clockwise
    // through the tips and notches of the others. They follow from the four turns in Forward.
    std::vector<Vector2> points = Walk({0, 0}, {{a, 30}, {a, -30}, {a, -150}, {a, -90}, {a, 150}, {a, -150}, {a, 90}, {a, 150}, {a, 30}, {a, -30}});
    // The accumulated point 10 is the origin only up to rounding: the last segment closes exactly.
    points.push_back({0, 0});
    return Polygon(points, OctahedronScale());
}

// ---- polyhedron conformal face ----

std::shared_ptr<ProjectionParameterArray> SolidAndFaceParameters(Polyhedral::Solid selected) {
    auto solid = std::make_shared<EnumerationParameterValue>(UTF8String(kPlatonicSolid));
    // The order must be that of the Solid enumeration: the constructor casts the chosen index
    // straight to it, and the selection below casts the other way.
    for (const char* choice : {"tetrahedron", "cube", "octahedron", "dodecahedron", "icosahedron"}) solid->AddChoice(UTF8String(choice));
    solid->SetSelection(static_cast<std::uint16_t>(selected));
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(solid, 1, 1);
    parameters->Append(std::make_shared<WholeParameterValue>(UTF8String(kFace), 0, std::make_shared<PolyhedronFaceFilter>()), 1, 1);
    return parameters;
}

ConformalFace::ConformalFace(const kit::Inputs& in)
    : solid(static_cast<Polyhedral::Solid>(in.parameters.Choice(kPlatonicSolid))), face(in.parameters.Whole(kFace)) {
    // The solid is tested first, so that FaceCount is asked about a real solid. The face filter
    // accepts numbers below 20 for any solid, so face 12 of the dodecahedron gets past it and is
    // refused here.
    if (solid >= Polyhedral::kSolidCount || face >= Polyhedron::FaceCount(solid)) throw ProjectionError(ProjectionError::kIncompatibleParameters);
    radius = PolyhedronConformal::VertexRadius(solid);
    rotation = Polyhedron::FaceToPolar(solid, face);
    Polyhedron::SnapMatrix(rotation);
    capThreshold = lum::Sin(Polyhedron::VertexLatitude(solid));
    scale = PolyhedronConformal::CentreScale(solid);
}

FaceLocation ConformalFace::LocatePoint(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return {false, {NAN, NAN, NAN}};
    Vector3 v = ToCartesian({p.latitude, p.longitude, p.height}) * rotation;
    v = {Polyhedron::SnapUnit(v.x), Polyhedron::SnapUnit(v.y), Polyhedron::SnapUnit(v.z)};
    bool inside = false;
    // Dividing by v.z is the central (gnomonic) projection, which makes the great-circle edges
    // straight, so a plane polygon test can decide. The comparison with capThreshold first drops
    // points below the latitude of the face's corners.
    if (v.z >= capThreshold) inside = PlaneGeometry::PolygonContains(Polyhedron::PolarFaceOutline(solid), {v.y * (1 / v.z), -v.x * (1 / v.z)});
    return {inside, v};
}

Vector2 ConformalFace::Forward(const Spherical& p) const noexcept {
    const FaceLocation at = LocatePoint(p);
    if (!at.inside) return kit::kNoImage;
    const Spherical s = ToSpherical(at.v);
    return Scaled(PolyhedronConformal::Face(solid, s.latitude, s.longitude), scale);
}

IProjection::Boundary ConformalFace::Outline(const ForwardTransformation&) const {
    const auto& k = GetConstants();
    const double r = radius;
    switch (solid) {
        case Polyhedral::kCube: {
            const double u = k.sqrt2 * r;
            return Polygon(Walk({r * k.halfSqrt2, r * k.halfSqrt2}, {{u, -90}, {u, 180}, {u, 90}, {u, 0}}), scale);
        }
        case Polyhedral::kDodecahedron: {
            // The side of a pentagon with corner radius r: √(5 + √5)·√2 / (√5 + 1) = 1.1756, which
            // is 2·sin 36°. The walk starts from the corner at 18 degrees.
            const double side = lum::Sqrt(k.sqrt5 + 5) * k.sqrt2 * r / (k.sqrt5 + 1);
            return Polygon(Walk({r * lum::Cos(k.deg18), r * lum::Sin(k.deg18)}, {{side, -108}, {side, 180}, {side, 108}, {side, 36}, {side, -36}}), scale);
        }
        default: {
            // The three solids with triangular faces come here: the side is √3·r and the walk
            // starts at the lower right corner, (0.866r, -0.5r).
            const double side = k.sqrt3 * r;
            return Polygon(Walk({side / 2, -side * k.sqrt3 / 6}, {{side, 180}, {side, 60}, {side, -60}}), scale);
        }
    }
}

// ---- chaise lounge conformal ----

const std::vector<Matrix33>& ChaiseLounge::Placements() {
    static const std::vector<Matrix33> placements = [] {
        const double kk = PolyhedronConformal::VertexRadius(Polyhedral::kIcosahedron);
        // With kk the distance from a face's centre to a corner, s is the side, c the distance
        // from the centre to a side and h the height. The row number below is the face number
        // Forward looks up, so the order is fixed: row 0 turns face 0 by -60 degrees and centres
        // it at (s/2, -c).
        const double s = GetConstants().sqrt3 * kk, c = kk / 2, h = 1.5 * kk;
        const struct {
            int theta;
            double tx, ty;
        } rows[20] = {{-60, s / 2, -c},       {180, 0, h - c},         {120, 0, -(h - c)},    {0, -s / 2, c},          {180, -s / 2, -c},
                      {120, s, -(h - c)},      {0, 0, c + h},           {-60, 1.5 * s, -c},    {180, -2 * s, -(c + h)}, {-60, s, -(c + h)},
                      {180, -s, h - c},        {-60, -s / 2, (h - c) + h}, {60, -1.5 * s, -c},  {0, -2 * s, -(h - c)},   {0, 2 * s, -(h - c)},
                      {180, 2 * s, -(c + h)},  {0, -1.5 * s, c},        {0, -s / 2, 2 * h + c}, {0, 2.5 * s, -((h - c) + h)}, {180, 3 * s, -(c + h)}};
        std::vector<Matrix33> m;
        for (const auto& row : rows) m.push_back(Polyhedron::MakePlacement(Rot(row.theta), row.tx, row.ty));
        return m;
    }();
    return placements;
}

Vector2 ChaiseLounge::Forward(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return kit::kNoImage;
    const std::size_t face = Polyhedron::FindIcosahedronFace(p.latitude, p.longitude);
    // The placements are in the face map's own units, so the scale comes last and applies to shape
    // and position alike.
    return Scaled(Polyhedron::Place(Placements()[face], IcosahedronFacePoint(p, face)), IcosahedronScale());
}

IProjection::Boundary ChaiseLounge::Outline(const ForwardTransformation&) {
    const double s = GetConstants().sqrt3 * PolyhedronConformal::VertexRadius(Polyhedral::kIcosahedron), h = GetConstants().sqrt3 / 2 * s;
    // The step lengths add up to 22 sides, as they must for twenty triangles joined along 19
    // sides: 60 - 38 = 22. Moving a face in the placements needs a new walk.
    return Polygon(Walk({-2.5 * s, -h}, {{2 * s, 60}, {s, 0}, {s, 120}, {s, 60}, {2 * s, -60}, {s, -120}, {2 * s, 0}, {s, -60}, {s, 0}, {s, -120},
                                        {s, 180}, {s, 120}, {s, -120}, {s, 120}, {s, 180}, {s, 120}, {2 * s, -120}, {s, 120}}),
                   IcosahedronScale());
}

// ---- dymaxion-like conformal ----

const std::vector<Matrix33>& DymaxionLike::Placements() {
    // Rows 0 to 19 are the whole faces; rows 20 and 21 place the parts that PieceOf cuts from
    // faces 13 and 19 and that lie elsewhere in the net.
    static const std::vector<Matrix33> placements = [] {
        const double kk = PolyhedronConformal::VertexRadius(Polyhedral::kIcosahedron), s = GetConstants().sqrt3 * kk;
        const struct {
            int theta;
            double tx, ty;
        } rows[22] = {{-60, s / 2, -kk / 2},  {180, 0, kk},           {120, 0, -kk},         {0, -s / 2, kk / 2},       {180, -s / 2, -kk / 2},
                      {120, s, -kk},           {-120, 1.5 * s, kk / 2}, {-60, 1.5 * s, -kk / 2}, {-60, 0, -2 * kk},       {-60, s, -2 * kk},
                      {180, -s, kk},           {120, 2.5 * s, kk / 2},  {120, -s, -kk},        {60, -s, -2 * kk},         {0, 2 * s, -kk},
                      {120, 1.5 * s, -2.5 * kk}, {60, -1.5 * s, -kk / 2}, {180, 2.5 * s, -kk / 2}, {120, -1.5 * s, -2.5 * kk}, {-120, 3 * s, -kk},
                      {120, -s / 2, -2.5 * kk}, {-60, -2 * s, -2 * kk}};
        std::vector<Matrix33> m;
        for (const auto& row : rows) m.push_back(Polyhedron::MakePlacement(Rot(row.theta), row.tx, row.ty));
        return m;
    }();
    return placements;
}

std::size_t DymaxionLike::PieceOf(std::size_t face, const Vector2& q) noexcept {
    const double kk = PolyhedronConformal::VertexRadius(Polyhedral::kIcosahedron), s = GetConstants().sqrt3 * kk;
    // q is still in the face's own frame, before placing. The triangle is the third of face 13
    // between its centre and its lower side.
    if (face == 13 && PlaneGeometry::TriangleContains({Vector2{s / 2, -kk / 2}, Vector2{0, 0}, Vector2{-s / 2, -kk / 2}}, q)) return 20;
    // Face 19 is cut in half along a line of symmetry. The half is tested after the turn of -120
    // degrees that row 19 applies, so the triangle is written as it lies in the net.
    if (face == 19 && PlaneGeometry::TriangleContains({Vector2{0, kk}, Vector2{s / 2, -kk / 2}, Vector2{0, -kk / 2}}, Polyhedron::Turn(q, Rot(-120))))
        return 21;
    return face;
}

Vector2 DymaxionLike::Forward(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return kit::kNoImage;
    const std::size_t face = Polyhedron::FindIcosahedronFace(p.latitude, p.longitude);
    const Vector2 q = IcosahedronFacePoint(p, face);
    return Scaled(Polyhedron::Place(Placements()[PieceOf(face, q)], q), IcosahedronScale());
}

IProjection::Boundary DymaxionLike::Outline(const ForwardTransformation&) {
    const double s = GetConstants().sqrt3 * PolyhedronConformal::VertexRadius(Polyhedral::kIcosahedron);
    const double h = 1.5 * PolyhedronConformal::VertexRadius(Polyhedral::kIcosahedron);
    // Two corners are face centres, where the cut in face 13 ends: -5/3·h = -2.5·kk is the centre
    // in row 20 and -4/3·h = -2·kk the one in row 13. The first corner is repeated to close the
    // outline.
    return Polygon({{-2 * s, -2 * h}, {-1.75 * s, -1.5 * h}, {-2.5 * s, -h}, {-1.5 * s, -h}, {-2 * s, 0}, {-s, 0}, {-1.5 * s, h},
                    {0.5 * s, h}, {0, 0}, {s, 0}, {1.5 * s, h}, {2 * s, 0}, {2.5 * s, h}, {3 * s, 0}, {3 * s, -h}, {1.5 * s, -h},
                    {2 * s, -2 * h}, {s, -2 * h}, {0.5 * s, -h}, {0, -2 * h}, {-0.5 * s, -5.0 / 3 * h}, {-0.5 * s, -h}, {-s, -4.0 / 3 * h},
                    {-s, -2 * h}, {-2 * s, -2 * h}},
                   IcosahedronScale());
}

// ---- Cahill-Concialdi bat ----

const std::vector<Matrix33>& CahillConcialdi::Placements() {
    static const std::vector<Matrix33> placements = [] {
        const double r = PolyhedronConformal::VertexRadius(Polyhedral::kOctahedron), b = r * GetConstants().sqrt3;
        // mirror then R(theta): rows (cos, sin) and (sin, -cos).
        const auto mirrored = [](int theta) {
            const Matrix22& m = Rot(theta);
            return std::array<Vector2, 2>{m[0], Vector2{-m[1].x, -m[1].y}};
        };
        const auto turned = [](int theta) { return std::array<Vector2, 2>{Rot(theta)[0], Rot(theta)[1]}; };
        const struct {
            std::array<Vector2, 2> axes;
            double tx, ty;
        } rows[11] = {{turned(60), b / 2, -r / 2},       {mirrored(60), b, -r},        {mirrored(0), 0, -2 * r},   {turned(-60), -b / 2, -r / 2},
                      {turned(-120), -b / 2, r / 2},     {mirrored(0), -1.5 * b, -r / 2}, {mirrored(-60), -b, -r}, {mirrored(-120), -b, -2 * r},
                      {mirrored(120), b, -2 * r},        {turned(120), b / 2, r / 2},  {mirrored(0), 1.5 * b, -r / 2}};
        // Piece 0 goes in before the loop, so rows[i] is piece i + 1 and the numbers run from 0 to
        // 11. The southern pieces 2, 3, 6, 7, 8, 9 and 11 have mirrored axes, the northern ones do
        // not.
        std::vector<Matrix33> m{Polyhedron::MakePlacement(Matrix22::Identity(), 0, -r)};
        for (const auto& row : rows) m.push_back(Polyhedron::MakePlacementFromAxes(row.axes[0], row.axes[1], {row.tx, row.ty}));
        return m;
    }();
    return placements;
}

// The quadrant comes from a longitude shifted by 25 degrees, but the angles here are the point's
// own: quadrant 1 covers -25 to 65, and the default one 155 across 180 to -115. The cut in the
// default quadrant differs by hemisphere: longitude -160 is piece 5 in the north but 11 in the
// south.
int CahillConcialdi::PieceOf(int hemisphere, int quadrant, double latitude, double longitude) noexcept {
    const double lat = latitude * lum::kDegreesPerRadian, lon = longitude * lum::kDegreesPerRadian;
    if (hemisphere > 0) {
        switch (quadrant) {
            case 1: return 0;
            case 2: return 1;
            case -1: return 4;
            default: return (lon < -170 || lon >= 155) ? 10 : 5;
        }
    }
    switch (quadrant) {
        // Down to -40 degrees the octant is one piece, and below that it splits at longitude 20:
        // latitude -40, longitude 30 is piece 3, while at latitude -50 longitude 30 is piece 9 and
        // longitude 0 piece 8.
        case 1: return lat >= -40 ? 3 : (lon >= 20 && lon < 65) ? 9 : 8;
        case 2: return 2;
        case -1: return 7;
        default: return (lon < -150 || lon >= 155) ? 11 : 6;
    }
}

Vector2 CahillConcialdi::Forward(const Spherical& p) const noexcept {
    if (!kit::InWorld(p)) return kit::kNoImage;
    const auto& k = GetConstants();
    const PolyhedronConformal::OctantPoint o = PolyhedronConformal::OctantFace(p.latitude, p.longitude + k.deg25);
    const int piece = PieceOf(o.hemisphere, o.quadrant, p.latitude, p.longitude);
    const Vector2 placed = Polyhedron::Place(Placements()[piece], o.point);
    // This last turn is about the origin, where the North Pole lies, so the outline can use (0, 0)
    // for the pole as it stands.
    return Scaled(Polyhedron::Turn(placed, Rot(5)), OctahedronScale());
}

namespace {

// The intersection of the line through a and b with the line through c and d.
Vector2 IntersectLines(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
    // t is the crossing's place along a to b, 0 at a and 1 at b; it may exceed 1, since a cusp's
    // crossing lies beyond b. The lines must not be parallel, which would make the divisor 0.
    const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / ((d.y - c.y) * (b.x - a.x) - (d.x - c.x) * (b.y - a.y));
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

}  // namespace

IProjection::Boundary CahillConcialdi::Outline(const ForwardTransformation& projection) {
    const CahillConcialdi formulas;
    const auto f = [&formulas](double lat, double lon) { return formulas.Forward({lat, lon, 0}); };
    const auto deg = [](double d) { return d * lum::kRadiansPerDegree; };
    // PieceOf gives a cut to one of its sides, so the outline steps 1e-10 degrees off it to reach
    // the wanted piece: in the north minus(-170) is in piece 10 and plus(-170) in piece 5.
    const auto plus = [&deg](double d) { return deg(d + 1e-10); };
    const auto minus = [&deg](double d) { return deg(d - 1e-10); };
    static const double g = 0.001 * lum::kDegreesPerRadian;
    const double eps = 1e-10, delta = 0.001, delta2 = 0.0001, top = kHalfPi - delta, bottom = -kHalfPi + delta;
    using BoundingPlaneCurves::MakeMeridian;
    using BoundingPlaneCurves::MakeParallel;
    std::vector<Curve> curves;
    const auto line = [&curves](const Vector2& a, const Vector2& b) { curves.push_back(LineCurve::Create(a, b)); };
    // Draws a corner where the map is singular without evaluating it there: a to b and d to c give
    // the directions of the two edges, whose extensions meet at x. The points b and c are not
    // drawn themselves.
    const auto cusp = [&line](const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
        const Vector2 x = IntersectLines(a, b, d, c);
        line(a, x);
        line(x, d);
    };
    line({0, 0}, f(top, minus(-170)));
    curves.push_back(MakeMeridian(projection, minus(-170), top, eps));
    // In these calls the last argument is 1 where the parallel runs east and 0 where it runs west;
    // this one runs west from -170 across the 180 meridian.
    curves.push_back(MakeParallel(projection, eps, minus(-170), deg(155 + g), 0));
    cusp(f(eps, deg(155 + g)), f(eps, deg(155 + g / 10)), f(-eps, deg(155 + g / 10)), f(-eps, deg(155 + g)));
    curves.push_back(MakeParallel(projection, -eps, deg(155 + g), minus(-150), 1));
    curves.push_back(MakeMeridian(projection, minus(-150), -eps, bottom));
    // Longitude 95 belongs to piece 2, so the two lines run from the polar corner of piece 11 by
    // way of that of piece 2 to that of piece 9.
    line(f(bottom, minus(-150)), f(-kHalfPi + eps, deg(95)));
    line(f(-kHalfPi + eps, deg(95)), f(bottom, plus(20)));
    curves.push_back(MakeMeridian(projection, plus(20), bottom, minus(-40)));
    curves.push_back(MakeParallel(projection, minus(-40), plus(20), plus(65), 1));
    curves.push_back(MakeMeridian(projection, plus(65), minus(-40), -delta));
    cusp(f(-delta, plus(65)), f(-delta2, plus(65)), f(-delta2, minus(65)), f(-delta, minus(65)));
    curves.push_back(MakeMeridian(projection, minus(65), -delta, plus(-40)));
    // The northern side of the cut at -40, on piece 3. Its southern side is drawn in two separate
    // parts, on piece 9 above and on piece 8 below, because those pieces lie apart in the plane.
    curves.push_back(MakeParallel(projection, plus(-40), minus(65), plus(-25), 0));
    curves.push_back(MakeMeridian(projection, plus(-25), plus(-40), -delta));
    cusp(f(-delta, plus(-25)), f(-delta2, plus(-25)), f(-delta2, minus(-25)), f(-delta, minus(-25)));
    curves.push_back(MakeMeridian(projection, minus(-25), -delta, minus(-40)));
    curves.push_back(MakeParallel(projection, minus(-40), minus(-25), minus(20), 1));
    curves.push_back(MakeMeridian(projection, minus(20), minus(-40), bottom));
    cusp(f(bottom, minus(20)), f(-kHalfPi + delta2, minus(20)), f(-kHalfPi + delta2, plus(-150)), f(bottom, plus(-150)));
    curves.push_back(MakeMeridian(projection, plus(-150), bottom, -eps));
    curves.push_back(MakeParallel(projection, -eps, plus(-150), deg(-115 - g), 1));
    cusp(f(-eps, deg(-115 - g)), f(-eps, deg(-115 - g / 10)), f(eps, deg(-115 - g / 10)), f(eps, deg(-115 - g)));
    curves.push_back(MakeParallel(projection, eps, deg(-115 - g), plus(-170), 0));
    curves.push_back(MakeMeridian(projection, plus(-170), eps, top));
    // Returns to the North Pole on the eastern side of the cut at -170; the outline left it on the
    // western side, so this closes it.
    line(f(top, plus(-170)), {0, 0});
    return kit::OutlineOf(curves);
}

}  // namespace PolyhedralMaps
