// Self-tests comparing the elementary functions with the C library, and the matching benchmarks,
// run from the Test menu. Benchmarks run in registration order: each C library function is
// directly followed by the program's own version.

#include "runtime/math/Elementary.h"
#include "platform/Process.h"
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"

#include <cmath>

namespace {

// Walks [lower, upper] inclusive in 100,000 equal steps.
template <class Reference, class Own>
void CompareOverRange(double lower, double upper, Reference reference, Own own) {
    // 100,000 steps make 100,001 points, as both ends are checked; over [-10, 10] the spacing is
    // 0.0002.
    constexpr int kSteps = 100000;
    const double step = (upper - lower) / kSteps;
    for (int i = 0; i <= kSteps; ++i) {
        // The last point is upper itself, because lower + kSteps * step may round to just past it.
        // For the arc sine and arc cosine that would be an argument above 1, where both sides give
        // NaN instead of a value to compare.
        const double a = i == kSteps ? upper : lower + i * step;
        const double v1 = reference(a);
        const double v2 = own(a);
        UNIT_TEST_CHECK(CloseEnough(v1, v2));
    }
}

// Angles from here to kHighAngle need no turns removed and no fold, so Sin and Cos go straight to
// a kernel: one up to pi/4, the other beyond it.
constexpr double kLowAngle = 0.001;
// The gap below pi/2 matters because the test is relative. The double nearest pi/2 is off by about
// 6e-17, which is 6e-14 of a cosine of 0.001, well inside 1e-12; at 6e-5 from pi/2 it would use up
// the whole tolerance.
constexpr double kHighAngle = 1.5697963267948967;  // pi/2 - 0.001

// Starts above 0, where the logarithm is infinite. The C library functions are wrapped in lambdas
// because std::log is overloaded and its bare name could not be deduced as a template argument.
void TestLn() { CompareOverRange(1e-7, 10, [](double a) { return std::log(a); }, lum::Ln); }
void TestLog10() { CompareOverRange(1e-7, 10, [](double a) { return std::log10(a); }, lum::Log10); }
void TestExp() { CompareOverRange(-10, 10, [](double a) { return std::exp(a); }, lum::Exp); }
// The lambda turns the double into the Radians that lum::Sin takes.
void TestSin() { CompareOverRange(kLowAngle, kHighAngle, [](double a) { return std::sin(a); }, [](double a) { return lum::Sin(a); }); }
void TestCos() { CompareOverRange(kLowAngle, kHighAngle, [](double a) { return std::cos(a); }, [](double a) { return lum::Cos(a); }); }
// Covers both ways Tan gets its result: sine over cosine, then the cotangent series from about
// 1.5208 (pi/2 - 0.05) upward.
void TestTan() { CompareOverRange(kLowAngle, kHighAngle, [](double a) { return std::tan(a); }, [](double a) { return lum::Tan(a); }); }
// The end points reach the exact returns for -1 and 1. ToScalar unwraps the angle so that two
// doubles are compared.
void TestAsin() { CompareOverRange(-1, 1, [](double a) { return std::asin(a); }, [](double a) { return lum::Asin(a).ToScalar(); }); }
void TestAcos() { CompareOverRange(-1, 1, [](double a) { return std::acos(a); }, [](double a) { return lum::Acos(a).ToScalar(); }); }
// Going past 1 on both sides reaches the reciprocal branch of Atan as well as the direct one.
void TestAtan() { CompareOverRange(-9, 9, [](double a) { return std::atan(a); }, [](double a) { return lum::Atan(a).ToScalar(); }); }
void TestSinh() { CompareOverRange(-3, 3, [](double a) { return std::sinh(a); }, lum::Sinh); }
void TestCosh() { CompareOverRange(-3, 3, [](double a) { return std::cosh(a); }, lum::Cosh); }

// Objects at namespace scope in one file are constructed from top to bottom, so the tests register
// in the order written here.
UnitTests::Register gTestLn("log vs lum::Ln", TestLn);
UnitTests::Register gTestLog10("log10 vs lum::Log10", TestLog10);
UnitTests::Register gTestExp("exp vs lum::Exp", TestExp);
UnitTests::Register gTestSin("sin vs lum::Sin", TestSin);
UnitTests::Register gTestCos("cos vs lum::Cos", TestCos);
UnitTests::Register gTestTan("tan vs lum::Tan", TestTan);
UnitTests::Register gTestAsin("asin vs lum::Asin", TestAsin);
UnitTests::Register gTestAcos("acos vs lum::Acos", TestAcos);
UnitTests::Register gTestAtan("atan vs lum::Atan", TestAtan);
UnitTests::Register gTestSinh("sinh vs lum::Sinh", TestSinh);
UnitTests::Register gTestCosh("cosh vs lum::Cosh", TestCosh);

// Eight million calls over [0.1, 0.9); returns the elapsed seconds.
template <class F>
double TimeOverUnitRange(F f) {
    const std::int64_t start = platform::PerformanceCounter();
    double sum = 0;
    // Each function gets the same accumulated arguments, so the loop's own cost is alike in paired
    // timings. The range stays inside (0, 1), where the logarithms and inverse functions timed
    // below are finite.
    for (double a = 0.1; a < 0.9; a += 1e-7) sum += f(a);
    // Handing over the sum gives the results a use, so the calls cannot be dropped as dead code.
    Benchmarks::Consume(sum);
    return Benchmarks::SecondsSince(start);
}

// This overload pair lets the benchmarks of lum functions share one form, whether the function
// returns a double or Radians.
double Scalar(double v) { return v; }
double Scalar(lum::Radians v) { return v.ToScalar(); }

// The outer lambda delays the timing until the benchmark is run. Keep each pair adjacent, since
// the order of definition is the order of registration.
Benchmarks::Register gBenchLog("log", [] { return TimeOverUnitRange([](double a) { return std::log(a); }); });
Benchmarks::Register gBenchLumLog("lum::Ln", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Ln(a)); }); });
Benchmarks::Register gBenchLog10("log10", [] { return TimeOverUnitRange([](double a) { return std::log10(a); }); });
Benchmarks::Register gBenchLumLog10("lum::Log10", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Log10(a)); }); });
Benchmarks::Register gBenchExp("exp", [] { return TimeOverUnitRange([](double a) { return std::exp(a); }); });
Benchmarks::Register gBenchLumExp("lum::Exp", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Exp(a)); }); });
Benchmarks::Register gBenchSin("sin", [] { return TimeOverUnitRange([](double a) { return std::sin(a); }); });
Benchmarks::Register gBenchLumSin("lum::Sin", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Sin(a)); }); });
Benchmarks::Register gBenchCos("cos", [] { return TimeOverUnitRange([](double a) { return std::cos(a); }); });
Benchmarks::Register gBenchLumCos("lum::Cos", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Cos(a)); }); });
Benchmarks::Register gBenchTan("tan", [] { return TimeOverUnitRange([](double a) { return std::tan(a); }); });
// Below 0.9 the angle is far from the pole, so this times the SinCos and division path, not the
// cotangent series.
Benchmarks::Register gBenchLumTan("lum::Tan", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Tan(a)); }); });
Benchmarks::Register gBenchAsin("asin", [] { return TimeOverUnitRange([](double a) { return std::asin(a); }); });
Benchmarks::Register gBenchLumAsin("lum::Asin", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Asin(a)); }); });
Benchmarks::Register gBenchAcos("acos", [] { return TimeOverUnitRange([](double a) { return std::acos(a); }); });
Benchmarks::Register gBenchLumAcos("lum::Acos", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Acos(a)); }); });
Benchmarks::Register gBenchAtan("atan", [] { return TimeOverUnitRange([](double a) { return std::atan(a); }); });
// Arguments below 1 time only Atan's direct branch, without the reciprocal.
Benchmarks::Register gBenchLumAtan("lum::Atan", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Atan(a)); }); });
Benchmarks::Register gBenchSinh("sinh", [] { return TimeOverUnitRange([](double a) { return std::sinh(a); }); });
Benchmarks::Register gBenchLumSinh("lum::Sinh", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Sinh(a)); }); });
Benchmarks::Register gBenchCosh("cosh", [] { return TimeOverUnitRange([](double a) { return std::cosh(a); }); });
Benchmarks::Register gBenchLumCosh("lum::Cosh", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Cosh(a)); }); });
Benchmarks::Register gBenchTanh("tanh", [] { return TimeOverUnitRange([](double a) { return std::tanh(a); }); });
Benchmarks::Register gBenchLumTanh("lum::Tanh", [] { return TimeOverUnitRange([](double a) { return Scalar(lum::Tanh(a)); }); });

}  // namespace
