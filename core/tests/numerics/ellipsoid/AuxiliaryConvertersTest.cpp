// The five auxiliary-latitude converters against GeographicLib's (data/make_auxiliary_latitudes.cc)
// and at their edges: poles, the sphere, NaN, and moduli that would make an iteration spin.

#include "numerics/ellipsoid/AuthalicLatitude.h"
#include "numerics/ellipsoid/ConformalLatitude.h"
#include "numerics/ellipsoid/GeocentricLatitude.h"
#include "numerics/ellipsoid/ParametricLatitude.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using lum::kHalfPi;
constexpr double kRadian = lum::kRadiansPerDegree;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The pair an ellipsoid defined by its flattening carries: e² = f(2 - f), k' = 1 - f.
Moduli FromFlattening(double f) { return Moduli(std::sqrt(f * (2 - f)), 1 - f); }

struct Row {
    double inverseFlattening = 0;
    double geodetic = 0;
    double auxiliary[5] = {};  // conformal, authalic, rectifying, parametric, geocentric (radians)
};

std::vector<Row> LoadReference() {
    std::vector<Row> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/auxiliary_latitudes.csv")) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        Row row;
        row.inverseFlattening = v.at(0);
        row.geodetic = v.at(1) * kRadian;
        for (int i = 0; i < 5; ++i) row.auxiliary[i] = v.at(2 + i) * kRadian;
        rows.push_back(row);
    }
    return rows;
}

struct Converters {
    explicit Converters(const Moduli& m) {
        all.push_back(std::make_unique<ConformalLatitude>(m));
        all.push_back(std::make_unique<AuthalicLatitude>(m));
        all.push_back(std::make_unique<RectifyingLatitude>(m));
        all.push_back(std::make_unique<ParametricLatitude>(m));
        all.push_back(std::make_unique<GeocentricLatitude>(m));
    }
    std::vector<std::unique_ptr<AuxiliaryLatitude>> all;
};

const char* const kNames[] = {"conformal", "authalic", "rectifying", "parametric", "geocentric"};

// Latitude bands of the comparison, by |geodetic latitude| in degrees.
enum Band { kUpTo89, kUpTo89_9, kBeyond89_9, kPole, kBands };
Band BandOf(double phi) {
    const double degrees = std::fabs(phi) / kRadian;
    if (std::fabs(phi) == kHalfPi) return kPole;
    if (degrees <= 89 + 1e-12) return kUpTo89;
    if (degrees <= 89.9 + 1e-12) return kUpTo89_9;
    return kBeyond89_9;
}

TEST(AuxiliaryConverters, AgreeWithGeographicLib) {
    const std::vector<Row> rows = LoadReference();
    ASSERT_GE(rows.size(), 2000u);
    // 2e-14 in every band: the four ellipsoids are within the series' range, which keep the
    // conformal, authalic and rectifying latitudes to rounding up to the poles.
    double toTolerance[5][kBands], fromTolerance[5][kBands];
    for (auto* t : {toTolerance, fromTolerance})
        for (int i = 0; i < 5; ++i) std::fill(std::begin(t[i]), std::end(t[i]), 2e-14);

    double worstTo[5][kBands] = {}, worstFrom[5][kBands] = {};
    std::map<double, std::unique_ptr<Converters>> byEllipsoid;
    for (const Row& row : rows) {
        auto& converters = byEllipsoid[row.inverseFlattening];
        if (!converters) converters = std::make_unique<Converters>(FromFlattening(1 / row.inverseFlattening));
        const Band band = BandOf(row.geodetic);
        for (int i = 0; i < 5; ++i) {
            const AuxiliaryLatitude& c = *converters->all[i];
            SCOPED_TRACE(testing::Message() << kNames[i] << " 1/f " << row.inverseFlattening << " latitude "
                                            << row.geodetic / kRadian);
            const double to = std::fabs(c.To(row.geodetic) - row.auxiliary[i]);
            const double from = std::fabs(c.From(row.auxiliary[i]) - row.geodetic);
            EXPECT_LE(to, toTolerance[i][band]);
            EXPECT_LE(from, fromTolerance[i][band]);
            worstTo[i][band] = std::max(worstTo[i][band], to);
            worstFrom[i][band] = std::max(worstFrom[i][band], from);
        }
    }
    EXPECT_EQ(byEllipsoid.size(), 4u);
    std::printf("worst |difference| in radians: |lat| <= 89, <= 89.9, < 90, pole\n");
    for (int i = 0; i < 5; ++i)
        std::printf("  %-10s To   %.1e %.1e %.1e %.1e\n  %-10s From %.1e %.1e %.1e %.1e\n", kNames[i], worstTo[i][0],
                    worstTo[i][1], worstTo[i][2], worstTo[i][3], "", worstFrom[i][0], worstFrom[i][1], worstFrom[i][2],
                    worstFrom[i][3]);
}

TEST(AuxiliaryConverters, WgsRadiiOfTheAuthalicSphereAndTheQuarterMeridian) {
    const Moduli wgs = FromFlattening(1 / 298.257223563);
    EXPECT_NEAR(6378137 * AuthalicLatitude(wgs).RadiusRatio(), 6371007.1809, 1e-4);
    EXPECT_NEAR(6378137 * RectifyingLatitude(wgs).QuarterMeridian(), 10001965.7293, 1e-4);
    const AuthalicLatitude authalic(wgs);
    EXPECT_EQ(authalic.Q(kHalfPi), authalic.Q(kHalfPi));
    EXPECT_NEAR(authalic.Q(kHalfPi), authalic.QPole(), 4e-16);
    EXPECT_EQ(authalic.Q(0), 0);
    EXPECT_EQ(authalic.Q(-0.7), -authalic.Q(0.7));
}

// Every ellipsoid's poles come back as the poles. The authalic quotient q(±π/2)/q_p may round
// beyond ±1 and is then kept at ±1; rounding below 1 leaves asin short of the pole by about
// √(2 · 2⁻⁵³) = 1.5e-8, as the formula stands.
TEST(AuxiliaryConverters, PolesMapOntoPoles) {
    const double inverseFlattenings[] = {298.257223563, 298.257222101, 299.1528128, 293.4663077, 293.465, 300.8017,
                                         297, 298.25, 298.3, 191, 308.64, 294.73, 296, 298.26, 298.247, 1e6};
    int quotientBeyondOne = 0;
    for (const double rf : inverseFlattenings) {
        SCOPED_TRACE(rf);
        const Moduli m = FromFlattening(1 / rf);
        const AuthalicLatitude authalic(m);
        if (authalic.Q(kHalfPi) * (1 / authalic.QPole()) > 1) ++quotientBeyondOne;
        const Converters converters(m);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(kNames[i]);
            const AuxiliaryLatitude& c = *converters.all[i];
            if (i == 1 || i == 2) {  // asin of q/q_p; M·π/(2M)
                const double tolerance = i == 1 ? 2e-8 : 4e-16;
                EXPECT_NEAR(c.To(kHalfPi), kHalfPi, tolerance);
                EXPECT_NEAR(c.To(-kHalfPi), -kHalfPi, tolerance);
            } else {
                EXPECT_EQ(c.To(kHalfPi), kHalfPi);
                EXPECT_EQ(c.To(-kHalfPi), -kHalfPi);
            }
            EXPECT_NEAR(c.From(kHalfPi), kHalfPi, 1e-6);
            EXPECT_NEAR(c.From(-kHalfPi), -kHalfPi, 1e-6);
        }
        const ConformalLatitude conformal(m);
        EXPECT_EQ(conformal.From(-kHalfPi), -kHalfPi);  // tan 0 = 0
        EXPECT_EQ(conformal.From(kHalfPi), kHalfPi);
    }
    // The rounding that the clamp guards against does occur among these (GRS 1980 for one).
    EXPECT_GT(quotientBeyondOne, 0);
    const AuthalicLatitude grs(FromFlattening(1 / 298.257222101));
    EXPECT_GT(grs.Q(kHalfPi) * (1 / grs.QPole()), 1);
    EXPECT_EQ(grs.To(kHalfPi), kHalfPi);
    EXPECT_EQ(grs.To(-kHalfPi), -kHalfPi);
}

TEST(AuxiliaryConverters, NaNLatitudesGiveNaN) {
    const Converters converters(FromFlattening(1 / 298.257223563));
    for (const auto& c : converters.all) {
        EXPECT_TRUE(std::isnan(c->To(kNaN)));
        EXPECT_TRUE(std::isnan(c->From(kNaN)));
    }
}

// NaN moduli (a record made from a NaN semiminor axis carries them) end every converter with NaN
// instead of an endless conformal iteration.
TEST(AuxiliaryConverters, NaNModuliEndInNaN) {
    const Moduli nan(kNaN, kNaN);
    ASSERT_TRUE(std::isnan(nan.GetK()));
    const Converters converters(nan);
    for (const double x : {-1.2, 0.0, 0.4, kHalfPi - 1e-3}) {
        EXPECT_TRUE(std::isnan(ConformalLatitude(nan).From(x))) << x;
        EXPECT_TRUE(std::isnan(AuthalicLatitude(nan).From(x))) << x;
    }
}

// Where the conformal inverse converges too slowly to meet its criterion (eccentricities next to
// 1), it stops after its bound of passes with the last iterate, which lies between the start χ
// and the answer φ.
TEST(AuxiliaryConverters, ConformalInverseStopsAtItsBound) {
    for (const double e : {0.999, 0.9999999}) {
        const ConformalLatitude conformal{Moduli(e)};
        for (const double phi : {0.3, 1.0, 1.5}) {
            const double chi = conformal.To(phi);
            const double back = conformal.From(chi);
            EXPECT_GT(back, chi) << e << " " << phi;
            EXPECT_LE(back, phi) << e << " " << phi;
        }
    }
}

TEST(AuxiliaryConverters, OnTheSphere) {
    const Moduli sphere;
    for (const double phi : {-1.5, -0.3, 0.0, 0.2, 1.1}) {
        EXPECT_EQ(ConformalLatitude(sphere).To(phi), ConformalLatitude(sphere).To(phi));
        EXPECT_NEAR(ConformalLatitude(sphere).To(phi), phi, 4e-16);
        EXPECT_NEAR(ConformalLatitude(sphere).From(phi), phi, 4e-16);
        EXPECT_NEAR(ParametricLatitude(sphere).To(phi), phi, 4e-16);
        EXPECT_NEAR(GeocentricLatitude(sphere).From(phi), phi, 4e-16);
        EXPECT_NEAR(RectifyingLatitude(sphere).To(phi), phi, 4e-16);
        // q_p is 0/0 on the sphere: the authalic converter has nothing to offer.
        EXPECT_TRUE(std::isnan(AuthalicLatitude(sphere).To(phi)));
        EXPECT_TRUE(std::isnan(AuthalicLatitude(sphere).From(phi)));
    }
    EXPECT_TRUE(std::isnan(AuthalicLatitude(sphere).QPole()));
}

TEST(AuxiliaryConverters, FreeFunctionsAndSecondNamesAgreeWithTheConverters) {
    const Moduli m = FromFlattening(1 / 191.0);
    const ConformalLatitude conformal(m);
    const RectifyingLatitude rectifying(m);
    for (const double phi : {-1.4, -0.5, 0.0, 0.25, 1.2, kHalfPi}) {
        EXPECT_EQ(AuxiliaryLatitude::ConformalFromGeodetic(phi, m), conformal.To(phi));
        EXPECT_EQ(AuxiliaryLatitude::GeodeticFromRectifying(phi, m), rectifying.From(phi));
        EXPECT_EQ(AuxiliaryLatitude::ScaledTangent(phi, m), ParametricLatitude(m).To(phi));
        EXPECT_EQ(conformal.FromGeodetic(phi), conformal.To(phi));
        EXPECT_EQ(conformal.ToGeodetic(phi), conformal.From(phi));
        EXPECT_EQ(rectifying.LatitudeFromMeridianArc(phi), rectifying.FromMeridianArc(phi));
    }
    // The codes a map keeps.
    EXPECT_EQ(static_cast<int>(AuxiliaryLatitudes::kDisabled), 0);
    EXPECT_EQ(static_cast<int>(AuxiliaryLatitudes::kConformal), 3);
    EXPECT_EQ(static_cast<int>(AuxiliaryLatitudes::kGeocentric), 7);
}

}  // namespace
