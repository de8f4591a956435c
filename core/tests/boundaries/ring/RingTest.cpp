/*
 * Checks an iterator that walks the indices 0 to size - 1 of a closed sequence once, beginning at
 * any start and wrapping from the last index to 0. Advancing carries state: the step that comes
 * back to the start also ends the walk, after which reading or advancing throws. Next, Previous,
 * StepForward and StepBack move round the ring without ending it. A default-constructed iterator
 * serves as the common end value, and the walks here stop on reaching it.
 */
#include "boundaries/ring/Ring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::uint64_t> Walk(std::uint64_t start, std::uint64_t size) {
    std::vector<std::uint64_t> seen;
    for (Ring::Iterator it(start, size); it != Ring::Iterator(); ++it) seen.push_back(*it);
    return seen;
}

TEST(Ring, VisitsEveryIndexOnceFromAnyStart) {
    struct Case {
        std::uint64_t start, size;
        std::vector<std::uint64_t> expected;
    };
    const Case cases[] = {
        {3, 5, {3, 4, 0, 1, 2}},
        {0, 5, {0, 1, 2, 3, 4}},
        {4, 5, {4, 0, 1, 2, 3}},
        {0, 1, {0}},
        {1, 2, {1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Walk(c.start, c.size), c.expected) << c.start << " of " << c.size;
}

TEST(Ring, LastAdvanceReturnsTheStartWhileTheIteratorEnds) {
    Ring::Iterator it(1, 3);
    EXPECT_EQ(it.Advance().Index(), 2u);
    EXPECT_EQ(it.Advance().Index(), 0u);
    // From 1 of 3 the steps go 2, 0, 1. The returned iterator holds index 1 and is still readable,
    // while the one that was advanced has ended.
    const Ring::Iterator last = it.Advance();
    EXPECT_EQ(last.Index(), 1u);
    EXPECT_TRUE(it.AtEnd());
    EXPECT_TRUE(it == Ring::Iterator());
    EXPECT_FALSE(last == Ring::Iterator());
}

TEST(Ring, PostAdvanceReturnsTheCurrentIndex) {
    Ring::Iterator it(2, 3);
    EXPECT_EQ((it++).Index(), 2u);
    EXPECT_EQ(it.Index(), 0u);
    EXPECT_EQ(it.PostAdvance().Index(), 0u);
    EXPECT_EQ(it.PostAdvance().Index(), 1u);
    EXPECT_TRUE(it.AtEnd());
}

TEST(Ring, Errors) {
    // No throw gives -1, which keeps it apart from error code 0.
    const auto code = [](auto&& f) {
        try {
            f();
        } catch (const Ring::Error& e) {
            return e.GetCode();
        }
        return -1;
    };
    // A start must be below the size, so size 0 has no valid start.
    EXPECT_EQ(code([] { Ring::Iterator(5, 5); }), 0);
    EXPECT_EQ(code([] { Ring::Iterator(0, 0); }), 0);
    EXPECT_EQ(code([] { (void)Ring::Iterator().Index(); }), 1);
    EXPECT_EQ(code([] { Ring::Iterator().Advance(); }), 1);
    EXPECT_EQ(code([] { Ring::Iterator().PostAdvance(); }), 1);
    EXPECT_EQ(code([] {
                  // In a ring of one the first step already returns to the start, so the
                  // dereference meets an ended iterator.
                  Ring::Iterator it(0, 1);
                  ++it;
                  (void)*it;
              }),
              1);
    EXPECT_STREQ(Ring::Error(0).what(), "Ring: Start value supplied to constructor is out of bounds");
    EXPECT_STREQ(Ring::Error(1).what(), "Ring: Dereference of end() iterator");
    EXPECT_STREQ(Ring::Error(7).what(), "Ring: unknown error");
}

TEST(Ring, Neighbours) {
    const Ring::Iterator zero(0, 4);
    EXPECT_EQ(zero.Previous().Index(), 3u);
    EXPECT_EQ(Ring::Iterator(3, 4).Next().Index(), 0u);
    Ring::Iterator it(0, 4);
    it.StepBack();
    EXPECT_EQ(it.Index(), 3u);
    it.StepForward();
    EXPECT_EQ(it.Index(), 0u);
    Ring::Iterator single(0, 1);
    single.StepBack();
    EXPECT_EQ(single.Index(), 0u);
    EXPECT_EQ(single.Next().Index(), 0u);
    // Stepping never touches the end marker: the start and size stay, so walks can use both.
    EXPECT_EQ(Ring::Iterator(2, 5).Next().Next().Next().Index(), 0u);
}

TEST(Ring, Equality) {
    Ring::Iterator ended(0, 2);
    ++ended;
    ++ended;
    // Nine steps end a ring of nine wherever it starts. Start and size differ from the other ended
    // iterator, yet the two compare equal.
    Ring::Iterator otherEnded(4, 9);
    for (int i = 0; i < 9; ++i) ++otherEnded;
    EXPECT_TRUE(ended == otherEnded);  // any two ends
    EXPECT_TRUE(Ring::Iterator(1, 3) == Ring::Iterator(1, 3));
    EXPECT_TRUE(Ring::Iterator(1, 3) != Ring::Iterator(1, 4));
    EXPECT_TRUE(Ring::Iterator(1, 3).Next() != Ring::Iterator(2, 3));  // same index, other start
}

}  // namespace
