/*
 * Rewrites outdated projection names in place by running them through a fixed table. Each rule
 * sees the result of the rules before it, so the table's order counts.
 */
#include "catalogue/registry/ProjectionNameRules.h"

#include <string_view>

namespace {

struct Rule {
    std::string_view old;
    std::string_view current;
    // Needed where the old text is part of the new one: as a substring rule, "Braun" would turn
    // "Braun cylindric" into "Braun cylindric cylindric".
    bool wholeName;
};

constexpr Rule kRules[] = {
    {"Gau\xC3\x9F", "Gauss", false},
    {"B.S.A.M.", "BSAM", false},
    {"\xD0\x91.\xD0\xA1.\xD0\x90.\xD0\x9C.", "\xD0\x91\xD0\xA1\xD0\x90\xD0\x9C", false},  // Б.С.А.М. → БСАМ
    {"Braun", "Braun cylindric", true},
    {"Kavraiskiy", "Kavrayskiy", false},
    {"Gott elliptical equal-area", "Gott equal-area elliptical", false},
    {"Gott-Mugnolo elliptical equal-area", "Gott-Mugnolo equal-area elliptical", false},
    {"isoperimetric azimuthal", "isoperimetric pseudoazimuthal", false},
    {"AMSLunar", "AMS lunar", false},
    {"equal-area cylindric", "cylindric equal-area", true},
};

}  // namespace

void NormalizeProjectionName(UTF8String& name) {
    for (const Rule& rule : kRules) {
        if (rule.wholeName) {
            if (name.s == rule.old) name.s = rule.current;
        } else if (const std::size_t at = name.s.find(rule.old); at != std::string::npos) {
            name.s.replace(at, rule.old.size(), rule.current);
        }
    }
}
