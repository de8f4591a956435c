// The distortion measured on real maps, pixel by pixel, against closed forms: the partials map's
// Newton-polynomial derivatives (and the analyzer's partials near the poles) turned into scales
// and semi-axes exactly as the pixel placer turns them, before any colour mapping.

#include "DistortionTestSupport.h"
#include "ReferenceTable.h"
#include "earth/Datum.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace DistortionTest;
using DistortionMap::PixelScales;
using RangeMapTest::Catalogue;
using RangeMapTest::Sphere;
using RangeMapTest::WGS84;

constexpr double kTolerance = 1e-6;

struct Scales {
    double h, k;
};
// The closed form of a projection's meridian and parallel scale at (phi, lambda); the
// graticules below are orthogonal, so the semi-axes are the larger and the smaller of the two.
using ClosedForm = std::function<Scales(double phi, double lambda)>;

struct Worst {
    double error = 0;
    std::string where;
    void Note(double e, const std::string& what, const Record& r) {
        if (!(e <= error)) {
            error = e;
            std::ostringstream text;
            text << what << " at latitude " << r.point.latitude / kDegree << ", longitude " << r.point.longitude / kDegree;
            where = text.str();
        }
    }
};

struct Summary {
    Worst worst;
    std::size_t pixels = 0;
    std::size_t nearPoles = 0;  // pixels whose partials came from the analyzer
};

// Every pixel on the map: h^2, k^2, the areal inflation and the semi-axes within kTolerance
// (relative) of the closed form.
Summary CheckAgainst(const Map& map, const ClosedForm& closedForm) {
    const auto recorder = RecordPartials(map);
    IProjectionAnalyzer& analyzer = *map.projection->GetAnalyzer();
    Summary summary;
    for (const Record& r : recorder->records) {
        EXPECT_EQ(r.calls, 1);
        if (!(r.coverage > 0) || !Spherical::IsValid(r.point)) continue;
        PixelScales scales(r.jacobian, r.inverse, r.point, analyzer, 1 / map.scale);
        EXPECT_TRUE(scales.Defined());
        const Scales c = closedForm(r.point.latitude, r.point.longitude);
        summary.worst.Note(RelativeError(scales.H2(), c.h * c.h), "h^2", r);
        summary.worst.Note(RelativeError(scales.K2(), c.k * c.k), "k^2", r);
        summary.worst.Note(RelativeError(scales.ArealInflation(), c.h * c.k), "s", r);
        summary.worst.Note(RelativeError(scales.A(), std::max(c.h, c.k)), "a", r);
        summary.worst.Note(RelativeError(scales.B(), std::min(c.h, c.k)), "b", r);
        ++summary.pixels;
        summary.nearPoles += !r.inverse;
    }
    return summary;
}

TEST(DistortionClosedForms, MercatorArealScaleIsSecantSquaredOnTheSphereAndItsEllipsoidalForm) {
    // Up to about 80 degrees of latitude, over 340 degrees of longitude.
    const Summary sphere = CheckAgainst(MakeMap(Catalogue("Mercator", Sphere()), 100, 600, 500), [](double phi, double) {
        return Scales{1 / std::cos(phi), 1 / std::cos(phi)};
    });
    EXPECT_GT(sphere.pixels, 290000u);
    EXPECT_LT(sphere.worst.error, kTolerance) << sphere.worst.where;

    const double e2 = WGS84()->GetEccentricitySquared();
    const Summary ellipsoid =
        CheckAgainst(MakeMap(ForDatum("Mercator", WGS84()), 100, 600, 500), [e2](double phi, double) {
            const double k = W(e2, phi) / std::cos(phi);
            return Scales{k, k};
        });
    EXPECT_GT(ellipsoid.pixels, 290000u);
    EXPECT_LT(ellipsoid.worst.error, kTolerance) << ellipsoid.worst.where;
}

TEST(DistortionClosedForms, CylindricEqualAreaHasArealScaleOneAndItsAngularDistortion) {
    for (const bool sphere : {true, false}) {
        SCOPED_TRACE(sphere ? "sphere" : "WGS 84");
        const auto datum = sphere ? Sphere() : WGS84();
        const double e2 = datum->GetEccentricitySquared();
        // Its default standard parallel, 30 degrees, where k = 1.
        const double k0 = std::cos(30 * kDegree) / W(e2, 30 * kDegree);
        // At 200 pixels a unit, up to 55 degrees (whole maps are DistortionWholeMaps' part).
        const Map map = MakeMap(ForDatum("cylindric equal-area", datum), 200, 1080, 380);
        const Summary summary = CheckAgainst(map, [e2, k0](double phi, double) {
            const double k = k0 * W(e2, phi) / std::cos(phi);
            return Scales{1 / k, k};
        });
        EXPECT_GT(summary.pixels, 400000u);
        EXPECT_LT(summary.worst.error, kTolerance) << summary.worst.where;

        // The placer's own route for an equal-area projection: the axis ratio, and the angular
        // deformation from it, to 1e-6 up to the standard parallel, where the ratio is 1 and
        // h^2 + k^2 alone (the ratio 1 + sqrt(E - 2) + ...) would have turned an error of 1e-11
        // in E into 6e-6.
        const auto recorder = RecordPartials(map);
        IProjectionAnalyzer& analyzer = *map.projection->GetAnalyzer();
        double worstRatio = 0, worstOmega = 0, worstOmegaFromRatio = 0;
        for (const Record& r : recorder->records) {
            if (!(r.coverage > 0) || !Spherical::IsValid(r.point)) continue;
            PixelScales scales(r.jacobian, r.inverse, r.point, analyzer, 1 / map.scale);
            const double ratio = scales.AxisRatio();
            const double k = k0 * W(e2, r.point.latitude) / std::cos(r.point.latitude);
            worstRatio = std::max(worstRatio, RelativeError(ratio, std::max(k * k, 1 / (k * k))));
            const double exact = 2 * std::asin(std::fabs(k - 1 / k) / (k + 1 / k));
            const double omega = 2 * std::asin((scales.A() - scales.B()) / (scales.A() + scales.B()));
            worstOmega = std::max(worstOmega, std::fabs(omega - exact));
            worstOmegaFromRatio = std::max(worstOmegaFromRatio, std::fabs(2 * std::asin((ratio - 1) / (ratio + 1)) - exact));
        }
        EXPECT_LT(worstRatio, kTolerance);
        EXPECT_LT(worstOmega, kTolerance);
        EXPECT_LT(worstOmegaFromRatio, kTolerance);
    }
}

TEST(DistortionClosedForms, PlateCarreeScalesUpToThePolesWhereTheAnalyzerTakesOver) {
    // The whole globe but a sliver at the edges: the top and bottom rows lie within three pixels
    // of the poles, where the partials come from the analyzer.
    const Summary sphere = CheckAgainst(MakeMap(Catalogue("plate carr\u00e9e", Sphere()), 100, 620, 312),
                                        [](double phi, double) { return Scales{1, 1 / std::cos(phi)}; });
    EXPECT_GT(sphere.pixels, 190000u);
    EXPECT_GE(sphere.nearPoles, 4 * 620u);
    EXPECT_LT(sphere.worst.error, kTolerance) << sphere.worst.where;

    const double e2 = WGS84()->GetEccentricitySquared();
    const Summary ellipsoid = CheckAgainst(MakeMap(ForDatum("plate carr\u00e9e", WGS84()), 100, 620, 310),
                                           [e2](double phi, double) { return Scales{1, W(e2, phi) / std::cos(phi)}; });
    EXPECT_GE(ellipsoid.nearPoles, 2 * 620u);
    EXPECT_LT(ellipsoid.worst.error, kTolerance) << ellipsoid.worst.where;
}

// The transverse Mercator's scale factor k at 1000 pixel centres of a 100 x 240 map at 100
// pixels per unit, from the reference tool (data/make_tmerc_scales.py).
void CheckTransverseMercator(const Map& map, const std::string& table) {
    std::string path = LUM_TEST_DATA_DIR;
    path += '/';
    path += table;
    const auto rows = ReferenceTable::Read(path, 1);
    ASSERT_EQ(rows.size(), 1000u);
    const auto recorder = RecordPartials(map);
    IProjectionAnalyzer& analyzer = *map.projection->GetAnalyzer();
    double worstPoint = 0, worstK = 0, worstS = 0, worstOmega = 0;
    for (const auto& cells : rows) {
        const auto v = ReferenceTable::Numbers(cells);
        const Record& r = recorder->At(static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]));
        // The table's point is the tool's inverse of the pixel centre: the same pixel.
        worstPoint = std::max({worstPoint, std::fabs(r.point.latitude - v[2] * kDegree),
                               std::fabs(r.point.longitude - v[3] * kDegree)});
        PixelScales scales(r.jacobian, r.inverse, r.point, analyzer, 1 / map.scale);
        worstK = std::max({worstK, RelativeError(std::sqrt(scales.H2()), v[4]), RelativeError(std::sqrt(scales.K2()), v[4]),
                           RelativeError(scales.A(), v[4]), RelativeError(scales.B(), v[4])});
        worstS = std::max(worstS, RelativeError(scales.ArealInflation(), v[4] * v[4]));
        worstOmega = std::max(worstOmega, 2 * std::asin((scales.A() - scales.B()) / (scales.A() + scales.B())));
    }
    EXPECT_LT(worstPoint, 1e-9);
    EXPECT_LT(worstK, kTolerance);
    EXPECT_LT(worstS, kTolerance);
    EXPECT_LT(worstOmega, 1e-6);  // conformal
}

TEST(DistortionClosedForms, TransverseMercatorScaleAgreesWithTheReferenceTool) {
    {
        SCOPED_TRACE("WGS 84");
        CheckTransverseMercator(MakeMap(Catalogue("Gauss-Kr\u00fcger", WGS84()), 100, 100, 240), "tmerc_wgs84.csv");
    }
    {
        SCOPED_TRACE("sphere");
        CheckTransverseMercator(MakeMap(RangeMapTest::Make(RangeMapTest::Subjects()[3], true, false), 100, 100, 240),
                                "tmerc_sphere.csv");
    }
}

}  // namespace
