// The memoized function and the cached point transform: direct-mapped slots that evict by the
// low bits of the key, counts of calls and hits, and a transform that answers repeated points,
// failed ones included, from its table.

#include "core/tests/projection/support/TestProjections.h"
#include "evaluation/full/FullProjection.h"
#include "reprojection/cache/CachedPointTransform.h"
#include "reprojection/cache/MemoizedUnaryFunction.h"
#include "runtime/selftest/UnitTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

TEST(MemoizedUnaryFunction, KeysThatShareTheLowBitsEvictEachOther) {
    int evaluations = 0;
    MemoizedUnaryFunction<int> f([&](int x) { ++evaluations; return 10 * x; }, 4);
    EXPECT_EQ(f(1), 10);
    EXPECT_EQ(f(5), 50);  // slot 1 again
    EXPECT_EQ(f(1), 10);  // evicted: evaluated again
    EXPECT_EQ(f(2), 20);
    EXPECT_EQ(f(2), 20);  // a hit
    EXPECT_EQ(evaluations, 4);
    EXPECT_EQ(f.Calls(), 5u);
    EXPECT_EQ(f.Hits(), 1u);
    // Negative keys use their two's-complement low bits; -3 and 1 share slot 1.
    EXPECT_EQ(f(-3), -30);
    EXPECT_EQ(f(1), 10);
    EXPECT_EQ(evaluations, 6);
}

TEST(MemoizedUnaryFunction, SizeIsAPowerOfTwo) {
    const auto id = [](std::int64_t x) { return x; };
    EXPECT_EQ(MemoizedUnaryFunction<>(id, 1).Size(), 1u);
    EXPECT_EQ(MemoizedUnaryFunction<>(id, 1024).Size(), 1024u);
    EXPECT_EQ(MemoizedUnaryFunction<>(id, 1000).Size(), 512u);
    EXPECT_EQ(MemoizedUnaryFunction<>(id, 0).Size(), 1u);
}

TEST(MemoizedUnaryFunction, AnEmptyFunctionThrowsAndCachesNothing) {
    MemoizedUnaryFunction<int> f(nullptr, 8);
    EXPECT_THROW(f(3), std::bad_function_call);
    EXPECT_THROW(f(3), std::bad_function_call) << "no value was cached for 3";
    EXPECT_EQ(f.Hits(), 0u);
}

TEST(MemoizedUnaryFunction, TheRegisteredSelfTestPasses) {
    bool found = false;
    for (const auto& entry : UnitTests::List())
        if (std::strcmp(entry.name, "TestMemoizedUnaryFunction") == 0) {
            found = true;
            EXPECT_TRUE(UnitTests::RunOne(entry));
        }
    EXPECT_TRUE(found);
}

using namespace TestProjections;

std::shared_ptr<IFullProjection> Full(std::shared_ptr<const IProjection> projection) {
    return FullProjection::Create(std::move(projection), Sphere());
}

TEST(CachedPointTransform, CarriesPointsThroughBothProjectionsAndAnswersRepeatsFromItsTable) {
    const auto plateCarree = std::make_shared<PlateCarree>();
    const auto mercator = std::make_shared<Mercator>();
    CachedPointTransform transform(Full(plateCarree), Full(mercator));
    const Vector2 p(0.3, -0.7);
    const Vector2 expected = mercator->Map(-0.7, 0.3);
    EXPECT_EQ(transform(p), expected);
    const long evaluations = mercator->evaluations;
    EXPECT_EQ(transform(p), expected);
    EXPECT_EQ(mercator->evaluations, evaluations) << "a repeat is answered from the table";
    EXPECT_EQ(transform.Calls(), 2u);
    EXPECT_EQ(transform.Hits(), 1u);
    // Minus zero is another key than zero: the bits decide.
    transform(Vector2(0.0, 0.1));
    transform(Vector2(-0.0, 0.1));
    EXPECT_EQ(transform.Hits(), 1u);
}

TEST(CachedPointTransform, APointOutsideTheInverseDomainIsCachedAsNaN) {
    const auto plateCarree = std::make_shared<PlateCarree>();
    const auto mercator = std::make_shared<Mercator>();
    CachedPointTransform transform(Full(plateCarree), Full(mercator));
    const Vector2 off(5.0, 0.2);  // longitude beyond pi
    for (int i = 0; i < 2; ++i) {
        const Vector2 q = transform(off);
        EXPECT_TRUE(std::isnan(q.x) && std::isnan(q.y));
    }
    EXPECT_EQ(transform.Hits(), 1u);
}

TEST(CachedPointTransform, SlotsFollowTheHashOfThePointsBits) {
    // Values from an independent implementation of the two hashes.
    EXPECT_EQ(CachedPointTransform::SlotOf(Vector2(1.5, -2.25)), 35426u);
    EXPECT_EQ(CachedPointTransform::SlotOf(Vector2(0.0, 0.0)), 55591u);
    EXPECT_EQ(CachedPointTransform::SlotOf(Vector2(123.456, -0.001)), 38718u);
    // The pixel positions of a 128 x 128 block spread over the table.
    std::set<std::uint32_t> slots;
    for (int r = 0; r < 128; ++r)
        for (int c = 0; c < 128; ++c) slots.insert(CachedPointTransform::SlotOf(Vector2((c + 0.25) * 0.001, (r - 7) * 0.001)));
    EXPECT_GT(slots.size(), 10000u);
}

}  // namespace
