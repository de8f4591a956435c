/*
 * Maps the sphere through two oblique conformal cones and bounds the map by a great-circle
 * polygon. The constructor works out the cones' constants once, each from those before it, and
 * builds the polygon last. Forward reads only the constants and makes no domain test, while
 * InDomain and Outline work from the polygon's edges, so a point outside the polygon still gets
 * plane coordinates.
 */
#include "projections/conic/BipolarOblique.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/geometry/AngleValues.h"
#include "projection/object/Outline.h"
#include "runtime/angles/Angle.h"

#include <algorithm>
#include <cmath>

namespace ConicFamily {

namespace {

constexpr double kDegree = kRadiansPerDegree;

// tan^n a as exp(n ln tan a).
double TanPower(double a, double n) noexcept { return lum::Exp(n * lum::Ln(lum::Tan(a))); }

}  // namespace

void OutlinePolygon::AddVertex(double latitude, double longitude) {
    if (!open) {
        firstLatitude = latitude;
        firstLongitude = longitude;
        open = true;
    } else {
        const Spherical from{previousLatitude * kDegree, previousLongitude * kDegree, 0}, to{latitude * kDegree, longitude * kDegree, 0};
        auto edge = IGeodesic::Between(from, to, Moduli());
        // The range is asked of the arc, not taken from its ends, because a great circle bulges
        // poleward: the edge from 60 S, 20 W to 60 S, 90 W reaches atan(tan 60 / cos 35), about
        // 64.7 S.
        const double top = edge->GetMaxLatitude(), bottom = edge->GetMinLatitude();
        const Spherical start = edge->PointAt(0), end = edge->PointAt(1);
        edges.push_back({std::move(edge), top, bottom, start, end});
        // Exact equality closes the ring, so the last vertex must repeat the first digit for
        // digit; eleven vertices then give ten edges.
        if (latitude == firstLatitude && longitude == firstLongitude) open = false;
    }
    previousLatitude = latitude;
    previousLongitude = longitude;
}

OutlinePolygon Bipolar::Americas() {
    OutlinePolygon polygon;
    const double vertices[11][2] = {{60, -15}, {0, -30}, {-60, -20}, {-60, -90}, {-5, -105}, {15, -160},
                                    {50, 170}, {89, 170}, {89, -90}, {89, -15}, {60, -15}};
    for (const auto& v : vertices) polygon.AddVertex(v[0], v[1]);
    return polygon;
}

Bipolar::Bipolar() {
    latB = kQuarterPi;
    distAB = 1.8151424220741028;   // 104 degrees
    lonAWest = 1.9198621771937625; // 110 degrees
    latA = -0.3490658503988659;    // -20 degrees
    lum::SinCos(latA, sinLatA, cosLatA);
    lum::SinCos(latB, sinLatB, cosLatB);
    lonB = lum::Acos((lum::Cos(distAB) - sinLatB * sinLatA) / (cosLatB * cosLatA)).ToScalar() - lonAWest;
    n = (lum::Ln(lum::Sin(31 * kDegree)) - lum::Ln(lum::Sin(73 * kDegree))) /
        (lum::Ln(lum::Tan(15.5 * kDegree)) - lum::Ln(lum::Tan(36.5 * kDegree)));
    F0 = lum::Sin(31 * kDegree) / (TanPower(15.5 * kDegree, n) * n);
    // F0 makes the scale 1 at 31 and 73 degrees from a pole, which leaves about 0.933 midway at
    // 52. k0, about 1.0346, raises these to 1.035 and 0.965, whose mean is 1.
    k0 = 2 / ((TanPower(26 * kDegree, n) * (F0 * n)) / lum::Sin(52 * kDegree) + 1);
    F = k0 * F0;
    const double delta = lonAWest + lonB;
    const double sinAB = lum::Sin(distAB), cosDelta = lum::Cos(delta);
    azAB = lum::Acos((sinLatB * cosLatA - cosDelta * (cosLatB * sinLatA)) / sinAB).ToScalar();
    azBA = lum::Acos((cosLatB * sinLatA - cosDelta * (sinLatB * cosLatA)) / sinAB).ToScalar();
    T = TanPower(15.5 * kDegree, n) + TanPower(36.5 * kDegree, n);
    // Half of F T makes the halves meet: on the line between the poles zA + zB = distAB and both
    // radii are divided by cos alpha = (t1 + t2) / T, so the two yp agree.
    rhoC = F * 0.5 * T;
    zC = 2 * lum::Atan(lum::Exp(lum::Ln(T * 0.5) / n)).ToScalar();
    latC = lum::Asin(lum::Sin(zC) * cosLatA * lum::Cos(azAB) + lum::Cos(zC) * sinLatA).ToScalar();
    azC = lum::Asin(lum::Sin(azAB) * cosLatA / lum::Cos(latC)).ToScalar();
    lum::SinCos(azC, sinAzC, cosAzC);
    outline = Americas();
}

Vector2 Bipolar::Forward(const Spherical& p) const noexcept {
    const double lambda = Angle::NormalizedRadians(p.longitude);
    double s, c;
    lum::SinCos(p.latitude, s, c);
    double sb, cb;
    lum::SinCos(lonB - lambda, sb, cb);
    const double zB = lum::Acos(cosLatB * c * cb + sinLatB * s).ToScalar();
    const double azB = lum::Atan2(sb, cosLatB * (s / c) - sinLatB * cb).ToScalar();
    double xp, yp;
    if (azB > azBA) {
        double sa, ca;
        lum::SinCos(lambda + lonAWest, sa, ca);
        const double zA = lum::Acos(cosLatA * c * ca + sinLatA * s).ToScalar();
        const double azA = lum::Atan2(sa, (s / c) * cosLatA - sinLatA * ca).ToScalar();
        const double t1 = TanPower(zA * 0.5, n);
        double rho = F * t1;
        const double t2 = TanPower((distAB - zA) * 0.5, n);
        const double alpha = lum::Acos((t2 + t1) / T).ToScalar();
        const double theta = (azAB - azA) * n;
        // Next to the line theta is negative here and positive in the other branch, so both
        // divisors are cos(alpha - |theta|), which reaches 1 at |theta| = alpha and leaves no jump
        // in rho. A NaN alpha fails the comparison and rho stays.
        if (alpha > std::fabs(theta)) rho = rho / lum::Cos(theta + alpha);
        xp = rho * lum::Sin(theta);
        yp = rhoC - rho * lum::Cos(theta);
    } else {
        const double t1 = TanPower(zB * 0.5, n);
        double rho = F * t1;
        const double t2 = TanPower((distAB - zB) * 0.5, n);
        const double alpha = lum::Acos((t2 + t1) / T).ToScalar();
        const double theta = (azBA - azB) * n;
        if (alpha > std::fabs(theta)) rho = rho / lum::Cos(alpha - theta);
        xp = rho * lum::Sin(theta);
        yp = rho * lum::Cos(theta) - rhoC;
    }
    // A rotation without mirroring: pole B, at xp = 0, yp = -rhoC, lands at (rhoC sin azC, rhoC
    // cos azC), about (0.87, 0.84), and pole A at the opposite point.
    return {-(cosAzC * xp) - sinAzC * yp, sinAzC * xp - cosAzC * yp};
}

bool Bipolar::InDomain(const Spherical& p) const {
    const double phi = p.latitude;
    const double lambda = Angle::NormalizedRadians(p.longitude);
    std::vector<double> crossings;
    for (const OutlineEdge& edge : outline.edges) {
        if (!(edge.minLatitude <= phi && phi <= edge.maxLatitude)) continue;
        for (int index = 0; index < 2; ++index) {
            const double crossing = edge.edge->LongitudeAtLatitude(phi, index);
            if (lambda == crossing) return true;
        }
        for (int index = 0; index < 2; ++index) {
            const double crossing = edge.edge->LongitudeAtLatitude(phi, index);
            if (Longitude::IsBetween(edge.start.longitude, crossing, edge.end.longitude)) crossings.push_back(crossing);
        }
    }
    if (crossings.empty()) return false;
    std::sort(crossings.begin(), crossings.end());
    const double first = crossings.front();
    double previous = first;
    int count = 0;
    // Parity of the spans from the first crossing that hold lambda: with crossings at -1.7 and
    // -0.5, a lambda of -1 is counted once and is inside, while 0 is not counted. A lone crossing
    // leaves the count at 0.
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        const double d = crossings[i];
        double m = std::fmax(std::fabs(d), std::fabs(previous));
        // The tolerance is relative above 1 radian and a flat 1e-7 below it; a NaN m also becomes
        // 1.
        if (m < 1 || m != m) m = 1;
        // Crossings this close together are one crossing counted twice (an edge's end on the
        // next edge's start).
        if (std::fabs(d - previous) >= m * 1e-7 && Longitude::IsBetween(first, lambda, d)) ++count;
        previous = d;
    }
    return count % 2 == 1;
}

IProjection::Boundary Bipolar::Outline(const ForwardTransformation& projection) const {
    auto path = IPlanePath::NewWritable();
    for (const OutlineEdge& edge : outline.edges) path->AddCurve(BoundingPlaneCurves::MakeGeodesic(projection, edge.start, edge.end));
    path->Finish();
    auto list = std::make_shared<IPlanePath::ReadableList>();
    list->push_back(path);
    return list;
}

}  // namespace ConicFamily
