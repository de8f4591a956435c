// The built-in test of the memoized function: a squaring function behind one slot and behind
// 1024 slots, with the call and hit counts after each series.

#include "reprojection/cache/MemoizedUnaryFunction.h"
#include "runtime/selftest/UnitTests.h"

namespace {

void TestMemoizedUnaryFunction() {
    const auto square = [](int x) { return x * x; };
    {
        MemoizedUnaryFunction<int> f(square, 1);
        UNIT_TEST_CHECK(f(2) == 4);
        UNIT_TEST_CHECK(f(3) == 9);
        UNIT_TEST_CHECK(f.Calls() == 2 && f.Hits() == 0);
        UNIT_TEST_CHECK(f(2) == 4);
        UNIT_TEST_CHECK(f(3) == 9);
        UNIT_TEST_CHECK(f(3) == 9);
        UNIT_TEST_CHECK(f.Calls() == 5 && f.Hits() == 1);
    }
    {
        MemoizedUnaryFunction<int> f(square, 1024);
        for (int round = 0; round < 2; ++round)
            for (int x = 1; x <= 4; ++x) UNIT_TEST_CHECK(f(x) == x * x);
        UNIT_TEST_CHECK(f.Calls() == 8 && f.Hits() == 4);
    }
}

const UnitTests::Register gRegistration("TestMemoizedUnaryFunction", TestMemoizedUnaryFunction);

}  // namespace
