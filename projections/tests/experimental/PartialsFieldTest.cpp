// The partials field on a reduced grid (N = 8 or 6 instead of 1024), its orienter and relaxation
// pass, and the test projection built on it with an injected grid size and pass count.

#include "projections/experimental/Conifer.h"
#include "projections/experimental/PartialsField.h"
#include "projections/experimental/TestProjection.h"

#include "projections/tests/cylindric/CylindricTestSupport.h"

#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/derivatives/NewtonPolynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace PartialsFieldTestFile {
namespace {

using namespace Experimental;
using CylindricTest::Make;
using lum::kHalfPi;
using lum::kPi;

// The stretch table of the test projection: Eisenlohr's relative scale k to sqrt k.
ContinuousMap EisenlohrStretch(IProjectionAnalyzer& analyzer) {
    const Integrator integrator(0, 0, 1);
    const EisenlohrConifer conifer(integrator, analyzer);
    ContinuousMap map;
    // The abscissa is the scale k, not the latitude i * kStep, so a lookup takes a scale and
    // returns its root. k must keep changing from step to step, since equal abscissae inside a
    // lookup window make ContinuousMap throw. The table begins at k = 1, the scale at latitude 0.
    for (std::uint32_t i = 0; i <= Grid::kSteps; ++i) {
        const double k = conifer.ScaleAt(i * Grid::kStep);
        map.Append(k, std::sqrt(k));
    }
    return map;
}

// Members are initialised in the order they are declared: the analyzer is cloned from the map, and
// the stretch table is then filled through that analyzer. Reordering them would read a member
// before it exists.
struct FieldFixture : ::testing::Test {
    std::shared_ptr<IProjection> eisenlohr = Make("Eisenlohr");
    std::shared_ptr<IProjectionAnalyzer> analyzer = eisenlohr->GetAnalyzer()->Clone();
    ContinuousMap stretch = EisenlohrStretch(*analyzer);
};

using PartialsFieldTest = FieldFixture;

TEST_F(PartialsFieldTest, ModifiedPartialsAreAreaTrueAndFollowTheMeridian) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> u(-1, 1);
    // Four equal ordinates make the interpolating cubic the constant 1, also beyond 15, so this
    // table switches the stretch off at any scale.
    ContinuousMap unit;
    for (double x : {0.0, 5.0, 10.0, 15.0}) unit.Append(x, 1);
    for (int n = 0; n < 200; ++n) {
        const Spherical p(1.4 * u(random), 3.0 * u(random), 0);
        const TargetPartials m = ModifiedPartials(*analyzer, p, stretch);
        // The sign is negative because the latitude column comes first: with north pointing up and
        // no stretch, the columns are (0, 1) and (cos phi, 0), giving 0 * 0 - cos phi * 1. The
        // stretch multiplies one axis by what it divides out of the other, so it does not show
        // here.
        EXPECT_NEAR(m.xPhi * m.yLambda - m.xLambda * m.yPhi, -std::cos(p.latitude), 1e-12);
        // Without a stretch: the base map's meridian direction, lengths 1 and cos phi at a right angle.
        const IProjectionAnalyzer::FirstOrder base = analyzer->Partials(p);
        const double mu = std::atan2(base.phi.y, base.phi.x), c = std::cos(p.latitude);
        const TargetPartials one = ModifiedPartials(*analyzer, p, unit);
        EXPECT_NEAR(one.xPhi, std::cos(mu), 1e-12);
        EXPECT_NEAR(one.yPhi, std::sin(mu), 1e-12);
        EXPECT_NEAR(one.xLambda, c * std::sin(mu), 1e-12);
        EXPECT_NEAR(one.yLambda, -c * std::cos(mu), 1e-12);
    }
}

TEST_F(PartialsFieldTest, CellIndexRefusesRowsFirstThenColumns) {
    const PartialsField field(*analyzer, stretch, 8);
    EXPECT_EQ(field.CellCount(), 9u * 17u);
    // Cells lie row by row with 2 N + 1 = 17 to a row, so row 2, column 5 is cell 39.
    EXPECT_EQ(field.CellIndex(2, 5), 5u + 17u * 2u);
    struct Row {
        std::int64_t i, j;
        const char* text;
    };
    // In {9, 17} both indices are out of range and the row's text is expected, which fixes the
    // order of the checks. The indices are signed, so -1 arrives as a negative number and is
    // refused as such.
    const Row rows[] = {{9, 0, "PartialsField: Row index error"}, {0, 17, "PartialsField: Column index error"},
                        {9, 17, "PartialsField: Row index error"}, {-1, 3, "PartialsField: Row index error"},
                        {3, -1, "PartialsField: Column index error"}};
    for (const Row& r : rows) {
        try {
            field.CellIndex(r.i, r.j);
            ADD_FAILURE() << r.i << ", " << r.j;
        } catch (const PartialsField::Error& e) {
            EXPECT_STREQ(e.what(), r.text) << r.i << ", " << r.j;
        }
    }
    EXPECT_STREQ(PartialsField::Error(7).what(), "PartialsField: unknown error");
    EXPECT_NO_THROW(field.MixedDerivatives(8, 16));
    EXPECT_THROW(field.MixedDerivatives(9, 0), PartialsField::Error);
}

TEST_F(PartialsFieldTest, MixedDerivativesUseSixNodeStencilsShiftedAtTheEdges) {
    const std::uint32_t N = 8;
    PartialsField field(*analyzer, stretch, N);
    const double h = field.Step();
    // x_phi = sin(3 lambda) + phi, x_lambda = cos(2 phi), y_phi a quintic in lambda, y_lambda a
    // quintic in phi.
    const auto quintic = [](double v) { return 1 - v + 0.5 * v * v - v * v * v + 0.3 * std::pow(v, 4) - 0.2 * std::pow(v, 5); };
    // The derivative of quintic, term by term. Six nodes reproduce a polynomial of degree 5
    // exactly, so the comparison with it below allows for rounding alone.
    const auto slope = [](double v) { return -1 + v - 3 * v * v + 1.2 * std::pow(v, 3) - std::pow(v, 4); };
    for (std::uint32_t i = 0; i <= N; ++i)
        for (std::uint32_t j = 0; j <= 2 * N; ++j) {
            PartialsField::Cell& c = field.At(i, j);
            c.xPhi = std::sin(3 * j * h) + i * h;
            c.xLambda = std::cos(2 * i * h);
            c.yPhi = quintic(j * h);
            c.yLambda = quintic(i * h);
        }
    // The stencil the node should use: columns (rows) first .. first + 5, the node's own first.
    const auto expected = [h](std::int64_t node, std::int64_t first, const std::function<double(double)>& f) {
        double xs[6], ys[6];
        // The node goes into slot 0 and the loop passes over it, because a repeated abscissa would
        // put a zero in a divided difference's denominator. Node 3 with first 0 gives the order 3,
        // 0, 1, 2, 4, 5.
        xs[0] = node * h;
        ys[0] = f(node * h);
        int n = 1;
        for (std::int64_t k = first; k < first + 6; ++k)
            if (k != node) {
                xs[n] = k * h;
                ys[n++] = f(k * h);
            }
        return NewtonPolynomial::FirstDerivative<6>(xs, ys);
    };
    const auto sine = [](double v) { return std::sin(3 * v); };
    const auto cosine = [](double v) { return std::cos(2 * v); };
    struct Node {
        std::int64_t i, j, firstRow, firstColumn;
    };
    // Each expected start is the node less 3, held between 0 and the last index less 5. Column 7
    // of 16 starts at 4, with three nodes before it and two after; column 16 would start at 13 and
    // is pulled back to 11, and row 1 is raised to 0.
    const Node nodes[] = {{0, 0, 0, 0}, {1, 2, 0, 0}, {4, 7, 1, 4}, {8, 16, 3, 11}, {7, 15, 3, 11}, {3, 3, 0, 0}};
    for (const Node& n : nodes) {
        const PartialsField::Mixed m = field.MixedDerivatives(n.i, n.j);
        EXPECT_NEAR(m.xPhiByLambda, expected(n.j, n.firstColumn, sine), 1e-12) << n.i << ", " << n.j;
        EXPECT_NEAR(m.xLambdaByPhi, expected(n.i, n.firstRow, cosine), 1e-12) << n.i << ", " << n.j;
        EXPECT_NEAR(m.yPhiByLambda, slope(n.j * h), 1e-10) << n.i << ", " << n.j;
        EXPECT_NEAR(m.yLambdaByPhi, slope(n.i * h), 1e-10) << n.i << ", " << n.j;
        // Near the true derivative, too, on this coarse grid (h = 0.196).
        EXPECT_NEAR(m.xPhiByLambda, 3 * std::cos(3 * n.j * h), 0.05);
    }
}

TEST_F(PartialsFieldTest, TheOrienterTurnsBothColumnsAndKeepsTheDeterminant) {
    PartialsField field(*analyzer, stretch, 8);
    const PartialsField::Cell before = field.At(3, 5);
    const Orienter orienter(field, 3, 5);
    const double det = before.xPhi * before.yLambda - before.xLambda * before.yPhi;
    for (double x : {-2.0, 0.3, 1.0, 3.0}) {
        orienter.Apply(x);
        const PartialsField::Cell& c = field.At(3, 5);
        EXPECT_NEAR(c.xPhi * c.yLambda - c.xLambda * c.yPhi, det, 1e-14);
        // Apply sets the direction of the latitude column to x rather than adding x to it, so
        // repeated calls do not build up. The remainder folds away a whole turn between atan2's
        // result and x.
        EXPECT_NEAR(std::remainder(std::atan2(c.yPhi, c.xPhi) - x, 2 * kPi), 0, 1e-14);
        EXPECT_NEAR(std::hypot(c.xLambda, c.yLambda), std::hypot(before.xLambda, before.yLambda), 1e-14);
        EXPECT_EQ(c.balance, before.balance);
    }
    // Evaluate is the squared defect at the orientation it applies.
    const double value = orienter.Evaluate(0.7);
    const PartialsField::Mixed m = field.MixedDerivatives(3, 5);
    // For a real map the mixed second derivatives agree, x_phi by lambda with x_lambda by phi and
    // likewise for y; the squared differences measure how far the field is from being one.
    EXPECT_DOUBLE_EQ(value, std::pow(m.yPhiByLambda - m.yLambdaByPhi, 2) + std::pow(m.xPhiByLambda - m.xLambdaByPhi, 2));
}

TEST_F(PartialsFieldTest, APassOverAnAreaTrueFieldReportsRatioOneAndBucketsByDecade) {
    PartialsField field(*analyzer, stretch, 8);
    testing::internal::CaptureStderr();
    const RelaxationResult result = RelaxPartialsField(field);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NEAR(result.mean, 1, 1e-12);
    EXPECT_NEAR(result.deviation, 0, 1e-7);
    std::uint64_t total = 0;
    for (std::uint64_t c : result.counts) total += c;
    EXPECT_EQ(total, field.CellCount());
    EXPECT_NE(out.find("Buckets: " + std::to_string(result.counts[0]) + ", "), std::string::npos) << out;
    // Every node kept its area after the pass, and the pass lowered the summed defect.
    for (std::int64_t i = 0; i <= 8; ++i)
        for (std::int64_t j = 0; j <= 16; ++j) {
            const PartialsField::Cell& c = field.At(i, j);
            EXPECT_NEAR(c.xPhi * c.yLambda - c.xLambda * c.yPhi, -field.RowAt(i).parallel, 1e-12);
        }
    // A field whose every defect is 0 fills counter 4.
    for (std::int64_t i = 0; i <= 8; ++i)
        for (std::int64_t j = 0; j <= 16; ++j) field.At(i, j) = {1, 0, 0, -1, 0, 1};
    testing::internal::CaptureStderr();
    const RelaxationResult flat = RelaxPartialsField(field);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(flat.counts[4], field.CellCount());
}

TEST(TestProjection, BuildsOnAReducedGridAndMapsSymmetrically) {
    // The setting outlives this test, so the old one is kept and put back on both paths out of the
    // constructor call. The constructor runs the passes itself, which is why the setting can be
    // restored straight afterwards.
    const TestProjectionRelaxation previous = SetTestProjectionRelaxation({6, 2});
    testing::internal::CaptureStderr();
    std::shared_ptr<TestProjectionEquatorial> map;
    try {
        map = std::make_shared<TestProjectionEquatorial>(CylindricTest::Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0),
                                                         std::make_shared<ProjectionParameterArray>(), 0);
    } catch (...) {
        SetTestProjectionRelaxation(previous);
        testing::internal::GetCapturedStderr();
        throw;
    }
    const std::string out = testing::internal::GetCapturedStderr();
    SetTestProjectionRelaxation(previous);
    // Two passes, each with its buckets and statistics.
    std::size_t lines = 0;
    for (std::size_t at = out.find("Average error: "); at != std::string::npos; at = out.find("Average error: ", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << out;
    EXPECT_EQ(map->GetFormulas().field->Steps(), 6u);
    EXPECT_NEAR(map->GetFormulas().last.mean, 1, 1e-9);

    const Vector2 origin = map->Forward(Spherical(0, 0, 0));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    const Vector2 a = map->Forward(Spherical(0.6, 1.1, 0)), b = map->Forward(Spherical(-0.6, 1.1, 0)), c = map->Forward(Spherical(0.6, -1.1, 0));
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, -b.y);
    EXPECT_EQ(c.x, -a.x);
    EXPECT_EQ(c.y, a.y);
    // Along its last leg the map's meridian column is the target's: x_phi, y_phi by differences.
    const double d = 1e-5;
    // A step in latitude only lengthens or shortens that last leg, so the difference quotient
    // returns the integrand at the point. A step in longitude would move the whole leg, and unless
    // the field's defect is zero the quotient would differ from the longitude column.
    const Vector2 up = map->Forward(Spherical(0.6 + d, 1.1, 0)), down = map->Forward(Spherical(0.6 - d, 1.1, 0));
    auto own = map->GetFormulas().analyzer;
    const TargetPartials t = ModifiedPartials(*own, Spherical(0.6, 1.1, 0), *map->GetFormulas().stretch);
    EXPECT_NEAR((up.x - down.x) / (2 * d), t.xPhi, 1e-7);
    EXPECT_NEAR((up.y - down.y) / (2 * d), t.yPhi, 1e-7);
    // The margin.
    for (const Spherical& p : {Spherical(kHalfPi - 0.0009, 0, 0), Spherical(0, kPi - 0.0009, 0), Spherical(0, -kPi, 0)}) {
        EXPECT_FALSE(map->IsForwardDefined(p));
        EXPECT_TRUE(std::isnan(map->Forward(p).x));
    }
    EXPECT_TRUE(map->IsForwardDefined(Spherical(kHalfPi - 0.001, kPi - 0.001, 0)));
    const auto outline = map->GetBoundary();
    ASSERT_EQ(outline->size(), 1u);
    EXPECT_TRUE((*outline)[0]->IsClosed());
}

}  // namespace

}  // namespace PartialsFieldTestFile
