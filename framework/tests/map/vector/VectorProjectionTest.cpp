// Segments projected into a map: subdivision along the projected great circles, breaks where the
// line leaves the map or jumps, and the clipper that decides what is on the map.

#include "map/vector/VectorClipper.h"
#include "map/vector/VectorSegments.h"

#include "VectorTestSupport.h"
#include "framework/tests/support/map/MapTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "evaluation/full/IFullProjection.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
using Render::Polyline;

constexpr double kDeg = lum::kRadiansPerDegree;

std::vector<PackedSpherical> Packed(std::initializer_list<std::pair<double, double>> latLonDegrees) {
    std::vector<PackedSpherical> out;
    for (const auto& [lat, lon] : latLonDegrees) out.push_back(PackedSpherical::Pack(lat * kDeg, lon * kDeg));
    return out;
}

bool Visible(const Vector2& p) { return !std::isnan(p.x) && !std::isnan(p.y); }

std::vector<Polyline> NonEmpty(const Render::Polylines& lines) {
    std::vector<Polyline> out;
    for (const auto& line : *lines)
        if (!line->empty()) out.push_back(*line);
    return out;
}

// The distance from p to the nearest segment (or lone point) of the polylines.
double DistanceToPolylines(const Vector2& p, const Render::Polylines& lines) {
    double best = INFINITY;
    for (const auto& line : *lines) {
        for (std::size_t i = 0; i < line->size(); ++i) {
            const Vector2 a = (*line)[i];
            const Vector2 b = i + 1 < line->size() ? (*line)[i + 1] : a;
            const Vector2 ab = b - a;
            const double length2 = ab.LengthSquared();
            const double t = length2 > 0 ? std::clamp(Dot(p - a, ab) / length2, 0.0, 1.0) : 0.0;
            best = std::min(best, (p - (a + ab * t)).Length());
        }
    }
    return best;
}

struct MapUnderTest {
    explicit MapUnderTest(const char* projection, double scale = 3)
        : map(MapTest::Built(projection, scale)), clipper(*map.fFullProjection, *map.fRangeMap, map.fMatrix, true) {}
    Descriptor map;
    Render::Clipper clipper;
};

TEST(VectorClipper, ForwardIsThePlanePointThroughTheMatrixOnTheMapOnly) {
    const MapUnderTest m("orthographic");
    const Spherical onMap(10 * kDeg, 20 * kDeg, 0);
    EXPECT_EQ(m.clipper.Forward(onMap), m.map.fFullProjection->Forward(onMap) * m.map.fMatrix);
    // The far hemisphere is not on an orthographic map.
    EXPECT_FALSE(Visible(m.clipper.Forward(Spherical(0, 120 * kDeg, 0))));
    const Spherical back = m.clipper.Inverse(m.clipper.Forward(onMap));
    EXPECT_NEAR(back.latitude, onMap.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, onMap.longitude, 1e-9);
}

TEST(VectorClipper, AnswersAsTheRangeMapForEveryPoint) {
    // The clipper asks the range map by pixel and keeps its last answer; in random order, and
    // along a walk that keeps meeting the same pixels, it answers as the range map's own test of
    // the point does.
    for (const char* projection : {"orthographic", "Goode homolosine"}) {
        const MapUnderTest m(projection);
        const GraphicsMatrix toMapPlane = m.map.fRangeMap->GetMatrix(0, false);
        VectorTest::SplitMix64 g(7);
        int differences = 0, onMap = 0;
        Spherical p(0, 0, 0);
        for (int k = 0; k < 20000; ++k) {
            if (k % 2 == 0)
                p = Spherical(std::asin(2 * g.Unit() - 1), (2 * g.Unit() - 1) * lum::kPi, 0);
            else
                p = Spherical(std::clamp(p.latitude + 0.002, -1.5, 1.5), p.longitude + 0.002, 0);
            const Vector2 plane = m.map.fFullProjection->ForwardChecked(p, true);
            const bool expected = Visible(plane) && m.map.fRangeMap->IsOnMap(plane * toMapPlane);
            const bool got = Visible(m.clipper.Forward(p));
            differences += expected != got;
            onMap += got;
        }
        EXPECT_EQ(differences, 0) << projection;
        EXPECT_GT(onMap, 5000) << projection;
    }
}

TEST(VectorClipper, PixelsAreTheFullProjectionsForwardThroughTheMatrix) {
    // The clipper takes the projection's steps itself where its chain has them: every pixel must
    // be exactly the chain's own answer, with the range test forced on or left to the flag. Maps
    // with the class alone, a centre off the meridian of Greenwich (a turn about the axis), an
    // oblique centre (a turn by a matrix, a class reading unit vectors or angles), an ellipsoid,
    // and a user boundary whose test refuses points; non-finite points among the random ones.
    struct Case {
        const char* projection;
        double latitude, longitude;  // the centre, degrees
        bool wgs84;
        bool boundary;
    };
    const Case cases[] = {{"Mercator", 0, 0, false, false},        {"Mercator", 0, 40, false, false},
                          {"orthographic", 35, -70, false, false}, {"Mollweide", 20, 10, false, false},
                          {"Lambert azimuthal equal-area", 50, 15, false, false},
                          {"Mercator", 0, 0, true, true},          {"Mercator", 0, 25, false, true}};
    for (const Case& c : cases) {
        Descriptor map = MapTest::Record(c.projection, 3, 1, c.wgs84 ? MapTest::WGS84() : nullptr,
                                         c.boundary ? std::make_shared<CornersUserPathSpec>(50, -40, -60, 70) : nullptr);
        if (c.latitude != 0 || c.longitude != 0) map.fCenter = ProjectionCenter(c.latitude * kDeg, c.longitude * kDeg, 0);
        map.Rebuild();
        const IFullProjection& projection = *map.fFullProjection;
        const GraphicsMatrix toMapPlane = map.fRangeMap->GetMatrix(0, false);
        for (const bool rangeTest : {true, false}) {
            const Render::Clipper clipper(projection, *map.fRangeMap, map.fMatrix, rangeTest);
            VectorTest::SplitMix64 g(11);
            int differences = 0, visible = 0;
            for (int k = 0; k < 5000; ++k) {
                Spherical p(std::asin(2 * g.Unit() - 1), (2 * g.Unit() - 1) * lum::kPi, 0);
                if (k % 500 == 0) p.longitude = k % 1000 == 0 ? NAN : INFINITY;
                const Vector2 plane = rangeTest ? projection.ForwardChecked(p, true) : projection.Forward(p);
                const Vector2 pixel = plane * map.fMatrix;
                const bool expectVisible = Visible(plane) && map.fRangeMap->IsOnMap(plane * toMapPlane);
                const Vector2 got = clipper.Forward(p);
                differences += expectVisible ? !(got.x == pixel.x && got.y == pixel.y) : Visible(got);
                visible += Visible(got);
            }
            EXPECT_EQ(differences, 0) << c.projection << " centre " << c.latitude << ", " << c.longitude
                                      << (rangeTest ? ", range test" : "");
            EXPECT_GT(visible, 500) << c.projection;
        }
    }
}

TEST(VectorClipper, ARunOfPackedPointsGivesEachPointsPixel) {
    // The run takes its checks once where the chain is the class alone; with a turn, a user
    // boundary's test, either range-test setting, off-map points and code words (NaN angles)
    // among the points, each pixel must be Forward's of the unpacked point to the bit. A run of
    // angles likewise, with infinite and NaN angles and heights among them.
    struct Case {
        const char* projection;
        double latitude, longitude;  // the centre, degrees
        bool boundary;
    };
    const Case cases[] = {{"Robinson", 0, 0, false}, {"orthographic", 35, -70, false}, {"Mercator", 0, 0, true}};
    for (const Case& c : cases) {
        Descriptor map = MapTest::Record(c.projection, 3, 1, nullptr,
                                         c.boundary ? std::make_shared<CornersUserPathSpec>(50, -40, -60, 70) : nullptr);
        if (c.latitude != 0 || c.longitude != 0) map.fCenter = ProjectionCenter(c.latitude * kDeg, c.longitude * kDeg, 0);
        map.Rebuild();
        VectorTest::SplitMix64 g(13);
        std::vector<PackedSpherical> points = {PackedSpherical(1), PackedSpherical(7), PackedSpherical(0),
                                               PackedSpherical::Pack(lum::kHalfPi, lum::kPi)};
        for (int k = 0; k < 4000; ++k)
            points.push_back(k % 400 == 0 ? PackedSpherical::kInvalid
                                          : PackedSpherical::Pack(std::asin(2 * g.Unit() - 1), (2 * g.Unit() - 1) * lum::kPi));
        for (const bool rangeTest : {true, false}) {
            const Render::Clipper clipper(*map.fFullProjection, *map.fRangeMap, map.fMatrix, rangeTest);
            std::vector<Vector2> pixels(points.size());
            clipper.Forward(points, pixels);
            int differences = 0, visible = 0;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const Vector2 expected = clipper.Forward(PackedSpherical::Unpack(points[i]));
                differences += Visible(expected) ? !(pixels[i].x == expected.x && pixels[i].y == expected.y) : Visible(pixels[i]);
                visible += Visible(pixels[i]);
            }
            EXPECT_EQ(differences, 0) << c.projection << (rangeTest ? ", range test" : "");
            EXPECT_GT(visible, 500) << c.projection;

            std::vector<Spherical> angles;
            for (const PackedSpherical p : points) angles.push_back(PackedSpherical::Unpack(p));
            for (std::size_t i = 5; i < angles.size(); i += 97) {
                const double odd[] = {INFINITY, -INFINITY, NAN};
                const double value = odd[(i / 97) % 3];
                if ((i / 97) % 4 == 0) angles[i].latitude = value;
                else if ((i / 97) % 4 == 1) angles[i].longitude = value;
                else if ((i / 97) % 4 == 2) angles[i].height = value;
            }
            std::vector<Vector2> anglePixels(angles.size());
            clipper.Forward(angles, anglePixels);
            int angleDifferences = 0, angleVisible = 0;
            for (std::size_t i = 0; i < angles.size(); ++i) {
                const Vector2 expected = clipper.Forward(angles[i]);
                angleDifferences += Visible(expected) ? !(anglePixels[i].x == expected.x && anglePixels[i].y == expected.y)
                                                      : Visible(anglePixels[i]);
                angleVisible += Visible(anglePixels[i]);
            }
            EXPECT_EQ(angleDifferences, 0) << c.projection << (rangeTest ? ", range test" : "") << ", angles";
            EXPECT_GT(angleVisible, 500) << c.projection << ", angles";
        }
    }
}

TEST(VectorSegmentProjection, SegmentsOffTheMapDrawNothing) {
    // The default orthographic map shows the northern hemisphere.
    const MapUnderTest m("orthographic");
    const Render::Polylines lines = Render::ProjectVectorSegment(Packed({{-1, 0}, {-10, 150}, {-20, 170}}), m.clipper, 0, 1);
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_TRUE(lines->front()->empty());
}

TEST(VectorSegmentProjection, ALineThatLeavesAndReturnsBreaksAtTheEdge) {
    const MapUnderTest m("orthographic");
    // Down the prime meridian across the limb (the equator) and back in at 20 degrees east.
    const auto points = Packed({{10, 0}, {-10, 0}, {10, 20}});
    const auto lines = NonEmpty(Render::ProjectVectorSegment(points, m.clipper, 0, 1));
    ASSERT_EQ(lines.size(), 2u);
    // Where each piece meets the edge it lies on the limb.
    for (const Vector2& edge : {lines[0].back(), lines[1].front()}) {
        EXPECT_NEAR(m.clipper.Inverse(edge).latitude, 0, 1e-3);
    }
    EXPECT_EQ(lines[0].front(), m.clipper.Forward(PackedSpherical::Unpack(points[0])));
    EXPECT_EQ(lines[1].back(), m.clipper.Forward(PackedSpherical::Unpack(points[2])));
    // The repeated edge point is gone after the collinear step.
    EXPECT_NE(lines[0][lines[0].size() - 2], lines[0].back());
}

TEST(VectorSegmentProjection, ALoneVisiblePointIsKeptTwice) {
    const MapUnderTest m("orthographic");
    // 3e-7 degrees north of the limb: the visible stretch of each neighbouring arc is shorter
    // than the search's last step, so no tested point but the database's own is on the map.
    const auto points = Packed({{-10, 0}, {3e-7, 0}, {-10, 5}});
    const auto lines = NonEmpty(Render::ProjectVectorSegment(points, m.clipper, 1, 1));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0], lines[0][1]);
}

// Random short segments on a map: every visible sample of the projected great circles lies
// within the tolerance of the drawn polylines, and no drawn step is long where the source was
// short (no stroke across an interruption or the map's seam).
struct SweepFigures {
    int segments = 0, samples = 0;
    double worstDistance = 0, longestStep = 0;
    // Over the segments drawn whole as one polyline, away from the map's edges and jumps.
    double worstWhole = 0;
};

SweepFigures SweepShortSegments(const MapUnderTest& m, std::uint64_t seed, double maxDegrees, std::int32_t kind) {
    VectorTest::SplitMix64 g(seed);
    SweepFigures f;
    const double width = static_cast<double>(m.map.fWidth);
    for (int k = 0; k < 1500; ++k) {
        const double lat = std::asin(2 * g.Unit() - 1), lon = (2 * g.Unit() - 1) * lum::kPi;
        const double length = g.Unit() * maxDegrees * kDeg, azimuth = g.Unit() * 2 * lum::kPi;
        const Spherical a(lat, lon, 0);
        const Spherical b = IGeodesic::FromAzimuth(a, azimuth, 1, Moduli(0.0, 1.0))->PointAtDistance(length);
        const std::vector<PackedSpherical> points{PackedSpherical::Pack(a.latitude, a.longitude),
                                                  PackedSpherical::Pack(b.latitude, b.longitude)};
        const Render::Polylines lines = Render::ProjectVectorSegment(points, m.clipper, kind, 1);
        ++f.segments;
        for (const auto& line : *lines)
            for (std::size_t i = 1; i < line->size(); ++i)
                f.longestStep = std::max(f.longestStep, ((*line)[i] - (*line)[i - 1]).Length() / width);
        const auto arc = IGeodesic::Between(PackedSpherical::Unpack(points[0]), PackedSpherical::Unpack(points[1]),
                                            Moduli(0.0, 1.0));
        double worst = 0;
        bool whole = NonEmpty(lines).size() == 1;
        for (int s = 0; s <= 100; ++s) {
            const Vector2 p = m.clipper.Forward(arc->PointAt(s / 100.0));
            whole = whole && Visible(p);
            if (!Visible(p)) continue;
            ++f.samples;
            worst = std::max(worst, DistanceToPolylines(p, lines));
        }
        f.worstDistance = std::max(f.worstDistance, worst);
        if (whole) f.worstWhole = std::max(f.worstWhole, worst);
    }
    return f;
}

TEST(VectorSegmentProjection, PolylinesFollowTheProjectedCurveWithoutJumps) {
    struct Case {
        const char* projection;
        double maxDegrees;
        double flatness;  // the worst distance where a line is drawn whole, in kFlatness
    };
    // A conic, an azimuthal map of the whole sphere, an interrupted map, the seam of a cylinder,
    // and the pseudocylinders of the world maps with steps of the length a coastline's are. Goode's
    // lines bend sharply where its two parts meet (40 degrees 44 minutes): a corner off the middle
    // of a flat step is farther from the chord than the middle is.
    const Case cases[] = {
        {"Albers equal-area conic", 20, 1.1}, {"Lambert azimuthal equal-area", 20, 1.1}, {"Goode homolosine", 20, 2},
        {"Mercator", 20, 1.1},                {"Mollweide", 3, 1.1},                     {"Robinson", 3, 1.1},
    };
    for (const Case& c : cases) {
        const MapUnderTest m(c.projection);
        const SweepFigures f = SweepShortSegments(m, 61, c.maxDegrees, 0);
        // Each step is between neighbours (at most sqrt(1.01) pixels apart) or flat: within about
        // the flatness of the curve where the line is drawn whole. Where a stretch ends at the
        // map's edge or a jump, its last point is the last one found before it: within a pixel.
        EXPECT_LE(f.worstWhole, c.flatness * Render::kFlatness) << c.projection;
        EXPECT_LE(f.worstDistance, 1.0) << c.projection;
        // 20 degrees is at most a sixth of any of these maps' width (far from a pole).
        EXPECT_LE(f.longestStep, 0.25) << c.projection;
        EXPECT_GT(f.samples, 50000) << c.projection;
        RecordProperty(c.projection, std::to_string(f.worstWhole) + " px whole, " + std::to_string(f.worstDistance) +
                                         " px, step " + std::to_string(f.longestStep));
    }
}

TEST(VectorSegmentProjection, ALineAcrossTheSeamBreaksAtBothEdges) {
    const MapUnderTest m("Mercator");
    const auto lines = NonEmpty(Render::ProjectVectorSegment(Packed({{10, 170}, {10, -170}}), m.clipper, 0, 1));
    ASSERT_EQ(lines.size(), 2u);
    const double width = static_cast<double>(m.map.fWidth);
    // The first piece runs east to the right edge, the second from the left edge.
    EXPECT_GT(lines[0].back().x, lines[0].front().x);
    EXPECT_LT(lines[1].front().x, lines[1].back().x);
    EXPECT_NEAR(lines[0].back().x - lines[1].front().x, (Vector2(2 * lum::kPi, 0) * m.map.fMatrix - Vector2(0, 0) * m.map.fMatrix).x, 1e-3 * width);
}

TEST(VectorSegmentProjection, ALineAlongTheSeamStaysOnItsSide) {
    // Pieces of coastline run along the 180th meridian (Fiji's, Chukotka's): every point between
    // two of their points is on the seam too, where rounding alone would choose its side. Far
    // enough apart (12 px on a map of 10 px a degree) to be subdivided, they stay one line at the
    // edge of their ends.
    const MapUnderTest m("Mollweide", 10);
    const double width = static_cast<double>(m.map.fWidth);
    for (const double seam : {-180.0, 180.0}) {
        const auto lines = NonEmpty(Render::ProjectVectorSegment(Packed({{-16.2, seam}, {-17.4, seam}, {-18.6, seam}}), m.clipper, 0, 1));
        ASSERT_EQ(lines.size(), 1u) << seam;
        EXPECT_GT(lines[0].size(), 2u) << seam;
        for (const Vector2& p : lines[0]) EXPECT_LT(seam < 0 ? p.x : width - p.x, 0.4 * width) << seam;
    }
}

TEST(VectorSegmentProjection, ALineAcrossAnInterruptionBreaksAtTheJump) {
    const MapUnderTest m("Goode homolosine");
    // Goode's continental lobes are cut in the south along 20 degrees west: a line along 30 S
    // from 30 W to 10 W crosses it with both ends on the map.
    const auto lines = NonEmpty(Render::ProjectVectorSegment(Packed({{-30, -30}, {-30, -10}}), m.clipper, 0, 1));
    ASSERT_EQ(lines.size(), 2u);
    const double width = static_cast<double>(m.map.fWidth);
    for (const Polyline& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i) EXPECT_LT((line[i] - line[i - 1]).Length(), 0.1 * width);
}

// All polylines, the empty ones too.
std::vector<Polyline> AllLines(const Render::Polylines& lines) {
    std::vector<Polyline> out;
    for (const auto& line : *lines) out.push_back(*line);
    return out;
}

TEST(VectorSegmentProjection, PiecesJoinIntoTheWholeSegmentsPolylines) {
    // Random segments whose steps leave and re-enter the map, cross the seam or an interruption,
    // cut into two pieces at every interior point and into three at every other pair: joined,
    // the pieces give the whole segment's polylines point for point, whether the shared point is
    // on the map, off it, or at a break.
    int offMapCuts = 0, cuts = 0;
    for (const char* projection : {"Mercator", "Goode homolosine", "orthographic"}) {
        const MapUnderTest m(projection);
        VectorTest::SplitMix64 g(109);
        int broken = 0;
        for (int k = 0; k < 40; ++k) {
            std::vector<PackedSpherical> points;
            Spherical p(std::asin(2 * g.Unit() - 1), (2 * g.Unit() - 1) * lum::kPi, 0);
            for (int i = 0; i < 9; ++i) {
                points.push_back(PackedSpherical::Pack(p.latitude, p.longitude));
                const double length = std::pow(10.0, g.Unit() * 2.5 - 0.5) * kDeg;
                p = IGeodesic::FromAzimuth(p, g.Unit() * 2 * lum::kPi, 1, Moduli(0.0, 1.0))->PointAtDistance(length);
            }
            const std::span<const PackedSpherical> all(points);
            for (const int kind : {0, 1}) {
                const std::vector<Polyline> whole = AllLines(Render::ProjectVectorSegment(all, m.clipper, kind, 1));
                broken += NonEmpty(Render::ProjectVectorSegment(all, m.clipper, kind, 1)).size() > 1;
                const auto joined = [&](std::initializer_list<std::size_t> ends) {
                    std::vector<Render::SegmentPiece> pieces;
                    std::size_t from = 0;
                    for (const std::size_t to : ends) {
                        pieces.push_back(Render::ProjectSegmentPiece(all.subspan(from, to - from + 1), m.clipper));
                        from = to;
                    }
                    return AllLines(Render::ThinSegmentPieces(pieces, kind, 1));
                };
                for (std::size_t a = 1; a + 1 < points.size(); ++a) {
                    ++cuts;
                    offMapCuts += !Visible(m.clipper.Forward(PackedSpherical::Unpack(points[a])));
                    EXPECT_EQ(joined({a, points.size() - 1}), whole) << projection << " segment " << k << " cut at " << a;
                    for (std::size_t b = a + 2; b + 1 < points.size(); b += 2)
                        EXPECT_EQ(joined({a, b, points.size() - 1}), whole) << projection << " segment " << k << " cut at " << a << ", " << b;
                }
                EXPECT_EQ(joined({points.size() - 1}), whole) << projection << " segment " << k;
            }
        }
        // Some lines break at the seam, an interruption or the edge.
        EXPECT_GT(broken, 4) << projection;
    }
    // The cuts fall on and off the map (the hemisphere's).
    EXPECT_GT(offMapCuts, cuts / 20);
    EXPECT_LT(offMapCuts, cuts - cuts / 20);
}

// ---- the subdivision against the great circle's own points ----

// The three subdivision steps as the great circle gives its points at each parameter (the arc
// made once per step, its point at each middle parameter), before thinning: the reference the
// layer's midpoints of unit vectors must follow.
class ReferenceSubdivision {
public:
    explicit ReferenceSubdivision(const Render::Clipper& clipper) : fClipper(clipper) {}

    std::vector<Polyline> Project(const std::vector<PackedSpherical>& points) {
        fLines.assign(1, Polyline());
        std::vector<Vector2> pixels;
        for (const PackedSpherical p : points) pixels.push_back(fClipper.Forward(PackedSpherical::Unpack(p)));
        if (Visible(pixels[0])) fLines.back().push_back(pixels[0]);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Vector2 from = pixels[i - 1], to = pixels[i];
            if (Visible(from) && Visible(to) && Close(from, to)) {
                fLines.back().push_back(to);
                continue;
            }
            if (!Visible(from) && !Visible(to)) continue;
            const auto arc = IGeodesic::Between(PackedSpherical::Unpack(points[i - 1]), PackedSpherical::Unpack(points[i]), Moduli(0.0, 1.0));
            fArc = arc.get();
            if (!Visible(to))
                Leaving(from, to, 0, 1);
            else if (!Visible(from))
                Entering(from, to, 0, 1);
            else
                Between(from, to, 0, 1);
        }
        std::vector<Polyline> out;
        for (const Polyline& line : fLines) out.push_back(Render::GeneralizePath(line, 0, 1));
        return out;
    }

private:
    static bool Close(const Vector2& a, const Vector2& b) { return (a - b).LengthSquared() <= Render::kCloseSquared; }
    Vector2 At(double t) const { return fClipper.Forward(fArc->PointAt(t)); }
    void Continue(const Vector2& from, const Vector2& to, double t0, double t1) {
        if (Close(from, to))
            fLines.back().push_back(to);
        else
            Between(from, to, t0, t1);
    }
    void Between(const Vector2& s, const Vector2& e, double t0, double t1) {
        if (t1 - t0 <= Render::kSmallestStep) {
            fLines.back().push_back(s);
            fLines.emplace_back();
            fLines.back().push_back(e);
            return;
        }
        const double tm = (t0 + t1) / 2;
        const Vector2 m = At(tm);
        if (!Visible(m)) {
            Leaving(s, m, t0, tm);
            Entering(m, e, tm, t1);
            return;
        }
        if ((e - s).Length() <= Render::kLongestFlatChord && (m - (s + e) * 0.5).Length() <= Render::kFlatness) {
            fLines.back().push_back(m);
            fLines.back().push_back(e);
            return;
        }
        Continue(s, m, t0, tm);
        Continue(m, e, tm, t1);
    }
    void Leaving(const Vector2& s, const Vector2& e, double t0, double t1) {
        if (t1 - t0 <= Render::kSmallestStep) {
            fLines.back().push_back(s);
            fLines.emplace_back();
            return;
        }
        const double tm = (t0 + t1) / 2;
        const Vector2 m = At(tm);
        if (!Visible(m)) return Leaving(s, m, t0, tm);
        Continue(s, m, t0, tm);
        Leaving(m, e, tm, t1);
    }
    void Entering(const Vector2& s, const Vector2& e, double t0, double t1) {
        if (t1 - t0 <= Render::kSmallestStep) {
            if (!fLines.back().empty()) fLines.emplace_back();
            fLines.back().push_back(e);
            return;
        }
        const double tm = (t0 + t1) / 2;
        const Vector2 m = At(tm);
        if (!Visible(m)) return Entering(m, e, tm, t1);
        Entering(s, m, t0, tm);
        Continue(m, e, tm, t1);
    }

    const Render::Clipper& fClipper;
    const IGeodesic* fArc = nullptr;
    std::vector<Polyline> fLines;
};

// The distance from p to a polyline (its lone point when it has one).
double DistanceToPolyline(const Vector2& p, const Polyline& line) {
    double best = INFINITY;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const Vector2 a = line[i], ab = (i + 1 < line.size() ? line[i + 1] : a) - a;
        const double t = ab.LengthSquared() > 0 ? std::clamp(Dot(p - a, ab) / ab.LengthSquared(), 0.0, 1.0) : 0.0;
        best = std::min(best, (p - (a + ab * t)).Length());
    }
    return best;
}

struct AgreementFigures {
    int segments = 0, polylines = 0, samePoints = 0, differentBreaks = 0;
    double worst = 0;  // pixels, both ways between matching polylines
};

// Random segments of a few points, steps from a hundredth of a degree to a quarter turn (some
// across the map's seam, some to near-antipodes), drawn both ways on a map.
AgreementFigures CompareWithGreatCircles(const MapUnderTest& m, std::uint64_t seed) {
    VectorTest::SplitMix64 g(seed);
    ReferenceSubdivision reference(m.clipper);
    AgreementFigures f;
    for (int k = 0; k < 300; ++k) {
        std::vector<PackedSpherical> points;
        Spherical p(std::asin(2 * g.Unit() - 1), (2 * g.Unit() - 1) * lum::kPi, 0);
        const int count = 2 + static_cast<int>(g.Unit() * 4);
        for (int i = 0; i < count; ++i) {
            points.push_back(PackedSpherical::Pack(p.latitude, p.longitude));
            const double length = (k % 50 == 0 ? 179.99 : std::pow(10.0, g.Unit() * 3.95 - 2)) * kDeg;
            p = IGeodesic::FromAzimuth(p, g.Unit() * 2 * lum::kPi, 1, Moduli(0.0, 1.0))->PointAtDistance(length);
        }
        const std::vector<Polyline> expected = reference.Project(points);
        const std::vector<Polyline> got = NonEmpty(Render::ProjectVectorSegment(points, m.clipper, 0, 1));
        std::vector<Polyline> wanted;
        for (const Polyline& line : expected)
            if (!line.empty()) wanted.push_back(line);
        ++f.segments;
        if (wanted.size() != got.size()) {
            ++f.differentBreaks;
            continue;
        }
        for (std::size_t i = 0; i < got.size(); ++i) {
            ++f.polylines;
            f.samePoints += got[i].size() == wanted[i].size();
            for (const Vector2& q : got[i]) f.worst = std::max(f.worst, DistanceToPolyline(q, wanted[i]));
            for (const Vector2& q : wanted[i]) f.worst = std::max(f.worst, DistanceToPolyline(q, got[i]));
        }
    }
    return f;
}

TEST(VectorSegmentProjection, MidpointsFollowTheGreatCirclesOwnPoints) {
    // The layer takes each middle point as the normalised sum of its interval's ends instead of
    // the great circle's point at the middle parameter: the two agree to a few units in the last
    // place, which moves a decision (close or not, on the map or not) only where a point lies on
    // its threshold. Cylindric, pseudocylindric, interrupted and hemispheric maps.
    for (const char* projection : {"Mercator", "Mollweide", "Robinson", "Goode homolosine", "orthographic"}) {
        const MapUnderTest m(projection);
        const AgreementFigures f = CompareWithGreatCircles(m, 97);
        EXPECT_EQ(f.differentBreaks, 0) << projection;
        EXPECT_LE(f.worst, 1e-6) << projection;
        EXPECT_GE(f.samePoints, f.polylines - f.polylines / 100) << projection;
        EXPECT_GT(f.polylines, 150) << projection;
        RecordProperty(projection, std::to_string(f.polylines) + " polylines, " + std::to_string(f.samePoints) +
                                       " with the same points, worst " + VectorTest::Scientific(f.worst) + " px");
    }
}

}  // namespace
