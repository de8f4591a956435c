#include "numerics/elliptic/EllipticIntegrals.h"

#include "ReferenceTable.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace EllipticIntegralsTestsFile {
namespace {

using namespace EllipticIntegrals;
using C = std::complex<double>;
const double kInf = std::numeric_limits<double>::infinity();
using lum::kHalfPi;

struct Row {
    std::string name;
    std::vector<double> v;  // arguments then value(s)
};

std::vector<Row> Load() {
    std::vector<Row> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/reference.csv"))
        rows.push_back({cells.at(0), ReferenceTable::Numbers(cells, 1)});
    return rows;
}

TEST(EllipticIntegrals, AgreeWithHighPrecisionReference) {
    const std::vector<Row> rows = Load();
    ASSERT_GT(rows.size(), 50u);
    for (const Row& r : rows) {
        const auto& v = r.v;
        if (r.name == "cF" || r.name == "cE") {
            const Moduli m(v[0]);
            C s, c;
            const C w(v[1], v[2]);
            s = std::sin(w);
            c = std::cos(w);
            const C got = ComplexIncomplete(s, c, m, r.name == "cF" ? 1 : 2);
            const C want(v[3], v[4]);
            EXPECT_LT(std::abs(got - want), 2e-14 * std::abs(want)) << r.name << " k=" << v[0] << " w=" << w << " got " << got;
            // The inverse brings the value back to tan w.
            const C t = r.name == "cF" ? InverseComplexF(want, m) : InverseComplexE(want, m);
            EXPECT_LT(std::abs(t - std::tan(w)), 1e-12 * std::abs(std::tan(w))) << "inverse " << r.name << w;
            continue;
        }
        double got = 0;
        if (r.name == "cel") got = Cel(v[0], v[1], v[2], v[3]);
        else if (r.name == "el2") got = El2(v[0], v[1], v[2], v[3]);
        else if (r.name == "el3") got = El3(v[0], v[1], v[2]);
        else if (r.name == "F") got = F(Moduli(v[0]), v[1]);
        else if (r.name == "E") got = E(Moduli(v[0]), v[1]);
        else ADD_FAILURE() << r.name;
        const double want = v.back();
        EXPECT_NEAR(got, want, 1e-14 * std::max(1.0, std::fabs(want))) << r.name << " " << v[0] << "," << v[1];
    }
}

TEST(EllipticIntegrals, CompleteIntegralsAtTheSphere) {
    EXPECT_DOUBLE_EQ(Cel(1, 1, 1, 1), kHalfPi);
    EXPECT_DOUBLE_EQ(Cel(1, 1, 1, 1 * 1), kHalfPi);
    EXPECT_EQ(Cel(0.5, 0, 1, 1), 0.0);
    EXPECT_TRUE(std::isnan(Cel(std::nan(""), 1, 1, 1)));
    // An infinite or overflowing kc ends the Landen loop (no value is claimed for it).
    for (double kc : {kInf, 1e300}) {
        const double v = Cel(kc, 1, 1, 1);
        EXPECT_TRUE(std::isnan(v) || v >= 0) << kc;
    }
}

TEST(EllipticIntegrals, ModulusOneHasLimitsNotLoops) {
    EXPECT_EQ(Cel(0, 1, 1, 1), kInf);             // K diverges
    EXPECT_EQ(Cel(0, 1, 1, 0), 1.0);              // E(k = 1) = 1
    EXPECT_NEAR(Cel(0, 4, 1, 0), std::atan(std::sqrt(3.0)) / std::sqrt(3.0), 1e-15);
    EXPECT_TRUE(std::isnan(Cel(0, -1, 1, 1)));
    // F at φ = π/2 for k = 1.
    EXPECT_EQ(F(Moduli(0, 1) , kHalfPi), Cel(1, 1, 1, 1));
}

TEST(EllipticIntegrals, El2SpecialArguments) {
    // kc = 0 and 1 included: their closed forms are ∞/∞ at x = ±∞.
    for (double kc : {0.0, 0.2, 0.7, 1.0}) {
        EXPECT_DOUBLE_EQ(El2(kInf, kc, 1, kc * kc), Cel(kc, 1, 1, kc * kc));
        EXPECT_DOUBLE_EQ(El2(-kInf, kc, 1, 1), -Cel(kc, 1, 1, 1));
    }
    const double x = 1.7;
    EXPECT_NEAR(El2(x, 0, 2, 0.5), 0.5 * std::asinh(x) + 1.5 * x / std::sqrt(1 + x * x), 1e-15);
    EXPECT_DOUBLE_EQ(El2(x, 1, 1, 1), std::atan(x));
    EXPECT_EQ(El2(0, 0.5, 1, 1), 0.0);
}

TEST(EllipticIntegrals, El3SpecialArguments) {
    EXPECT_EQ(El3(0, 0.5, 2), 0.0);
    EXPECT_NEAR(El3(2, 1, 3), std::atan(2 * std::sqrt(3.0)) / std::sqrt(3.0), 1e-15);
    EXPECT_TRUE(std::isnan(El3(2, 1, -0.1)));
    EXPECT_TRUE(std::isnan(El3(2, 0.5, -0.25)));  // 1 + p·x² = 0
    for (double p : {0.5, 3.0})
        EXPECT_NEAR(El3(1e12, 0.4, p), Cel(0.4, p, 1, 1), 1e-11);
    EXPECT_EQ(El3(kInf, 0.4, 2), Cel(0.4, 2, 1, 1));
    // At p = 0 the complete integral diverges (it grows like tan θ).
    EXPECT_EQ(El3(kInf, 0.4, 0), kInf);
    EXPECT_EQ(El3(-kInf, 1, 0), -kInf);
    // p = 0 is the third-kind integral at p = 0, not the first-kind one; at kc = 0 it is
    // ∫0^x √(1 + t²) dt.
    EXPECT_NE(El3(0.7, 0.6, 0), El2(0.7, 0.6, 1, 1));
    const double x = 0.8;
    EXPECT_NEAR(El3(x, 0, 0), (x * std::sqrt(1 + x * x) + std::asinh(x)) / 2, 1e-13);
    // The series and the Landen region meet without a seam.
    EXPECT_NEAR(El3(0.3161, 0.999, 0.5), El3(0.3163, 0.999, 0.5), 3e-4);
}

TEST(EllipticIntegrals, LegendreFormsNearThePole) {
    const Moduli m(0.0818191908426215);
    const double K = Cel(m.GetKPrime(), 1, 1, 1);
    EXPECT_EQ(F(m, kHalfPi), K);
    EXPECT_EQ(F(m, -kHalfPi), -K);
    EXPECT_EQ(E(m, -kHalfPi), -Cel(m.GetKPrime(), 1, 1, m.GetKPrime() * m.GetKPrime()));
    // Either side of the switch to the complement formula.
    EXPECT_NEAR(F(m, kHalfPi - 0.0099999) - F(m, kHalfPi - 0.0100001), 2e-7 / std::sqrt(1 - 0.0818191908426215 * 0.0818191908426215), 1e-12);
    EXPECT_NEAR(F(m, kHalfPi - 1e-9), K - 1e-9 / m.GetKPrime(), 1e-15);
    // k = 1: K is infinite, but F(φ, 1) = asinh(tan φ) stays finite right up to the pole.
    const Moduli one(1, 0);
    // (The tolerance is the tangent's own sensitivity next to the pole, not that of F.)
    for (double phi : {1.2, 1.565, 1.5707})
        EXPECT_NEAR(F(one, phi), std::asinh(std::tan(phi)), 1e-12 * std::asinh(std::tan(phi)));
}

TEST(EllipticIntegrals, ComplexAmplitudeAtTheQuarterPeriod) {
    const Moduli m(0.6);
    const C v = ComplexIncomplete(C(1, 0), C(0, 0), m, 1);
    EXPECT_EQ(v, C(Cel(0.8, 1, 1, 1), 0));
    const C e = ComplexIncomplete(C(1, 0), C(0, 0), m, 2);
    EXPECT_EQ(e, C(Cel(0.8, 1, 1, 0.64), 0));
    // Tiny amplitudes: F(w) ≈ tan w, E(w) ≈ sin w.
    EXPECT_EQ(ComplexIncomplete(C(1e-9, 1e-9), C(1, 0), m, 2), C(1e-9, 1e-9));
    // A real amplitude gives the real integral.
    const double phi = 0.9;
    const C r = ComplexIncomplete(C(std::sin(phi), 0), C(std::cos(phi), 0), m, 1);
    EXPECT_NEAR(r.real(), F(m, phi), 1e-15);
    EXPECT_EQ(r.imag(), 0.0);
}

TEST(EllipticIntegrals, ComplexNaNGivesNaNAndZeroInvertsToZero) {
    const Moduli m(0.5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int kind : {1, 2}) {
        const C v = ComplexIncomplete(C(nan, 0.2), C(0.9, nan), m, kind);
        EXPECT_TRUE(std::isnan(v.real()) || std::isnan(v.imag()));
    }
    // F(0) = E(0) = 0: the amplitude's tangent is 0 (the target has no direction to start from).
    EXPECT_EQ(InverseComplexF(C(0, 0), m), C(0, 0));
    EXPECT_EQ(InverseComplexE(C(0, 0), m), C(0, 0));
    const C t = InverseComplexF(C(nan, nan), m);
    EXPECT_TRUE(std::isnan(t.real()) || std::isnan(t.imag()));
}

TEST(EllipticIntegrals, ComplementNeverRecursesForModulusNearOne) {
    const Moduli m(0.9999999);
    const C s = std::sin(C(0.7, 0.1)), c = std::cos(C(0.7, 0.1));
    const C v = ComplexIncomplete(s, c, m, 1);
    EXPECT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
}

}  // namespace

}  // namespace EllipticIntegralsTestsFile
