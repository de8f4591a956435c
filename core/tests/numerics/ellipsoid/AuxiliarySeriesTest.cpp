// The conformal, authalic and rectifying converters against 50-digit values
// (data/make_auxiliary_reference.py): to the last bits by the series on WGS 84 and at the edge of
// their range (f = 1/150), the poles and the 1e-9 next to them included; the closed forms and
// searches beyond (f = 1/50) as accurate as they were.

#include "numerics/ellipsoid/AuthalicLatitude.h"
#include "numerics/ellipsoid/AuxiliarySeries.h"
#include "numerics/ellipsoid/ConformalLatitude.h"
#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace AuxiliarySeriesTestFile {
namespace {

using lum::kHalfPi;

Moduli FromInverseFlattening(double rf) {
    const double f = 1 / rf;
    return Moduli(std::sqrt(f * (2 - f)), 1 - f);
}

struct Row {
    double inverseFlattening, x;
    double to[3], from[3];  // conformal, authalic, rectifying
};

std::vector<Row> Load() {
    std::vector<Row> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/auxiliary_reference.csv")) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        rows.push_back({v.at(0), v.at(1), {v.at(2), v.at(4), v.at(6)}, {v.at(3), v.at(5), v.at(7)}});
    }
    return rows;
}

struct Converters {
    explicit Converters(const Moduli& m) {
        all[0] = std::make_unique<ConformalLatitude>(m);
        all[1] = std::make_unique<AuthalicLatitude>(m);
        all[2] = std::make_unique<RectifyingLatitude>(m);
    }
    std::unique_ptr<AuxiliaryLatitude> all[3];
};

const char* const kNames[] = {"conformal", "authalic", "rectifying"};

// The difference in units in the last place of the reference (its spacing at |want|).
double Ulps(double got, double want) {
    const double a = std::fabs(want);
    const double ulp = std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
    return std::fabs(got - want) / ulp;
}

TEST(AuxiliarySeries, ConvertersAgreeWithFiftyDigitsToTheLastBits) {
    const std::vector<Row> rows = Load();
    ASSERT_GE(rows.size(), 4500u);
    std::map<double, std::unique_ptr<Converters>> made;
    // Worst error by ellipsoid and converter: ulps where the series serve, radians beyond.
    std::map<double, std::array<double, 6>> worst;
    for (const Row& row : rows) {
        auto& converters = made[row.inverseFlattening];
        const Moduli m = FromInverseFlattening(row.inverseFlattening);
        if (!converters) converters = std::make_unique<Converters>(m);
        const bool series = AuxiliarySeries::Serves(m);
        const bool nearPole = std::fabs(row.x) > 89 * lum::kRadiansPerDegree;
        auto& w = worst[row.inverseFlattening];
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << kNames[i] << " 1/f " << row.inverseFlattening << " x " << row.x);
            const double to = converters->all[i]->To(row.x), from = converters->all[i]->From(row.x);
            if (series) {
                const double toUlps = Ulps(to, row.to[i]), fromUlps = Ulps(from, row.from[i]);
                EXPECT_LE(toUlps, 2);
                EXPECT_LE(fromUlps, 2);
                w[2 * i] = std::fmax(w[2 * i], toUlps);
                w[2 * i + 1] = std::fmax(w[2 * i + 1], fromUlps);
            } else if (!nearPole) {
                const double toError = std::fabs(to - row.to[i]), fromError = std::fabs(from - row.from[i]);
                EXPECT_LE(toError, 5e-14);
                EXPECT_LE(fromError, 5e-14);
                w[2 * i] = std::fmax(w[2 * i], toError);
                w[2 * i + 1] = std::fmax(w[2 * i + 1], fromError);
            }
        }
    }
    ASSERT_EQ(worst.size(), 3u);
    for (const auto& [rf, w] : worst)
        std::printf("1/f %-14.12g conformal %.2g %.2g  authalic %.2g %.2g  rectifying %.2g %.2g (To, From; %s)\n", rf, w[0], w[1],
                    w[2], w[3], w[4], w[5], AuxiliarySeries::Serves(FromInverseFlattening(rf)) ? "ulps" : "rad, up to 89 degrees");
}

// The series serve every terrestrial ellipsoid and stop where their dropped terms would show.
TEST(AuxiliarySeries, RangeAndThirdFlattening) {
    EXPECT_NEAR(AuxiliarySeries::ThirdFlattening(FromInverseFlattening(298.257223563)), 1.6792203863837e-3, 1e-15);
    EXPECT_EQ(AuxiliarySeries::ThirdFlattening(Moduli()), 0);
    EXPECT_TRUE(AuxiliarySeries::Serves(Moduli()));
    EXPECT_TRUE(AuxiliarySeries::Serves(FromInverseFlattening(150)));
    EXPECT_FALSE(AuxiliarySeries::Serves(FromInverseFlattening(149)));
    EXPECT_FALSE(AuxiliarySeries::Serves(Moduli(std::nan(""), std::nan(""))));
}

// The poles and the equator come back as themselves; NaN stays NaN.
TEST(AuxiliarySeries, PolesEquatorAndNaN) {
    for (const double rf : {298.257223563, 191.0, 150.0}) {
        const Converters converters(FromInverseFlattening(rf));
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << kNames[i] << " 1/f " << rf);
            const AuxiliaryLatitude& c = *converters.all[i];
            for (const double x : {-kHalfPi, 0.0, kHalfPi}) {
                EXPECT_EQ(c.To(x), x);
                EXPECT_EQ(c.From(x), x);
            }
            EXPECT_TRUE(std::isnan(c.To(std::nan(""))));
            EXPECT_TRUE(std::isnan(c.From(std::nan(""))));
        }
    }
}

}  // namespace

}  // namespace AuxiliarySeriesTestFile
