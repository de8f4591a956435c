// The outlines of the cylindric family: one closed path per projection, each piece starting where
// the previous one ends, whose samples are the forward images of the meridians and parallels (or
// the segments and edges) each projection names.

#include "CylindricTestSupport.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projections/cylindric/Cassini.h"
#include "projections/cylindric/Geographic.h"
#include "projections/cylindric/PlateCarree.h"
#include "projections/cylindric/UrmayevIII.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace CylindricTest;

constexpr double kE8 = kPi - 8 * 0x1p-53;
constexpr double kCentralLimit = kHalfPi - 0.1;
constexpr double kSamples[] = {0.0, 0.05, 0.25, 0.5, 0.75, 0.99, 1.0};

// A piece of an outline as its projection names it: the meridian `value` from latitude `from` to
// `to`, or the parallel `value` from longitude `from` to `to`.
struct Piece {
    bool meridian;
    double value, from, to;
};

std::vector<std::shared_ptr<IParametricCurve>> CurvesOf(const IProjection& p) {
    const IProjection::Boundary outline = p.GetBoundary();
    EXPECT_EQ(outline->size(), 1u);
    std::vector<std::shared_ptr<IParametricCurve>> curves;
    if (outline->empty()) return curves;
    const auto& path = (*outline)[0];
    EXPECT_TRUE(path->IsClosed());
    for (auto it = path->Begin(); !it->Equals(*path->End()); it->Next()) curves.push_back(it->Current());
    return curves;
}

// Each piece ends where the next one begins, the last where the first begins.
void ExpectContiguous(const std::vector<std::shared_ptr<IParametricCurve>>& curves) {
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const Vector2 end = curves[i]->Evaluate(1.0), start = curves[(i + 1) % curves.size()]->Evaluate(0.0);
        EXPECT_LT((end - start).Length(), 1e-12) << "after piece " << i << ": " << end << " then " << start;
    }
}

void ExpectPieces(const IProjection& p, const std::vector<Piece>& pieces) {
    const auto curves = CurvesOf(p);
    ASSERT_EQ(curves.size(), pieces.size());
    ExpectContiguous(curves);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        SCOPED_TRACE("piece " + std::to_string(i));
        if (piece.meridian) {
            const auto* m = dynamic_cast<const BoundingPlaneCurves::Meridian*>(curves[i].get());
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->PointAt(0).latitude, piece.from);
            EXPECT_EQ(m->PointAt(1).latitude, piece.to);
            for (const double t : kSamples) {
                const Spherical q = m->PointAt(t);
                EXPECT_EQ(q.longitude, piece.value);
                EXPECT_EQ(curves[i]->Evaluate(t), p.Forward(q)) << t;
            }
        } else {
            const auto* par = dynamic_cast<const BoundingPlaneCurves::Parallel*>(curves[i].get());
            ASSERT_NE(par, nullptr);
            EXPECT_EQ(par->PointAt(0).longitude, piece.from);
            EXPECT_EQ(par->PointAt(1).longitude, piece.to);
            EXPECT_NEAR(par->GetSpan(), piece.to - piece.from, 1e-15);
            for (const double t : kSamples) {
                const Spherical q = par->PointAt(t);
                EXPECT_EQ(q.latitude, piece.value);
                EXPECT_EQ(curves[i]->Evaluate(t), p.Forward(q)) << t;
            }
        }
    }
}

TEST(CylindricOutline, TheStandardRectangle) {
    const std::vector<Piece> rectangle = {{true, -kPi, -kHalfPi, kHalfPi},
                                          {false, kHalfPi, -kPi, kE8},
                                          {true, kE8, kHalfPi, -kHalfPi},
                                          {false, -kHalfPi, kE8, -kPi}};
    const struct {
        const char* name;
        std::uint64_t aspect;
        bool ellipsoid;
    } rows[] = {
        {"Braun cylindric", 0, false}, {"BSAM", 0, false}, {"cylindric equal-area", 0, false}, {"cylindric equal-area", 1, true},
        {"Peters", 0, false}, {"equidistant cylindric", 0, false}, {"equidistant cylindric", 1, true}, {"Gall isographic", 0, false},
        {"Gall stereographic", 0, false}, {"Karchenko-Shabanova", 0, false}, {"Miller cylindric", 0, false},
        {"Patterson", 0, false}, {"Pavlov cylindric", 0, false}, {"plate carrée", 0, false},
        {"geographic projection", 0, true}, {"Urmayev III", 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.aspect));
        const auto p = Make(row.name, row.aspect, row.ellipsoid ? WGS84() : Sphere());
        ExpectPieces(*p, rectangle);
        // A clone builds its own outline, over itself.
        const auto clone = p->Clone();
        EXPECT_NE(clone->GetBoundary(), p->GetBoundary());
        ExpectPieces(*clone, rectangle);
    }
    // The Lambert cylindric's poles are the lines y = +-1; the plate carrée's rectangle is
    // [-pi, pi - 8 2^-53] x [-pi/2, pi/2].
    // (The curves refer to their projection, which must outlive them.)
    const auto lambertProjection = Make("Lambert equal-area cylindric");
    const auto lambert = CurvesOf(*lambertProjection);
    EXPECT_EQ(lambert[1]->Evaluate(0.3).y, 1.0);
    EXPECT_EQ(lambert[3]->Evaluate(0.3).y, -1.0);
    const auto plateProjection = Make("plate carrée");
    const auto plate = CurvesOf(*plateProjection);
    EXPECT_EQ(plate[0]->Evaluate(0.0), Vector2(-kPi, -kHalfPi));
    EXPECT_EQ(plate[1]->Evaluate(1.0), Vector2(kE8, kHalfPi));
}

TEST(CylindricOutline, TheCentralCylindricStopsShortOfThePoles) {
    const std::vector<Piece> band = {{true, -kPi, -kCentralLimit, kCentralLimit},
                                     {false, kCentralLimit, -kPi, kPi},
                                     {true, kPi, kCentralLimit, -kCentralLimit},
                                     {false, -kCentralLimit, kPi, -kPi}};
    ExpectPieces(*Make("central cylindric"), band);
    ExpectPieces(*Make("Vetch"), band);
    // Its right edge lies at pi itself.
    const auto central = Make("central cylindric");
    EXPECT_EQ(CurvesOf(*central)[2]->Evaluate(0.5).x, kPi);
}

TEST(CylindricOutline, TheEllipsoidalPlateCarreeIsATestableRectangleOfSegments) {
    const auto p = Make("plate carrée", 1, WGS84());
    const double m = dynamic_cast<const PlateCarreeEllipsoidalEquatorial&>(*p).GetQuarterMeridian();
    const auto curves = CurvesOf(*p);
    ASSERT_EQ(curves.size(), 4u);
    ExpectContiguous(curves);
    const Vector2 corners[] = {{-kPi, -m}, {-kPi, m}, {kPi, m}, {kPi, -m}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR((curves[i]->Evaluate(0.0) - corners[i]).Length(), 0, 1e-15) << i;
        EXPECT_NEAR((curves[i]->Evaluate(0.5) - (corners[i] + corners[(i + 1) % 4]) / 2).Length(), 0, 1e-15) << i;
    }
    // The poles' images are the horizontal edges.
    EXPECT_NEAR(p->Forward({kHalfPi, 1.0, 0}).y, m, 1e-15);
    const auto* testable = dynamic_cast<const IPlanePath::ITestable*>((*p->GetBoundary())[0].get());
    ASSERT_NE(testable, nullptr);
    EXPECT_TRUE(testable->Contains({0.1, 0.2}));
    EXPECT_TRUE(testable->Contains({3.0, -1.5}));
    EXPECT_FALSE(testable->Contains({0.1, 1.57}));
    EXPECT_FALSE(testable->Contains({3.2, 0}));
}

TEST(CylindricOutline, CassiniIsBoundedByTheSeamsAndTheEquatorsCrossings) {
    for (const auto& datum : {Sphere(), WGS84()}) {
        const auto p = Make("plate carrée", 2, datum);
        const auto& cassini = dynamic_cast<const PlateCarreeCassini&>(*p);
        const double m = cassini.GetQuarterMeridian(), f0 = cassini.GetF0();
        const RectifyingLatitude rectifying(datum->GetModuli());
        const auto curves = CurvesOf(*p);
        ASSERT_EQ(curves.size(), 4u);
        ExpectContiguous(curves);
        // The seams, straight.
        EXPECT_EQ(curves[0]->Evaluate(0.0), Vector2(-2 * m, -f0));
        EXPECT_EQ(curves[0]->Evaluate(1.0), Vector2(-2 * m, f0));
        EXPECT_EQ(curves[2]->Evaluate(0.0), Vector2(2 * m, f0));
        EXPECT_EQ(curves[2]->Evaluate(1.0), Vector2(2 * m, -f0));
        // The upper edge through (-M, M), (0, f0) and (M, M); the lower edge its mirror, run back.
        EXPECT_NEAR((curves[1]->Evaluate(0.25) - Vector2(-m, m)).Length(), 0, 1e-15);
        EXPECT_NEAR((curves[1]->Evaluate(0.5) - Vector2(0, f0)).Length(), 0, 1e-15);
        EXPECT_NEAR((curves[1]->Evaluate(0.75) - Vector2(m, m)).Length(), 0, 1e-15);
        for (const double t : kSamples) {
            // The lower edge at 1 - t against the upper at 1 - (1 - t), which need not be t (0.05
            // is not): the mirror is exact where both edges take the same parameter.
            const double back = 1 - t;
            const Vector2 upper = curves[1]->Evaluate(1 - back), lower = curves[3]->Evaluate(back);
            EXPECT_EQ(lower, Vector2(upper.x, -upper.y)) << t;
            // On the ellipsoid every point of the edge is where a perpendicular geodesic meets the
            // equator: the inverse gives latitude 0, and the point just off the equator there, on
            // the side the geodesic comes from, maps next to the edge. (On the sphere the whole
            // edge is the image of one point, the pole of the central meridian. The corners, the
            // ends of the line x = 0 and the poles' feet are left out.)
            if (datum == Sphere() || std::fabs(std::fabs(upper.x) - 2 * m) < 1e-9 || std::fabs(upper.x) == m || upper.x == 0) continue;
            const Spherical crossing = p->Inverse(upper);
            EXPECT_EQ(std::fabs(crossing.latitude), 0.0) << t;
            const Spherical justOff(upper.x < 0 ? 2e-12 : -2e-12, crossing.longitude, 0);
            EXPECT_LT((p->Forward(justOff) - upper).Length(), 1e-6) << t << " " << crossing;
        }
        // On the sphere the long edges are the lines y = +-pi/2, the image of (0, +-pi/2).
        if (datum == Sphere()) {
            EXPECT_EQ(curves[1]->Evaluate(0.1).y, kHalfPi);
            EXPECT_EQ(curves[3]->Evaluate(0.6).y, -kHalfPi);
        }
    }
}

}  // namespace
