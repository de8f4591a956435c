// The renaming of outdated projection names.

#include "catalogue/registry/ProjectionNameRules.h"

#include <gtest/gtest.h>

namespace ProjectionNameRulesTestFile {
namespace {

TEST(ProjectionNameRules, RenameOutdatedNames) {
    const std::pair<const char*, const char*> cases[] = {
        // Each rule.
        {"Gau\xC3\x9F-Kr\xC3\xBCger", "Gauss-Kr\xC3\xBCger"},
        {"B.S.A.M.", "BSAM"},
        {"\xD0\x91.\xD0\xA1.\xD0\x90.\xD0\x9C.", "\xD0\x91\xD0\xA1\xD0\x90\xD0\x9C"},
        {"Braun", "Braun cylindric"},
        {"Kavraiskiy VII", "Kavrayskiy VII"},
        {"Gott elliptical equal-area", "Gott equal-area elliptical"},
        {"Gott-Mugnolo elliptical equal-area", "Gott-Mugnolo equal-area elliptical"},
        {"isoperimetric azimuthal", "isoperimetric pseudoazimuthal"},
        {"AMSLunar", "AMS lunar"},
        {"equal-area cylindric", "cylindric equal-area"},
        // Substring rules act inside longer names, on the first occurrence only.
        {"Gau\xC3\x9F conformal", "Gauss conformal"},
        {"Kavraiskiy Kavraiskiy", "Kavrayskiy Kavraiskiy"},
        {"old B.S.A.M. map", "old BSAM map"},
        // Whole-name rules act on the whole name only.
        {"Braun cylindric", "Braun cylindric"},
        {"Braun stereographic conic", "Braun stereographic conic"},
        {"Lambert equal-area cylindric", "Lambert equal-area cylindric"},
        {"equal-area cylindric ", "equal-area cylindric "},
        // Exact bytes: another case is not an old name.
        {"braun", "braun"},
        {"gau\xC3\x9F", "gau\xC3\x9F"},
        {"GAU\xC3\x9F", "GAU\xC3\x9F"},
        // Current names pass through.
        {"isoperimetric pseudoazimuthal", "isoperimetric pseudoazimuthal"},
        {"AMS lunar", "AMS lunar"},
        {"", ""},
    };
    for (const auto& [old, current] : cases) {
        UTF8String name(old, 42);
        NormalizeProjectionName(name);
        EXPECT_EQ(name.s, current) << old;
        EXPECT_EQ(name.header, 42u) << old;
    }
}

}  // namespace

}  // namespace ProjectionNameRulesTestFile
