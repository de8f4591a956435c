/*
 * Checks that the parsing benchmarks and self-tests are entered in the program's lists, which are
 * searched by name, and that the two benchmarks run and return a positive figure.
 */
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Gives the first match or -1. The names are C strings, so they are compared by content, not by
// pointer.
int IndexOf(const char* name) {
    const auto& list = Benchmarks::List();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (std::strcmp(list[i].name, name) == 0) return static_cast<int>(i);
    return -1;
}

TEST(Registrations, ScanBaselineThenGrammarBenchmark) {
    const int scan = IndexOf("BenchSScanF");
    // Must stop the test here: with a missing entry, scan + 1 would be 0, a valid index.
    ASSERT_GE(scan, 0);
    EXPECT_EQ(IndexOf("BenchSpirit"), scan + 1);
}

TEST(Registrations, ParsingSelfTestsArePresent) {
    // Totals matches over the four names, so a single extra registration would make it 5.
    int count = 0;
    for (const auto& e : UnitTests::List())
        for (const char* name : {"TestRemoveWhitespace", "TestSplit", "TestDMSLatitude", "TestDMSLongitude"})
            count += std::strcmp(e.name, name) == 0;
    EXPECT_EQ(count, 4);
    // TestDMS is registered by the coordinate texts and by the angle readers; both run.
    EXPECT_EQ(std::count_if(UnitTests::List().begin(), UnitTests::List().end(),
                            [](const UnitTests::Entry& e) { return std::strcmp(e.name, "TestDMS") == 0; }), 2);
}

TEST(Benchmarks, GrammarBenchmarkRuns) {
    for (const auto& entry : Benchmarks::List()) {
        if (std::strcmp(entry.name, "BenchSpirit") == 0 || std::strcmp(entry.name, "BenchSScanF") == 0) {
            // Calling the entry runs the benchmark itself, so this test takes as long as both do.
            EXPECT_GT(entry.function(), 0.0);
        }
    }
}

}  // namespace
