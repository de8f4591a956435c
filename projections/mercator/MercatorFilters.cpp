#include "projections/mercator/MercatorFilters.h"

namespace Mercator {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// C to X without I and O, upper or lower case.
bool IsBandLetter(char c) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return upper >= 'C' && upper <= 'X' && upper != 'I' && upper != 'O';
}

}  // namespace

bool MercatorNominalScale::Filter(const double& proposed, double& stored) const {
    const bool valid = IsValid(proposed);
    stored = valid ? proposed : 1.0;
    return valid;
}

bool MercatorZoneFilter::IsValid(const UTF8String& proposed) const {
    const std::string& t = proposed.s;
    if (t.size() == 2) return t[0] >= '1' && t[0] <= '9' && IsBandLetter(t[1]);
    if (t.size() != 3) return false;
    if (!IsDigit(t[0]) || !IsDigit(t[1]) || (t[0] == '0' && t[1] == '0') || !IsBandLetter(t[2])) return false;
    // Band X spans 12 degrees and swallows these three zones into its neighbours.
    const bool bandX = t[2] == 'X' || t[2] == 'x';
    return !(bandX && t[0] == '3' && (t[1] == '2' || t[1] == '4' || t[1] == '6'));
}

bool MercatorZoneFilter::Filter(const UTF8String& proposed, UTF8String& stored) const {
    const bool valid = IsValid(proposed);
    stored = valid ? proposed : UTF8String(kDefaultZone);
    return valid;
}

}  // namespace Mercator
