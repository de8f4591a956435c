#include "core/tests/projection/support/TestProjections.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/object/Projection.h"
#include "projectionbase/ProjectionError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ProjectionTestFile {
namespace {

using namespace TestProjections;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- flags, version and copies ----

// A bare class with a chosen flag byte.
class Flagged final : public Cloned<Flagged> {
public:
    explicit Flagged(std::uint8_t flags) : Cloned(Sphere(), {0.1, 0.2, 0.3}, flags) { BuildBoundary(); }
    Flagged(const Flagged& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override { return {lambda, phi}; }
};

TEST(Projection, FlagBytes) {
    struct Row {
        std::uint8_t flags;
        bool inverse, flag1, conformal, equalArea, equidistant;
    };
    const Row rows[] = {
        {9, true, false, false, true, false},  {8, false, false, false, true, false}, {7, true, true, true, false, false},
        {5, true, false, true, false, false},  {19, true, true, false, false, true},  {17, true, false, false, false, true},
        {16, false, false, false, false, true}, {11, true, true, false, true, false},  {1, true, false, false, false, false},
        {0, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        const Flagged p(row.flags);
        EXPECT_EQ(p.GetVersion(), 768);
        EXPECT_EQ(p.HasInverse(), row.inverse) << int(row.flags);
        EXPECT_EQ(p.HasFlag1(), row.flag1) << int(row.flags);
        EXPECT_EQ(p.IsConformal(), row.conformal) << int(row.flags);
        EXPECT_EQ(p.IsEqualArea(), row.equalArea) << int(row.flags);
        EXPECT_EQ(p.IsEquidistant(), row.equidistant) << int(row.flags);
        EXPECT_EQ(p.GetFlags(), row.flags);
        EXPECT_EQ(p.GetAuxiliary(), nullptr);
    }
    // The test classes carry the flag bytes their factories would give.
    EXPECT_EQ(PlateCarree().GetFlags(), 19);
    EXPECT_EQ(Mercator().GetFlags(), 7);
    EXPECT_EQ(Mercator(WGS84()).GetFlags(), 5);
    EXPECT_EQ(CylindricEqualArea().GetFlags(), 9);
    EXPECT_EQ(CylindricEqualArea(WGS84()).GetFlags(), 8);
}

TEST(Projection, CopiesShareTheImmutableParts) {
    const auto source = std::make_shared<PlateCarree>(WGS84(), ProjectionCenter(0.5, -1.0, 0.25));
    const std::shared_ptr<IProjection> copy = source->Clone();
    ASSERT_NE(dynamic_cast<PlateCarree*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetDatum(), source->GetDatum());
    EXPECT_EQ(copy->GetParameters(), source->GetParameters());
    EXPECT_TRUE(copy->GetCenter().Equals(source->GetCenter()));
    EXPECT_TRUE(copy->GetCenter2().Equals(source->GetCenter2()));
    EXPECT_EQ(copy->GetCenter().GetRotation(), 0.25);
    // The copy rebuilt its outline over itself.
    EXPECT_NE(copy->GetBoundary(), source->GetBoundary());
    // The analyzer is made once per object and kept; the copy makes its own.
    const auto analyzer = source->GetAnalyzer();
    EXPECT_EQ(source->GetAnalyzer(), analyzer);
    EXPECT_NE(copy->GetAnalyzer(), analyzer);
    // It analyses the object with the datum's squared eccentricity.
    const auto* generic = dynamic_cast<const ProjectionAnalyzer*>(analyzer.get());
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(&generic->GetProjection(), static_cast<const ForwardTransformation*>(source.get()));
    EXPECT_EQ(generic->GetEccentricitySquared(), WGS84()->GetEccentricitySquared());
    // The copy's state is a client of the source's.
    const auto* client = dynamic_cast<const ProjectionSharedClient*>(dynamic_cast<const Projection&>(*copy).GetShared().get());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetState(), source->GetShared());
}

TEST(Projection, DefinedPoints) {
    const NorthOnly north;
    EXPECT_TRUE(north.IsForwardDefined({0.2, 1.0, 0}));
    EXPECT_FALSE(north.IsForwardDefined({-0.2, 1.0, 0}));
    const PlateCarree plate;
    EXPECT_TRUE(plate.IsInverseDefined({3.0, 1.5}));
    EXPECT_FALSE(plate.IsInverseDefined({3.0, 1.6}));   // latitude NaN
    EXPECT_FALSE(plate.IsInverseDefined({kNaN, 0.5}));
    EXPECT_TRUE(plate.IsInverseDefined({-kPi, -kHalfPi}));
}

// ---- the standard outlines ----

// A map whose north pole is a point and whose south pole is a line, and its mirror image.
class NorthPoint final : public ForwardTransformation {
public:
    explicit NorthPoint(double sign) : fSign(sign) {}
    Vector2 Forward(const Spherical& p) const override { return {p.longitude * (kHalfPi - fSign * p.latitude) / kPi, p.latitude}; }

private:
    double fSign;
};

// The north-polar azimuthal equidistant map: the south pole is the circle of radius pi.
class PolarEquidistant final : public ForwardTransformation {
public:
    Vector2 Forward(const Spherical& p) const override {
        const double rho = kHalfPi - p.latitude;
        return {rho * std::sin(p.longitude), -rho * std::cos(p.longitude)};
    }
};

std::vector<std::shared_ptr<IParametricCurve>> Curves(const IPlanePath::IReadable& path) {
    std::vector<std::shared_ptr<IParametricCurve>> curves;
    const auto end = path.End();
    for (auto it = path.Begin(); !it->Equals(*end); it->Next()) curves.push_back(it->Current());
    return curves;
}

TEST(Projection, StandardOutlines) {
    constexpr double kE8 = 3.1415926535897922, kE4 = 3.1415926535897927;
    ASSERT_EQ(kE8, kPi - 8 * 0x1p-53);
    ASSERT_EQ(kE4, kPi - 4 * 0x1p-53);
    const PlateCarree plate;
    const Sinusoidal sinusoidal;
    const NorthPoint southLine(1), northLine(-1);
    const PolarEquidistant polar;
    struct Row {
        const char* name;
        IProjection::Boundary (*make)(const ForwardTransformation&);
        const ForwardTransformation* projection;
        std::size_t curves;
        // The start of each curve as (longitude, latitude) on the plate carree: the path's
        // corners in order.
        std::vector<Vector2> corners;
    };
    const Row rows[] = {
        {"LinePoles", &Projection::MakeOutlineLinePoles, &plate, 4,
         {{-kPi, -kHalfPi}, {-kPi, kHalfPi}, {kE8, kHalfPi}, {kE8, -kHalfPi}}},
        {"PointPoles", &Projection::MakeOutlinePointPoles, &sinusoidal, 2, {}},
        {"SouthLine", &Projection::MakeOutlineSouthLine, &southLine, 3, {}},
        {"NorthLine", &Projection::MakeOutlineNorthLine, &northLine, 3, {}},
        {"SouthCircle", &Projection::MakeOutlineSouthCircle, &polar, 1, {}},
    };
    for (const Row& row : rows) {
        const IProjection::Boundary outline = row.make(*row.projection);
        ASSERT_EQ(outline->size(), 1u) << row.name;
        const IPlanePath::IReadable& path = *outline->front();
        EXPECT_TRUE(path.IsClosed()) << row.name;
        const auto curves = Curves(path);
        ASSERT_EQ(curves.size(), row.curves) << row.name;
        for (std::size_t i = 0; i < row.corners.size(); ++i) {
            const Vector2 start = curves[i]->Evaluate(0);
            EXPECT_EQ(start.x, row.corners[i].x) << row.name << " " << i;
            EXPECT_EQ(start.y, row.corners[i].y) << row.name << " " << i;
        }
    }
    // The northern parallel of the north-line outline ends at pi exactly; its meridian at E4.
    const auto north = Curves(*Projection::MakeOutlineNorthLine(plate)->front());
    EXPECT_EQ(north[1]->Evaluate(1).x, kPi);
    EXPECT_EQ(north[2]->Evaluate(0).x, kE4);
    // A map whose poles are lines cannot take the outline of pointed poles.
    try {
        Projection::MakeOutlinePointPoles(plate);
        ADD_FAILURE() << "no error";
    } catch (const IPlanePath::Error& error) {
        EXPECT_EQ(error.Code(), 0u);
    }
}

TEST(Projection, TheOutlineErrorLeavesTheConstructor) {
    // A plate carree whose class asks for pointed poles.
    class Pointed final : public Cloned<Pointed> {
    public:
        Pointed() : Cloned(Sphere(), {0, 0, 0}, 0) { BuildBoundary(); }
        Pointed(const Pointed& source) : IProjection(source), Cloned(source) { BuildBoundary(); }
        Vector2 Map(double phi, double lambda) const override { return {lambda, phi}; }

    protected:
        void BuildBoundary() override { StoreBoundary(MakeOutlinePointPoles(*this)); }
    };
    EXPECT_THROW(Pointed(), IPlanePath::Error);
}

// ---- the numeric inverse ----

// Counts its inverter builds; the first `failures` builds throw.
class Rebuilt final : public Cloned<Rebuilt> {
public:
    explicit Rebuilt(int failures) : Cloned(Sphere(), {0, 0, 0}, 0), fFailures(failures) { BuildBoundary(); }
    Rebuilt(const Rebuilt& source) : IProjection(source), Cloned(source), fFailures(0) { BuildBoundary(); }
    Vector2 Map(double phi, double lambda) const override { return {lambda * std::cos(phi), phi}; }
    mutable std::atomic<int> builds{0};

protected:
    void BuildInverter() const override {
        if (builds.fetch_add(1) < fFailures) throw std::runtime_error("no inverter");
        Projection::BuildInverter();
    }

private:
    int fFailures;
};

TEST(Projection, TheInverterIsBuiltOnceAndAgainAfterAFailure) {
    const Rebuilt projection(1);
    const Vector2 target = projection.Map(0.4, 1.2);
    EXPECT_THROW(projection.Inverse(target), std::runtime_error);
    EXPECT_EQ(projection.builds, 1);
    for (int i = 0; i < 3; ++i) {
        const Spherical s = projection.Inverse(target);
        EXPECT_NEAR(s.latitude, 0.4, 1e-10);
        EXPECT_NEAR(s.longitude, 1.2, 1e-10);
    }
    EXPECT_EQ(projection.builds, 2);
    // A closed form never builds one.
    const PlateCarree plate;
    EXPECT_EQ(plate.Inverse({1.0, 0.5}).latitude, 0.5);
}

TEST(Projection, ClosedFormInverses) {
    for (const auto& datum : {Sphere(), WGS84()}) {
        const Mercator mercator(datum);
        for (double phi : {-1.3, -0.2, 0.0, 0.7, 1.5}) {
            const Spherical s = mercator.Inverse(mercator.Map(phi, -2.5));
            EXPECT_NEAR(s.latitude, phi, 1e-12);
            EXPECT_NEAR(s.longitude, -2.5, 1e-15);
        }
    }
    const CylindricEqualArea cea;
    EXPECT_NEAR(cea.Inverse(cea.Map(0.9, 0.1)).latitude, 0.9, 1e-14);
    // The ellipsoidal cylindric equal-area has none: it is inverted numerically.
    const CylindricEqualArea ceaE(WGS84());
    EXPECT_FALSE(ceaE.HasInverse());
    const Spherical s = ceaE.Inverse(ceaE.Map(0.9, 0.1));
    EXPECT_NEAR(s.latitude, 0.9, 1e-9);
    EXPECT_NEAR(s.longitude, 0.1, 1e-9);
}

}  // namespace

}  // namespace ProjectionTestFile
