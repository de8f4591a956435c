// The wildcard matcher against regular expressions over thousands of random names and match keys
// (make-pattern-table.py).

#include "mapdata/styles/Pattern.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

namespace {

TEST(PatternSweep, AgreesWithRegularExpressions) {
    const auto rows = ReferenceTable::Read(LUM_TEST_DATA_DIR "/patterns.csv");
    ASSERT_GT(rows.size(), 5000u);
    int matches = 0;
    testing::internal::CaptureStdout();
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u);
        const bool expected = row[2] == "1";
        matches += expected;
        EXPECT_EQ(Pattern::NameMatchesPattern(row[0].c_str(), row[1].c_str()), expected)
            << "\"" << row[0] << "\" against \"" << row[1] << "\"";
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no search ran out of its budget
    EXPECT_GT(matches, 1000);
}

}  // namespace
