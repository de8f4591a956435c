// The resampling kernels against their textbook forms: the modified Bessel function against the
// standard library's, the Keys cubic and the Mitchell-Netravali cubic in their published
// piecewise forms, Lanczos and Kaiser as products of sincs and windows.

#include "numerics/signalfilter/SignalFilter.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using lum::kPi;

// The quotient is 0/0 at the origin, so its limit of 1 is returned there explicitly.
double Sinc(double x) { return x == 0 ? 1 : std::sin(kPi * x) / (kPi * x); }

TEST(SignalFilterBessel, MatchesTheLibraryFunctionToTheApproximationsAccuracy) {
    EXPECT_EQ(SignalFilters::BesselI0(0), 1.0);
    double worst = 0;
    for (double t = -40; t <= 40; t += 0.01) {
        // The library function is defined for arguments from 0 upwards, hence the absolute value.
        // The error is taken relative to the reference because the function grows roughly
        // exponentially, and an absolute bound would mean nothing at 40.
        const double reference = std::cyl_bessel_i(0.0, std::fabs(t));
        worst = std::max(worst, std::fabs(SignalFilters::BesselI0(t) - reference) / reference);
    }
    EXPECT_LT(worst, 2e-7);
    // The two approximations meet at 3.75.
    const double below = SignalFilters::BesselI0(std::nextafter(3.75, 0)), at = SignalFilters::BesselI0(3.75);
    // The jump between the two approximations at their seam must stay below the accuracy demanded
    // of either.
    EXPECT_LT(std::fabs(below - at) / at, 1e-7);
}

TEST(SignalFilterKernels, BoxIsOneEverywhereWithHalfAPixelOfSupport) {
    const SignalFilter box;
    // The kernel does not cut itself off at its support, so a caller has to restrict the offsets
    // by Support().
    for (double x : {-100.0, -0.5, 0.0, 0.75, 1e9}) EXPECT_EQ(box.Evaluate(x), 1.0);
    EXPECT_EQ(box.Support(), 0.5);
}

TEST(SignalFilterKernels, EdgeValuesOfEachKernel) {
    struct Case {
        const char* what;
        std::shared_ptr<SignalFilter> kernel;
        double x, expected;
    };
    const auto bartlett = std::make_shared<Bartlett>(2, 0.5);
    const auto mitchell = std::make_shared<MitchellNetravali>(1.0 / 3, 1.0 / 3);
    const auto keys = std::make_shared<Bicubic>(2, 1);
    // Expected values follow from the parameters. Bartlett with slope 0.5 gives 1 - 0.5 * 1 = 0.5
    // at 1, the pyramid gives 1 - 0.5 * 0.5 = 0.75 at -0.5, Mitchell-Netravali gives 6 - 2/3 =
    // 16/3 at 0, and the Gaussian subtracts its last parameter, 1 - 0.1 = 0.9.
    const Case cases[] = {
        {"Kaiser at 0", std::make_shared<Kaiser>(0, 0.5, 6, 0.3), 0, 1},
        {"Kaiser beyond R", std::make_shared<Kaiser>(2, 0.5, 6, 0.3), 2.01, 0},
        {"Lanczos at 0 even with a negative support", std::make_shared<Lanczos>(-1, 7), 0, 1},
        {"Lanczos beyond R", std::make_shared<Lanczos>(3, 1.0 / 3), -3.5, 0},
        {"Bartlett at 0", bartlett, 0, 1},
        {"Bartlett at 1", bartlett, 1, 0.5},
        {"Bartlett at -1", bartlett, -1, 0.5},
        {"Bartlett at 2", bartlett, 2, 0},
        {"Bartlett beyond", bartlett, 2.5, 0},
        {"Mitchell-Netravali at 0", mitchell, 0, 16.0 / 3},
        {"Mitchell-Netravali at 2", mitchell, 2, 0},
        {"Mitchell-Netravali at -2", mitchell, -2, 0},
        {"Keys at 0", keys, 0, 1},
        {"Keys at 1", keys, 1, 0},
        {"Keys at -1", keys, -1, 0},
        {"Keys at 2", keys, 2, 0},
        {"Gaussian cut at R", std::make_shared<Gaussian>(1.5, 2, 0.5, 0.1), 1.6, 0},
        {"Gaussian at 0", std::make_shared<Gaussian>(1.5, 2, 0.5, 0.1), 0, 0.9},
        {"square Gaussian cut at Rc, not R", std::make_shared<SquareGaussian>(3, 1, 2, 0.5, 0), 1.5, 0},
        {"pyramid cut at Rc", std::make_shared<Pyramid>(3, 1, 0.5), 1.5, 0},
        {"pyramid inside Rc", std::make_shared<Pyramid>(3, 1, 0.5), -0.5, 0.75},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.kernel->Evaluate(c.x), c.expected, 1e-14) << c.what;
    // This support is fixed at 2 whatever the parameters. The kernels below report their first
    // argument, even where they already vanish at a smaller cut-off radius.
    EXPECT_EQ(MitchellNetravali(0, 0.9).Support(), 2.0);
    EXPECT_EQ(SquareGaussian(3, 1, 2, 0.5, 0).Support(), 3.0);
    EXPECT_EQ(Pyramid(3, 1, 0.5).Support(), 3.0);
    EXPECT_EQ(Bicubic(4, 0.5).Support(), 4.0);
}

TEST(SignalFilterKernels, CubicsAreTheirPublishedForms) {
    // The fixed seed makes every run test the same 2000 samples. Offsets reach 2.5, so the zero
    // region beyond 2 is covered as well.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> offset(-2.5, 2.5), parameter(0, 1);
    for (int i = 0; i < 2000; ++i) {
        const double x = offset(random), t = std::fabs(x), b = parameter(random), c = parameter(random);
        // Mitchell and Netravali, 1988, divided by 6 there.
        double published = 0;
        if (t < 1)
            published = ((12 - 9 * b - 6 * c) * t * t * t + (-18 + 12 * b + 6 * c) * t * t + (6 - 2 * b)) / 6;
        else if (t < 2)
            published = ((-b - 6 * c) * t * t * t + (6 * b + 30 * c) * t * t + (-12 * b - 48 * c) * t + (8 * b + 24 * c)) / 6;
        // The kernel leaves out the division by 6, so the published value is scaled up: with both
        // parameters at 1/3 it is 16/3 at the centre instead of 8/9. A user of the kernel has to
        // normalise the weights.
        EXPECT_NEAR(MitchellNetravali(b, c).Evaluate(x), 6 * published, 1e-12) << x;
        // Keys, 1981, with a = -0.5, on an offset scaled by s.
        const double s = 0.5 + parameter(random), u = s * t, a = -0.5;
        // The scale lies between 0.5 and 1.5. At 0.5 the cubic would reach out to 4, past the
        // support of 3, but offsets stop at 2.5, so that cut never affects the comparison.
        double keys = 0;
        // The pieces meet at u = 1, where both give 0, and the outer one returns to 0 at u = 2, so
        // it makes no difference which branch takes the boundary.
        if (u <= 1) keys = (a + 2) * u * u * u - (a + 3) * u * u + 1;
        else if (u < 2) keys = a * u * u * u - 5 * a * u * u + 8 * a * u - 4 * a;
        EXPECT_NEAR(Bicubic(3, s).Evaluate(x), keys, 1e-12) << x;
    }
}

TEST(SignalFilterKernels, LanczosAndKaiserAreWindowedSincs) {
    // The range goes a little past 3 on both sides so that the cut to zero is tested too.
    for (double x = -3.2; x <= 3.2; x += 0.013) {
        const double lanczos = std::fabs(x) > 3 ? 0 : Sinc(x) * Sinc(x / 3);
        EXPECT_NEAR(Lanczos(3, 1.0 / 3).Evaluate(x), lanczos, 1e-11) << x;
        // Kaiser window over [-R, R] with s = 1/R, normalised by its value at 0.
        const double r = 3, beta = 4, k = 1 / std::cyl_bessel_i(0.0, beta);
        // The condition also guards the square root, whose argument turns negative beyond r.
        const double kaiser = std::fabs(x) > r ? 0 : k * std::cyl_bessel_i(0.0, beta * std::sqrt(1 - x * x / (r * r))) * Sinc(x);
        // The tolerance is far wider than for Lanczos because the kernel uses the approximated
        // Bessel function, whose relative error is only held below 2e-7.
        EXPECT_NEAR(Kaiser(r, 1 / r, beta, k).Evaluate(x), kaiser, 2e-7) << x;
    }
}

}  // namespace
