/*
 * Turns the drawn outlines of two maps into the closed outline of their blend by working on
 * sampled points. Pieces are joined into rings, the rings are turned to a common direction, and
 * each vertex is inverted to the sphere from slightly inside the edge. The direction matters: the
 * tracing picks the inward side from the order of the points, so orientation has to come before
 * it. The projected rings of both maps are then merged, with the first map leading and the second
 * filling its gaps, and wrapped as curves in finished paths.
 */
#include "evaluation/blend/BlendedOutline.h"

#include "evaluation/blend/BlendedProjection.h"
#include "numerics/geometry/Matrix22.h"
#include "numerics/methods/NumericalMethods.h"
#include "numerics/planepath/PlanePath.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace BlendedProjection {

namespace {

double SquaredDistance(Vector2 u, Vector2 v) {
    const double dx = u.x - v.x, dy = u.y - v.y;
    return dx * dx + dy * dy;
}

// Pieces meet, and rings close, within this squared distance (drawing units).
constexpr double kJoinSquared = 1.5;
// The first inward offset, the factor between offsets and the deepest offset tried.
constexpr double kFirstOffset = 0.024;
constexpr double kOffsetFactor = 5;
constexpr double kDeepestOffset = 3;
// A stepped-back point is accepted within this squared distance of its vertex (drawing units).
constexpr double kBackSquared = 0.5;
// A step shorter than this (squared radians) gives up.
constexpr double kSmallestStepSquared = 1e-9;
// How far inside the edges of longitude and latitude a stepped-back point must stay.
constexpr double kEdgeMargin = 1e-8;
// The merge's near and close, as squared distances times f squared.
constexpr double kNearSquared = 1.21;
constexpr double kCloseSquared = 2.42;

// A NaN latitude or longitude fails the range comparisons, so the height is the one coordinate
// that needs its own NaN test.
bool IsValidPoint(const Spherical& s) {
    return s.latitude >= -lum::kHalfPi && s.latitude <= lum::kHalfPi && s.longitude >= -lum::kPi &&
           s.longitude <= lum::kPi && !std::isnan(s.height);
}

// One vertex traced: the stored point and whether it succeeded.
bool TraceVertex(const IFullProjection& full, IProjectionAnalyzer& analyzer, const GraphicsMatrix& planeToDrawing,
                 const GraphicsMatrix& drawingToPlane, Vector2 p, Vector2 m, Spherical& stored) {
    double offset = kFirstOffset;
    Spherical s = full.Inverse((p + m * offset) * drawingToPlane);
    while (!IsValidPoint(s)) {
        offset *= kOffsetFactor;
        if (offset > kDeepestOffset) {
            // The last point tried is stored even though it is invalid, so the caller still gets
            // one point for this vertex.
            stored = s;
            return false;
        }
        s = full.Inverse((p + m * offset) * drawingToPlane);
    }
    // Exact comparison works because offset still holds the constant itself unless the loop
    // multiplied it.
    if (offset == kFirstOffset) {
        stored = s;
        return true;
    }
    // Back toward the edge by the offset beyond the first, through the partial derivatives.
    const IProjectionAnalyzer::FirstOrder d = analyzer.Partials(s);
    // The rows are the plane derivatives by longitude and by latitude, so an angular step
    // (longitude, latitude) times this matrix gives a plane step. The inverse turns a plane step
    // back into angles, with longitude in x.
    const Matrix22 inverseJ = Matrix22(d.lambda.x, d.lambda.y, d.phi.x, d.phi.y).Inverse();
    const Matrix22 toPlane = drawingToPlane.Linear();
    double dLambda = 0, dPhi = 0;
    const auto steps = [&] {
        // The step covers what was added beyond the first offset: at offset 0.6 it is 0.576 pixels
        // along m, taken to the plane and then to angles.
        const Vector2 angular = (m * (offset - kFirstOffset)) * toPlane * inverseJ;
        dLambda = angular.x;
        dPhi = angular.y;
    };
    steps();
    // The edges of the sphere: the step beyond the first offset shortened so that the point stays
    // just inside each edge it would cross (in proportion to the part of the step inside it).
    const struct {
        bool longitude;
        double edge;
        bool below;
    } limits[] = {{true, -lum::kPi + kEdgeMargin, true}, {true, lum::kPi - kEdgeMargin, false},
                  {false, -lum::kHalfPi + kEdgeMargin, true}, {false, lum::kHalfPi - kEdgeMargin, false}};
    for (const auto& limit : limits) {
        const double from = limit.longitude ? s.longitude : s.latitude;
        const double step = limit.longitude ? dLambda : dPhi;
        const double value = from - step;
        if (!(limit.below ? value < limit.edge : value > limit.edge)) continue;
        // From longitude -3.0 with a step of 0.2 the target -3.2 lies past the edge near -3.1416,
        // so about 0.708 of the step is kept and an offset of 0.6 becomes about 0.432. Recomputing
        // both angles keeps the direction of the step, and the limits still to be tested see the
        // shortened one.
        offset = kFirstOffset + (offset - kFirstOffset) * ((from - limit.edge) / step);
        steps();
    }
    bool traced = true;
    for (;;) {
        const Vector2 back = full.Forward(Spherical(s.latitude - dPhi, s.longitude - dLambda, 0)) * planeToDrawing;
        // A NaN from the forward map fails this test as well, so the step is halved, which moves
        // the candidate back toward s, the point that did invert.
        if (SquaredDistance(back, p) <= kBackSquared) break;
        dLambda /= 2;
        dPhi /= 2;
        // The limit corresponds to a step of about 3.2e-5 radians. After giving up, the last
        // candidate is still stored, but the vertex counts as untraced.
        if (dLambda * dLambda + dPhi * dPhi < kSmallestStepSquared) {
            traced = false;
            break;
        }
    }
    stored = Spherical(s.latitude - dPhi, s.longitude - dLambda, s.height);
    return traced;
}

}  // namespace

GraphicsMatrix InverseOf(const GraphicsMatrix& m) {
    const Matrix22 linear = m.Linear().Inverse();
    // From q = p * L + t follows p = q * L⁻¹ - t * L⁻¹. A scale of 2 with translation (10, 0)
    // gives a scale of 0.5 with translation (-5, 0), which takes 16 back to 3.
    return GraphicsMatrix::FromMatrix22(linear, Vector2(0, 0) - m.GetTranslation() * linear);
}

std::vector<PlaneRing> JoinPieces(const std::vector<DrawnPiece>& pieces) {
    std::vector<PlaneRing> rings;
    PlaneRing ring;
    bool building = false;
    Vector2 start, previousEnd;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const DrawnPiece& piece = pieces[k];
        if (piece.empty()) continue;
        if (!building || SquaredDistance(previousEnd, piece.front()) >= kJoinSquared) {
            // A piece that does not continue the ring drops it and starts another.
            ring.clear();
            start = piece.front();
            building = true;
        }
        // The piece goes in whole, and its last point is removed again below when it repeats the
        // ring's start or the start of the next piece.
        ring.insert(ring.end(), piece.begin(), piece.end());
        previousEnd = piece.back();
        const double d = SquaredDistance(start, piece.back());
        std::size_t next = k + 1;
        while (next < pieces.size() && pieces[next].empty()) ++next;
        // Closing waits while the next non-empty piece begins at least as near to the start as
        // this one ends: with d = 1.0 and the next piece at squared distance 0.5, the ring stays
        // open and goes on.
        if (d < kJoinSquared && (next == pieces.size() || SquaredDistance(pieces[next].front(), start) > d)) {
            // The closing point stands for the start: the ring holds each point once.
            if (ring.size() > 1) ring.pop_back();
            rings.push_back(std::move(ring));
            // A moved-from vector has no specified content, so the ring is made new before it is
            // used again.
            ring = PlaneRing();
            building = false;
        } else {
            // The next piece starts where this one ends.
            ring.pop_back();
        }
    }
    return rings;
}

void OrientForTracing(std::vector<PlaneRing>& rings) {
    for (PlaneRing& ring : rings) {
        double area = 0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vector2 u = ring[i], v = ring[(i + 1) % ring.size()];
            // The shoelace sum is twice the signed area, and its sign is all that is needed. The
            // square (0,0), (1,0), (1,1), (0,1) sums to 2 and is reversed; rings of zero area stay
            // as they are.
            area += u.x * v.y - v.x * u.y;
        }
        if (area > 0) std::reverse(ring.begin(), ring.end());
    }
}

bool TraceRingsInside(const IFullProjection& full, const GraphicsMatrix& planeToDrawing, const GraphicsMatrix& drawingToPlane,
                      const std::vector<PlaneRing>& rings, std::vector<SphericalRing>& out) {
    const std::shared_ptr<IProjectionAnalyzer> analyzer = full.GetAnalyzer();
    out.clear();
    bool traced = true;
    for (const PlaneRing& ring : rings) {
        const std::size_t n = ring.size();
        if (n == 0) continue;
        SphericalRing& sphere = out.emplace_back();
        sphere.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Vector2 p = ring[i], previous = ring[(i + n - 1) % n], next = ring[(i + 1) % n];
            // This is half the vector from the previous to the next vertex, so the normal at a
            // corner leans evenly between its two edges. The modulo indices treat the ring as
            // closed without a repeated first point.
            const Vector2 t = ((p - previous) + (next - p)) / 2;
            const double length = std::hypot(t.x, t.y);
            const Vector2 m = Vector2(t.y, -t.x) / length;
            Spherical stored;
            // A failed vertex clears the result for the whole call, but the tracing goes on and
            // its point is kept, so each traced ring has as many points as its source ring.
            if (!TraceVertex(full, *analyzer, planeToDrawing, drawingToPlane, p, m, stored)) traced = false;
            sphere.push_back(stored);
        }
    }
    return traced;
}

std::vector<PlaneRing> ProjectRings(const std::vector<SphericalRing>& rings, const ForwardTransformation& blend) {
    std::vector<PlaneRing> out;
    out.reserve(rings.size());
    for (const SphericalRing& ring : rings) {
        PlaneRing& plane = out.emplace_back();
        plane.reserve(ring.size());
        for (const Spherical& s : ring) plane.push_back(blend.Forward(s));
    }
    return out;
}

std::vector<PlaneRing> MergeOutlines(const std::vector<PlaneRing>& a, const std::vector<PlaneRing>& b, double f) {
    const double f2 = f * f;
    // Multiplying by f squared brings plane distances to pixels without a square root: with f = 2,
    // near means within 0.55 plane units.
    const auto near = [f2](Vector2 u, Vector2 v) { return SquaredDistance(u, v) * f2 <= kNearSquared; };
    const auto close = [f2](Vector2 u, Vector2 v) { return SquaredDistance(u, v) * f2 <= kCloseSquared; };
    // One flag a point of B, in plain bytes: the scan for the nearest unused point below reads
    // every flag of B for each gap of A.
    std::vector<std::vector<unsigned char>> used;
    for (const PlaneRing& ring : b) used.emplace_back(ring.size(), 0);

    std::vector<PlaneRing> out;
    for (const PlaneRing& r : a) {
        const std::size_t n = r.size();
        if (n == 0) continue;
        PlaneRing& o = out.emplace_back();
        o.reserve(n);
        std::size_t index = 0;
        o.push_back(r[index++]);
        while (index < n) {
            const Vector2 c = r[index];
            const Vector2 last = o.back();
            if (near(c, last)) {
                o.push_back(r[index++]);
                continue;
            }
            // When the point after c lies close to the last one taken, c is treated as a stray and
            // left out. At the end of the ring the point after c wraps to the first, so a stray
            // last point is dropped and the ring is finished.
            if (close(r[(index + 1) % n], last)) {
                if (++index == n) break;
                o.push_back(r[index++]);
                continue;
            }
            // A gap in A's outline: B's nearest unused point, then along that ring of B.
            std::size_t bestRing = 0, bestIndex = 0;
            double best = std::numeric_limits<double>::infinity();
            bool found = false;
            for (std::size_t i = 0; i < b.size(); ++i) {
                const Vector2* points = b[i].data();
                const unsigned char* taken = used[i].data();
                for (std::size_t k = 0, m = b[i].size(); k < m; ++k) {
                    if (taken[k]) continue;
                    const double d = SquaredDistance(points[k], last);
                    // The strict comparison keeps the first of equally near points. A NaN distance
                    // never passes it, so NaN points of B are not chosen, and after a NaN last
                    // point nothing is found and the rest of A's ring is copied.
                    if (d < best) {
                        best = d;
                        bestRing = i;
                        bestIndex = k;
                        found = true;
                    }
                }
            }
            if (!found) {
                o.insert(o.end(), r.begin() + static_cast<std::ptrdiff_t>(index), r.end());
                break;
            }
            const PlaneRing& ring = b[bestRing];
            std::vector<unsigned char>& ringUsed = used[bestRing];
            const std::size_t m = ring.size();
            std::size_t k = bestIndex;
            // The walk follows B in its stored direction and stops at a used point, which also
            // ends it after a full turn. With f = 1, last point (0,0), c = (5,0) and B running
            // (2,0), (4,0), (6,0), it takes (2,0) and (4,0); c is then at distance 1, so the walk
            // returns to A.
            while (!ringUsed[k]) {
                const Vector2 l = o.back();
                const double dA = SquaredDistance(c, l) * f2, dB = SquaredDistance(ring[k], l) * f2;
                if (dA <= kNearSquared) break;
                if (!(dB <= kNearSquared)) {
                    // A's point after c can now be reached, so c is skipped and the line after the
                    // walk takes that following point. If c was the last point, index reaches n
                    // and the check there adds nothing.
                    if (close(r[(index + 1) % n], l)) {
                        ++index;
                        break;
                    }
                    const std::size_t after = (k + 1) % m;
                    // One outlying point of B may be stepped over. It is not marked as used, so a
                    // later gap can still take it.
                    if (!ringUsed[after] && close(ring[after], l)) {
                        k = after;
                    } else if (!(dB < dA)) {
                        // B's next point is no nearer than c, so following B would not help to
                        // close the gap and A resumes.
                        break;
                    }
                }
                o.push_back(ring[k]);
                ringUsed[k] = 1;
                k = (k + 1) % m;
            }
            // A's point is taken even if the gap could not be bridged, so index advances and the
            // outer loop makes progress.
            if (index < n) o.push_back(r[index++]);
        }
    }
    return out;
}

BlendedCurve::BlendedCurve(std::shared_ptr<const PlaneRing> ring) : fRing(std::move(ring)) {
    const PlaneRing& points = *fRing;
    const std::size_t n = points.size();
    fParameters.resize(n);
    fX.resize(n);
    fY.resize(n);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) sum += std::sqrt(SquaredDistance(points[i], points[i - 1]));
        fParameters[i] = sum;
        fX[i] = points[i].x;
        fY[i] = points[i].y;
    }
    // Points (0,0), (3,0), (3,1) have running lengths 0, 3, 4 and get the parameters 0, 0.75 and
    // 1. A ring of one point divides 0 by 0 here, and the assignment that follows replaces the
    // result with 1.
    for (double& u : fParameters) u /= sum;
    if (n > 0) fParameters[n - 1] = 1;
}

Vector2 BlendedCurve::Evaluate(UnitInterval t) const {
    const double s = t;
    const std::size_t n = fParameters.size();
    if (n == 0) return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    if (n == 1) return (*fRing)[0];
    // k is the first point whose parameter is not below s, so s lies between points k - 1 and k,
    // except at the start, where k is 0.
    const std::size_t k =
        static_cast<std::size_t>(std::lower_bound(fParameters.begin(), fParameters.end(), s) - fParameters.begin());
    if (n < 4) {
        // Too few points for a cubic: the straight segment about s.
        const std::size_t hi = std::clamp<std::size_t>(k, 1, n - 1), lo = hi - 1;
        const double span = fParameters[hi] - fParameters[lo];
        // Coincident neighbours have a span of 0; the weight 0 then returns the first of them and
        // avoids the division.
        const double w = span > 0 ? (s - fParameters[lo]) / span : 0;
        return (*fRing)[lo] + ((*fRing)[hi] - (*fRing)[lo]) * w;
    }
    // The window puts two points on either side of s and is pushed inward at the ends. With 10
    // points, k = 5 uses points 3 to 6, and k = 9 uses 6 to 9.
    const std::size_t w = std::min(k >= 2 ? k - 2 : 0, n - 4);
    Vector2 result;
    NumericalMethods::InterpolateTable(&fParameters[w], &fX[w], 4, 3, s, result.x);
    NumericalMethods::InterpolateTable(&fParameters[w], &fY[w], 4, 3, s, result.y);
    return result;
}

IProjection::Boundary OutlineOfRings(const std::vector<PlaneRing>& rings) {
    auto outline = std::make_shared<IPlanePath::ReadableList>();
    for (const PlaneRing& ring : rings) {
        auto closed = std::make_shared<PlaneRing>(ring);
        // Merged rings do not repeat their start, so without this point the curve would stop short
        // of closing. The work is done on a copy, which leaves the caller's rings unchanged and
        // which the curve then shares.
        if (!closed->empty() && !(closed->front() == closed->back())) closed->push_back(closed->front());
        const std::shared_ptr<IPlanePath::IWritable> path = IPlanePath::NewWritable();
        path->AddCurve(std::make_shared<BlendedCurve>(std::move(closed)));
        path->Finish();
        outline->push_back(path);
    }
    return outline;
}

}  // namespace BlendedProjection
